#pragma once
// The hot key on Wayland: the desktop portal's GlobalShortcuts interface binds one shortcut in a
// session of our own; the desktop tells when it is pressed. Everything is asked asynchronously,
// so grab() only says whether the request could be sent.
#include "platform/GlobalHotKey.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>
#include <QObject>
#include <QString>

class PortalGlobalHotKey : public QObject, public GlobalHotKey {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* path = "/org/freedesktop/portal/desktop";
    static constexpr const char* interface = "org.freedesktop.portal.GlobalShortcuts";
    static constexpr const char* shortcutId = "vessa";

    // `description` is what the desktop shows the user for the shortcut.
    PortalGlobalHotKey(QDBusConnection bus, QString description, QObject* parent = nullptr);
    ~PortalGlobalHotKey() override;

    bool grab(Combination combination, std::function<void()> pressed) override;

    // The trigger in the shortcut format the portal takes: "CTRL+ALT+r".
    static QString trigger(Combination combination);
    // The session once the desktop has opened it; empty before.
    const QString& session() const { return session_; }

private slots:
    void onSessionCreated(uint response, const QVariantMap& results);
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);

private:
    // Listens for the answer on the request object the portal will create for `token`.
    QString requestPath(const QString& token) const;

    QDBusConnection bus_;
    QString description_;
    Combination combination_;
    std::function<void()> pressed_;
    QString session_;
    QString sessionRequest_;
};
