#pragma once
// The log category of the operating system layer, quorvel.platform: warnings show by default, the trail below them with
// QT_LOGGING_RULES="quorvel.platform=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(logPlatform)
