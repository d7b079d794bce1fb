#include "frame/mutex.h"

#include <gtest/gtest.h>

#include <thread>

namespace DALKVURO {
namespace {

TEST(MutexConcurrent, TryLockAnswersBusyWhileAnotherThreadHoldsTheLock)
{
    CVuroMutex mutex;
    EXPECT_EQ(mutex.Lock(), 0);
    int fromOtherThread = -1;
    std::thread other([&] { fromOtherThread = mutex.TryLock(); });
    other.join();
    EXPECT_EQ(fromOtherThread, 1);
    EXPECT_EQ(mutex.Unlock(), 0);

    std::thread taker([&] {
        fromOtherThread = mutex.TryLock();
        if (fromOtherThread == 0) {
            mutex.Unlock();
        }
    });
    taker.join();
    EXPECT_EQ(fromOtherThread, 0);
}

}  // namespace
}  // namespace DALKVURO
