// Insertion-ordered object with a hashed key index.
#include <cstring>

#include "tessar-json/value.h"

namespace tessar::json {
namespace {

// A multiply-mix hash over 8-byte words; keys are short identifiers.
inline std::uint32_t hash_key(std::string_view key) {
  // Seeding with the length keeps apart keys that differ only by trailing zero bytes, since the
  // tail below is padded with zeros.
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = key.size() * kMul;
  const char* p = key.data();
  std::size_t n = key.size();
  for (; n >= 8; n -= 8, p += 8) {
    std::uint64_t w;
    // memcpy reads the eight bytes with no alignment requirement; the word's value follows the
    // host's byte order.
    std::memcpy(&w, p, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  if (n > 0) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  h *= kMul;
  // Keeps the high 32 bits, which index_insert stores in the high half of a slot and index_of
  // compares before any string compare.
  return static_cast<std::uint32_t>(h >> 32);
}

}  // namespace

Object::Object(std::initializer_list<Member> members) {
  members_.reserve(members.size());
  for (const Member& m : members) set(m.first, m.second);
}

// The slot table can be copied word for word because its positions refer to members_, which is
// copied in the same order.
Object::Object(const Object& other) : members_(other.members_) { copy_slots(other); }

void Object::copy_slots(const Object& other) {
  slots_.reset();
  const std::size_t n = other.slot_count();
  if (n == 0) return;
  // One header word holding n, followed by n slots.
  slots_ = std::make_unique<std::uint64_t[]>(n + 1);
  std::memcpy(slots_.get(), other.slots_.get(), (n + 1) * sizeof(std::uint64_t));
}

Object& Object::operator=(const Object& other) {
  if (this != &other) {
    members_ = other.members_;
    copy_slots(other);
  }
  return *this;
}

// Clearing other.members_ leaves the moved-from object empty and consistent with its now-null
// slots_.
Object::Object(Object&& other) noexcept : members_(std::move(other.members_)), slots_(std::move(other.slots_)) {
  other.members_.clear();
}

Object& Object::operator=(Object&& other) noexcept {
  if (this != &other) {
    members_ = std::move(other.members_);
    slots_ = std::move(other.slots_);
    other.members_.clear();
  }
  return *this;
}
Object::~Object() = default;

bool Object::operator==(const Object& other) const { return members_ == other.members_; }

std::ptrdiff_t Object::index_of(std::string_view key) const {
  // Without an index (at most kLinearLimit, i.e. 8 members) a linear scan finds the first equal
  // key.
  if (!slots_) {
    for (std::size_t i = 0; i < members_.size(); ++i)
      if (members_[i].first == key) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }
  const std::size_t mask = slot_count() - 1;
  const std::uint64_t* table = slots_.get() + 1;
  const std::uint32_t h = hash_key(key);
  // Linear probing. It ends because the load factor stays at or below one half, so an empty slot
  // always exists.
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    const std::uint64_t slot = table[s];
    if (slot == 0) return -1;
    if (static_cast<std::uint32_t>(slot >> 32) != h) continue;
    // Positions are stored plus one so that 0 can mark an empty slot.
    const std::uint32_t pos = static_cast<std::uint32_t>(slot) - 1;
    if (members_[pos].first == key) return static_cast<std::ptrdiff_t>(pos);
  }
}

void Object::index_insert(std::uint32_t position) {
  const std::size_t mask = slot_count() - 1;
  std::uint64_t* table = slots_.get() + 1;
  const std::uint32_t h = hash_key(members_[position].first);
  std::size_t s = h & mask;
  while (table[s] != 0) s = (s + 1) & mask;
  table[s] = static_cast<std::uint64_t>(h) << 32 | (static_cast<std::uint64_t>(position) + 1);
}

void Object::rebuild_index() {
  slots_.reset();
  if (members_.size() <= kLinearLimit) return;
  // Example: 9 members need 18, so n grows 16 → 32; 17 members need 34, giving 64.
  std::size_t n = 16;
  while (n < members_.size() * 2) n *= 2;   // load factor at most one half
  slots_ = std::make_unique<std::uint64_t[]>(n + 1);   // zeroed
  slots_[0] = n;
  for (std::size_t i = 0; i < members_.size(); ++i) index_insert(static_cast<std::uint32_t>(i));
}

const Value* Object::find(std::string_view key) const {
  const std::ptrdiff_t i = index_of(key);
  return i < 0 ? nullptr : &members_[static_cast<std::size_t>(i)].second;
}

const Value* Object::find(std::string_view key, std::uint32_t& hint) const {
  // A hit at the hinted position skips hashing entirely; a miss falls back to the full lookup and
  // moves the hint.
  if (hint < members_.size() && members_[hint].first == key) return &members_[hint].second;
  const std::ptrdiff_t i = index_of(key);
  if (i < 0) return nullptr;
  hint = static_cast<std::uint32_t>(i);
  return &members_[static_cast<std::size_t>(i)].second;
}

Value* Object::find(std::string_view key) {
  const std::ptrdiff_t i = index_of(key);
  return i < 0 ? nullptr : &members_[static_cast<std::size_t>(i)].second;
}

Value& Object::set(std::string key, Value value) {
  const std::ptrdiff_t i = index_of(key);
  if (i >= 0) {
    Value& slot = members_[static_cast<std::size_t>(i)].second;
    slot = std::move(value);
    return slot;
  }
  members_.emplace_back(std::move(key), std::move(value));
  // The first member past 8 builds the table (9 members, 32 slots). A later member is inserted in
  // place until size * 2 exceeds the slot count; the 17th member, for instance, triggers a rebuild
  // to 64 slots.
  if (members_.size() > kLinearLimit) {
    if (!slots_ || members_.size() * 2 > slot_count())
      rebuild_index();
    else
      index_insert(static_cast<std::uint32_t>(members_.size() - 1));
  }
  return members_.back().second;
}

Value& Object::operator[](std::string_view key) {
  if (Value* v = find(key)) return *v;
  // A miss costs a second lookup inside set before the null member is appended at the end.
  return set(std::string(key), Value());
}

bool Object::erase(std::string_view key) {
  const std::ptrdiff_t i = index_of(key);
  if (i < 0) return false;
  // Erasing shifts every later member's position, so the whole index is rebuilt. At 8 or fewer
  // members, that rebuild drops the index entirely.
  members_.erase(members_.begin() + i);
  rebuild_index();
  return true;
}

}  // namespace tessar::json
