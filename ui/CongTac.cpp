/*
 * Draws the switch from one number, viTri_, which painting turns into the knob's place and the
 * gradient's opacity. Both a click and setBat reach chay through toggled, and chay either jumps or
 * animates that number. Only clicked feeds batDoi, so setBat stays silent towards the owner.
 */
#include "ui/CongTac.h"

#include "ui/GiaoDien.h"

#include <QPainter>
#include <QVariantAnimation>

CongTac::CongTac(bool bat, QWidget* parent)
    : QAbstractButton(parent), viTri_(bat ? 1 : 0), hoatHinh_(new QVariantAnimation(this)) {
    setCheckable(true);
    setChecked(bat);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    hoatHinh_->setDuration(thoiGianMs);
    hoatHinh_->setEasingCurve(QEasingCurve::OutCubic);
    connect(hoatHinh_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        viTri_ = v.toReal();
        update();
    });
    // Connected after setChecked above, so the starting value does not run chay; viTri_ already
    // holds it.
    connect(this, &QAbstractButton::toggled, this, &CongTac::chay);
    connect(this, &QAbstractButton::clicked, this, &CongTac::batDoi);
}

void CongTac::setBat(bool bat) {
    setChecked(bat);
}

void CongTac::chay(bool bat) {
    hoatHinh_->stop();
    // Only a change someone sees slides; one made while building or hidden is there at once.
    if (!isVisible()) {
        viTri_ = bat ? 1 : 0;
        update();
        return;
    }
    hoatHinh_->setStartValue(viTri_);
    hoatHinh_->setEndValue(bat ? 1.0 : 0.0);
    hoatHinh_->start();
}

QSize CongTac::sizeHint() const {
    return {int(rong), int(cao)};
}

void CongTac::paintEvent(QPaintEvent*) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ranh((width() - rong) / 2, (height() - cao) / 2, rong, cao);
    // The track's fill fades between its two colours as the knob slides.
    if (viTri_ < 1) GiaoDien::veKhung(p, ranh, cao / 2, k.ranh);
    if (viTri_ > 0) {
        p.setOpacity(viTri_);
        GiaoDien::veKhung(p, ranh, cao / 2, GiaoDien::gradientNgang());
        p.setOpacity(1);
    }
    const qreal le = (cao - nut) / 2;
    // The margin is (22 - 16) / 2 = 3, which leaves a travel of 40 - 16 - 6 = 18: the knob's left
    // edge runs from 3 to 21 within the track.
    const QRectF o(ranh.left() + le + viTri_ * (rong - nut - 2 * le), ranh.top() + le, nut, nut);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(o);
}
