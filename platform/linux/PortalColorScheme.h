#pragma once
// The colour scheme from the XDG desktop portal (org.freedesktop.portal.Settings,
// "org.freedesktop.appearance" "color-scheme"): read once, asynchronously, then followed
// through the portal's SettingChanged signal.
#include "platform/ColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>

class PortalColorScheme : public ColorScheme {
    Q_OBJECT
public:
    explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    Preference preference() const override { return preference_; }

    // The portal's value: 1 dark, 2 light, anything else (0 and unknown values) no preference.
    static Preference fromPortal(const QVariant& value);

    static constexpr int callTimeoutMs = 5000;

private slots:
    void onSettingChanged(const QDBusMessage& message);

private:
    void set(Preference p);

    QDBusConnection bus_;
    Preference preference_ = Preference::None;
    bool heardSignal_ = false;  // a change reported before the first read answered is newer
};
