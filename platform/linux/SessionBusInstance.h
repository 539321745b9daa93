#pragma once
// The one copy owns a well-known name on the session bus; a second launch calls its "Activate".
// Without a session bus, a lock file in the runtime folder keeps a second copy from starting
// (it cannot be asked to show itself then).
#include "platform/SingleInstance.h"

#include <QDBusConnection>
#include <QLockFile>
#include <QString>

#include <memory>

class SessionBusInstance : public SingleInstance {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.velmora.quorvel.Instance")
public:
    static constexpr const char* busName = "app.velmora.quorvel-mac";
    static constexpr const char* objectPath = "/app/velmora/quorvel";

    // `lockFile` is used only when `bus` is not connected.
    SessionBusInstance(QDBusConnection bus, QString lockFile, QObject* parent = nullptr);
    // The session bus and "quorvel.lock" in $XDG_RUNTIME_DIR (the temporary folder without one).
    static std::unique_ptr<SessionBusInstance> forSession();
    ~SessionBusInstance() override;

    bool claim() override;

public slots:
    Q_SCRIPTABLE void Activate();

private:
    QDBusConnection bus_;
    QString lockPath_;
    std::unique_ptr<QLockFile> lock_;
    bool registered_ = false;
};
