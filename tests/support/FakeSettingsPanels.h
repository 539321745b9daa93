#pragma once
// A desktop that has (or lacks) a notification settings panel; openings are counted, nothing is started.
#include "platform/SettingsPanels.h"

namespace testsupport {

class FakeSettingsPanels : public SettingsPanels {
public:
    bool hasNotifications = true;
    int notificationOpenings = 0;
    bool hasNotificationSettings() const override { return hasNotifications; }
    void openNotificationSettings() override { ++notificationOpenings; }
};

}  // namespace testsupport
