// The native queue functions: pairs of reals and texts, the negative-id
// rules, and queues filled from other threads while scripts read them.
#include <chrono>
#include <string>
#include <thread>

#include "ds_fixture.h"

using DsQueueNative = DsTest;

TEST_F(DsQueueNative, PairsAndNegativeIds)
{
    // The first queue gets id 0, so 0 is a valid id and only numbers below it count as negative
    // ids.
    int id = DsQueueCreate();
    EXPECT_EQ(id, 0);
    // The count is the number of pairs. A null text selects the real of its pair, so the first
    // pair stores 4; otherwise the text is stored and its real is ignored.
    DsQueueEnqueue(id, 2, 4.0, static_cast<const char*>(nullptr), 0.0, "text");
    EXPECT_EQ(DsQueueSize(id), 2);
    Value out("untouched");
    // A negative id leaves the output as it was, unlike an empty queue, which overwrites it with
    // 0.
    DsQueueDequeue(-1, out.v);
    EXPECT_EQ(out.Text(), "untouched");
    DsQueueDequeue(id, out.v);
    EXPECT_EQ(out.Real(), 4.0);
    DsQueueDequeue(id, out.v);
    EXPECT_EQ(out.Text(), "text");
    DsQueueDequeue(id, out.v);
    EXPECT_FALSE(out.IsString());
    EXPECT_EQ(out.Real(), 0.0) << "an empty queue gives real 0";
    // The size call hands a negative id back unchanged instead of reporting it.
    EXPECT_EQ(DsQueueSize(-7), -7);
    DsQueueEnqueue(-1, 1, 1.0, static_cast<const char*>(nullptr));
    // One real entry goes in so that the clear has something to remove.
    DsQueueEnqueue(id, 1, 1.0, static_cast<const char*>(nullptr));
    DsQueueClear(id);
    EXPECT_EQ(DsQueueSize(id), 0);
    CAPTURE_STDOUT(EXPECT_EQ(DsQueueSize(5), 0));
    EXPECT_TRUE(Reported()) << "a queue that does not exist reports the binding's error";
}

TEST_F(DsQueueNative, ProducerThreadsAndTheScriptSideShareTheQueue)
{
    int id = DsQueueCreate();
    constexpr int kThreads = 4, kEach = 2000, kTotal = kThreads * kEach;
    std::vector<std::thread> producers;
    // The loop variable is captured by value because it moves on while the thread runs. The shared
    // id is captured by reference and stays alive until the joins below.
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Each thread has its own range, 1 to 2000 for the first and 6001 to 8000 for the
                // last, so a lost or doubled value shows up in the tally.
                int n = 1 + t * kEach + i;
                std::string text = std::to_string(n);  // odd values go in as texts
                DsQueueEnqueue(id, 1, double(n), n % 2 ? text.c_str() : static_cast<const char*>(nullptr));
                if (i % 500 == 0) DsQueueCreate();  // the queue table grows meanwhile too
            }
        });
    // The script side takes values as they come: 1 .. kTotal, each exactly once.
    std::vector<int> seen(kTotal + 1, 0);
    int taken = 0;
    // A lost value would keep the loop waiting for ever; the deadline turns that into a failed
    // count.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (taken < kTotal && std::chrono::steady_clock::now() < deadline) {
        // Only this thread dequeues, so a queue seen as filled cannot become empty before the
        // dequeue below.
        if (Call("ds_queue_empty", {double(id)}).Real() != 0) {
            std::this_thread::yield();
            continue;
        }
        Value v = Call("ds_queue_dequeue", {double(id)});
        int n = v.IsString() ? std::stoi(v.Text()) : static_cast<int>(v.Real());
        // The kind has to match the parity of the number, which shows that the two halves of a
        // pair were not mixed between threads.
        ASSERT_EQ(v.IsString(), n % 2 == 1);
        ASSERT_GE(n, 1);
        // The two bounds also keep the index into the tally valid.
        ASSERT_LE(n, kTotal);
        ++seen[n];
        ++taken;
    }
    for (std::thread& t : producers) t.join();
    EXPECT_EQ(taken, kTotal);
    for (int n = 1; n <= kTotal; ++n) ASSERT_EQ(seen[n], 1) << n;
    EXPECT_EQ(DsQueueSize(id), 0);
}
