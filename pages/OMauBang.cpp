/*
 * Paints a clickable style tile from a stored width, board height and selected flag. The setters
 * store the change and schedule a repaint; khungBang() derives the board's rectangle from the size
 * and the name's font, and paintEvent() draws frame, board and name around it. The tile does not
 * place itself: after setKich() a parent without a layout has to apply sizeHint().
 */
#include "pages/OMauBang.h"

#include "ui/ChuVe.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/Chu.h"
#include "ui/GiaoDien.h"

OMauBang::OMauBang(const KieuBang& kieu, const DuLieuBang& du, qreal rong, qreal cao, bool chon, QWidget* parent)
    : NutCoBan(parent), ve_(kieu, du), rong_(rong), cao_(cao), chon_(chon) {}

void OMauBang::setKich(qreal rong, qreal cao) {
    if (rong == rong_ && cao == cao_) return;
    rong_ = rong;
    cao_ = cao;
    updateGeometry();
    update();
}

void OMauBang::setDu(const DuLieuBang& du) {
    ve_.datDuLieu(du);
    update();
}

void OMauBang::setChon(bool chon) {
    if (chon == chon_) return;
    chon_ = chon;
    update();
}

QString OMauBang::ten() const {
    return (chon_ ? QStringLiteral("✓ ") : QString()) + Chu::bangTenMau(kieu().ma);
}

QFont OMauBang::fontTen() const {
    return GiaoDien::font(11.5, chon_ ? QFont::DemiBold : QFont::Normal);
}

// With cao_ 150 the tile is 180 high and the board 142. A name 14 high makes the content 142 + 6 +
// 14 = 162, so the board starts at (180 - 162) / 2 = 9.
QRectF OMauBang::khungBang() const {
    // The board and the name, 6 apart, centred in the tile's height.
    const qreal caoTen = QFontMetricsF(fontTen()).height();
    const qreal caoNoi = qMax<qreal>(0, cao_ - 8) + khoang + caoTen;
    const qreal tren = (cao_ + themCao - caoNoi) / 2;
    return {le, tren, qMax<qreal>(0, rong_ - 8), qMax<qreal>(0, cao_ - 8)};
}

QSize OMauBang::sizeHint() const {
    return {int(std::ceil(rong_)), int(std::ceil(cao_ + themCao))};
}

void OMauBang::paintEvent(QPaintEvent*) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    const bool hover = dangHover();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(doMoNhan());
    const QRectF khung(0, 0, rong_, cao_ + themCao);
    if (chon_) {
        GiaoDien::veKhung(p, khung, 10, k.theHover);
        // The gradient border lies inside the edge, like the plain one.
        const qreal net = 2.5;
        // A stroke straddles its path, so the path moves in by half the pen, 1.25, and its radius
        // drops to 8.75; the outer edge then follows the tile's radius of 10.
        QPainterPath vien;
        vien.addRoundedRect(khung.adjusted(net / 2, net / 2, -net / 2, -net / 2), 10 - net / 2, 10 - net / 2);
        p.setPen(QPen(QBrush(GiaoDien::theoKhung(GiaoDien::gradient(), khung)), net));
        p.setBrush(Qt::NoBrush);
        p.drawPath(vien);
    } else {
        GiaoDien::veKhung(p, khung, 10, hover ? k.theHover : k.the, hover ? k.vienNut : k.vien);
    }

    const QRectF bang = khungBang();
    if (!bang.isEmpty()) {
        // The clip and the shifted origin apply to the board alone; without the restore the name
        // below would be clipped away.
        p.save();
        QPainterPath cat;
        cat.addRoundedRect(bang, 6, 6);
        p.setClipPath(cat);
        p.translate(bang.topLeft());
        ve_.ve(p, bang.size());
        p.restore();
    }

    const QFont f = fontTen();
    const QFontMetricsF fm(f);
    const QRectF dong(le, bang.bottom() + khoang, rong_ - 2 * le, fm.height());
    p.setFont(f);
    p.setPen(chon_ ? k.chu : k.chuPhu);
    ChuVe::veCat(p, dong, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, ten(), f, dong.width());
}
