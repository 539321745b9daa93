/*
 * Draws the tile as two or three equal rows, stateless between calls. One lambda draws both memory
 * rows, so missing figures, zero totals and bar colours follow the same rules; the network row is
 * text only.
 */
#include "dashboard/OBoNho.h"

#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "dashboard/BangPhuView.h"
#include "dashboard/HinhBang.h"
#include "ui/GiaoDien.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using Ngang = ChuBang::Ngang;
using Doc = ChuBang::Doc;
using HinhBang::theBo;
using HinhBang::voiAlpha;

}  // namespace

void veBoNho(QPainter& p, const QRectF& r, const BoiCanhO& o) {
    const double w = r.width();
    // The download rate alone decides whether there is a third row; adding it makes the other rows
    // shorter.
    const int n = o.du.mangVao ? 3 : 2;
    const double rh = r.height() / n;
    const double f = std::min(0.06 * w, 0.36 * rh);
    const double bh = std::max(4.0, 0.42 * f);
    const std::optional<SoDo>& d = o.du.d;

    // The two figures are taken by value, so dropping a non-finite one leaves the snapshot
    // untouched.
    const auto hang = [&](int i, const QString& nhan, std::optional<double> v, std::optional<double> T,
                          const std::optional<QColor>& mau) {
        // A figure that is not a finite number is missing, as on the pages' bars.
        if (v && !std::isfinite(*v)) v.reset();
        if (T && !std::isfinite(*T)) T.reset();
        const double yi = r.top() + i * rh;
        o.chu.viet(p, nhan, {f, QFont::Bold}, o.k.chu, QRectF(r.left(), yi, 0.5 * w, 1.4 * f), Ngang::trai, Doc::tren);
        // The board counts a zero total as none, as the bar beneath draws no fill for it.
        const QString so = Chu::boNho(d ? v : std::nullopt, T && *T == 0 ? std::nullopt : T);
        o.chu.viet(p, so, {0.92 * f}, o.k.chuPhu, QRectF(r.center().x(), yi, 0.5 * w, 1.4 * f), Ngang::phai, Doc::tren);
        // The bar starts just below the 1.4 f text box and ends at 1.97 f. As f is at most 0.36 of
        // the row, that is about 0.71 of it, unless the 4-unit minimum height applies.
        const double yb = yi + 1.55 * f;
        p.fillPath(theBo(QRectF(r.left(), yb, w, bh), bh / 2), mau ? voiAlpha(*mau, 48) : o.k.ranh);
        if (v && T && *T > 0) {
            const double q = std::clamp(*v / *T, 0.0, 1.0);
            // The fill is at least as wide as it is high, so its rounded ends keep their shape; a
            // reading of 0 therefore still shows a dot. With 19.4 of 48 in a bar 200 wide, q is
            // about 0.404 and the fill about 81 wide.
            const QRectF fill(r.left(), yb, std::max(bh, w * q), bh);
            if (mau) {
                p.fillPath(theBo(fill, bh / 2), *mau);
            } else {
                p.fillPath(theBo(fill, bh / 2), GiaoDien::theoKhung(GiaoDien::gradientNgang(), fill));
            }
        }
    };
    hang(0, QStringLiteral("RAM"), d ? d->ram : std::nullopt, d ? d->ramTong : std::nullopt, o.k.thanhRam);
    std::optional<double> tongVram;
    // Without a separate GPU total, GPU memory is measured against the whole RAM, for instance
    // 11.8 of 48.
    if (d) tongVram = d->vramTong ? d->vramTong : d->ramTong;
    hang(1, NgonNgu::chon(QStringLiteral("GPU dùng"), QStringLiteral("GPU memory")), d ? d->vram : std::nullopt,
         tongVram, o.k.thanhVram);
    if (n == 3) {
        const double y2 = r.top() + 2 * rh;
        o.chu.viet(p, NgonNgu::chon(QStringLiteral("Mạng"), QStringLiteral("Network")), {f, QFont::Bold}, o.k.chu,
                   QRectF(r.left(), y2 + 0.3 * f, 0.3 * w, 1.4 * f), Ngang::trai, Doc::tren);
        o.chu.viet(p,
                   QStringLiteral("↓ ") + BangPhuView::tocDo(o.du.mangVao) + QStringLiteral("   ↑ ") +
                       BangPhuView::tocDo(o.du.mangRa),
                   {0.8 * f}, o.k.chuPhu, QRectF(r.left() + 0.22 * w, y2 + 0.4 * f, 0.78 * w, 1.4 * f), Ngang::phai,
                   Doc::tren);
    }
}
