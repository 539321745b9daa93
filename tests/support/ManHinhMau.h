#pragma once
// A display as the display list reports it: numbered from 1, its left edge 2000 points past the
// one before.
// Header-only: tests that include it link the hub.
#include "dashboard/model/ManHinh.h"

#include <QRect>
#include <QString>

namespace testsupport {

inline ManHinh taoManHinh(int so, const QString& ten, bool chinh, int rong = 1920, int cao = 1080) {
    ManHinh m;
    m.so = so;
    m.ten = ten;
    m.rong = rong;
    m.cao = cao;
    m.ma = ten + QLatin1Char(' ') + QString::number(rong) + QLatin1Char('x') + QString::number(cao);
    m.chinh = chinh;
    m.khung = QRect((so - 1) * 2000, 0, rong, cao);
    return m;
}

}  // namespace testsupport
