/*
 * Defines the shared log category, with warning as its default threshold.
 */
#include "service/NhatKy.h"

Q_LOGGING_CATEGORY(nhatKyService, "quorvel.service", QtWarningMsg)
