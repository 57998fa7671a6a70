// CSMutex and CSMutexLocker: a re-entrant lock and its scope guard.
#pragma once

#include <mutex>

// A re-entrant lock: the owning thread may lock it again and must unlock it as
// often as it locked it.
class CSMutex {
public:
    CSMutex() = default;
    CSMutex(const CSMutex&) = delete;
    CSMutex& operator=(const CSMutex&) = delete;

    void Lock() { m_section.lock(); }
    void Unlock() { m_section.unlock(); }
    void UnLock() { m_section.unlock(); }

private:
    std::recursive_mutex m_section;
};

// Holds a CSMutex for the scope it lives in, also when an exception leaves it.
class CSMutexLocker {
public:
    explicit CSMutexLocker(CSMutex& mutex) : m_mutex(&mutex) { m_mutex->Lock(); }
    CSMutexLocker(const CSMutexLocker&) = delete;
    CSMutexLocker& operator=(const CSMutexLocker&) = delete;
    virtual ~CSMutexLocker() { m_mutex->Unlock(); }

private:
    CSMutex* m_mutex; // not owned
};
