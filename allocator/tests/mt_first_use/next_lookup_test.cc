// Multi-thread build, first use of the allocator in a process: a thread that
// sets itself up while the first thread is still looking the next allocator
// up. Region 0 cannot be placed (as where its candidate addresses lie in
// ranges that a sanitizer run time or a small address space leaves no room
// in), so small requests go to the next allocator.
//
// Needs a process whose allocator has not been set up yet: its own
// executable, linked with --wrap=dlsym so that the first thread's look-up can
// be held inside dlsym.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <atomic>
#include <thread>

#include "mt_state.h"
#include "prefixed_api.h"

extern "C" void* __real_dlsym(void* handle, const char* name);

namespace {

thread_local bool t_held_in_dlsym = false;
// 1: the first thread waits inside dlsym; 2: it may go on.
std::atomic<int> g_look_up_stage{0};
std::atomic<int> g_warnings{0};
void* (*g_real_mmap)(void*, size_t, int, int, int, long) = nullptr;

}  // namespace

extern "C" void* __wrap_dlsym(void* handle, const char* name) {
  if (t_held_in_dlsym && g_look_up_stage.load() < 2) {
    g_look_up_stage = 1;
    while (g_look_up_stage.load() < 2) sched_yield();
  }
  return __real_dlsym(handle, name);
}

namespace {

TEST(MtFirstUse, ThreadsSetUpDuringTheLookUpStillReachTheNextAllocator) {
  ASSERT_EQ(wuq::g_mt.setup_state, 0) << "the allocator must not have been used in this process";
  g_real_mmap = wuq::g_os.mmap;
  wuq::g_os.mmap = [](void* a, size_t len, int prot, int flags, int fd, long off) -> void* {
    const uint64_t addr = (uint64_t)a;
    if (addr != 0 && ((addr >> wuq::kSlotShift) & 31) == 0) return MAP_FAILED;  // region 0
    return g_real_mmap(a, len, prot, flags, fd, off);
  };
  wuq::g_os.write = [](int, const void* buf, size_t len) -> long {
    if (len > 18 && memcmp(buf, "WUQMalloc warning:", 18) == 0) g_warnings++;
    return (long)len;
  };

  void* first_block = nullptr;
  std::thread first([&] {
    t_held_in_dlsym = true;
    first_block = wuq_malloc(24);
  });
  while (g_look_up_stage.load() != 1) sched_yield();

  // The first thread has built the shared state and is inside its look-up.
  void* p = nullptr;
  size_t usable = 0;
  std::thread second([&] {
    p = wuq_malloc(24);
    if (p) {
      memset(p, 0x5a, 24);
      usable = wuq_malloc_usable_size(p);
      wuq_free(p);  // back to the next allocator, or LeakSanitizer reports it
    }
    wuq_free(malloc(40));  // a block of the process's own allocator: the same
  });
  second.join();
  EXPECT_NE(p, nullptr);
  EXPECT_GE(usable, 24u);
  EXPECT_EQ(g_warnings.load(), (int)wuq::kCandidates);

  g_look_up_stage = 2;
  first.join();
  ASSERT_NE(first_block, nullptr);
  memset(first_block, 0x5a, 24);
  wuq_free(first_block);
  wuq::os_ops_reset();
}

}  // namespace
