// The store's callback thread and its queue.
#include "network/store/callback_thread.h"

// Hands work from posting threads to one worker through a locked deque: Post appends, Next takes
// from the front, and Stop ends the worker's loop even when work still waits.
bool CallbackQueue::Post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Stopped) return false;
        m_Work.push_back(std::move(work));
    }
    m_Posted.notify_one();
    return true;
}

bool CallbackQueue::Next(std::function<void()>* work)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    m_Posted.wait(guard, [this] { return m_Stopped || !m_Work.empty(); });
    if (m_Stopped) return false;
    *work = std::move(m_Work.front());
    m_Work.pop_front();
    return true;
}

void CallbackQueue::Stop()
{
    // Swapped out under the lock but destroyed after it is released, so destructors of captured
    // objects do not run while m_Lock is held.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Stopped = true;
        dropped.swap(m_Work);
    }
    m_Posted.notify_all();
}

CallbackThread::CallbackThread() : m_Queue(std::make_shared<CallbackQueue>())
{
    // The thread holds its own reference to the queue and captures no pointer to the
    // CallbackThread.
    m_Thread = std::thread([queue = m_Queue] {
        std::function<void()> work;
        while (queue->Next(&work)) {
            work();
            // Frees what the work captured now, not after the next wait.
            work = nullptr;
        }
    });
}

CallbackThread::~CallbackThread()
{
    m_Queue->Stop();
    if (m_Thread.joinable()) m_Thread.join();
}
