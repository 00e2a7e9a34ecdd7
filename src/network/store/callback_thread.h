// The store's callback thread: the one thread on which the store's answers and the
// controller's transfers are handled, in the order they were posted, so that the
// controller sees one callback at a time, as from an application's main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The queue of work for the thread. Posting after Stop drops the work, so a transfer
// that finishes late may post to a queue whose thread has gone.
class CallbackQueue {
public:
    // False when the queue has stopped (the work is dropped).
    bool Post(std::function<void()> work);
    // Waits for the next work; false once stopped.
    bool Next(std::function<void()>* work);
    // Drops what waits and wakes the thread.
    void Stop();

private:
    std::mutex m_Lock;
    std::condition_variable m_Posted;
    std::deque<std::function<void()>> m_Work;
    bool m_Stopped = false;
};

class CallbackThread {
public:
    CallbackThread();
    // Stops the queue and waits for the work that runs to end.
    ~CallbackThread();
    CallbackThread(const CallbackThread&) = delete;
    CallbackThread& operator=(const CallbackThread&) = delete;

    bool Post(std::function<void()> work) { return m_Queue->Post(std::move(work)); }
    // Shared with transfers that post from other threads.
    const std::shared_ptr<CallbackQueue>& Queue() const { return m_Queue; }
    bool IsCurrent() const { return std::this_thread::get_id() == m_Thread.get_id(); }

private:
    std::shared_ptr<CallbackQueue> m_Queue;
    std::thread m_Thread;
};
