#pragma once
// The desktop's own settings panels that the program sends the user to.
class SettingsPanels {
public:
    virtual ~SettingsPanels() = default;
    // Whether this desktop has a notification settings panel to open.
    virtual bool hasNotificationSettings() const = 0;
    // Opens it; does nothing when there is none.
    virtual void openNotificationSettings() = 0;
};
