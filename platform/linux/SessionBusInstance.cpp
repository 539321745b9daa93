#include "platform/linux/SessionBusInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QStandardPaths>

SessionBusInstance::SessionBusInstance(QDBusConnection bus, QString lockFile, QObject* parent)
    : SingleInstance(parent), bus_(std::move(bus)), lockPath_(std::move(lockFile)) {}

std::unique_ptr<SessionBusInstance> SessionBusInstance::forSession() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return std::make_unique<SessionBusInstance>(QDBusConnection::sessionBus(), dir + QStringLiteral("/quorvel.lock"));
}

SessionBusInstance::~SessionBusInstance() {
    if (registered_) {
        bus_.unregisterService(QString::fromLatin1(busName));
        bus_.unregisterObject(QString::fromLatin1(objectPath));
    }
}

bool SessionBusInstance::claim() {
    if (!bus_.isConnected()) {
        lock_ = std::make_unique<QLockFile>(lockPath_);
        // Held for the whole run, so its age says nothing; a lock whose process died is still
        // taken over (QLockFile checks the process).
        lock_->setStaleLockTime(0);
        if (lock_->tryLock(0)) return true;
        lock_.reset();
        return false;
    }
    const QString name = QString::fromLatin1(busName);
    const QString path = QString::fromLatin1(objectPath);
    // The object is there before the name, so a launch that sees the name can always call it.
    if (!bus_.registerObject(path, this, QDBusConnection::ExportScriptableSlots)) return false;
    const auto reply = bus_.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        registered_ = true;
        return true;
    }
    bus_.unregisterObject(path);
    // Launch time, before the event loop runs: a short blocking call is the whole job here.
    QDBusMessage call = QDBusMessage::createMethodCall(name, path, QStringLiteral("app.velmora.quorvel.Instance"),
                                                       QStringLiteral("Activate"));
    bus_.call(call, QDBus::Block, 5000);
    return false;
}

void SessionBusInstance::Activate() {
    emit activated();
}
