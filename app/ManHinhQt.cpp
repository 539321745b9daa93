/*
 * Turns Qt's screens into ManHinh values, sorting first because the position in the list decides
 * both the number and the main flag.
 */
#include "app/ManHinhQt.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

QList<ManHinh> ManHinhQt::danhSach() const {
    QList<QScreen*> ds = QGuiApplication::screens();
    const QScreen* chinh = QGuiApplication::primaryScreen();
    // Qt's y grows downwards, so "lower first" in the other convention is "larger y first" here.
    std::stable_sort(ds.begin(), ds.end(), [chinh](const QScreen* a, const QScreen* b) {
        // The primary screen wins before positions are compared, which is what lets index 0 mean
        // main below.
        if ((a == chinh) != (b == chinh)) return a == chinh;
        if (a->geometry().left() != b->geometry().left()) return a->geometry().left() < b->geometry().left();
        return a->geometry().bottom() > b->geometry().bottom();
    });
    QList<ManHinh> kq;
    for (qsizetype i = 0; i < ds.size(); ++i) {
        const QScreen* s = ds[i];
        ManHinh m;
        m.so = static_cast<int>(i) + 1;
        m.ten = s->model().isEmpty() ? s->name() : s->model();
        // Qt's geometry is in logical units, so 1280 at a ratio of 1.5 gives 1920; khung below
        // stays logical.
        m.rong = static_cast<int>(s->geometry().width() * s->devicePixelRatio());
        m.cao = static_cast<int>(s->geometry().height() * s->devicePixelRatio());
        m.ma = m.ten + QLatin1Char(' ') + QString::number(m.rong) + QLatin1Char('x') + QString::number(m.cao);
        m.chinh = i == 0;
        m.khung = s->geometry();
        kq.append(m);
    }
    return kq;
}
