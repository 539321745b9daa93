/*
 * Defines the logging category that the server's code writes to.
 */
#include "lanserver/NhatKy.h"

Q_LOGGING_CATEGORY(nhatKyLanserver, "quorvel.lanserver", QtWarningMsg)
