/*
 * Turns the system's screens into ordered, numbered ManHinh values. danhSach() only gathers the
 * raw facts; sapXep() does the sorting, scaling and naming on plain values, without asking for a
 * screen.
 */
#include "dashboard/model/ManHinhQt.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::optional<int> soDiem(int diem, double tiLe) {
    // Rounds down: 1707 points at a scale of 1.5 give 2560.5, so 2560 pixels. The range is checked
    // before the cast, which is undefined for a value int cannot hold.
    const double v = std::floor(diem * tiLe);
    if (!std::isfinite(v) || v < 0 || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

QList<ManHinh> ManHinhQt::danhSach() const {
    QList<Man> ds;
    const QScreen* chinh = QGuiApplication::primaryScreen();
    for (const QScreen* s : QGuiApplication::screens())
        ds.append(Man{s->model().isEmpty() ? s->name() : s->model(), s->geometry(), s->devicePixelRatio(), s == chinh});
    return sapXep(std::move(ds));
}

QList<ManHinh> ManHinhQt::sapXep(QList<Man> ds) {
    // With y growing downward the display whose lower edge lies further down is the lower one,
    // which comes first at the same left edge.
    std::stable_sort(ds.begin(), ds.end(), [](const Man& a, const Man& b) {
        if (a.chinh != b.chinh) return a.chinh;
        if (a.khung.left() != b.khung.left()) return a.khung.left() < b.khung.left();
        // Lower edges at 2160 and 1080 put the 2160 one first; full ties keep the system's order.
        return a.khung.top() + a.khung.height() > b.khung.top() + b.khung.height();
    });
    QList<ManHinh> kq;
    for (const Man& s : ds) {
        const std::optional<int> rong = soDiem(s.khung.width(), s.tiLe);
        const std::optional<int> cao = soDiem(s.khung.height(), s.tiLe);
        if (!rong || !cao) continue;
        ManHinh m;
        // Counted from the displays kept, so one left out leaves no gap in the numbers.
        m.so = static_cast<int>(kq.size()) + 1;
        m.ten = s.ten;
        m.rong = *rong;
        m.cao = *cao;
        m.ma = m.ten + QLatin1Char(' ') + QString::number(m.rong) + QLatin1Char('x') + QString::number(m.cao);
        // The first display kept counts as primary, even when the system's own primary was left
        // out.
        m.chinh = kq.isEmpty();
        m.khung = s.khung;
        kq.append(m);
    }
    return kq;
}
