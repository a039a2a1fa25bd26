// Test-and-set spin locks with back-off. A lock word is 0 when free and 1 when
// held; its width follows the record it sits in (1, 2, 4 or 8 bytes).
#pragma once

#include <stdint.h>

#include "arch.h"

namespace wuq {

// 400 spin-wait hints in a row: keeps a waiting core off the lock's line.
inline void spin_backoff() {
  for (int i = 0; i < 400; i++) spin_hint();
}

template <typename Word>
struct SpinLock {
  Word word;

  void lock() {
    while (__atomic_exchange_n(&word, (Word)1, __ATOMIC_ACQ_REL) != 0) spin_backoff();
  }
  // One exchange attempt, skipped when the word already reads as held.
  bool try_lock() {
    if (__atomic_load_n(&word, __ATOMIC_RELAXED) != 0) return false;
    return __atomic_exchange_n(&word, (Word)1, __ATOMIC_ACQ_REL) == 0;
  }
  void unlock() {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer does not model fences; the sequentially consistent
    // store orders the same.
    __atomic_store_n(&word, (Word)0, __ATOMIC_SEQ_CST);
#else
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    __atomic_store_n(&word, (Word)0, __ATOMIC_RELEASE);
#endif
  }
  bool held() const { return __atomic_load_n(&word, __ATOMIC_RELAXED) != 0; }
};

typedef SpinLock<uint8_t> SpinLock8;
typedef SpinLock<uint16_t> SpinLock16;
typedef SpinLock<uint32_t> SpinLock32;
typedef SpinLock<uint64_t> SpinLock64;

}  // namespace wuq
