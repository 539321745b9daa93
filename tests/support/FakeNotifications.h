#pragma once
// A notification service that records what is posted and lets a test click a notice.
#include "platform/SystemNotifications.h"

#include <QList>

namespace testsupport {

class FakeNotifications : public SystemNotifications {
public:
    bool present = true;
    int asked = 0;
    QList<Notice> posted;

    QCoro::Task<bool> available() override {
        ++asked;
        co_return present;
    }
    void post(const Notice& notice) override { posted.append(notice); }
    void click(const QString& key) { emit activated(key); }
};

}  // namespace testsupport
