/*
 * Forwards to std::mutex with int results, and defines the one process-wide lock.
 */
#include "frame/mutex.h"

namespace DALKVURO {

int CVuroMutex::Lock()
{
    m_mutex.lock();
    return 0;
}

int CVuroMutex::Unlock()
{
    m_mutex.unlock();
    return 0;
}

int CVuroMutex::TryLock()
{
    return m_mutex.try_lock() ? 0 : 1;
}

CVuroMutex FecCodecMutex;

}  // namespace DALKVURO
