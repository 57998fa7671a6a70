// CSMutex: re-entry, release on scope end and on exceptions.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "Common/CSMutex.h"

namespace {

// Locks and unlocks the mutex on another thread; a mutex left locked hangs here
// until the test's timeout.
bool OtherThreadCanLock(CSMutex& mutex)
{
    std::atomic<bool> locked{false};
    std::thread other([&] {
        CSMutexLocker held(mutex);
        locked = true;
    });
    other.join();
    return locked;
}

} // namespace

TEST(CSMutex, NestedLockersReleaseOnlyAfterBoth)
{
    CSMutex mutex;
    std::atomic<bool> otherGotIt{false};
    std::thread other;
    {
        CSMutexLocker outer(mutex);
        {
            CSMutexLocker inner(mutex);
        }
        other = std::thread([&] {
            CSMutexLocker locked(mutex);
            otherGotIt = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(otherGotIt);
    }
    other.join();
    EXPECT_TRUE(otherGotIt);
}

TEST(CSMutex, ExceptionLeavesTheScopeUnlocked)
{
    CSMutex mutex;
    try {
        CSMutexLocker locked(mutex);
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(OtherThreadCanLock(mutex));
}
