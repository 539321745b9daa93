#pragma once
// The log category of the measurements, quorvel.measure: warnings show by default, the trail below them with
// QT_LOGGING_RULES="quorvel.measure=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(nhatKyMeasure)
