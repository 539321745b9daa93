/*
 * Lays out and paints a capsule of five items in a row. khungMuc(qreal) places them for a given
 * name width, and rongCoDinh() runs it with 0 to learn what the rest takes. The size hints add the
 * name to that, while khungMuc() without arguments hands the name what the real width leaves. The
 * name is the one item that shrinks.
 */
#include "ui/VienPc.h"

#include "ui/GiaoDien.h"
#include "ui/MotDong.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal cao = 34;
constexpr qreal le = 13;
constexpr qreal khoang = 8;
constexpr qreal coChu = 12;
QFont fontTen() {
    return GiaoDien::font(coChu, QFont::DemiBold);
}
QFont fontChu2() {
    return GiaoDien::font(coChu);
}
}  // namespace

VienPc::VienPc(const QString& ten, const QString& chu2, bool dangDo, QWidget* parent)
    : NutCoBan(parent), chu2_(chu2), dangDo_(dangDo) {
    // Goes through the setter so that the one-line form and its width are worked out with the
    // name.
    setTen(ten);
}

void VienPc::setTen(const QString& ten) {
    if (ten == ten_) return;
    ten_ = ten;
    tenHien_ = MotDong::chu(ten);
    rongTen_ = QFontMetricsF(fontTen()).horizontalAdvance(tenHien_);
    updateGeometry();
    update();
}

void VienPc::setChu2(const QString& chu2) {
    if (chu2 == chu2_) return;
    // Taken while chu2_ still holds the old text, which sizeHint() measures.
    const QSize truoc = sizeHint();
    chu2_ = chu2;
    // New temperatures of the same width leave the top bar's layout as it is.
    if (sizeHint() != truoc) updateGeometry();
    update();
}

void VienPc::setDangDo(bool dangDo) {
    if (dangDo == dangDo_) return;
    dangDo_ = dangDo;
    update();
}

QList<QRectF> VienPc::khungMuc() const {
    // With 100 taken by the fixed part, a name of 80 gets 60 in a pill 160 wide and its full 80 in
    // one of 200.
    return khungMuc(qBound<qreal>(0, width() - rongCoDinh(), rongTen_));
}

qreal VienPc::rongCoDinh() const {
    // A name of width 0 still takes its gap, so adding the name's width to this gives the full
    // width.
    const QList<QRectF> muc = khungMuc(0);
    return muc.last().right() + le;
}

QList<QRectF> VienPc::khungMuc(qreal rongTen) const {
    const qreal o = GiaoDien::kichKyHieu(coChu);
    const qreal giua = qMax<qreal>(height(), cao) / 2;
    QList<QRectF> ra;
    qreal x = le;
    // Centres an item on the middle line, then moves x past it and the gap.
    const auto them = [&](qreal rong, qreal caoMuc) {
        ra.append(QRectF(x, giua - caoMuc / 2, rong, caoMuc));
        x += rong + khoang;
    };
    const QFontMetricsF mTen(fontTen()), mChu2(fontChu2());
    them(o, o);
    them(rongTen, mTen.height());
    // An empty frame holds the place, so the rule stays at index 3 and the power symbol at 4; x
    // does not move, so no double gap appears.
    if (chu2_.isEmpty())
        ra.append(QRectF());
    else
        them(mChu2.horizontalAdvance(chu2_), mChu2.height());
    them(1, 14);
    them(o, o);
    return ra;
}

QSize VienPc::sizeHint() const {
    return {int(std::ceil(rongCoDinh() + rongTen_)), int(cao)};
}

QSize VienPc::minimumSizeHint() const {
    // Room for the ellipsis at least.
    const qreal elip = QFontMetricsF(fontTen()).horizontalAdvance(QChar(0x2026));
    // A name narrower than the ellipsis needs only its own width.
    return {int(std::ceil(rongCoDinh() + qMin(rongTen_, elip))), int(cao)};
}

void VienPc::paintEvent(QPaintEvent*) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(doMoNhan());
    const QRectF khung(0, (height() - cao) / 2, width(), cao);
    GiaoDien::veKhung(p, khung, cao / 2, dangHover() ? k.theHover : QColor(Qt::transparent), k.vienNut);

    const QList<QRectF> muc = khungMuc();
    GiaoDien::veKyHieu(p, muc[0], QStringLiteral("waveform.path.ecg"), coChu, QFont::DemiBold,
                       dangDo_ ? GiaoDien::xanhOk : k.chuNhat);
    p.setFont(fontTen());
    p.setPen(k.chu);
    // Half a unit of tolerance keeps a rounding difference from cutting a name that fits.
    const QString ten = muc[1].width() + 0.5 >= rongTen_
                            ? tenHien_
                            : QFontMetricsF(fontTen()).elidedText(tenHien_, Qt::ElideRight, muc[1].width() + 0.5);
    p.drawText(muc[1].adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ten);
    if (!muc[2].isEmpty()) {
        p.setFont(fontChu2());
        p.setPen(k.chuPhu);
        p.drawText(muc[2], Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, chu2_);
    }
    p.fillRect(muc[3], k.vienNut);
    GiaoDien::veKyHieu(p, muc[4], QStringLiteral("power"), coChu, QFont::DemiBold, dangDo_ ? k.chu : k.chuNhat);
}
