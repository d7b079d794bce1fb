// The library's one kind of lock, and its one instance, which guards the
// process-wide codec cache and the one-time building of the field tables.
#pragma once

#include <mutex>

namespace DALKVURO {

class CVuroMutex {
public:
    CVuroMutex() = default;
    virtual ~CVuroMutex() = default;
    CVuroMutex(const CVuroMutex&) = delete;
    CVuroMutex& operator=(const CVuroMutex&) = delete;

    // Waits for the lock; always 0.
    int Lock();
    // Releases the lock; always 0.
    int Unlock();
    // Takes the lock without waiting: 0 when taken, 1 when another thread holds it.
    int TryLock();

private:
    std::mutex m_mutex;
};

// Built during static initialisation, before any export can run.
extern CVuroMutex FecCodecMutex;

// Holds a CVuroMutex for one scope.
class CVuroMutexGuard {
public:
    explicit CVuroMutexGuard(CVuroMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~CVuroMutexGuard() { m_mutex.Unlock(); }
    CVuroMutexGuard(const CVuroMutexGuard&) = delete;
    CVuroMutexGuard& operator=(const CVuroMutexGuard&) = delete;

private:
    CVuroMutex& m_mutex;
};

}  // namespace DALKVURO
