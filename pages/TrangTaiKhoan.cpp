/*
 * Shows the account in one of three states: signed out, waiting for the browser link, or signed
 * in. All the sections are built once in the constructor, and capNhat then picks the visible ones
 * from the token, the waiting flag and the account snapshot. Clicks go to the account model,
 * mostly to open web pages, and the results come back as signals that run capNhat again. The model
 * and the service client are reached through the hub and must both exist. Signing in runs as a
 * coroutine that can outlast the page, and signing out goes through a confirmation box.
 */
#include "pages/TrangTaiKhoan.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

#include "app/Khay.h"
#include "core/Chu.h"
#include "core/ChuNgoai.h"
#include "core/NgonNgu.h"
#include "pages/BoKhongLe.h"
#include "pages/ChiSo.h"
#include "pages/HoSoGame.h"
#include "pages/MucThongBao.h"
#include "pages/Nhan.h"
#include "pages/NutDangNhap.h"
#include "pages/TieuDeTrang.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"
#include "ui/AnhDaiDien.h"
#include "ui/ChuVe.h"
#include "ui/NutPhang.h"
#include "ui/The.h"
#include "ui/TheCaiDat.h"

namespace {
// Stands for a figure that isn't known, so that it can't be mistaken for zero.
const QString gachDai = QStringLiteral("—");

// A row of buttons 8 apart, vertically centred, with `tren` points above it.
QWidget* dayNut(const QList<NutPhang*>& nut, int tren, bool gian) {
    auto* w = new QWidget;
    auto* bo = new QHBoxLayout(w);
    bo->setContentsMargins(0, tren, 0, 0);
    bo->setSpacing(8);
    for (NutPhang* n : nut) bo->addWidget(n, 0, Qt::AlignVCenter);
    // With `gian` the spare width goes to the right of the buttons and they keep to the left;
    // without it the row adds no stretch of its own.
    if (gian) bo->addStretch(1);
    return w;
}
}  // namespace

// Rounds to a whole number and writes it the locale's way: 2.5 gives 2 and 3.5 gives 4, and
// 1234567 reads "1,234,567" in US English. Infinity and NaN give the dash.
QString TrangTaiKhoan::so(double giaTri, const QLocale& vung) {
    if (!std::isfinite(giaTri)) return gachDai;
    // The default rounding mode takes halves to the even neighbour.
    double tron = std::nearbyint(giaTri);
    if (tron == 0) tron = 0;  // no "-0" for a small negative count
    return vung.toString(tron, 'f', 0);
}

// Sections for every state go into one column in reading order. Hidden ones take no room, so the
// order here is also the order on screen in each state.
TrangTaiKhoan::TrangTaiKhoan(BoiCanhTrang bc, QWidget* parent) : QWidget(parent), bc_(std::move(bc)) {
    auto* goc = boKhongLe<QVBoxLayout>(this, 12);
    goc->addWidget(new TieuDeTrang(NgonNgu::chon("Tài khoản", "Account")));

    // Signed out.
    taoTheDangNhap(goc);
    taoTheCho(goc);

    // Signed in.
    taoTheDau(goc);

    hoSo_ = new HoSoGame;
    goc->addWidget(hoSo_);
    thongBao_ = new MucThongBao;
    goc->addWidget(thongBao_);

    taoHangNut(goc);

    // Both states.
    dongLoi_ = new ChuVe(QString(), 12, QFont::Normal, &GiaoDien::Kinh::chu);
    dongLoi_->setMauRieng(GiaoDien::cam);
    dongLoi_->setXuongDong(true);
    dongLoi_->setCanh(Qt::AlignLeft | Qt::AlignTop);
    goc->addWidget(dongLoi_);

    giaiThich_ = new Nhan(Chu::dangNhapDe(), 12);
    goc->addWidget(giaiThich_);
    // Extra height (a window taller than the page) goes below the last section.
    goc->addStretch(1);

    connect(nutDangNhap_, &NutPhang::bam, this, [this] {
        // The button is off while its call runs: one sign-in at a time from here.
        if (!dangNhap_) chayDangNhap();
    });
    // The link is asked for at the click, so it is the one for the pairing under way at that
    // moment.
    connect(nutMoLai_, &NutPhang::bam, this, [this] { tk()->moWeb(mc()->linkGhep()); });
    connect(nutHuyCho_, &NutPhang::bam, this, [this] { tk()->huyCho(); });
    connect(nutHoSo_, &NutPhang::bam, this, [this] { tk()->moWeb(tk()->linkHoSo()); });
    connect(nutVelmora_, &NutPhang::bam, this, [this] { tk()->moWeb(mc()->goc()); });
    connect(nutDangXuat_, &NutPhang::bam, this, &TrangTaiKhoan::hoiDangXuat);
    connect(hoSo_, &HoSoGame::congKhaiDoi, this, [this](bool bat) { tk()->datHoSoCongKhai(bat); });
    // The notice gives only a path; linkDu turns it into a full link before it is opened.
    connect(thongBao_, &MucThongBao::mo, this, [this](const QString& duong) { tk()->moWeb(mc()->linkDu(duong)); });

    // In place between rebuilds: every section follows the models.
    for (auto tin : {&TaiKhoan::moiDoi, &TaiKhoan::loiDoi, &TaiKhoan::dangChoDoi})
        connect(tk(), tin, this, &TrangTaiKhoan::capNhat);
    // A new picture changes nothing else on the page, so it skips capNhat.
    connect(tk(), &TaiKhoan::anhDoi, this, [this] { anh_->setAnh(tk()->anh()); });
    for (auto tin : {&MayChu::tokenDoi, &MayChu::maGhepDoi}) connect(mc(), tin, this, &TrangTaiKhoan::capNhat);
    // capNhat never sets the picture, so one that is already loaded has to be put in here.
    anh_->setAnh(tk()->anh());
    capNhat();
}

void TrangTaiKhoan::taoTheDangNhap(QVBoxLayout* goc) {
    nutDangNhap_ = new NutPhang(Chu::dangNhapVelmora(), true);
    theDangNhap_ = new TheCaiDat(
        NgonNgu::chon("Chưa đăng nhập", "Not signed in"),
        NgonNgu::chon("Bấm đăng nhập, trình duyệt mở velmora với mã điền sẵn — bạn chỉ cần bấm Ghép. App không bao "
                      "giờ hỏi mật khẩu.",
                      "Click sign in and your browser opens velmora with a code filled in — just press Link. The app "
                      "never asks for your password."),
        QStringLiteral("person.crop.circle"), GiaoDien::timNhat, nutDangNhap_);
    goc->addWidget(theDangNhap_);
}

void TrangTaiKhoan::taoTheCho(QVBoxLayout* goc) {
    nutMoLai_ = new NutPhang(NgonNgu::chon("Mở lại trình duyệt", "Open browser again"), true);
    nutHuyCho_ = new NutPhang(NgonNgu::chon("Huỷ", "Cancel"));
    // The text is empty until capNhat writes it from the current pairing code.
    theCho_ = new TheCaiDat(
        NgonNgu::chon("Đang chờ bạn bấm Ghép trên velmora…", "Waiting for you to press Link on velmora…"), QString(),
        QStringLiteral("person.crop.circle"), GiaoDien::timNhat, dayNut({nutMoLai_, nutHuyCho_}, 0, false));
    goc->addWidget(theCho_);
}

// The header card, signed in.
void TrangTaiKhoan::taoTheDau(QVBoxLayout* goc) {
    auto* dau = new QWidget;
    auto* dauBo = boKhongLe<QHBoxLayout>(dau, 22);
    anh_ = new AnhDaiDien(QImage(), QString(), 96);
    dauBo->addWidget(anh_, 0, Qt::AlignTop);
    auto* cot = new QVBoxLayout;
    cot->setContentsMargins(0, 0, 0, 0);
    cot->setSpacing(4);
    ten_ = new ChuVe(QString(), 22, QFont::DemiBold, &GiaoDien::Kinh::chu);
    dongHai_ = new ChuVe(QString(), 13, QFont::Normal, &GiaoDien::Kinh::chuPhu);
    cot->addWidget(ten_);
    cot->addWidget(dongHai_);
    auto* hangSo = new QHBoxLayout;
    hangSo->setContentsMargins(0, 14, 0, 0);
    hangSo->setSpacing(0);
    // The order matters: capNhatDau fills these by index, 0 rank, 1 level, 2 gems, 3 unread. A
    // label moved or added here needs the same change there.
    for (const QString& nhan : {NgonNgu::chon("HẠNG", "RANK"), QStringLiteral("LEVEL"), NgonNgu::chon("KC", "GEMS"),
                                NgonNgu::chon("CHƯA ĐỌC", "UNREAD")}) {
        chiSo_.append(new ChiSo(nhan, gachDai));
        hangSo->addWidget(chiSo_.last(), 0, Qt::AlignVCenter);
    }
    hangSo->addStretch(1);
    cot->addLayout(hangSo);
    dauBo->addLayout(cot, 1);
    theDau_ = new The(dau, false, 22);
    goc->addWidget(theDau_);
}

void TrangTaiKhoan::taoHangNut(QVBoxLayout* goc) {
    nutHoSo_ = new NutPhang(NgonNgu::chon("Trang cá nhân", "My profile"), true, QStringLiteral("person"));
    nutVelmora_ = new NutPhang(NgonNgu::chon("Mở velmora", "Open velmora"), false, QStringLiteral("safari"));
    nutDangXuat_ = new NutPhang(NgonNgu::chon("Đăng xuất", "Sign out"));
    hangNut_ = dayNut({nutHoSo_, nutVelmora_, nutDangXuat_}, 6, true);
    goc->addWidget(hangNut_);
}

// Looked up through the hub on each call instead of being kept, as is mc() below.
TaiKhoan* TrangTaiKhoan::tk() const {
    return bc_.khay->taiKhoan();
}

MayChu* TrangTaiKhoan::mc() const {
    return bc_.khay->mayChu();
}

// Decides what is visible. With no token, the waiting flag chooses between the sign-in card and
// the waiting card. With a token both are hidden, even if the flag is still set, and the header
// and buttons show.
void TrangTaiKhoan::capNhat() {
    const bool vao = mc()->coToken();
    const bool cho = tk()->dangCho();
    const auto& moi = tk()->moi();

    theDangNhap_->setVisible(!vao && !cho);
    // capNhat can run while a sign-in is in progress, so it repeats the disabled state and doesn't
    // switch the button back on.
    nutDangNhap_->setEnabled(!dangNhap_);
    theCho_->setVisible(!vao && cho);
    theCho_->setMoTa(Chu::tkDangChoMoTa(mc()->maGhep()));
    giaiThich_->setVisible(!vao);

    theDau_->setVisible(vao);
    hangNut_->setVisible(vao);
    capNhatDau();
    // A token can be there before the snapshot, and a snapshot can lack a profile, so all three
    // are tested. Until then the header shows alone.
    const bool coHoSo = vao && moi && moi->hoSo;
    // Data goes in before the section is shown, so it doesn't appear with old content. A section
    // being hidden keeps what it had.
    if (coHoSo) hoSo_->datHoSo(*moi->hoSo);
    hoSo_->setVisible(coHoSo);
    const bool coThongBao = vao && moi && !moi->thongBao.isEmpty();
    if (coThongBao) thongBao_->datDs(moi->thongBao);
    thongBao_->setVisible(coThongBao);

    const auto& loi = tk()->loi();
    dongLoi_->setChu(loi.value_or(QString()));
    // An empty error is treated like none; otherwise a blank line would take up room.
    dongLoi_->setVisible(loi && !loi->isEmpty());
}

// Also runs while the header is hidden, which clears the last account's name and figures after a
// sign-out once the snapshot is gone.
void TrangTaiKhoan::capNhatDau() {
    const auto& moi = tk()->moi();
    anh_->setTen(moi ? moi->ten : QString());
    ten_->setChu(moi ? moi->ten : QStringLiteral("…"));
    // The handle stays whole in the snapshot for the profile's address; shown, it is a name.
    dongHai_->setChu(moi && !moi->handle.isEmpty() ? QStringLiteral("@") + ChuNgoai::coLap(ChuNgoai::ten(moi->handle))
                                                   : mc()->tenMay());
    if (!moi) {
        // Returns after resetting all the figures, as the lines below read the snapshot without
        // testing it again.
        for (ChiSo* c : chiSo_) c->setGiaTri(gachDai);
        return;
    }
    // Either level can be missing: no rank at all, or a rank without a number. Both give the dash,
    // while a position of 5 gives "#5".
    chiSo_[0]->setGiaTri(moi->hang && moi->hang->thu ? QStringLiteral("#") + QString::number(*moi->hang->thu)
                                                     : gachDai);
    chiSo_[1]->setGiaTri(moi->level && moi->level->level ? QString::number(*moi->level->level) : gachDai);
    // The only figure that is rounded and grouped by locale; the others are written as plain
    // digits.
    chiSo_[2]->setGiaTri(moi->kc ? so(*moi->kc) : gachDai);
    // The test is for presence, not for value: zero unread shows "0", and the dash means the count
    // is unknown.
    chiSo_[3]->setGiaTri(moi->chuaDoc ? QString::number(*moi->chuaDoc) : gachDai);
}

// Holds the button off for the length of one sign-in call. The flag is what capNhat and the click
// handler look at; setEnabled only makes it visible at once.
QCoro::Task<void> TrangTaiKhoan::chayDangNhap() {
    QPointer<TrangTaiKhoan> self(this);
    dangNhap_ = true;
    nutDangNhap_->setEnabled(false);
    co_await NutDangNhap::chay(tk());
    // The call may outlive the page (left, or rebuilt for a language change).
    if (!self) co_return;
    dangNhap_ = false;
    nutDangNhap_->setEnabled(true);
}

void TrangTaiKhoan::hoiDangXuat() {
    // One box at a time: a second request while it is open does nothing.
    if (hopXuat_) return;
    auto* hop = new QMessageBox(this);
    hop->setIcon(QMessageBox::Warning);
    hop->setWindowTitle(NgonNgu::chon("Đăng xuất", "Sign out"));
    hop->setTextFormat(Qt::PlainText);
    // macOS shows no window title on a message box, so the same words are repeated as its text.
    hop->setText(NgonNgu::chon("Đăng xuất", "Sign out"));
    hop->setInformativeText(NgonNgu::chon(
        "Đăng xuất Velmora trên máy này? Mac sẽ được gỡ khỏi tài khoản (màn Brisnel Tevrik không còn thấy số đo của "
        "máy này).",
        "Sign out of Velmora on this Mac? It will be removed from your account (your Brisnel Tevrik stops showing "
        "this Mac's stats)."));
    QPushButton* xuat = hop->addButton(NgonNgu::chon("Đăng xuất", "Sign out"), QMessageBox::DestructiveRole);
    QPushButton* huy = hop->addButton(NgonNgu::chon("Huỷ", "Cancel"), QMessageBox::RejectRole);
    // Return and Escape both land on Cancel, so signing out takes a deliberate click.
    hop->setDefaultButton(huy);
    hop->setEscapeButton(huy);
    hop->setWindowModality(Qt::WindowModal);
    // Compares the button itself, so any other way of closing the box leaves the account alone.
    // The click arrives before finished, while the box and its buttons still exist.
    connect(hop, &QMessageBox::buttonClicked, this, [this, xuat](QAbstractButton* nut) {
        if (nut == xuat) tk()->dangXuat();
    });
    // Closed either way: gone, and a later click asks again.
    connect(hop, &QDialog::finished, hop, &QObject::deleteLater);
    // Without this the test at the top would refuse every later request. deleteLater waits for the
    // event loop, so the box is still there when this handler runs.
    connect(hop, &QDialog::finished, this, [this] { hopXuat_ = nullptr; });
    hopXuat_ = hop;
    // open() returns at once, with no nested event loop; the answer comes only through the
    // connections above, which is why they are made first.
    hop->open();
}

void TrangTaiKhoan::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored; they don't count as coming to the page.
    if (e->spontaneous()) return;
    // Each time the page comes on screen the account is read again, unless it was just read;
    // the model itself does nothing without a link.
    const qint64 da = tk()->msTuLanDoc();
    // A negative age always leads to a read. Otherwise a read happens once the age reaches
    // docLaiSauMs, the exact limit included, so quick switching between pages doesn't repeat it.
    if (da < 0 || da >= docLaiSauMs) tk()->doc();
}
