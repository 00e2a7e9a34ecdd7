// The runner's one lock type: a binary semaphore, created free, that any
// thread may release (unlike std::mutex, which only its owner may unlock).
#pragma once

#include <condition_variable>
#include <mutex>

class Mutex {
public:
    explicit Mutex(const char* name = nullptr) { Init(name); }
    ~Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Makes the mutex free; the name is not used.
    void Init(const char* name);
    // Waits without a time limit until the mutex is free, then holds it. Not
    // recursive: a second Lock by the holder waits for ever.
    bool Lock();
    // Frees the mutex and wakes one waiter; unlocking a free mutex leaves it free.
    void Unlock();

private:
    std::mutex m_guard;
    std::condition_variable m_freed;
    bool m_locked = false;
};

// Holds the mutex for its lifetime.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~MutexLock() { m_mutex.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_mutex;
};

// Profiling hooks; empty on this platform.
void InitProfile();
void FlushProfile();
