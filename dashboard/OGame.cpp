/*
 * Picks one of three layouts from the snapshot: game first, then music, then the idle logo. The
 * first two return early, so the logo code runs only when neither is present. That last layout
 * keeps a tinted logo between calls, which makes drawing change the object's state.
 */
#include "dashboard/OGame.h"

#include "core/NgonNgu.h"
#include "dashboard/BangPhuView.h"
#include "ui/GiaoDien.h"

#include <QPaintDevice>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

using Ngang = ChuBang::Ngang;
using Doc = ChuBang::Doc;

}  // namespace

void OGame::veGame(QPainter& p, const QRectF& r, const BoiCanhO& o) {
    const double w = r.width();
    const double h = r.height();
    const double f = std::min(0.09 * w, 0.16 * h);
    const bool game = o.du.gameTen.has_value();
    const bool nhac = !game && o.du.nhacTen.has_value();
    const QString dau =
        game   ? NgonNgu::chon(QStringLiteral("ĐANG CHƠI"), QStringLiteral("NOW PLAYING"))
        : nhac ? NgonNgu::chon(QStringLiteral("ĐANG NGHE"), QStringLiteral("LISTENING"))
               : NgonNgu::chon(QStringLiteral("Brisnel · NGHỈ GIẢI LAO"), QStringLiteral("Brisnel · TAKING A BREAK"));
    o.chu.viet(p, dau, {0.62 * f, QFont::Bold}, o.k.nhan, QRectF(r.left(), r.top(), w, f), Ngang::trai, Doc::tren);

    if (game) {
        // A game without a known start counts from the snapshot's own time, so its counter shows
        // zero.
        const QDateTime batDau = o.du.gameBatDau.value_or(o.du.bayGio);
        // Worked out in floating point so that the range check below can come before the
        // conversion to a whole number. A start 4980 s before the snapshot gives 1 h 23 min.
        const double giay = static_cast<double>(batDau.msecsTo(o.du.bayGio)) / 1000.0;
        // A wide tile puts the counter beside the text, a narrower one puts it below. At 400 by
        // 200 the ratio is 2, so the text gets 232 and the counter the remaining 168 at full
        // height.
        const bool rong = w > 1.7 * h;
        const double w2 = rong ? 0.58 * w : w;
        o.chu.viet(p, *o.du.gameTen, {1.05 * f, QFont::Bold}, o.k.chu, QRectF(r.left(), r.top() + 1.1 * f, w2, 1.5 * f),
                   Ngang::trai, Doc::tren);
        o.chu.viet(p, NgonNgu::chon(QStringLiteral("THỜI GIAN CHƠI"), QStringLiteral("PLAY TIME")), {0.55 * f},
                   o.k.chuNhat, QRectF(r.left(), r.top() + 2.6 * f, w2, f), Ngang::trai, Doc::tren);
        const QRectF bc = rong ? QRectF(r.left() + 0.58 * w, r.top(), 0.42 * w, h)
                               : QRectF(r.left(), r.top() + 3.7 * f, w, h - 3.7 * f);
        // A clock set back while a game runs counts from zero rather than showing negative time.
        if (bc.height() >= 12 && std::isfinite(giay) && std::abs(giay) < 9.2e18) {
            // On a bar screen the tile is too narrow for hours at the full size: the counter is
            // made smaller until it fits, never cut.
            const QString dem = BangPhuView::thoiGian(std::max<qint64>(0, static_cast<qint64>(giay)));
            o.chu.viet(p, dem,
                       o.chu.vua(p, dem, {std::min(0.3 * bc.width(), 0.5 * bc.height()), QFont::Bold}, bc.width()),
                       o.k.chu, bc, Ngang::phai, Doc::giua);
        }
        return;
    }
    if (nhac) {
        o.chu.viet(p, *o.du.nhacTen, {1.05 * f, QFont::Bold}, o.k.chu, QRectF(r.left(), r.top() + 1.1 * f, w, 1.5 * f),
                   Ngang::trai, Doc::tren);
        o.chu.viet(p, o.du.nhacCaSi.value_or(QString()), {0.7 * f}, o.k.chuPhu,
                   QRectF(r.left(), r.top() + 2.5 * f, w, 1.1 * f), Ngang::trai, Doc::tren);
        return;
    }

    const QImage& logo = GiaoDien::logoSm();
    if (logo.isNull() || logo.height() <= 0) return;
    const double s = std::min(0.4 * w, h - 1.6 * f);
    // Written as a negation so that a NaN size is turned away along with small ones.
    if (!(s > 10)) return;
    const double sw = s * logo.width() / logo.height();
    // Centred in the space left under the header, which takes 1.3 f.
    const QRectF L(r.center().x() - sw / 2, r.top() + 1.3 * f + (h - 1.3 * f - s) / 2, sw, s);
    // The gradient-filled logo only changes with its size, so it is made once per size.
    const qreal dpr = p.device()->devicePixelRatio();
    // The key is size and pixel ratio, not position, so a tile that only moves reuses the image.
    // Anything else that comes to affect the logo's look must be added here.
    if (logoTo_.isNull() || logoCo_ != L.size() || logoTo_.devicePixelRatio() != dpr) {
        // Rounded up to whole device pixels so that no edge is lost: a width of 80.3 at ratio 1.5
        // needs 120.45, hence 121.
        logoTo_ = QImage(QSize(qCeil(sw * dpr), qCeil(s * dpr)), QImage::Format_ARGB32_Premultiplied);
        // Set before the painter opens, so the drawing below can use the tile's logical units.
        logoTo_.setDevicePixelRatio(dpr);
        // A new QImage holds uninitialised pixels, and the blending below reads what is already
        // there.
        logoTo_.fill(Qt::transparent);
        QPainter q(&logoTo_);
        q.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF khung(0, 0, sw, s);
        q.fillRect(khung, GiaoDien::theoKhung(GiaoDien::gradient(), khung));
        // Keeps the gradient only where the logo is opaque, so the logo's alpha acts as a mask and
        // its own colours are dropped.
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        q.drawImage(QRectF(0, 0, sw, s), logo);
        q.end();
        logoCo_ = L.size();
    }
    p.drawImage(L, logoTo_);
}
