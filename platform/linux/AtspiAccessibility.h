#pragma once
// The desktop's accessibility service (AT-SPI2 over D-Bus). Applications expose their text when
// toolkit accessibility is on (org.a11y.Status.IsEnabled on the session bus) and the accessibility
// bus answers. The focused element is followed through the focus events of that bus; every call
// to an application is asynchronous and bounded in time.
#include "platform/Accessibility.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantList>

#include <optional>

class AtspiAccessibility : public QObject, public Accessibility {
    Q_OBJECT
public:
    AtspiAccessibility();
    ~AtspiAccessibility() override;

    QCoro::Task<bool> trusted() override;
    QCoro::Task<bool> requestTrust() override;
    bool openSettings() override { return false; }
    QCoro::Task<std::optional<AccessibleSelection>> focusedSelection() override;
    QCoro::Task<bool> replaceSelection(AccessibleElement element, QString text) override;

    // The element that last took the focus, as the events said; absent before the first.
    std::optional<AccessibleElement> focused() const { return focused_; }
    // Connects to the accessibility bus and starts following the focus; true when it is there.
    QCoro::Task<bool> listen();

private slots:
    void stateChanged(const QDBusMessage& m);
    void focusEvent(const QDBusMessage& m);

private:
    // One call to an application; the reply's arguments, absent on any error.
    QCoro::Task<std::optional<QVariantList>> call(AccessibleElement e, QString iface, QString method, QVariantList args);

    std::optional<QDBusConnection> bus_;
    QString address_;
    std::optional<AccessibleElement> focused_;
};
