#include "ui/VongDo.h"

#include "core/Luat.h"
#include "core/NgonNgu.h"
#include "ui/ChuVe.h"
#include "ui/GiaoDien.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr qreal khoangDoc = 4;
QFont fontTen() {
    return GiaoDien::font(13, QFont::Bold);
}
QFont fontTenPhu() {
    return GiaoDien::font(10);
}

}  // namespace

VongDo::VongDo(const QString& ten, const QString& tenPhu, std::optional<double> doC, std::optional<double> tai,
               qreal kich, QWidget* parent)
    : QWidget(parent), ten_(ten), tenPhu_(tenPhu), doC_(hopLe(doC)), tai_(hopLe(tai)), kich_(kich),
      dangVe_(phanDay(doC_)), hoatHinh_(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hoatHinh_->setDuration(600);
    hoatHinh_->setEasingCurve(QEasingCurve::OutCubic);
    connect(hoatHinh_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        dangVe_ = v.toDouble();
        update();
    });
}

std::optional<double> VongDo::hopLe(std::optional<double> x) {
    if (!x || !std::isfinite(*x)) return std::nullopt;
    const double r = std::round(*x);
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return std::nullopt;
    return x;
}

std::optional<qint64> VongDo::soTron(std::optional<double> x) {
    x = hopLe(x);
    if (!x) return std::nullopt;
    return qint64(Luat::lamTron(*x, 0));
}

double VongDo::phanDay(std::optional<double> doC) {
    doC = hopLe(doC);
    if (!doC) return 0;
    const double r = *doC / 100;
    return r <= 0 ? 0 : std::min(r, 1.0) * 0.75;
}

QString VongDo::chuSo(std::optional<double> doC) {
    const std::optional<qint64> so = soTron(doC);
    return so ? QString::number(*so) : QStringLiteral("--");
}

QColor VongDo::mauDonVi(std::optional<double> doC) {
    doC = hopLe(doC);
    if (!doC) return GiaoDien::timNhat;
    if (*doC >= 80) return GiaoDien::hong;
    if (*doC >= 60) return GiaoDien::timSang;
    return QColor(129, 140, 248);
}

QString VongDo::dongTai(std::optional<double> tai) {
    const std::optional<qint64> so = soTron(tai);
    if (!so) return QStringLiteral(" ");
    return QString::number(*so) + QStringLiteral("% ") + NgonNgu::chon(QStringLiteral("tải"), QStringLiteral("load"));
}

void VongDo::setTen(const QString& ten) {
    if (ten == ten_) return;
    ten_ = ten;
    updateGeometry();
    update();
}

void VongDo::setTenPhu(const QString& tenPhu) {
    if (tenPhu == tenPhu_) return;
    tenPhu_ = tenPhu;
    updateGeometry();
    update();
}

void VongDo::setDoC(std::optional<double> doC) {
    doC = hopLe(doC);
    const bool giongChu = chuSo(doC) == chuSo(doC_) && mauDonVi(doC) == mauDonVi(doC_);
    doC_ = doC;
    // Only the fill moves; the number and colours change at once. A move of the fill's end by
    // less than half a point would not show, so the fill stays where it is drawn until the
    // changes add up to one that shows (sensors wander by fractions of a degree all day).
    const double dich = phanDay(doC_);
    // Nobody sees a hidden ring slide (the main window closed to the tray): it takes its place.
    if (!isVisible()) {
        hoatHinh_->stop();
        dangVe_ = dich;
        return;
    }
    const double diem = std::abs(dich - dangVe_) * 2 * M_PI * kich_ / 2;
    if (hoatHinh_->state() == QAbstractAnimation::Running ? hoatHinh_->endValue().toDouble() != dich : diem >= 0.5) {
        hoatHinh_->stop();
        hoatHinh_->setStartValue(dangVe_);
        hoatHinh_->setEndValue(dich);
        hoatHinh_->start();
    }
    if (!giongChu) update();
}

void VongDo::setTai(std::optional<double> tai) {
    tai = hopLe(tai);
    // The load shows as a whole percentage: a change below that shows nothing new.
    const bool giongChu = dongTai(tai) == dongTai(tai_);
    tai_ = tai;
    if (giongChu) return;
    update();
}

qreal VongDo::rongChu() const {
    return qMax(QFontMetricsF(fontTen()).horizontalAdvance(ten_),
                QFontMetricsF(fontTenPhu()).horizontalAdvance(tenPhu_));
}

QRectF VongDo::khungVong() const {
    const qreal le = netVe() / 2;
    return QRectF((width() - kich_) / 2, le, kich_, kich_);
}

QSize VongDo::sizeHint() const {
    const qreal rong = qMax(kich_ + netVe(), rongChu());
    const qreal cao = netVe() / 2 + kich_ + khoangDoc + QFontMetricsF(fontTen()).height() + khoangDoc +
                      QFontMetricsF(fontTenPhu()).height();
    return {int(std::ceil(rong)), int(std::ceil(cao))};
}

void VongDo::paintEvent(QPaintEvent*) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF o = khungVong();
    const QPointF tam = o.center();

    // The arcs start at the lower left (7:30) and run clockwise over the top.
    QPen net(k.ranh, netVe(), Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    net.setMiterLimit(10);
    p.setPen(net);
    p.setBrush(Qt::NoBrush);
    p.drawArc(o, 225 * 16, -270 * 16);
    if (dangVe_ > 0) {
        // The brand gradient laid over the square and turned with the arc: g1 at the right, g3
        // at the left, both at √2 × the radius from the centre.
        const qreal xa = kich_ / 2 * std::sqrt(2.0);
        QLinearGradient g(tam + QPointF(xa, 0), tam - QPointF(xa, 0));
        g.setStops(GiaoDien::gradient().stops());
        net.setBrush(g);
        p.setPen(net);
        QPainterPath cung;
        cung.arcMoveTo(o, 225);
        cung.arcTo(o, 225, -dangVe_ * 360);
        p.drawPath(cung);
    }

    // Centre block: number and unit side by side (tops aligned), the load line under them.
    const QFont fSo = GiaoDien::font(kich_ * 0.27, QFont::Bold);
    const QFont fDv = GiaoDien::font(kich_ * 0.093);
    const QFont fTai = GiaoDien::font(kich_ * 0.08);
    const QFontMetricsF mSo(fSo), mDv(fDv), mTai(fTai);
    const QString so = chuSo(doC_);
    const QString dv = QStringLiteral("°C");
    const qreal caoHang = qMax(mSo.height(), kich_ * 0.04 + mDv.height());
    const qreal caoKhoi = caoHang + mTai.height();
    const qreal rongHang = mSo.horizontalAdvance(so) + 2 + mDv.horizontalAdvance(dv);
    const qreal top = tam.y() - caoKhoi / 2;
    const qreal trai = tam.x() - rongHang / 2;
    p.setFont(fSo);
    p.setPen(k.chu);
    p.drawText(QPointF(trai, top + mSo.ascent()), so);
    p.setFont(fDv);
    p.setPen(mauDonVi(doC_));
    p.drawText(QPointF(trai + mSo.horizontalAdvance(so) + 2, top + kich_ * 0.04 + mDv.ascent()), dv);
    p.setFont(fTai);
    p.setPen(k.chuPhu);
    p.drawText(QRectF(0, top + caoHang, width(), mTai.height()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               dongTai(tai_));

    const QFontMetricsF mTen(fontTen()), mPhu(fontTenPhu());
    qreal y = o.bottom() + khoangDoc;
    p.setFont(fontTen());
    p.setPen(k.chu);
    p.drawText(QRectF(0, y, width(), mTen.height()), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, ten_);
    y += mTen.height() + khoangDoc;
    p.setFont(fontTenPhu());
    p.setPen(k.chuNhat);
    ChuVe::veCat(p, QRectF(0, y, width(), mPhu.height()), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                 tenPhu_, fontTenPhu(), width());
}
