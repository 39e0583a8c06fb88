#pragma once

// Makes the loader's background work slow on purpose: the gate records every
// piece of work the loader's workers begin ("decode <path>", "read <path>",
// "write <path>") and holds the one chosen until the test releases it.

#include "loader/NxImageLoader.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

class WorkGate {
public:
    WorkGate()
    {
        mrk::NxImageLoader::setWorkHook([this](const QString& work, const QString& path) { onWork(work, path); });
    }
    // Declare the gate before the loader: the loader waits for its workers when it goes.
    ~WorkGate()
    {
        release();
        mrk::NxImageLoader::setWorkHook({});
    }

    void hold(const QString& work, const QString& path)
    {
        QMutexLocker locker(&lock);
        held = work + " " + path;
        holding = false;
    }
    void release()
    {
        QMutexLocker locker(&lock);
        held.clear();
        changed.wakeAll();
    }
    // Whether the held work has begun and is waiting.
    bool isHolding() const
    {
        QMutexLocker locker(&lock);
        return holding;
    }
    // Whether a held work gave up waiting: the test then failed to release it.
    bool gaveUp() const
    {
        QMutexLocker locker(&lock);
        return timedOut;
    }
    int count(const QString& work, const QString& path) const
    {
        QMutexLocker locker(&lock);
        return int(log.count(work + " " + path));
    }
    void clearLog()
    {
        QMutexLocker locker(&lock);
        log.clear();
    }

private:
    void onWork(const QString& work, const QString& path)
    {
        const QString key = work + " " + path;
        QMutexLocker locker(&lock);
        log << key;
        if (key != held)
            return;
        holding = true;
        // A test that stops early must not leave a worker blocked for ever.
        while (held == key) {
            if (!changed.wait(&lock, 30000)) {
                timedOut = true;
                break;
            }
        }
        holding = false;
    }

    mutable QMutex lock;
    QWaitCondition changed;
    QString held;
    bool holding = false;
    bool timedOut = false;
    QStringList log;
};
