#pragma once
// The running applications as the game detector and the hub see them.
//
// Reading another process's details can block, so callers make these calls off the main thread;
// implementations must be safe to call from any thread.
#include <QList>
#include <QString>

#include <optional>

struct RunningApp {
    qint32 pid = 0;
    // Stable identifier of the application (on Linux: Flatpak id or desktop-entry id, else the
    // executable's file name); empty when unknown.
    QString bundleId;
    // Where the application lives (on Linux: its executable or, for Wine/Proton, its ".exe");
    // the last path component is the file name the service sees. Empty when unknown.
    QString bundlePath;
    // Name shown to the user.
    QString localizedName;
    // Information entries, absent when the application does not declare them.
    std::optional<QString> category;  // e.g. "public.app-category.games"
    std::optional<QString> displayName;
    std::optional<QString> bundleName;
    bool terminated = false;
};

class RunningApps {
public:
    virtual ~RunningApps() = default;
    // The application the user is working in; nothing without a desktop that tells.
    virtual std::optional<RunningApp> frontmost() = 0;
    // The running application with this process id; nothing when there is none.
    virtual std::optional<RunningApp> byPid(qint32 pid) = 0;
    // Every running application with exactly this identifier.
    virtual QList<RunningApp> withBundleId(const QString& bundleId) = 0;
    // Asks the application to quit; does not wait. True when the request was delivered.
    virtual bool terminate(qint32 pid) = 0;
};
