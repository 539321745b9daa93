#pragma once
// The log category of the hub, quorvel.app: warnings show by default, the trail below them with
// QT_LOGGING_RULES="quorvel.app=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(nhatKyApp)
