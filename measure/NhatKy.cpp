/*
 * Defines the shared log category; debug and info stay off by default.
 */
#include "measure/NhatKy.h"

Q_LOGGING_CATEGORY(nhatKyMeasure, "quorvel.measure", QtWarningMsg)
