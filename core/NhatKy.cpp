/*
 * Defines the category once, so that every user of the header links to it.
 */
#include "core/NhatKy.h"

Q_LOGGING_CATEGORY(nhatKyCore, "quorvel.core", QtWarningMsg)
