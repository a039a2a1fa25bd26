// Spin locks: mutual exclusion under contention, and the try path.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "spinlock.h"

namespace {

// Four threads each make 20000 increments of one counter under the lock. Each increment is split
// into a separate load and store, so any break in exclusion loses updates and leaves the count
// below 4 × 20000 = 80000.
template <typename Lock>
void hammer() {
  Lock lock{};
  long counter = 0;  // guarded by lock
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; i++) {
        lock.lock();
        long v = counter;
        counter = v + 1;
        lock.unlock();
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(counter, 80000);
  // Once every thread has unlocked for the last time, the lock must no longer report itself held.
  EXPECT_FALSE(lock.held());
}

TEST(SpinLock, EveryWidthExcludes) {
  hammer<wuq::SpinLock8>();
  hammer<wuq::SpinLock16>();
  hammer<wuq::SpinLock32>();
  hammer<wuq::SpinLock64>();
}

TEST(SpinLock, TryFailsWhileHeldAndSucceedsAfter) {
  wuq::SpinLock64 lock{};
  EXPECT_TRUE(lock.try_lock());
  EXPECT_FALSE(lock.try_lock());
  lock.unlock();
  EXPECT_EQ(lock.word, 0u);
  EXPECT_TRUE(lock.try_lock());
  lock.unlock();
}

}  // namespace
