// The mutex: created free, excludes a second holder, and may be released by any thread.
#include "foundation/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
// With m held by the caller, another thread's Lock must wait until m is released.
void ExpectOtherThreadWaits(Mutex& m)
{
    std::atomic<bool> entered{false};
    std::thread other([&] {
        m.Lock();
        entered = true;
        m.Unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    m.Unlock();
    other.join();
    EXPECT_TRUE(entered.load());
}
}  // namespace

TEST(Mutex, NewMutexLocksAtOnceAndExcludesOthers)
{
    Mutex m("test");
    ASSERT_TRUE(m.Lock());
    ExpectOtherThreadWaits(m);
}

TEST(Mutex, AnotherThreadMayRelease)
{
    Mutex m;
    m.Lock();
    std::thread releaser([&] { m.Unlock(); });
    releaser.join();
    EXPECT_TRUE(m.Lock());  // would wait for ever if the release had been refused
    m.Unlock();
}

TEST(Mutex, UnlockingAFreeMutexAdmitsOnlyOneHolder)
{
    Mutex m;
    m.Unlock();
    m.Unlock();
    m.Lock();
    ExpectOtherThreadWaits(m);
}

TEST(Mutex, GuardsACounterAcrossThreads)
{
    Mutex m;
    long counter = 0;
    std::thread threads[4];
    for (auto& t : threads)
        t = std::thread([&] {
            for (int i = 0; i < 10000; ++i) {
                m.Lock();
                ++counter;
                m.Unlock();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 40000);
}
