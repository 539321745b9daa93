#pragma once
// The desktop's notification service: banners with a sound that report a click back.
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

class SystemNotifications : public QObject {
    Q_OBJECT
public:
    struct Notice {
        QString key;          // reported back by `activated` when the notice is clicked
        QString title;        // plain text
        QString body;         // plain text; the implementation protects it from any markup
        QString actionLabel;  // what the click does, for services that show it
    };

    using QObject::QObject;
    ~SystemNotifications() override = default;

    // Whether a notification service is there now to show notices (on desktops without a
    // permission step, its presence is the permission). Never blocks.
    virtual QCoro::Task<bool> available() = 0;
    // Shows the notice; failures are silent.
    virtual void post(const Notice& notice) = 0;

signals:
    void activated(const QString& key);
};
