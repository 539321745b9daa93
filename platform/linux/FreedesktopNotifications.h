#pragma once
// Notifications through org.freedesktop.Notifications on the session bus; a click on a notice
// is its "default" action.
#include "platform/SystemNotifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

class FreedesktopNotifications : public SystemNotifications {
    Q_OBJECT
public:
    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    QCoro::Task<bool> available() override;
    void post(const Notice& notice) override;

    // How long a call to the service may take.
    static constexpr int callTimeoutMs = 5000;

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    QCoro::Task<std::optional<QStringList>> capabilities();
    QCoro::Task<void> send(Notice notice);

    QDBusConnection bus_;
    std::optional<QStringList> caps_;
    QHash<uint, QString> keys_;  // notice id given by the service -> our key
    QList<uint> order_;          // oldest first, so the table stays small when no close comes
};
