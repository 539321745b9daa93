/*
 * Runs the one job named by the first argument and turns its outcome into the process's exit
 * status. khoiDong queues chayRoiThoat, which awaits chay; chay resolves the output path, builds
 * the scheme, then the hub on top of it, and dispatches to a self-test or a capture. Self-tests
 * end in ghiBaoCao and captures in ghiAnh, both writing to duongRa_, while in() reports on
 * standard output. Coroutines that use members after a wait first check a QPointer, since the
 * delegate may be gone by then.
 */
#include "capture/ChupDelegate.h"

#include "app/CongDich.h"
#include "assistant/VessaModel.h"
#include "assistant/VessaView.h"
#include "capture/AnhChup.h"
#include "capture/GhiTep.h"
#include "capture/TuyChonChup.h"
#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "dashboard/BangPhuView.h"
#include "dashboard/model/DuLieuBang.h"
#include "dashboard/model/KieuBang.h"
#include "pages/TaoTrang.h"
#include "service/BiMat.h"
#include "service/MayChu.h"
#include "service/TaiKhoan.h"
#include "ui/CuaSoChinhView.h"
#include "ui/GiaoDien.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QTextStream>
#include <QCoro/QCoroTimer>

#include <cmath>

namespace {

const QString khongDung = QStringLiteral("không dựng được ảnh");

// Drops the fraction, so a width of 520.9 points prints as 520 although its image is ceil(1041.8)
// = 1042 pixels wide. ghiAnh calls this after a non-null image, so the sizes that arrive here are
// finite and fit the integer.
QString soNguyen(double d) {
    return QString::number(static_cast<qint64>(std::trunc(d)));
}

}  // namespace

ChupDelegate::ChupDelegate(QStringList args, MoiTruong moiTruong, QObject* parent)
    : QObject(parent), args_(std::move(args)), mt_(std::move(moiTruong)), ra_(std::make_unique<QTextStream>(stdout)) {}

// Defined here because destroying ra_ needs the complete QTextStream, which the header only
// forward-declares.
ChupDelegate::~ChupDelegate() = default;

// Queued because QCoreApplication::exit has no effect before the event loop runs, and chay can
// finish without suspending, for instance when the output path is absent.
void ChupDelegate::khoiDong() {
    QMetaObject::invokeMethod(
        this, [this] { chayRoiThoat(); }, Qt::QueuedConnection);
}

QCoro::Task<void> ChupDelegate::chayRoiThoat() {
    const QPointer<ChupDelegate> self(this);
    // Starts as a failure, and an exception from any job ends as one too, so exit below is reached
    // on every outcome. It lives in the coroutine's frame and stays usable if the delegate is
    // destroyed during the wait.
    int ma = loi;
    try {
        const int kq = co_await chay();
        ma = kq;
    } catch (...) {
        ma = loi;
    }
    if (self) ra_->flush();
    QCoreApplication::exit(ma);
}

void ChupDelegate::in(const QString& dong) {
    *ra_ << dong << '\n';
    ra_->flush();
}

QCoro::Task<int> ChupDelegate::chay() {
    if (args_.size() < 2) {
        in(QStringLiteral("thiếu đường dẫn ra"));
        co_return loi;
    }
    // Made absolute once, so that both writers and the final console line use the same full path.
    duongRa_ = QFileInfo(args_.at(1)).absoluteFilePath();
    // For "--chup-bang out.png 800 200 sang" this leaves {"800", "200", "sang"}: the positions in
    // TuyChonChup count from here. With just a mode and a path the list is empty and the defaults
    // apply.
    const QStringList tuyChon = args_.mid(2);

    // The run's scheme is forced; the saved appearance is not consulted.
    cheDo_ = std::make_unique<CheDoMau>(nullptr);
    cheDo_->datEp(TuyChonChup::sang(tuyChon) ? GiaoDien::CheDo::sang : GiaoDien::CheDo::toi);

    // The scheme must exist first, as the hub's dependencies are built on it. Members are
    // destroyed in reverse order of declaration, so khay_ also goes before cheDo_.
    khay_ = std::make_unique<Khay>(mt_.phuThuoc(*cheDo_));

    // In memory only: the saved language stays as it is.
    if (const QString nn = TuyChonChup::ngonNgu(tuyChon); !nn.isEmpty()) NgonNgu::datCaiDat(nn);

    // Modes match exactly; whatever is not one of the four words below is run as a page capture.
    const QString& cheDo = args_.at(0);
    if (cheDo == QLatin1String("--xin-ma-thu")) {
        const int kq = co_await xinMaThu();
        co_return kq;
    }
    if (cheDo == QLatin1String("--dich")) {
        const int kq = co_await dichThu(tuyChon);
        co_return kq;
    }
    if (cheDo == QLatin1String("--chup-bang")) co_return chupBang(tuyChon);
    if (cheDo == QLatin1String("--chup-vessa")) co_return chupVessa();
    const int kq = co_await chupTrang(tuyChon);
    co_return kq;
}

// ---- Self-tests ----

QCoro::Task<int> ChupDelegate::xinMaThu() {
    const QPointer<ChupDelegate> self(this);
    // Held in the frame, so the store outlives the wait and is shared with the client made from
    // it.
    const std::shared_ptr<BiMat> biMat = mt_.biMat();
    const QString biMatTxt = co_await biMat->lay();
    if (!self) co_return loi;
    const std::unique_ptr<MayChu> mayChu = mt_.mayChu(biMat);
    // The pairing result does not decide the exit status: the report describes the client's state,
    // and the run succeeds once that report is written.
    const bool daGhep = co_await mayChu->xinMa();
    Q_UNUSED(daGhep);
    if (!self) co_return loi;

    // Only the secret's length and validity: the secret itself never leaves the store.
    const auto dung = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    QString baoCao;
    baoCao += QStringLiteral("biMat: ") + QString::number(biMatTxt.size()) + QStringLiteral(" ký tự") +
              QStringLiteral(" · hopLe=") + dung(BiMat::hopLe(biMatTxt)) + QLatin1Char('\n');
    baoCao += QStringLiteral("trangThai: ") + mayChu->trangThai() + QLatin1Char('\n');
    baoCao += QStringLiteral("biMatSai=") + dung(mayChu->biMatSai()) + QStringLiteral(" maGhep=") + mayChu->maGhep() +
              QStringLiteral(" token=") + (mayChu->coToken() ? QStringLiteral("có") : QStringLiteral("không")) +
              QLatin1Char('\n');
    const bool daGhi = ghiBaoCao(baoCao);
    in(baoCao);
    co_return daGhi ? xong : loi;
}

// Takes the options by value, so the frame keeps its own copy across the wait. The first option is
// the text to translate; a missing translator and a failed translation give the same message and
// status.
QCoro::Task<int> ChupDelegate::dichThu(QStringList tuyChon) {
    if (tuyChon.isEmpty()) {
        in(QStringLiteral("thiếu chữ"));
        co_return loi;
    }
    CongDich* dich = khay_->dich();
    if (!dich) {
        in(QStringLiteral("không dịch được"));
        co_return loi;
    }
    const QPointer<ChupDelegate> self(this);
    const std::optional<CongDich::KetQua> kq = co_await dich->dich(tuyChon.at(0));
    if (!self) co_return loi;
    if (!kq) {
        in(QStringLiteral("không dịch được"));
        co_return loi;
    }
    const QString baoCao = Chu::tenNgonNgu(kq->tu) + QStringLiteral(" → ") + Chu::tenNgonNgu(kq->sang) +
                           QLatin1Char('\n') + kq->chu + QLatin1Char('\n');
    const bool daGhi = ghiBaoCao(baoCao);
    in(baoCao);
    co_return daGhi ? xong : loi;
}

// GhiTep::ghi returns an error text on failure and nothing on success, hence the negation.
bool ChupDelegate::ghiBaoCao(const QString& baoCao) {
    // The console shows the report either way; a failed write only changes the exit status.
    return !GhiTep::ghi(baoCao.toUtf8(), duongRa_);
}

// ---- Captures ----

int ChupDelegate::chupBang(const QStringList& tuyChon) {
    // Without options this is 1920×480 points, an image of 3840×960 pixels.
    const QSizeF diem(TuyChonChup::rongBang(tuyChon), TuyChonChup::caoBang(tuyChon));
    const QString ma = TuyChonChup::maKieu(tuyChon, khay_->caiDat().bangMau);
    BangPhuView bang(KieuBang::theoMa(ma), DuLieuBang::mau());
    // The dashboard paints itself straight through the painter, so it needs none of chupWidget's
    // showing and layout passes.
    const QImage anh = AnhChup::ve(diem, [&](QPainter& p) { bang.ve(p, diem); });
    return ghiAnh(anh, diem);
}

int ChupDelegate::chupVessa() {
    // A fixed two-line conversation fills the panel, and the callbacks are stubs. The model is
    // declared before the view that refers to it, so it is destroyed after it.
    VessaModel model(
        *khay_->taiKhoan(), [] { return std::optional<QJsonObject>(); }, [] {});
    QList<VessaModel::Dong> dong;
    VessaModel::Dong hoi;
    hoi.ai = NgonNgu::chon(QStringLiteral("Bạn"), QStringLiteral("You"));
    hoi.chu = NgonNgu::chon(QStringLiteral("Máy em có nóng không?"), QStringLiteral("Is my Mac running hot?"));
    hoi.mauTen = GiaoDien::timNhat;
    dong.append(hoi);
    VessaModel::Dong dap;
    dap.ai = QStringLiteral("Vessa");
    dap.chu =
        NgonNgu::chon(QStringLiteral("Mát lắm anh ơi: CPU 46 °C, GPU 35 °C, RAM dùng 22,6/36 GB. Cứ chiến tiếp nhé!"),
                      QStringLiteral("All cool: CPU 46 °C, GPU 35 °C, RAM 22.6/36 GB in use. Keep gaming!"));
    dap.mauTen = GiaoDien::hongNhat;
    dong.append(dap);
    model.datDong(std::move(dong));

    VessaView view(model);
    view.datNenDac(true);
    return chupWidget(view, QSizeF(520, 560));
}

// Picks the page, lets the hub gather readings, then builds and draws the window in one stretch
// without further waits, so the view's references to khay_ and dh_ hold for its whole life.
QCoro::Task<int> ChupDelegate::chupTrang(QStringList tuyChon) {
    const QPointer<ChupDelegate> self(this);
    dh_.datTrang(TuyChonChup::trang(tuyChon));
    const QSizeF diem(TuyChonChup::rongTrang, TuyChonChup::caoTrang(tuyChon));

    // The hub ticks meanwhile: the page shows its first readings as a user would see them.
    co_await QCoro::sleepFor(choTrang);
    if (!self) co_return loi;
    // Without a token there is no account to read, and when moi() already holds the read is
    // skipped.
    if (khay_->mayChu()->coToken() && !khay_->taiKhoan()->moi()) {
        co_await khay_->taiKhoan()->doc();
        if (!self) co_return loi;
    }

    CuaSoChinhView view(*khay_, dh_, true);
    BoiCanhTrang bc;
    bc.dh = &dh_;
    bc.cheDo = cheDo_.get();
    bc.lamMoi = [this] { dh_.tangLan(); };
    bc.taoLaiMenu = [] {};
    // The page factory must be in place before chupWidget, which shows and draws the window at
    // once.
    view.datTaoTrang(nhaMayTrang(*khay_, std::move(bc)));
    const int kq = chupWidget(view, diem);
    co_return kq;
}

// Scheme and capture flag go on before AnhChup::ve, because that call draws immediately and hides
// the widget again.
int ChupDelegate::chupWidget(QWidget& w, const QSizeF& diem) {
    cheDo_->ganVao(&w);
    GiaoDien::datChupAnh(&w, true);
    return ghiAnh(AnhChup::ve(w, diem), diem);
}

int ChupDelegate::ghiAnh(const QImage& anh, const QSizeF& diem) {
    // A refused size and a failed allocation both arrive as a null image. At scale 2 the largest
    // side is 16384 / 2 = 8192 points, so a dashboard 9000 wide ends here.
    if (anh.isNull()) {
        in(khongDung);
        return loi;
    }
    if (const std::optional<QString> loiGhi = AnhChup::ghi(anh, duongRa_)) {
        in(QStringLiteral("không ghi được: ") + *loiGhi);
        return loi;
    }
    in(QStringLiteral("đã chụp ") + duongRa_ + QLatin1Char(' ') + soNguyen(diem.width()) + QStringLiteral("×") +
       soNguyen(diem.height()) + QStringLiteral("@2x"));
    return xong;
}
