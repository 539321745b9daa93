#pragma once
// The log category of the service client and the updater, quorvel.service: warnings show by default, the trail below them with
// QT_LOGGING_RULES="quorvel.service=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(nhatKyService)
