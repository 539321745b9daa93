/*
 * Stacks three left-aligned lines whose sizes and offsets all scale from one unit, s, so the block
 * keeps its proportions at different tile sizes. The text comes from the snapshot, except the
 * running time, which is fetched through the callback.
 */
#include "dashboard/OGio.h"

#include "core/Chu.h"

#include <QPainter>

#include <algorithm>

namespace {

using Ngang = ChuBang::Ngang;
using Doc = ChuBang::Doc;

}  // namespace

void veGio(QPainter& p, const QRectF& r, const BoiCanhO& o, const std::function<qint64()>& giayChay) {
    const double w = r.width();
    const double h = r.height();
    const double s = std::min(0.26 * w, 0.5 * h);
    // Centres the block vertically. For a tile 300 by 200, s is 78, the block 152.1 high and the
    // top margin 23.95.
    const double y0 = r.top() + std::max(0.0, (h - 1.95 * s) / 2);
    const auto hop = [&](double tren, double cao) { return QRectF(r.left(), tren, w, cao); };
    // The time and the date are made smaller rather than cut where a narrow tile cannot hold them.
    const QString gio = o.du.bayGio.toLocalTime().toString(QStringLiteral("HH:mm"));
    o.chu.viet(p, gio, o.chu.vua(p, gio, {s, QFont::Bold}, w), o.k.chu, hop(y0, 1.15 * s), Ngang::trai, Doc::tren);
    const QString ngay = ::Chu::bangNgay(o.du.bayGio);
    o.chu.viet(p, ngay, o.chu.vua(p, ngay, {0.3 * s}, w), o.k.chuPhu, hop(y0 + 1.12 * s, 0.42 * s), Ngang::trai,
               Doc::tren);
    QString dong;
    QColor mau;
    if (o.du.nhacTen) {
        dong = QStringLiteral("♪ ") + *o.du.nhacTen;
        // A missing or empty artist also drops the dash, leaving the title alone.
        if (o.du.nhacCaSi && !o.du.nhacCaSi->isEmpty()) dong += QStringLiteral(" – ") + *o.du.nhacCaSi;
        mau = o.k.nhan;
    } else {
        dong = ::Chu::bangBatMay(giayChay());
        mau = o.k.chuNhat;
    }
    // This line keeps its fixed size instead of being fitted to the width like the two above.
    o.chu.viet(p, dong, {0.24 * s}, mau, hop(y0 + 1.54 * s, 0.36 * s), Ngang::trai, Doc::tren);
}
