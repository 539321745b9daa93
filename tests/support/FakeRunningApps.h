#pragma once
// Running applications set by the test: a list of apps and which one is in front. While `cong`
// is shut, looking at them waits there, as reading a stuck process's details does.
#include "platform/RunningApps.h"
#include "support/CongCho.h"

#include <atomic>

class FakeRunningApps : public RunningApps {
public:
    QList<RunningApp> apps;
    std::optional<qint32> truoc;  // pid of the frontmost application
    QList<qint32> daDung;         // pids asked to quit
    std::atomic<int> soLanTim = 0;  // look-ups by identifier finished
    CongCho cong;

    std::optional<RunningApp> frontmost() override { return truoc ? byPid(*truoc) : std::nullopt; }
    std::optional<RunningApp> byPid(qint32 pid) override {
        cong.qua();
        for (const auto& a : apps)
            if (a.pid == pid) return a;
        return std::nullopt;
    }
    QList<RunningApp> withBundleId(const QString& id) override {
        QList<RunningApp> kq;
        for (const auto& a : apps)
            if (a.bundleId == id) kq.append(a);
        ++soLanTim;
        return kq;
    }
    bool terminate(qint32 pid) override {
        daDung.append(pid);
        for (const auto& a : apps)
            if (a.pid == pid) return true;
        return false;
    }
};
