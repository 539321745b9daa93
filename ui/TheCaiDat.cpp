/*
 * Builds a settings row as the content of a card: symbol, column of texts, fixed space and
 * trailing control in one horizontal layout. The constructor assembles the row, hands it to
 * setNoi(), then sends the initial values through the setters, so empty texts and symbols are
 * hidden by the same code at the start and later.
 */
#include "ui/TheCaiDat.h"

#include "ui/ChuVe.h"
#include "ui/KyHieuVe.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TheCaiDat::TheCaiDat(const QString& tieuDe, const QString& moTa, const QString& icon, std::optional<QColor> mauIcon,
                     QWidget* phai, QWidget* parent)
    : The(nullptr, false, 16, parent) {
    // Created without a parent; the card's layout adopts it in setNoi().
    auto* noi = new QWidget;
    hang_ = new QHBoxLayout(noi);
    hang_->setContentsMargins(0, 0, 0, 0);
    hang_->setSpacing(14);

    icon_ = new KyHieuVe(icon, 17, QFont::Normal, &GiaoDien::Kinh::chuPhu, 26);
    hang_->addWidget(icon_, 0, Qt::AlignVCenter);

    auto* cot = new QWidget;
    auto* cotBo = new QVBoxLayout(cot);
    cotBo->setContentsMargins(0, 0, 0, 0);
    cotBo->setSpacing(3);
    tieuDe_ = new ChuVe(tieuDe, 13.5, QFont::DemiBold, &GiaoDien::Kinh::chu);
    tieuDe_->setXuongDong(true);
    moTa_ = new ChuVe(moTa, 11.5, QFont::Normal, &GiaoDien::Kinh::chuPhu);
    moTa_->setXuongDong(true);
    cotBo->addWidget(tieuDe_);
    cotBo->addWidget(moTa_);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The wrapped texts grow taller as the column narrows, so its policy must say that height
    // depends on width.
    sp.setHeightForWidth(true);
    cot->setSizePolicy(sp);
    hang_->addWidget(cot, 1, Qt::AlignVCenter);
    // At least 8 between the texts and the control, with the row spacing on both sides of it
    // (a box layout puts no spacing next to a spacer); the texts take what is left.
    hang_->addSpacing(8 + 14);

    setNoi(noi);
    setIcon(icon);
    setMauIcon(mauIcon);
    setMoTa(moTa);
    setPhai(phai);
}

void TheCaiDat::setTieuDe(const QString& tieuDe) {
    tieuDe_->setChu(tieuDe);
}

void TheCaiDat::setMoTa(const QString& moTa) {
    moTa_->setChu(moTa);
    // A box layout skips hidden widgets, so the title alone is centred on the row.
    moTa_->setVisible(!moTa.isEmpty());
}

void TheCaiDat::setIcon(const QString& icon) {
    icon_->setTen(icon);
    icon_->setVisible(!icon.isEmpty());
}

void TheCaiDat::setMauIcon(std::optional<QColor> mau) {
    icon_->setMauRieng(mau);
}

void TheCaiDat::setPhai(QWidget* phai) {
    // Keeps a repeated call with the same control from deleting it.
    if (phai == phai_) return;
    if (phai_) {
        hang_->removeWidget(phai_);
        delete phai_;
    }
    phai_ = phai;
    // Appended at the end, which puts each new control after the fixed space.
    if (phai_) hang_->addWidget(phai_, 0, Qt::AlignVCenter);
}
