/*
 * Builds a fixed frame once and then refills it from each profile. The constructor makes the
 * title, the card and the switch; datHoSo() fits the number of game rows to the profile, then
 * writes names, bars and times into them. The two paths meet in congKhaiGiu_: datHoSo() stores the
 * given value there, and a flip of the switch falls back to it before the signal goes out.
 */
#include "pages/HoSoGame.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "pages/BoKhongLe.h"
#include "pages/Nhan.h"
#include "pages/ThanhGame.h"
#include "ui/ChuVe.h"
#include "ui/CongTac.h"
#include "ui/The.h"
#include "ui/TheCaiDat.h"
#include "ui/TieuDeNho.h"

namespace {

// A play time, or a dash when the service's count was no count.
QString gioHoacGach(const std::optional<qint64>& phut) {
    return phut ? Chu::gio(*phut) : QStringLiteral("—");
}

}  // namespace

HoSoGame::HoSoGame(QWidget* parent) : QWidget(parent) {
    auto* goc = boKhongLe<QVBoxLayout>(this, 12);

    tieuDe_ = new TieuDeNho(QString());
    goc->addWidget(tieuDe_);

    auto* noi = new QWidget;
    cot_ = boKhongLe<QVBoxLayout>(noi, 8);
    chuaCo_ = new Nhan(NgonNgu::chon("Chưa có giờ chơi — mở game lên, app tự ghi.",
                                     "No play time yet — launch a game; the app logs it."),
                       12);
    cot_->addWidget(chuaCo_);
    // Wraps the total together with its bottom margin of 4, so both come and go as one.
    tongO_ = new QWidget;
    auto* tongBo = new QVBoxLayout(tongO_);
    tongBo->setContentsMargins(0, 0, 0, 4);
    tongBo->setSpacing(0);
    tong_ = new ChuVe(QString(), 14, QFont::DemiBold, &GiaoDien::Kinh::chu);
    tongBo->addWidget(tong_);
    cot_->addWidget(tongO_);
    the_ = new The(noi, false, 18);
    goc->addWidget(the_);

    congKhai_ = new CongTac(false);
    theCongKhai_ = new TheCaiDat(NgonNgu::chon("Hiện trên trang cá nhân velmora", "Show on my velmora profile"),
                                 NgonNgu::chon("Tab \"Game thủ\": giờ chơi theo game. Tắt thì chỉ bạn thấy.",
                                               "A \"Gamer\" tab with play time per game. Off = only you see it."),
                                 QString(), std::nullopt, congKhai_);
    goc->addWidget(theCongKhai_);
    // The switch shows what the service holds: a flip only asks, and the answer comes back as
    // a new profile.
    connect(congKhai_, &CongTac::batDoi, this, [this](bool bat) {
        // Put back before the signal goes out: if the owner answers at once through datHoSo(), the
        // new value is not overwritten.
        congKhai_->setBat(congKhaiGiu_);
        emit congKhaiDoi(bat);
    });
}

void HoSoGame::datHoSo(const ThongTin::HoSo& hoSo) {
    // A count the service sent negative is missing: the title without its period, a dash for
    // a time.
    tieuDe_->setChu(hoSo.ngay ? Chu::hoSoGameTieuDe(*hoSo.ngay) : NgonNgu::chon("HỒ SƠ GAME THỦ", "GAMER PROFILE"));
    const bool trong = hoSo.theoGame.isEmpty();
    chuaCo_->setVisible(trong);
    tongO_->setVisible(!trong);
    tong_->setChu(Chu::hoSoGameTong(gioHoacGach(hoSo.tongPhut)));

    // Taken once from the whole list and handed to each bar, so the rows share one reference
    // value.
    const qint64 dinh = ThanhGame::dinhCua(hoSo.theoGame);
    while (dong_.size() > hoSo.theoGame.size()) delete dong_.takeLast().hang;
    while (dong_.size() < hoSo.theoGame.size()) {
        Dong d;
        d.hang = new QWidget;
        auto* bo = boKhongLe<QHBoxLayout>(d.hang, 10);
        d.ten = new ChuVe(QString(), 12.5, QFont::Normal, &GiaoDien::Kinh::chu);
        d.ten->setFixedWidth(rongTen);
        d.thanh = new ThanhGame;
        d.gio = new ChuVe(QString(), 12, QFont::Normal, &GiaoDien::Kinh::chuPhu);
        d.gio->setFixedWidth(rongGio);
        d.gio->setCanh(Qt::AlignRight | Qt::AlignVCenter);
        bo->addWidget(d.ten, 0, Qt::AlignVCenter);
        // Only the bar stretches: a row 500 wide leaves it 500 - 180 - 90 - 2 * 10 = 210, so the
        // bars line up from row to row.
        bo->addWidget(d.thanh, 1, Qt::AlignVCenter);
        bo->addWidget(d.gio, 0, Qt::AlignVCenter);
        cot_->addWidget(d.hang);
        dong_.append(d);
    }
    // Both lists have the same length by now, so i is valid in each; rows are matched by position,
    // not by name.
    for (qsizetype i = 0; i < dong_.size(); ++i) {
        const auto& g = hoSo.theoGame.at(i);
        dong_[i].ten->setChu(g.ten);
        // A missing count is passed to the bar as 0, while the text beside it shows a dash.
        dong_[i].thanh->dat(g.phut.value_or(0), dinh);
        dong_[i].gio->setChu(gioHoacGach(g.phut));
    }

    congKhaiGiu_ = hoSo.congKhai;
    congKhai_->setBat(hoSo.congKhai);
}
