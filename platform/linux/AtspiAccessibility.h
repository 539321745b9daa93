#pragma once
// The desktop's accessibility service (AT-SPI2 over D-Bus). Applications expose their text when
// toolkit accessibility is on (org.a11y.Status.IsEnabled on the session bus) and the accessibility
// bus answers. The focused element is followed through the focus events of that bus; every call
// to an application is asynchronous and bounded in time.
#include "platform/Accessibility.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QVariantList>

#include <optional>

class AtspiAccessibility : public QObject, public Accessibility {
    Q_OBJECT
public:
    // Each call waits at most `timeoutMs` for its answer.
    explicit AtspiAccessibility(int timeoutMs = 2000);
    ~AtspiAccessibility() override;

    QCoro::Task<bool> trusted() override;
    QCoro::Task<bool> requestTrust() override;
    bool openSettings() override { return false; }
    QCoro::Task<std::optional<AccessibleSelection>> focusedSelection() override;
    QCoro::Task<std::optional<AccessibleText>> textOf(AccessibleElement element) override;
    QCoro::Task<bool> replaceText(AccessibleElement element, qsizetype from, qsizetype to, QString text) override;

    // Toolkits count offsets differently: GTK in code points, Qt in UTF-16 units. These map an
    // offset of the element to an index into its text and back.
    static qsizetype indexOf(const QString& text, int offset, bool codePoints);
    static int offsetOf(const QString& text, qsizetype index, bool codePoints);

    // The element that last took the focus, as the events said; absent before the first.
    std::optional<AccessibleElement> focused() const { return focused_; }
    // Connects to the accessibility bus and starts following the focus; true when it is there.
    QCoro::Task<bool> listen();

private slots:
    void stateChanged(const QDBusMessage& m);
    void focusEvent(const QDBusMessage& m);

private:
    // One call to an application; its reply, or the error.
    QCoro::Task<QDBusMessage> ask(AccessibleElement e, QString iface, QString method, QVariantList args);
    // One call to an application; the reply's arguments, absent on any error.
    QCoro::Task<std::optional<QVariantList>> call(AccessibleElement e, QString iface, QString method,
                                                  QVariantList args);
    // The element of `service` that has the focus, by a walk down from the application's root,
    // walked again while elements it names are missing: at most a bounded number of elements,
    // in at most one call's time.
    QCoro::Task<std::optional<AccessibleElement>> findFocused(QString service);
    // A property of one of the element's interfaces, absent on any error.
    QCoro::Task<std::optional<QVariant>> property(AccessibleElement e, QString iface, QString name);
    QCoro::Task<std::optional<int>> textProperty(AccessibleElement e, QString name);
    // Whether the element's application counts text lengths in UTF-16 units (Qt) rather than in
    // bytes of UTF-8 (GTK and the other toolkits over ATK); asked once per application.
    QCoro::Task<bool> utf16Lengths(AccessibleElement e);
    // The element's whole text, and whether its offsets count code points.
    struct Contents {
        QString text;
        bool codePoints = false;
    };
    QCoro::Task<std::optional<Contents>> contents(AccessibleElement e);

    const int timeoutMs_;
    std::optional<QDBusConnection> bus_;
    QString address_;
    std::optional<AccessibleElement> focused_;
    QHash<QString, bool> toolkitCountsUtf16_;
};
