#pragma once
// The log category of quick translate, quorvel.translate: warnings show by default, the trail below them with
// QT_LOGGING_RULES="quorvel.translate=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(nhatKyTranslate)
