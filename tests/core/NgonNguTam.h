#pragma once
// Sets the language setting and the system's preferred languages for one test and puts the
// process back to "auto" with the real system languages afterwards.
#include "core/NgonNgu.h"

#include <QStringList>

class NgonNguTam {
public:
    explicit NgonNguTam(const QString& caiDat, const QStringList& heThong = {QStringLiteral("en-US")}) {
        NgonNgu::datCaiDat(caiDat);
        NgonNgu::datNgonNguHeThongThu(&heThong);
    }
    ~NgonNguTam() {
        NgonNgu::datCaiDat(QStringLiteral("auto"));
        NgonNgu::datNgonNguHeThongThu(nullptr);
    }
    NgonNguTam(const NgonNguTam&) = delete;
    NgonNguTam& operator=(const NgonNguTam&) = delete;
};
