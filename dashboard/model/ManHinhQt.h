#pragma once
// The displays as the windowing system lists them: the primary one first, then left to right,
// a lower display before a higher one at the same left edge.
#include "dashboard/model/CongManHinh.h"

#include <QRect>

class ManHinhQt : public CongManHinh {
public:
    // One display as the system describes it: geometry in the desktop's coordinates (y downward).
    struct Man {
        QString ten;
        QRect khung;
        double tiLe = 1;
        bool chinh = false;
    };

    QList<ManHinh> danhSach() const override;

    // Orders and numbers the displays; a display whose pixel size cannot be an integer is left out.
    static QList<ManHinh> sapXep(QList<Man> ds);
};
