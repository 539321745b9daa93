/*
 * Defines the log category once, with warning as its default threshold.
 */
#include "app/NhatKy.h"

Q_LOGGING_CATEGORY(nhatKyApp, "quorvel.app", QtWarningMsg)
