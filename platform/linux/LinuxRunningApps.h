#pragma once
// Running applications from /proc, named through their desktop entries.
//
// A process is mapped to a desktop entry by, in order: its Flatpak application id, the active
// window's class against StartupWMClass, and its executable against the entry's Exec. Wine and
// Proton programs are known by the ".exe" on their command line. An entry listing the "Game"
// category gives the category "public.app-category.games".
#include "platform/RunningApps.h"
#include "platform/linux/X11ActiveWindow.h"

#include <QStringList>

#include <functional>

class LinuxRunningApps : public RunningApps {
public:
    struct Cho {
        QString proc = QStringLiteral("/proc");
        // Folders holding desktop entries ("applications" folders), in XDG precedence order.
        QStringList ungDung;
        std::function<std::optional<ActiveWindow>()> cuaSo;
    };

    // The real system: /proc, the XDG data folders' "applications" and the X11 active window.
    LinuxRunningApps();
    explicit LinuxRunningApps(Cho cho);

    std::optional<RunningApp> frontmost() override;
    std::optional<RunningApp> byPid(qint32 pid) override;
    QList<RunningApp> withBundleId(const QString& bundleId) override;
    bool terminate(qint32 pid) override;

    // The XDG "applications" folders of this session, data home first.
    static QStringList thuMucUngDung();

private:
    struct MucDesktop;
    std::optional<RunningApp> moTa(qint32 pid, const QString& wmClass);
    QList<MucDesktop> docMuc();

    Cho cho_;
    std::shared_ptr<X11ActiveWindow> x11_;
};
