/*
 * Defines the log category once, with debug and info off by default.
 */
#include "translate/NhatKy.h"

Q_LOGGING_CATEGORY(nhatKyTranslate, "quorvel.translate", QtWarningMsg)
