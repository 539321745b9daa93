#pragma once
// Waits until `done` holds, looking again every few milliseconds, for at most 30 s: for a state
// another thread reaches without a signal to wait on.
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace testsupport {

inline bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(30000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(5);
    }
    return true;
}

}  // namespace testsupport
