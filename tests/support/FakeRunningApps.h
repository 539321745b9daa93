#pragma once
// Running applications set by the test: a list of apps and which one is in front. While `gate`
// is shut, looking at them waits there, as reading a stuck process's details does.
#include "platform/RunningApps.h"
#include "support/CongCho.h"

#include <atomic>

class FakeRunningApps : public RunningApps {
public:
    QList<RunningApp> apps;
    std::optional<qint32> front;   // pid of the frontmost application
    QList<qint32> quitAsked;       // pids asked to quit
    std::atomic<int> lookups = 0;  // look-ups by identifier finished
    CongCho gate;

    std::optional<RunningApp> frontmost() override { return front ? byPid(*front) : std::nullopt; }
    std::optional<RunningApp> byPid(qint32 pid) override {
        gate.qua();
        for (const auto& a : apps)
            if (a.pid == pid) return a;
        return std::nullopt;
    }
    QList<RunningApp> withBundleId(const QString& id) override {
        QList<RunningApp> result;
        for (const auto& a : apps)
            if (a.bundleId == id) result.append(a);
        ++lookups;
        return result;
    }
    bool terminate(qint32 pid) override {
        quitAsked.append(pid);
        for (const auto& a : apps)
            if (a.pid == pid) return true;
        return false;
    }
};
