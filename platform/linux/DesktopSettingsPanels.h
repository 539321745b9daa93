#pragma once
// The notification settings of GNOME Settings or of KDE's System Settings, whichever is
// installed (GNOME first), started as a program of its own with fixed arguments.
#include "platform/SettingsPanels.h"

#include <QString>
#include <QStringList>

class DesktopSettingsPanels : public SettingsPanels {
public:
    // `searchPath` is where the panels' programs are looked for (PATH-style, ':'-separated);
    // empty uses PATH.
    explicit DesktopSettingsPanels(const QString& searchPath = {});

    bool hasNotificationSettings() const override { return !program_.isEmpty(); }
    void openNotificationSettings() override;

    // The program found and its arguments; empty when none is installed.
    QString program() const { return program_; }
    QStringList arguments() const { return arguments_; }

private:
    QString program_;
    QStringList arguments_;
};
