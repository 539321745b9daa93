/*
 * Builds the page once, as a header, a middle row and an account section stacked in one column,
 * and afterwards only writes new values into those widgets. Readings and account state travel
 * separately: the hub's signal leads to capNhatSoDo, while changes in the account model or the
 * service client's token lead to capNhatTaiKhoan. Both refreshers take no data from the signals
 * but read the current state again through bc_, so calling them at any time after construction is
 * harmless. They use the widget pointers unchecked, so the three builders must run first.
 */
#include "pages/TrangTongQuan.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cmath>

#include "app/Khay.h"
#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "pages/BoKhongLe.h"
#include "pages/CotCaoTheoRong.h"
#include "pages/Nhan.h"
#include "pages/NutDangNhap.h"
#include "pages/TieuDeTrang.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"
#include "ui/AnhDaiDien.h"
#include "ui/ChuVe.h"
#include "ui/DieuHuong.h"
#include "ui/GiaoDien.h"
#include "ui/LogoBrisnel.h"
#include "ui/NutPhang.h"
#include "ui/ThanhDo.h"
#include "ui/The.h"
#include "ui/TheCaiDat.h"
#include "ui/VongDo.h"

namespace {

// A card that acts on a click anywhere on it (its children take no clicks of their own).
class TheBam : public The {
public:
    TheBam(QWidget* noi, std::function<void()> bam) : The(noi, false, 16), bam_(std::move(bam)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the left press makes Qt send the matching release to this card. Other buttons are
    // ignored and pass on to the parent.
    void mousePressEvent(QMouseEvent* e) override { e->setAccepted(e->button() == Qt::LeftButton); }
    // The release arrives here even if the pointer has left the card, so the position test lets
    // the user cancel a click by dragging off before letting go. An empty callback is skipped.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && bam_) bam_();
    }

private:
    std::function<void()> bam_;
};

}  // namespace

// The new button is both sender and context of the connection, so the callback goes away with it.
// Whatever the callback captures must stay valid as long as the button does.
TheCaiDat* TrangTongQuan::oNhanh(const QString& icon, const QString& tieuDe, const QString& moTa, const QString& nut,
                                 std::function<void()> bam) {
    auto* n = new NutPhang(nut);
    QObject::connect(n, &NutPhang::bam, n, std::move(bam));
    return new TheCaiDat(tieuDe, moTa, icon, GiaoDien::timNhat, n);
}

// Each test asks whether a value is present, not whether it is nonzero, so an unread count of 0
// still prints. With no rank, level 7, a kc of 250.9 and 3 unread, the English line is "Level 7 ·
// 250 KC · 3 unread"; absent parts leave no stray separator.
QString TrangTongQuan::tomTat(const ThongTin& tt) {
    QStringList phan;
    if (tt.hang && tt.hang->thu)
        phan << NgonNgu::chon("Hạng", "Rank") + QStringLiteral(" #") + QString::number(*tt.hang->thu);
    if (tt.level && tt.level->level) phan << QStringLiteral("Level ") + QString::number(*tt.level->level);
    // Only a count that truncates to a 64-bit integer is shown; 2^63 itself does not fit.
    if (tt.kc && std::isfinite(*tt.kc)) {
        const double kc = std::trunc(*tt.kc);
        // The range is tested before the cast because converting a double outside qint64 is
        // undefined. The lower bound is inclusive since -2^63 fits exactly.
        if (kc >= -9223372036854775808.0 && kc < 9223372036854775808.0)
            phan << QString::number(qint64(kc)) + QStringLiteral(" KC");
    }
    if (tt.chuaDoc) phan << QString::number(*tt.chuaDoc) + QLatin1Char(' ') + NgonNgu::chon("chưa đọc", "unread");
    return phan.join(QStringLiteral(" · "));
}

TrangTongQuan::TrangTongQuan(BoiCanhTrang bc, QWidget* parent) : QWidget(parent), bc_(std::move(bc)) {
    auto* goc = boKhongLe<QVBoxLayout>(this, 12);
    goc->addWidget(new TieuDeTrang(NgonNgu::chon("Tổng quan", "Overview")));
    goc->addWidget(taoDau());
    goc->addWidget(taoGiua());
    goc->addWidget(taoTaiKhoan());
    // Extra height (a window taller than the page) goes below the last card.
    goc->addStretch(1);

    // The hub is used without a null check here and in the builders, so the context must carry
    // one. The account model and the service client may each be absent.
    Khay* khay = bc_.khay;
    connect(khay, &Khay::soDoDoi, this, &TrangTongQuan::capNhatSoDo);
    connect(khay, &Khay::daDongTevrikCuDoi, this, [this] { tevrikCu_->setVisible(bc_.khay->daDongTevrikCu()); });
    if (TaiKhoan* tk = khay->taiKhoan()) {
        connect(tk, &TaiKhoan::moiDoi, this, &TrangTongQuan::capNhatTaiKhoan);
        connect(tk, &TaiKhoan::anhDoi, this, &TrangTongQuan::capNhatTaiKhoan);
    }
    // The token decides between invitation and member card, so its change needs a refresh of its
    // own, even when the account model reports nothing.
    if (MayChu* mc = khay->mayChu()) connect(mc, &MayChu::tokenDoi, this, &TrangTongQuan::capNhatTaiKhoan);
    // The rings start without loads and the RAM bar without values, and both account cards start
    // with no visibility chosen. These two calls fill that in before the first signal.
    capNhatSoDo();
    capNhatTaiKhoan();
}

QWidget* TrangTongQuan::taoDau() {
    auto* noi = new QWidget;
    auto* hang = boKhongLe<QHBoxLayout>(noi, 18);
    hang->addWidget(new LogoBrisnel(64, GiaoDien::gradient()), 0, Qt::AlignVCenter);
    QVBoxLayout* cot = nullptr;
    // The call sets cot, which is null until then, and returns the widget that holds that column.
    QWidget* cotW = cotCaoTheoRong(cot, 6);
    auto* tieuDe =
        new ChuVe(NgonNgu::chon("Bộ công cụ Brisnel cho Mac", "Brisnel toolkit for Mac"), 16, QFont::DemiBold);
    tieuDe->setXuongDong(true);
    cot->addWidget(tieuDe);
    cot->addWidget(
        new Nhan(NgonNgu::chon(
                     "Đo nhiệt CPU/GPU và đưa lên màn Brisnel Tevrik, dashboard cho màn phụ, dịch nhanh bằng Control "
                     "hai lần, hỏi Vessa bằng phím tắt, và chuông Velmora ngay trên Mac.",
                     "CPU/GPU temps for your Brisnel Tevrik display, a second-screen dashboard, quick translate with a "
                     "double Control tap, Vessa by hotkey, and Velmora notifications on your Mac."),
                 12));
    tevrikCu_ = new Nhan(NgonNgu::chon("Đã đóng Brisnel Tevrik Agent cũ — Quorvel thay nó đo máy và phục vụ bo.",
                                       "Closed the old Brisnel Tevrik Agent — Quorvel now does the measuring and "
                                       "serves the display."),
                         11, true);
    // Read at build time as well as on the signal, since the old agent may have been closed before
    // this page existed.
    tevrikCu_->setVisible(bc_.khay->daDongTevrikCu());
    cot->addWidget(tevrikCu_);
    hang->addWidget(cotW, 1, Qt::AlignVCenter);
    return new The(noi, true, 16);
}

QWidget* TrangTongQuan::taoGiua() {
    auto* giua = new QWidget;
    auto* hang = boKhongLe<QHBoxLayout>(giua, 12);

    auto* song = new QWidget;
    auto* cot = boKhongLe<QVBoxLayout>(song, 10);
    cot->addWidget(new ChuVe(NgonNgu::chon("Nhiệt và tải lúc này", "Temps and load right now"), 12.5, QFont::DemiBold));
    auto* vong = new QHBoxLayout;
    vong->setSpacing(14);
    // Built on the reading at hand, so a fresh page shows its rings full at once; later
    // readings slide them.
    const std::optional<SoDo>& d = bc_.khay->soDo();
    vongGpu_ = new VongDo(QStringLiteral("GPU"), QString(), d ? d->gpuDo : std::nullopt, std::nullopt, 92);
    vongCpu_ = new VongDo(QStringLiteral("CPU"), QString(), d ? d->cpuDo : std::nullopt, std::nullopt, 92);
    vong->addWidget(vongGpu_, 0, Qt::AlignVCenter);
    vong->addWidget(vongCpu_, 0, Qt::AlignVCenter);
    vong->addStretch(1);
    cot->addLayout(vong);
    thanhRam_ = new ThanhDo(QStringLiteral("RAM"), std::nullopt, std::nullopt);
    cot->addWidget(thanhRam_);
    // The navigator is tested at the click, so without one the card does nothing.
    theSong_ = new TheBam(song, [this] {
        if (bc_.dh) bc_.dh->datTrang(Trang::doMay);
    });

    QVBoxLayout* o = nullptr;
    QWidget* oW = cotCaoTheoRong(o, 12);
    const QString mo = NgonNgu::chon("Mở", "Open");
    auto* o1 = oNhanh(QStringLiteral("sparkles"), NgonNgu::chon("Hỏi Vessa", "Ask Vessa"),
                      NgonNgu::chon("Bấm ⌃⌥R ở bất kỳ đâu. Vessa thấy cả nhiệt độ máy bạn.",
                                    "Press ⌃⌥R anywhere. Vessa can see your Mac's temps."),
                      mo, [this] { bc_.khay->moVessa(); });
    auto* o2 = oNhanh(QStringLiteral("character.bubble"), NgonNgu::chon("Dịch nhanh", "Quick translate"),
                      NgonNgu::chon("Bôi đen chữ ở app nào cũng được, bấm Control hai lần.",
                                    "Select text in any app, tap Control twice."),
                      mo, [this] {
                          if (bc_.dh) bc_.dh->datTrang(Trang::dich);
                      });
    auto* o3 = oNhanh(QStringLiteral("display"), NgonNgu::chon("Màn phụ", "2nd screen"),
                      NgonNgu::chon("Phủ dashboard lên màn phụ: giờ, vòng nhiệt, RAM, game, biểu đồ.",
                                    "Fill a second screen with a dashboard: clock, temp rings, RAM, game, chart."),
                      mo, [this] {
                          if (bc_.dh) bc_.dh->datTrang(Trang::bang);
                      });
    // The unchecked casts rely on oNhanh giving each tile a NutPhang as its trailing control; a
    // tile built another way would break them.
    nutVessa_ = static_cast<NutPhang*>(o1->phai());
    nutDich_ = static_cast<NutPhang*>(o2->phai());
    nutBang_ = static_cast<NutPhang*>(o3->phai());
    o->addWidget(o1);
    o->addWidget(o2);
    o->addWidget(o3);

    // The two columns share the row's width equally.
    hang->addWidget(theSong_, 1, Qt::AlignVCenter);
    hang->addWidget(oW, 1, Qt::AlignVCenter);
    return giua;
}

// Both account cards are built up front in one column with no spacing, and capNhatTaiKhoan
// switches their visibility.
QWidget* TrangTongQuan::taoTaiKhoan() {
    auto* khung = new QWidget;
    auto* cot = boKhongLe<QVBoxLayout>(khung, 0);

    nutDangNhap_ = new NutDangNhap(bc_.dh, bc_.khay->taiKhoan());
    theDangNhap_ = new TheCaiDat(NgonNgu::chon("Chưa đăng nhập", "Not signed in"), Chu::dangNhapDe(),
                                 QStringLiteral("person.crop.circle"), GiaoDien::timNhat, nutDangNhap_);
    cot->addWidget(theDangNhap_);

    auto* noi = new QWidget;
    auto* hang = boKhongLe<QHBoxLayout>(noi, 14);
    // Picture, name and summary start empty and are filled once a snapshot is there.
    anhDaiDien_ = new AnhDaiDien(QImage(), QString(), 44);
    hang->addWidget(anhDaiDien_, 0, Qt::AlignVCenter);
    QVBoxLayout* chu = nullptr;
    QWidget* chuW = cotCaoTheoRong(chu, 2);
    tenTaiKhoan_ = new ChuVe(QString(), 14, QFont::DemiBold);
    dongTomTat_ = new Nhan(QString(), 11.5);
    chu->addWidget(tenTaiKhoan_);
    chu->addWidget(dongTomTat_);
    hang->addWidget(chuW, 1, Qt::AlignVCenter);
    nutTaiKhoan_ = new NutPhang(NgonNgu::chon("Tài khoản", "Account"));
    connect(nutTaiKhoan_, &NutPhang::bam, this, [this] {
        if (bc_.dh) bc_.dh->datTrang(Trang::taiKhoan);
    });
    hang->addWidget(nutTaiKhoan_, 0, Qt::AlignVCenter);
    theTaiKhoan_ = new The(noi, false, 16);
    cot->addWidget(theTaiKhoan_);
    return khung;
}

// Without a reading every widget receives nullopt, so older values are not left standing as
// current.
void TrangTongQuan::capNhatSoDo() {
    const std::optional<SoDo>& d = bc_.khay->soDo();
    vongGpu_->setDoC(d ? d->gpuDo : std::nullopt);
    vongGpu_->setTai(d ? d->gpuTai : std::nullopt);
    vongCpu_->setDoC(d ? d->cpuDo : std::nullopt);
    vongCpu_->setTai(d ? d->cpuTai : std::nullopt);
    thanhRam_->setGiaTri(d ? d->ram : std::nullopt, d ? d->ramTong : std::nullopt);
}

void TrangTongQuan::capNhatTaiKhoan() {
    const MayChu* mc = bc_.khay->mayChu();
    const TaiKhoan* tk = bc_.khay->taiKhoan();
    const bool coToken = mc && mc->coToken();
    // Signed out shows the invitation even while an older snapshot is held; signed in shows
    // nothing until the first read.
    const std::optional<ThongTin> moi = coToken && tk ? tk->moi() : std::nullopt;
    // Three outcomes: no token shows the invitation, a token without a snapshot hides both cards,
    // and a token with one shows the member card.
    theDangNhap_->setVisible(!coToken);
    theTaiKhoan_->setVisible(moi.has_value());
    // Past this point tk cannot be null, because moi only holds a value when it came from tk.
    // Returning early leaves old contents in the hidden card.
    if (!moi) return;
    anhDaiDien_->setAnh(tk->anh());
    anhDaiDien_->setTen(moi->ten);
    tenTaiKhoan_->setChu(moi->ten);
    dongTomTat_->setChu(tomTat(*moi));
}
