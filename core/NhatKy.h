#pragma once
// The log category of the core, quorvel.core: warnings show by default, the trail below them with
// QT_LOGGING_RULES="quorvel.core=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(nhatKyCore)
