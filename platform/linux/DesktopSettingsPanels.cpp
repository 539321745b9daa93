/*
 * Chooses one settings program while the object is built and later starts that one detached, so a
 * panel installed afterwards is not noticed by an existing object.
 */
#include "platform/linux/DesktopSettingsPanels.h"

#include "platform/DetachedProcess.h"

#include <QStandardPaths>

DesktopSettingsPanels::DesktopSettingsPanels(const QString& searchPath) {
    // Empty parts are dropped, so "/a::/b" gives /a and /b. A list left empty, even from ":"
    // alone, makes findExecutable search PATH.
    const QStringList paths =
        searchPath.isEmpty() ? QStringList() : searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    struct Candidate {
        const char* program;
        const char* argument;
    };
    static constexpr Candidate candidates[] = {
        {"gnome-control-center", "notifications"},
        {"kcmshell6", "kcm_notifications"},
        {"kcmshell5", "kcm_notifications"},
        {"systemsettings", "kcm_notifications"},
    };
    for (const Candidate& c : candidates) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(c.program), paths);
        if (found.isEmpty()) continue;
        program_ = found;
        arguments_ = {QString::fromLatin1(c.argument)};
        return;
    }
}

void DesktopSettingsPanels::openNotificationSettings() {
    if (program_.isEmpty()) return;
    DetachedProcess::start(program_, arguments_);
}
