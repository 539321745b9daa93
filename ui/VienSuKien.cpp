#include "ui/VienSuKien.h"

#include "ui/ChuVe.h"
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
}  // namespace

VienSuKien::VienSuKien(const QString& chu, bool nong, QWidget* parent) : NutCoBan(parent), nong_(nong) {
    setChu(chu);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void VienSuKien::setChu(const QString& chu) {
    if (chu == chu_) return;
    chu_ = chu;
    setText(MotDong::chu(chu));
    rongChu_ = QFontMetricsF(GiaoDien::font(coChu)).horizontalAdvance(text());
    updateGeometry();
    update();
}

void VienSuKien::setNong(bool nong) {
    if (nong == nong_) return;
    nong_ = nong;
    update();
}

QSize VienSuKien::sizeHint() const {
    const qreal rong = le + GiaoDien::kichKyHieu(coChu) + khoang + rongChu_ + le;
    return {int(std::ceil(rong)), int(cao)};
}

QSize VienSuKien::minimumSizeHint() const {
    return {int(std::ceil(2 * le + GiaoDien::kichKyHieu(coChu) + khoang)), int(cao)};
}

void VienSuKien::paintEvent(QPaintEvent*) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(doMoNhan());
    const QRectF khung(0, (height() - cao) / 2, width(), cao);
    QColor nen = Qt::transparent;
    if (nong_) {
        nen = GiaoDien::hong;
        nen.setAlphaF(0.18f);
    } else if (dangHover()) {
        nen = k.theHover;
    }
    GiaoDien::veKhung(p, khung, cao / 2, nen, nong_ ? GiaoDien::hong : k.vienNut);

    const qreal o = GiaoDien::kichKyHieu(coChu);
    GiaoDien::veKyHieu(p, QRectF(le, khung.center().y() - o / 2, o, o),
                       nong_ ? QStringLiteral("flame.fill") : QStringLiteral("calendar"), coChu, QFont::Normal,
                       nong_ ? GiaoDien::hongNhat : k.chuPhu);
    const QFont f = GiaoDien::font(coChu);
    const qreal x = le + o + khoang;
    const qreal rong = qMax<qreal>(0, width() - le - x);
    p.setFont(f);
    p.setPen(k.chu);
    ChuVe::veCat(p, QRectF(x, khung.top(), rong + 1, cao), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 text(), f, rong + 0.5);
}
