/*
 * Forwards clicked to bam, signal to signal, so whatever QAbstractButton counts as a click,
 * including click() from code, also emits bam.
 */
#include "ui/NutCoBan.h"

NutCoBan::NutCoBan(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &NutCoBan::bam);
}

void NutCoBan::enterEvent(QEnterEvent* e) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void NutCoBan::leaveEvent(QEvent* e) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}
