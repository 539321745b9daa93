#pragma once
// The log category of the local display server, quorvel.lanserver: warnings show by default, the trail below them with
// QT_LOGGING_RULES="quorvel.lanserver=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(nhatKyLanserver)
