#pragma once

#include <QMutexLocker>
#include <QObject>
#include <QRecursiveMutex>

// The one process-wide instance of a service: made on the first call with the
// given parent; later calls return it and ignore the argument. The service
// forgets itself in its destructor, so that a parent deleting it leaves no
// dangling pointer and the next call makes a new one. A service with a private
// constructor befriends SingleInstance<itself>.
template <typename T>
class SingleInstance
{
public:
    static T* obtain(QObject* parent)
    {
        QMutexLocker locker(&mutex());
        if (!pInstance)
            pInstance = new T(parent);
        return pInstance;
    }

    // The instance or null; never makes one.
    static T* existing()
    {
        QMutexLocker locker(&mutex());
        return pInstance;
    }

    static void forget(const T* pGone)
    {
        QMutexLocker locker(&mutex());
        if (pInstance == pGone)
            pInstance = nullptr;
    }

private:
    // Lives as long as the process: a service may still be destroyed at exit.
    static QRecursiveMutex& mutex()
    {
        static QRecursiveMutex oMutex;
        return oMutex;
    }

    static inline T* pInstance = nullptr;
};
