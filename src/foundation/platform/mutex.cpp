// Mutex as a binary semaphore over a condition variable: the count is at most
// one, so a stray Unlock can never let two holders in.
#include "foundation/mutex.h"

void Mutex::Init(const char*)
{
    std::lock_guard<std::mutex> hold(m_guard);
    m_locked = false;
}

bool Mutex::Lock()
{
    std::unique_lock<std::mutex> hold(m_guard);
    m_freed.wait(hold, [this] { return !m_locked; });
    m_locked = true;
    return true;
}

void Mutex::Unlock()
{
    {
        std::lock_guard<std::mutex> hold(m_guard);
        m_locked = false;
    }
    m_freed.notify_one();
}

void InitProfile() {}
void FlushProfile() {}
