/*
 * Builds the general settings page from cards and keeps their values in step with the hub, the
 * notifier and the updater. The taoThe functions create the cards and store the widgets that
 * change later; the constructor then connects the sources and runs the two capNhat functions once
 * to fill in the texts left empty. Choices go the other way: a segment index becomes a stored
 * value, is written to the hub's settings and is then applied from what the hub holds. A language
 * change ends in a rebuild that may delete the page.
 */
#include "pages/TrangChung.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/Khay.h"
#include "app/ThongBaoMac.h"
#include "core/Chu.h"
#include "core/Luat.h"
#include "core/NgonNgu.h"
#include "pages/BoKhongLe.h"
#include "pages/CotCaoTheoRong.h"
#include "pages/Nhan.h"
#include "pages/TheTuChay.h"
#include "pages/TieuDeTrang.h"
#include "service/CapNhat.h"
#include "ui/CheDoMau.h"
#include "ui/LogoBrisnel.h"
#include "ui/NutGat.h"
#include "ui/NutPhang.h"
#include "ui/PhimChip.h"
#include "ui/The.h"
#include "ui/TheCaiDat.h"
#include "ui/TieuDeNho.h"

namespace {
// The permission has three states: true, false and not known. Only a definite false adds the
// warning, since an empty optional does not compare equal to false.
QString moTaThongBao(const std::optional<bool>& daCho) {
    QString s = NgonNgu::chon(
        "Thông báo mới trên velmora hiện ở góc màn hình, bấm mở đúng trang. Chấm hồng trên biểu tượng "
        "thanh menu khi còn chưa đọc.",
        "New velmora notifications pop up on screen; click to open the page. A pink dot on the menu "
        "bar icon while any are unread.");
    if (daCho == false)
        s += QStringLiteral("\n⚠ ") +
             NgonNgu::chon(
                 "macOS chưa cho Quorvel hiện thông báo — bật ở System Settings → Notifications → Quorvel.",
                 "macOS hasn't allowed Quorvel notifications yet — turn them on in System Settings → Notifications → "
                 "Quorvel.");
    return s;
}
}  // namespace

// The order is shared with the labels in taoTheGiaoDien(): the segment's index is the index into
// this list, so the two have to change together.
const QStringList& TrangChung::giaTriGiaoDien() {
    static const QStringList ds{QStringLiteral("auto"), QStringLiteral("sang"), QStringLiteral("toi")};
    return ds;
}

// Matched by position with the labels in taoTheNgonNgu(), and the strings are what gets saved.
const QStringList& TrangChung::giaTriNgonNgu() {
    static const QStringList ds{QStringLiteral("auto"), QStringLiteral("vi"), QStringLiteral("en")};
    return ds;
}

// A value not in the list gives -1 from indexOf(), raised to 0, so an unknown setting shows as
// "auto"; "toi" in the appearance list gives 2.
int TrangChung::viTri(const QStringList& ds, const QString& giaTri) {
    return qMax(0, int(ds.indexOf(giaTri)));
}

TrangChung::TrangChung(BoiCanhTrang bc, QWidget* parent) : QWidget(parent), bc_(std::move(bc)) {
    Khay* khay = bc_.khay;
    auto* goc = boKhongLe<QVBoxLayout>(this, 12);

    goc->addWidget(new TieuDeTrang(NgonNgu::chon("Chung", "General")));

    // These three run before the connections and first updates below, which use the widgets they
    // store.
    taoTheGiaoDien(goc);
    taoTheNgonNgu(goc);
    taoTheThongBao(goc);

    goc->addWidget(new TieuDeNho(NgonNgu::chon("Phím tắt", "Shortcuts")));
    goc->addWidget(new TheCaiDat(NgonNgu::chon("Hỏi Vessa", "Ask Vessa"),
                                 NgonNgu::chon("Mở cửa sổ hỏi Vessa ở bất kỳ đâu", "Open the Vessa chat from anywhere"),
                                 QStringLiteral("sparkles"), {}, new PhimChip(QStringLiteral("⌃⌥R"))));
    goc->addWidget(new TheCaiDat(
        NgonNgu::chon("Dịch nhanh", "Quick translate"),
        NgonNgu::chon("Bôi đen + Control hai lần để dịch", "Select + double Control to translate"),
        QStringLiteral("character.bubble"), {}, new PhimChip(NgonNgu::chon("Control hai lần", "Double Control"))));
    auto* tuChay = new TheTuChay(khay);
    tuChay_ = tuChay->congTac();
    goc->addWidget(tuChay);

    goc->addWidget(new TieuDeNho(QStringLiteral("QUORVEL")));
    taoTheGioiThieu(goc);
    // Extra height (a window taller than the page) goes below the last card.
    goc->addStretch(1);

    // In place between rebuilds: the values follow their owners.
    connect(khay, &Khay::caiDatDoi, this, [this] {
        // Reads the settings again instead of assuming which one changed, so a choice saved
        // elsewhere also moves the segments.
        gatGiaoDien_->setChon(viTri(giaTriGiaoDien(), bc_.khay->caiDat().giaoDien));
        gatNgonNgu_->setChon(viTri(giaTriNgonNgu(), bc_.khay->caiDat().ngonNgu));
    });
    // The hub may have no notifier or updater; the page then works without their signals, and the
    // update functions handle the null themselves.
    if (ThongBaoMac* tb = khay->thongBao()) connect(tb, &ThongBaoMac::daChoDoi, this, &TrangChung::capNhatThongBao);
    if (CapNhat* c = khay->capNhat()) connect(c, &CapNhat::trangThaiDoi, this, &TrangChung::capNhatTrangThai);
    // The notification card and the status line were created without text, and a signal may not
    // come for a while, so both are filled once here.
    capNhatThongBao();
    capNhatTrangThai();

    // The page is built each time it comes on screen: read the permission again.
    if (ThongBaoMac* tb = khay->thongBao()) tb->kiemLai();
}

void TrangChung::taoTheGiaoDien(QVBoxLayout* goc) {
    gatGiaoDien_ =
        new NutGat({NgonNgu::chon("Tự động", "Auto"), NgonNgu::chon("Sáng", "Light"), NgonNgu::chon("Tối", "Dark")},
                   viTri(giaTriGiaoDien(), bc_.khay->caiDat().giaoDien));
    goc->addWidget(new TheCaiDat(
        NgonNgu::chon("Giao diện", "Appearance"),
        NgonNgu::chon("Tự động theo chế độ sáng / tối của macOS", "Follows macOS light / dark mode when set to Auto"),
        QStringLiteral("circle.lefthalf.filled"), {}, gatGiaoDien_));
    // Connected after the initial index went in through the constructor, so that showing the saved
    // value is not taken for a choice.
    connect(gatGiaoDien_, &NutGat::chonDoi, this, &TrangChung::chonGiaoDien);
}

void TrangChung::taoTheNgonNgu(QVBoxLayout* goc) {
    gatNgonNgu_ =
        new NutGat({NgonNgu::chon("Tự động", "Auto"), QStringLiteral("Tiếng Việt"), QStringLiteral("English")},
                   viTri(giaTriNgonNgu(), bc_.khay->caiDat().ngonNgu));
    goc->addWidget(
        new TheCaiDat(NgonNgu::chon("Ngôn ngữ", "Language"),
                      NgonNgu::chon("Mặc định theo ngôn ngữ macOS", "Follows your macOS language by default"),
                      QStringLiteral("globe"), {}, gatNgonNgu_));
    connect(gatNgonNgu_, &NutGat::chonDoi, this, &TrangChung::chonNgonNgu);
}

void TrangChung::taoTheThongBao(QVBoxLayout* goc) {
    nutThongBao_ = new NutPhang(NgonNgu::chon("Mở cài đặt thông báo", "Open notification settings"));
    // Without a settings panel on this desktop there is nothing to open.
    nutThongBao_->setEnabled(bool(bc_.moCaiDatThongBao));
    connect(nutThongBao_, &NutPhang::bam, this, [this] {
        if (bc_.moCaiDatThongBao) bc_.moCaiDatThongBao();
    });
    // The description stays empty here, as its text depends on the permission and is set by
    // capNhatThongBao().
    theThongBao_ =
        new TheCaiDat(NgonNgu::chon("Chuông Velmora thành thông báo macOS", "Velmora bell as macOS notifications"),
                      QString(), QStringLiteral("bell"), {}, nutThongBao_);
    goc->addWidget(theThongBao_);
}

// Logo, version, what the toolkit is, the update status and the update and website buttons.
void TrangChung::taoTheGioiThieu(QVBoxLayout* goc) {
    auto* noi = new QWidget;
    auto* hang = boKhongLe<QHBoxLayout>(noi, 16);
    hang->addWidget(new LogoBrisnel(48, GiaoDien::gradient()), 0, Qt::AlignTop);
    // Filled in by the call below, which returns the widget to place while handing back the layout
    // to add to.
    QVBoxLayout* cot = nullptr;
    QWidget* cotW = cotCaoTheoRong(cot, 6);
    auto* phienBan = new ChuVe(Chu::phienBan(QString::fromLatin1(Luat::phienBan)), 13, QFont::DemiBold);
    phienBan->setXuongDong(true);
    cot->addWidget(phienBan);
    cot->addWidget(new Nhan(
        NgonNgu::chon(
            "Bộ công cụ miễn phí của Brisnel cho Mac: đo nhiệt CPU/GPU và đưa lên màn Brisnel Tevrik (trước là "
            "Brisnel Tevrik Agent), dashboard cho màn phụ, dịch nhanh bằng Control hai lần, Vessa, chuông Velmora. "
            "Chụp màn hình thì macOS đã có sẵn (⇧⌘5).",
            "Brisnel's free toolkit for Mac: CPU/GPU temps for the Brisnel Tevrik display (formerly Brisnel Tevrik "
            "Agent), a second-screen dashboard, quick translate with a double Control tap, Vessa, and Velmora "
            "notifications. For screenshots, macOS already has ⇧⌘5."),
        12));
    // Left empty for capNhatTrangThai(), which chooses between the updater's status and the
    // standing explanation.
    capNhat_ = new Nhan(QString(), 11);
    cot->addWidget(capNhat_);
    auto* nut = new QHBoxLayout;
    nut->setContentsMargins(0, 4, 0, 0);
    nut->setSpacing(8);
    nutKiem_ = new NutPhang(NgonNgu::chon("Kiểm tra bản mới", "Check for updates"), false,
                            QStringLiteral("arrow.triangle.2.circlepath"));
    nutVelmora_ = new NutPhang(NgonNgu::chon("Mở velmora", "Open velmora"), false, QStringLiteral("safari"));
    nut->addWidget(nutKiem_);
    nut->addWidget(nutVelmora_);
    // Takes up the spare width so both buttons keep their size at the leading edge.
    nut->addStretch(1);
    cot->addLayout(nut);
    hang->addWidget(cotW, 1);
    goc->addWidget(new The(noi, false, 16));

    // The check's outcome reaches the page through the updater's status; a check that outlives
    // the page still reports there.
    connect(nutKiem_, &NutPhang::bam, this, [this] {
        // The updater is looked up at each click rather than captured, and without one the click
        // does nothing.
        if (CapNhat* c = bc_.khay->capNhat()) c->kiem(true);
    });
    connect(nutVelmora_, &NutPhang::bam, this, [this] { bc_.khay->mo(Luat::goc() + QStringLiteral("/pc")); });
}

// No notifier counts as permission not known, so neither the warning nor the orange icon appears.
void TrangChung::capNhatThongBao() {
    const ThongBaoMac* tb = bc_.khay->thongBao();
    const std::optional<bool> daCho = tb ? tb->daCho() : std::nullopt;
    theThongBao_->setMoTa(moTaThongBao(daCho));
    theThongBao_->setMauIcon(daCho == false ? std::optional<QColor>(GiaoDien::cam) : std::nullopt);
}

// An empty status, or no updater at all, shows the standing explanation; the setMo() flag is on
// only for that text, which sets it apart from a real status.
void TrangChung::capNhatTrangThai() {
    const CapNhat* c = bc_.khay->capNhat();
    const QString tt = c ? c->trangThai() : QString();
    capNhat_->setMo(tt.isEmpty());
    capNhat_->setChu(
        tt.isEmpty() ? NgonNgu::chon("Hỏi velmora lúc mở và mỗi 6 giờ; có bản mới là tự tải, kiểm chữ ký rồi mở lại.",
                                     "Checks velmora at launch and every 6 hours; a new build is downloaded, "
                                     "signature-checked and relaunched automatically.")
                     : tt);
}

void TrangChung::chonGiaoDien(int i) {
    // Guards the at() below, which requires an index within the list.
    if (i < 0 || i >= giaTriGiaoDien().size()) return;
    // Changes one field in a copy of the whole settings and hands that back, so the other settings
    // keep their current values.
    CaiDat c = bc_.khay->caiDat();
    c.giaoDien = giaTriGiaoDien().at(i);
    bc_.khay->datCaiDat(c);
    // Applies the value read back from the hub rather than the one clicked, so the appearance
    // agrees with what was kept. The mode object is optional.
    if (bc_.cheDo) bc_.cheDo->datCaiDat(bc_.khay->caiDat().giaoDien);
}

void TrangChung::chonNgonNgu(int i) {
    if (i < 0 || i >= giaTriNgonNgu().size()) return;
    CaiDat c = bc_.khay->caiDat();
    c.ngonNgu = giaTriNgonNgu().at(i);
    bc_.khay->datCaiDat(c);
    // Has to come before the rebuild: NgonNgu::chon() picks a text at the moment a widget is
    // built, so the new page and menu need the language already switched.
    NgonNgu::datCaiDat(bc_.khay->caiDat().ngonNgu);
    // The rebuild may delete this page; nothing of it is touched afterwards.
    const auto lamMoi = bc_.lamMoi;
    const auto taoLaiMenu = bc_.taoLaiMenu;
    if (lamMoi) lamMoi();
    if (taoLaiMenu) taoLaiMenu();
}
