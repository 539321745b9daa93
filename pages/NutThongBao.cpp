/*
 * Makes a whole settings card act as one button: the card shows the texts, while the link is kept
 * here and sent out on a click.
 */
#include "pages/NutThongBao.h"

#include <QVBoxLayout>

#include "pages/BoKhongLe.h"
#include "ui/KyHieuVe.h"
#include "ui/TheCaiDat.h"

NutThongBao::NutThongBao(QWidget* parent) : NutCoBan(parent) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    auto* mui = new KyHieuVe(QStringLiteral("arrow.up.right"), 17, QFont::Normal, &GiaoDien::Kinh::chuNhat);
    the_ = new TheCaiDat(QString(), QString(), QStringLiteral("bell.badge"), GiaoDien::hongNhat, mui);
    // The card only draws; presses go through to the button.
    the_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* bo = boKhongLe<QVBoxLayout>(this, 0);
    bo->addWidget(the_);
    // Reads duong_ at click time, so the link is the one from the latest dat().
    connect(this, &NutCoBan::bam, this, [this] { emit mo(duong_); });
}

void NutThongBao::dat(const QString& noiDung, const QString& luc, const QString& duong) {
    the_->setTieuDe(noiDung);
    the_->setMoTa(luc);
    duong_ = duong;
}

// Left empty so the button paints nothing itself; the card child does the drawing.
void NutThongBao::paintEvent(QPaintEvent*) {}
