/*
 * Keeps the chosen mark and paints the matching fill, which subclasses draw before their own
 * content.
 */
#include "ui/NutRay.h"

#include "ui/GiaoDien.h"

#include <QPainter>

NutRay::NutRay(QSize co, bool chon, std::function<void()> bam, QWidget* parent) : NutCoBan(parent), chon_(chon) {
    setFixedSize(co);
    // An empty function is not connected, because calling it on a click would throw
    // std::bad_function_call.
    if (bam) connect(this, &NutCoBan::bam, this, std::move(bam));
}

void NutRay::datChon(bool chon) {
    if (chon_ == chon) return;
    chon_ = chon;
    update();
}

void NutRay::veNen(QPainter& p) const {
    if (!chon_ && !dangHover()) return;
    const GiaoDien::Kinh& k = GiaoDien::kinh(GiaoDien::cheDo(this));
    p.setPen(Qt::NoPen);
    p.setBrush(chon_ ? k.chon : k.the);
    p.drawRoundedRect(rect(), 10, 10);
}
