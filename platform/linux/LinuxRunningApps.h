#pragma once
// Running applications from /proc, named through their desktop entries.
//
// A process is mapped to a desktop entry by, in order: its Flatpak application id, the active
// window's class against StartupWMClass (or the entry's id), and its command line against the
// entry's Exec (the program and every fixed argument). Wine and Proton programs are known by the ".exe" on their command line. An entry
// listing the "Game" category gives the category "public.app-category.games".
// Safe from any thread; calls take turns (they share the cached desktop entries and the X11
// connection). Reading another process's details can block, so callers make them off the main
// thread.
#include "platform/RunningApps.h"
#include "platform/linux/X11ActiveWindow.h"

#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class LinuxRunningApps : public RunningApps {
public:
    struct Cho {
        QString proc = QStringLiteral("/proc");
        // Folders holding desktop entries ("applications" folders), highest precedence first.
        QStringList ungDung;
        // The active window; nothing when there is none.
        std::function<std::optional<ActiveWindow>()> cuaSo;
    };

    // The real system: /proc, the XDG data folders' "applications" and the X11 active window.
    LinuxRunningApps();
    explicit LinuxRunningApps(Cho cho);
    ~LinuxRunningApps() override;

    std::optional<RunningApp> frontmost() override;
    std::optional<RunningApp> byPid(qint32 pid) override;
    QList<RunningApp> withBundleId(const QString& bundleId) override;
    bool terminate(qint32 pid) override;

    // The XDG "applications" folders of this session, data home first.
    static QStringList thuMucUngDung();

    struct MucDesktop {
        QString id;  // file name without ".desktop", sub-folders joined with "-"
        QString ten;
        QStringList lenh;  // the Exec value's words, from the program on
        QString wmClass;
        QStringList loai;
    };

private:
    std::optional<RunningApp> moTa(qint32 pid, const ActiveWindow* cuaSo);
    const QList<MucDesktop>& docMuc();

    std::mutex khoa_;
    Cho cho_;
    std::shared_ptr<X11ActiveWindow> x11_;
    QList<MucDesktop> muc_;
    QElapsedTimer mucDoc_;
};
