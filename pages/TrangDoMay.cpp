/*
 * Shows the hub's latest reading in rings and bars, and below them the state of the link with the
 * service and the upload of the hardware inventory. The constructor builds every card once,
 * connects the signals, then runs four update methods, each of which rewrites its own group of
 * widgets from the hub, the service client and the account model. Later signals call those same
 * methods, so nothing is rebuilt. The upload runs as a coroutine that may outlast the page, with
 * dangGui_ holding off a second one meanwhile.
 */
#include "pages/TrangDoMay.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "pages/BoKhongLe.h"
#include "pages/CotCaoTheoRong.h"
#include "pages/Nhan.h"
#include "pages/NutDangNhap.h"
#include "pages/TheTuChay.h"
#include "pages/TieuDeTrang.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"
#include "ui/GiaoDien.h"
#include "ui/NutPhang.h"
#include "ui/ThanhDo.h"
#include "ui/The.h"
#include "ui/TheCaiDat.h"
#include "ui/TieuDeNho.h"
#include "ui/VongDo.h"

// Joins address, port and path into the line's text. The warning part depends on webLoi being
// present, not on its content: a present but empty error would still add the ⚠ mark.
QString TrangDoMay::dongBoDoc(const QString& lanIp, int cong, const std::optional<QString>& webLoi) {
    const QString diaChi =
        QStringLiteral("http://") + lanIp + QLatin1Char(':') + QString::number(cong) + QStringLiteral("/do");
    QString s = Chu::boDocTu(diaChi, 2);
    if (webLoi) s += QStringLiteral(" · ⚠ ") + *webLoi;
    return s;
}

// Builds the line from its arguments alone, the current time included, so the same input gives the
// same text. For a chip ending in "9abc" the id shown is "9ABC"; a chip shorter than four
// characters is shown whole. A report sent 12.9 s before bayGio counts as 12 s, and with no valid
// time that part is left out.
QString TrangDoMay::moTaLienKet(const QString& tenMay, const QString& chip, const QDateTime& guiLuc,
                                const QDateTime& bayGio, int baoGiay, bool loiMang, const QString& trangThai) {
    QString s = Chu::mayNay(tenMay, chip.right(4).toUpper()) + QStringLiteral(" · ");
    // Whole seconds, cut toward zero; a clock set back shows 0 rather than a negative age.
    if (guiLuc.isValid()) s += Chu::guiCachDay(qMax<qint64>(0, guiLuc.msecsTo(bayGio) / 1000)) + QStringLiteral(" · ");
    // The interval shown never drops below a minute: 30 is shown as 60, while 120 stays 120.
    s += Chu::guiMoiGiay(qMax(60, baoGiay));
    // trangThai is used only while loiMang is set; at other times the status text is left out.
    if (loiMang) s += QStringLiteral(" · ⚠ ") + trangThai;
    return s;
}

// Both the button's enabled state and the click handler ask this, so they follow one rule. An
// inventory not read yet and one with no entries are refused alike.
bool TrangDoMay::choGui(bool dangGui, bool coToken, const std::optional<CauHinhMay>& cauHinh) {
    return !dangGui && coToken && cauHinh && !cauHinh->mon.isEmpty();
}

// The hub and its service client must exist, as they are used here without a test. The account
// model may be null, and each use of it in this class allows for that.
TrangDoMay::TrangDoMay(BoiCanhTrang bc, QWidget* parent) : QWidget(parent), bc_(std::move(bc)) {
    Khay* khay = bc_.khay;
    MayChu* mc = khay->mayChu();
    TaiKhoan* tk = khay->taiKhoan();
    auto* goc = boKhongLe<QVBoxLayout>(this, 12);
    goc->addWidget(new TieuDeTrang(NgonNgu::chon("Đo máy", "Mac stats")));
    goc->addWidget(taoSong());

    goc->addWidget(new TieuDeNho(QStringLiteral("BRISNEL TEVRIK · VELMORA")));
    nutDangNhap_ = new NutDangNhap(bc_.dh, tk);
    theDangNhap_ = new TheCaiDat(
        NgonNgu::chon("Đăng nhập để đưa số đo lên Brisnel Tevrik", "Sign in to send stats to Brisnel Tevrik"),
        NgonNgu::chon("Màn Brisnel Tevrik, app Quorvel và cảnh báo nhiệt về điện thoại cần biết Mac này là của ai.",
                      "Your Brisnel Tevrik, the Quorvel app and phone overheat alerts need to know whose Mac this is."),
        QStringLiteral("person.crop.circle"), GiaoDien::timNhat, nutDangNhap_);
    goc->addWidget(theDangNhap_);
    nutThietBi_ = new NutPhang(NgonNgu::chon("Mở Thiết bị", "Open Devices"));
    connect(nutThietBi_, &NutPhang::bam, this, [this] {
        // The model and the address are asked for at the click, so the button follows whatever
        // holds then.
        if (TaiKhoan* t = bc_.khay->taiKhoan()) t->moWeb(bc_.khay->mayChu()->trangThietBi());
    });
    // Title and text are left empty for capNhatLienKet. This card and the sign-in card both stay
    // in the column, and the token decides which one shows.
    theLienKet_ =
        new TheCaiDat(QString(), QString(), QStringLiteral("waveform.path.ecg"), GiaoDien::xanhOk, nutThietBi_);
    goc->addWidget(theLienKet_);

    nutGui_ = new NutPhang(NgonNgu::chon("Điền vào Rigset", "Fill my Rigset"), true);
    connect(nutGui_, &NutPhang::bam, this, &TrangDoMay::guiCauHinh);
    theCauHinh_ = new TheCaiDat(NgonNgu::chon("Cấu hình máy", "This Mac's hardware"), QString(), QStringLiteral("cpu"),
                                std::nullopt, nutGui_);
    goc->addWidget(theCauHinh_);

    goc->addWidget(new TieuDeNho(NgonNgu::chon("Chung", "General")));
    auto* tuChay = new TheTuChay(khay);
    // The switch belongs to the TheTuChay card; the page only keeps a pointer to it for
    // congTuChay().
    tuChay_ = tuChay->congTac();
    goc->addWidget(tuChay);
    goc->addWidget(new Nhan(NgonNgu::chon("Máy đã ghép Tevrik Agent giữ nguyên tài khoản: Quorvel đọc chung token.",
                                          "A Mac linked with Tevrik Agent keeps its account: Quorvel reads the same "
                                          "token."),
                            11, true));
    goc->addStretch(1);

    // In place between rebuilds; the tick moves the report's age. The server's port changes only
    // with its error, when a retry gets it listening.
    connect(khay, &Khay::soDoDoi, this, &TrangDoMay::capNhatSoDo);
    connect(khay, &Khay::gameTenDoi, this, &TrangDoMay::capNhatGhiChu);
    connect(khay, &Khay::nhacDongDoi, this, &TrangDoMay::capNhatGhiChu);
    connect(khay, &Khay::webLoiDoi, this, &TrangDoMay::capNhatGhiChu);
    connect(khay, &Khay::lanIpDoi, this, &TrangDoMay::capNhatGhiChu);
    connect(khay, &Khay::giayDoi, this, &TrangDoMay::capNhatLienKet);
    connect(khay, &Khay::cauHinhDoi, this, &TrangDoMay::capNhatCauHinh);
    connect(khay, &Khay::cauHinhTtDoi, this, &TrangDoMay::capNhatCauHinh);
    // A braced list has one element type, so these signals must share a signature. One with other
    // parameters needs its own connect.
    for (auto tin :
         {&MayChu::tokenDoi, &MayChu::guiLucDoi, &MayChu::baoGiayDoi, &MayChu::loiMangDoi, &MayChu::trangThaiDoi})
        connect(mc, tin, this, &TrangDoMay::capNhatLienKet);
    // The token also decides whether the upload button is enabled, so this signal feeds two update
    // methods.
    connect(mc, &MayChu::tokenDoi, this, &TrangDoMay::capNhatCauHinh);
    if (tk) connect(tk, &TaiKhoan::moiDoi, this, &TrangDoMay::capNhatLienKet);
    // The signals report only later changes, so the first fill is done by hand, once all the
    // widgets these methods write to exist.
    capNhatSoDo();
    capNhatGhiChu();
    capNhatLienKet();
    capNhatCauHinh();
}

// Returns the card with no parent; the constructor's layout adopts it. Most values are left empty
// here, since the constructor's first fill follows.
QWidget* TrangDoMay::taoSong() {
    auto* noi = new QWidget;
    auto* cot = boKhongLe<QVBoxLayout>(noi, 12);

    auto* vong = new QHBoxLayout;
    vong->setSpacing(24);
    // Built on the reading at hand, so a fresh page shows its rings full at once; later
    // readings slide them.
    const std::optional<SoDo>& d = bc_.khay->soDo();
    vongGpu_ = new VongDo(QStringLiteral("GPU"), QString(), d ? d->gpuDo : std::nullopt, std::nullopt, 150);
    vongCpu_ = new VongDo(QStringLiteral("CPU"), QString(), d ? d->cpuDo : std::nullopt, std::nullopt, 150);
    vong->addStretch(1);
    vong->addWidget(vongGpu_, 0, Qt::AlignVCenter);
    vong->addWidget(vongCpu_, 0, Qt::AlignVCenter);
    vong->addStretch(1);
    cot->addLayout(vong);

    auto* thanh = new QHBoxLayout;
    thanh->setContentsMargins(18, 0, 18, 0);
    thanh->setSpacing(24);
    // Equal stretch gives the two bars the same width whatever their labels.
    thanhVram_ = new ThanhDo(NgonNgu::chon("GPU dùng", "GPU memory"), std::nullopt, std::nullopt);
    thanhRam_ = new ThanhDo(QStringLiteral("RAM"), std::nullopt, std::nullopt);
    thanh->addWidget(thanhVram_, 1, Qt::AlignVCenter);
    thanh->addWidget(thanhRam_, 1, Qt::AlignVCenter);
    cot->addLayout(thanh);

    QVBoxLayout* ghiChu = nullptr;
    // cotCaoTheoRong hands its layout back through the first argument, so ghiChu is usable only
    // after this call.
    QWidget* ghiChuW = cotCaoTheoRong(ghiChu, 3);
    ghiChu->setContentsMargins(18, 0, 18, 0);
    dongGame_ = new Nhan(QString(), 11.5);
    dongNhac_ = new Nhan(QString(), 11.5);
    dongBoDoc_ = new Nhan(QString(), 11.5, true);
    ghiChu->addWidget(dongGame_);
    ghiChu->addWidget(dongNhac_);
    ghiChu->addWidget(dongBoDoc_);
    // Fixed for the life of the process.
    if (!bc_.khay->coSmc()) {
        dongSmc_ =
            new Nhan(NgonNgu::chon("Không đọc được cảm biến nhiệt (SMC) trên máy này — vẫn đo tải CPU/GPU và RAM.",
                                   "Couldn't read the temperature sensors (SMC) on this Mac — CPU/GPU load and "
                                   "RAM still work."),
                     11.5, true);
        ghiChu->addWidget(dongSmc_);
    }
    cot->addWidget(ghiChuW);
    return new The(noi, false, 16);
}

// Each missing value is passed on as missing instead of being skipped, so when a reading goes away
// the meters are cleared and don't keep old numbers.
void TrangDoMay::capNhatSoDo() {
    const std::optional<SoDo>& d = bc_.khay->soDo();
    // The same short name as under the dashboard's GPU ring.
    vongGpu_->setTenPhu(d ? Chu::phuDe(d->gpuTen) : QString());
    vongGpu_->setDoC(d ? d->gpuDo : std::nullopt);
    vongGpu_->setTai(d ? d->gpuTai : std::nullopt);
    vongCpu_->setTenPhu(d ? d->cpuTen : QString());
    vongCpu_->setDoC(d ? d->cpuDo : std::nullopt);
    vongCpu_->setTai(d ? d->cpuTai : std::nullopt);
    // The GPU bar is measured against the RAM total, as the GPU's own total is never known.
    thanhVram_->setGiaTri(d ? d->vram : std::nullopt, d ? d->ramTong : std::nullopt);
    thanhRam_->setGiaTri(d ? d->ram : std::nullopt, d ? d->ramTong : std::nullopt);
}

// The game and music lines show only while there is something to say. When hidden they keep their
// old text, which is replaced when they show again. The address line always shows.
void TrangDoMay::capNhatGhiChu() {
    const Khay* khay = bc_.khay;
    const auto& game = khay->gameTen();
    dongGame_->setVisible(game.has_value());
    if (game)
        dongGame_->setChu(Chu::dangChoi(*game) + QStringLiteral(" · ") +
                          NgonNgu::chon("Mac không đo FPS; game chỉ ghi tên và thời gian chơi.",
                                        "No FPS on Mac; games are logged by name and play time only."));
    const auto& nhac = khay->nhacDong();
    dongNhac_->setVisible(nhac.has_value());
    if (nhac) dongNhac_->setChu(*nhac);
    dongBoDoc_->setChu(dongBoDoc(khay->lanIp(), khay->congWeb(), khay->webLoi()));
}

// Also runs on the hub's giayDoi signal, which is what makes the report's age advance while
// nothing else changes.
void TrangDoMay::capNhatLienKet() {
    const MayChu* mc = bc_.khay->mayChu();
    const TaiKhoan* tk = bc_.khay->taiKhoan();
    const bool coToken = mc->coToken();
    theDangNhap_->setVisible(!coToken);
    theLienKet_->setVisible(coToken);
    // Without a token the link card is hidden, so its text can wait.
    if (!coToken) return;
    // The name may be unknown although a token exists, as the account model can be null or have no
    // snapshot yet.
    theLienKet_->setTieuDe(Chu::pcDaDangNhap(tk && tk->moi() ? tk->moi()->ten : QString()));
    // msecsTo compares points in time, so the age is right whatever time zone guiLuc is held in.
    theLienKet_->setMoTa(moTaLienKet(mc->tenMay(), mc->chip(), mc->guiLuc(), QDateTime::currentDateTimeUtc(),
                                     mc->baoGiay(), mc->loiMang(), mc->trangThai()));
}

// The hub's own status text goes on a second line under the fixed explanation, which is how an
// upload's progress and outcome reach the card.
void TrangDoMay::capNhatCauHinh() {
    const Khay* khay = bc_.khay;
    theCauHinh_->setMoTa(NgonNgu::chon("Đọc chip, RAM, ổ, màn của Mac này rồi điền vào trang Rigset trên velmora (chỉ "
                                       "điền ô trống).",
                                       "Reads this Mac's chip, RAM, drives and monitors and fills your Rigset on "
                                       "velmora (empty fields only).") +
                         QLatin1Char('\n') + khay->cauHinhTt());
    nutGui_->setEnabled(choGui(dangGui_, khay->mayChu()->coToken(), khay->cauHinh()));
}

void TrangDoMay::guiCauHinh() {
    // Tested again because this method is public and can be called without the button.
    if (!choGui(dangGui_, bc_.khay->mayChu()->coToken(), bc_.khay->cauHinh())) return;
    // Set before the coroutine starts: it runs at once up to its first wait, and a second call
    // arriving in that time must already be refused.
    dangGui_ = true;
    capNhatCauHinh();
    chayGui();
}

QCoro::Task<void> TrangDoMay::chayGui() {
    // The page may be gone when the upload returns (the flag is the page's own); the hub
    // reports the outcome in its status line either way.
    const QPointer<TrangDoMay> self(this);
    // A guarded copy of its own, so the hub can still be checked after the wait.
    const QPointer<Khay> khay(bc_.khay);
    try {
        // Any exception ends here, so a failed upload still reaches the lines that release the
        // button.
        co_await khay->guiCauHinh();
    } catch (...) {
    }
    // After the wait no member may be touched until this test has passed.
    if (!self) co_return;
    self->dangGui_ = false;
    // capNhatCauHinh reads through the hub, so it is skipped when the hub is gone; the flag has
    // been cleared by then in either case.
    if (Khay::conSong(khay)) self->capNhatCauHinh();
}
