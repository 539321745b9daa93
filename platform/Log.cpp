/*
 * Gives the declared category its single definition, with warnings as the threshold.
 */
#include "platform/Log.h"

Q_LOGGING_CATEGORY(logPlatform, "quorvel.platform", QtWarningMsg)
