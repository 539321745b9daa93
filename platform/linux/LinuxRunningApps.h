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
    struct Options {
        QString proc = QStringLiteral("/proc");
        // Folders holding desktop entries ("applications" folders), highest precedence first.
        QStringList applicationFolders;
        // The active window; nothing when there is none.
        std::function<std::optional<ActiveWindow>()> activeWindow;
    };

    // The real system: /proc, the XDG data folders' "applications" and the X11 active window.
    LinuxRunningApps();
    explicit LinuxRunningApps(Options options);
    ~LinuxRunningApps() override;

    std::optional<RunningApp> frontmost() override;
    std::optional<RunningApp> byPid(qint32 pid) override;
    QList<RunningApp> withBundleId(const QString& bundleId) override;
    bool terminate(qint32 pid) override;

    // The XDG "applications" folders of this session, data home first.
    static QStringList xdgApplicationFolders();

    struct DesktopEntry {
        QString id;  // file name without ".desktop", sub-folders joined with "-"
        QString name;
        QStringList command;  // the Exec value's words, from the program on
        QString wmClass;
        QStringList categories;
    };

private:
    std::optional<RunningApp> describe(qint32 pid, const ActiveWindow* activeWindow);
    const QList<DesktopEntry>& entries();

    std::mutex mutex_;
    Options options_;
    std::shared_ptr<X11ActiveWindow> x11_;
    QList<DesktopEntry> entries_;
    QElapsedTimer entriesRead_;
};
