/*
 * Checks the service for a newer release and drives an update from the offer to the folder swap.
 * One run is let in at a time; it fetches and vets the JSON offer, finds the running copy's
 * folder, names the work files and takes the steps in order, stopping at the first that fails.
 * Progress reaches listeners through a status text and a busy flag. The runs are coroutines that
 * can outlive the object, so a QPointer is tested after a wait before members are touched again.
 */
#include "service/CapNhat.h"

#include "core/Chu.h"
#include "core/GoiMang.h"
#include "core/Luat.h"
#include "core/NgonNgu.h"
#include "platform/FileTree.h"
#include "service/LoiMang.h"
#include "service/NhatKy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <exception>
#include <memory>

namespace {

constexpr int choKiemMs = 15'000;
// The offer is a small JSON object.
constexpr qint64 toiDaKiem = 1 << 20;

// Answers a check the user asked for when the reply holds no usable offer; moiNhat answers when
// the offer was read but is not newer.
QString khongCo() {
    return NgonNgu::chon(QStringLiteral("Chưa có bản mới."), QStringLiteral("No update available."));
}
QString moiNhat() {
    return NgonNgu::chon(QStringLiteral("Đang là bản mới nhất."), QStringLiteral("You're on the latest version."));
}

// A missing key and a value of another type both give a null string, so callers need only one
// test.
QString chuoi(const QJsonObject& o, const char* khoa) {
    const QJsonValue v = o.value(QLatin1String(khoa));
    return v.isString() ? v.toString() : QString();
}

// An optional sign and decimal digits that fit in 64 bits; anything else reads as 0.
qint64 soNguyen(const QString& phan) {
    const QByteArray s = phan.toUtf8();
    const bool cong = s.startsWith('+');
    const qsizetype soDau = (cong || s.startsWith('-')) ? 1 : 0;
    // Empty text or a lone sign has no digits to read.
    if (soDau == s.size()) return 0;
    for (qsizetype i = soDau; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return 0;
    // from_chars reads a minus sign but not a plus sign.
    qint64 v = 0;
    // Parsing starts after a plus sign, so "+12" gives 12. A number beyond 64 bits fails with an
    // error code and becomes 0 rather than the nearest limit.
    const auto [ptr, ec] = std::from_chars(s.constData() + (cong ? 1 : 0), s.constData() + s.size(), v);
    if (ec != std::errc() || ptr != s.constData() + s.size()) return 0;
    return v;
}

std::array<qint64, 3> baSo(const QString& phienBan) {
    std::array<qint64, 3> so{0, 0, 0};
    std::size_t i = 0;
    for (const QString& phan : phienBan.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (i == so.size()) break;
        so[i++] = soNguyen(phan);
    }
    return so;
}

// With no slash, quote or line break let through, the version stays one piece of the archive's
// file name and cannot leave the comment line it is written into in the swap script.
bool chiSoVaCham(const QString& s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9'))) return false;
    return true;
}

// A lone number, text, true, false or null: JSON, though not a document Qt reads on its own.
bool laGiaTriJson(const QByteArray& than) {
    // In brackets, 5 becomes [5], an array of one. An empty body gives no element and "1,2" gives
    // two, so both still count as broken JSON.
    const QJsonDocument boc = QJsonDocument::fromJson('[' + than + ']');
    return boc.isArray() && boc.array().size() == 1;
}

bool diaChiTai(const QString& url) {
    return Luat::laDiaChiWeb(QUrl(url, QUrl::StrictMode));
}

}  // namespace

CapNhat::CapNhat(MoiTruong moiTruong, QObject* parent) : QObject(parent), mt_(std::move(moiTruong)) {
    // Filled in here so that buocChay can call it without a test; the other defaults are chosen
    // where they are used.
    if (!mt_.thoat) mt_.thoat = [] { QCoreApplication::quit(); };
}

CapNhat::~CapNhat() = default;

QString CapNhat::thuMuc() const {
    return mt_.thuMuc.isEmpty() ? Luat::thuMuc() + QStringLiteral("/capnhat") : mt_.thuMuc;
}

void CapNhat::datTrangThai(const QString& v) {
    // An unchanged text emits nothing. A changed one is stored before the signal, so a listener
    // that reads the property gets the new text.
    if (trangThai_ == v) return;
    trangThai_ = v;
    emit trangThaiDoi();
}

void CapNhat::datDangTai(bool v) {
    if (dangTai_ == v) return;
    dangTai_ = v;
    emit dangTaiDoi();
}

// Returns false so that a failing step can end the run in one statement. The busy flag drops
// first, so listeners to the status change already find it off.
bool CapNhat::thatBai(const QString& trangThai) {
    qCWarning(nhatKyService) << "Update:" << trangThai;
    datDangTai(false);
    datTrangThai(trangThai);
    return false;
}

bool CapNhat::moiHon(const QString& a, const QString& b) {
    return baSo(a) > baSo(b);
}

std::optional<QString> CapNhat::bundleDangChay() const {
    return bundleCua(chuongTrinhDangChay());
}

std::optional<QString> CapNhat::bundleCua(const QString& chuongTrinh) {
    if (chuongTrinh.isEmpty()) return std::nullopt;
    const QFileInfo tep(chuongTrinh);
    // Resolves links, so a start through a symbolic link still finds the real folder. The result
    // is empty when the file does not exist, hence the cleaned absolute path as a second choice.
    QString duongDan = tep.canonicalFilePath();
    if (duongDan.isEmpty()) duongDan = QDir::cleanPath(tep.absoluteFilePath());
    if (duongDan.contains(QLatin1String("/AppTranslocation/"))) return std::nullopt;

    QString bundle = QFileInfo(duongDan).absolutePath();
    // Climbs from the executable's folder: /home/u/Quorvel.app/bin/quorvel tries
    // /home/u/Quorvel.app/bin, then stops at /home/u/Quorvel.app. The parent of "/" is "/" again,
    // so without the root test the loop would not end.
    while (QFileInfo(bundle).suffix() != QLatin1String("app")) {
        if (bundle == QLatin1String("/")) return std::nullopt;
        bundle = QFileInfo(bundle).absolutePath();
    }
    // The package manager owns what lies under /usr; a copy the user cannot move cannot be swapped.
    if (bundle.startsWith(QLatin1String("/usr/"))) return std::nullopt;
    const QFileInfo ban(bundle);
    // Moving a folder changes the entries of its parent, so the parent must be writable too.
    if (!ban.isDir() || !ban.isWritable() || !QFileInfo(ban.absolutePath()).isWritable()) return std::nullopt;
    return bundle;
}

QString CapNhat::tienTo() {
    return NgonNgu::chon(QStringLiteral("Không cập nhật được"), QStringLiteral("Update failed"));
}

QString CapNhat::loiMoTa(const QString& moTa) {
    return tienTo() + QStringLiteral(": ") + moTa;
}

QCoro::Task<bool> CapNhat::kiem(bool tuTay) {
    // The flag is taken before the first wait, so a second call made while this run is suspended
    // turns back here.
    if (dangChay_) co_return false;
    dangChay_ = true;
    QPointer<CapNhat> self(this);
    bool ketQua = false;
    try {
        ketQua = co_await chayMotLan(tuTay);
    } catch (const std::exception& e) {
        if (self) thatBai(loiMoTa(QString::fromUtf8(e.what())));
    }
    // Reached after a caught exception as well; otherwise one failed run would block later checks.
    if (self) dangChay_ = false;
    co_return ketQua;
}

// Network and JSON errors set the status even for an automatic check; a reply that merely offers
// nothing is reported only when the user asked.
QCoro::Task<bool> CapNhat::chayMotLan(bool tuTay) {
    QPointer<CapNhat> self(this);
    const QString goc = Luat::goc();
    const QUrl diaChi(goc + QStringLiteral("/api/quorvel-mac"), QUrl::StrictMode);
    if (!diaChi.isValid() || diaChi.scheme().isEmpty() || diaChi.host().isEmpty()) {
        datTrangThai(loiMoTa(NgonNgu::chon(QStringLiteral("địa chỉ dịch vụ không hợp lệ (%1)"),
                                           QStringLiteral("the service address is not valid (%1)"))
                                 .arg(goc)));
        co_return false;
    }

    QNetworkRequest yeuCau(diaChi);
    yeuCau.setHeader(QNetworkRequest::UserAgentHeader, Luat::userAgent());
    const GoiMang::KetQua kq =
        co_await GoiMang::goi(this, yeuCau, "GET", std::nullopt, {std::chrono::milliseconds(choKiemMs), toiDaKiem});
    if (!self) co_return false;
    if (!kq.duoc()) {
        datTrangThai(loiMoTa(LoiMang::moTa(kq)));
        co_return false;
    }
    if (kq.http != 200) {
        if (tuTay) datTrangThai(khongCo());
        co_return false;
    }

    const QByteArray& than = kq.than;
    QJsonParseError loiJson{};
    const QJsonDocument tai = QJsonDocument::fromJson(than, &loiJson);
    if (loiJson.error != QJsonParseError::NoError && !laGiaTriJson(than)) {
        datTrangThai(loiMoTa(loiJson.errorString()));
        co_return false;
    }
    if (!tai.isObject()) {
        if (tuTay) datTrangThai(khongCo());
        co_return false;
    }
    const QJsonObject deNghi = tai.object();

    const QString phienBan = chuoi(deNghi, "phienBan");
    // Compared before the format is checked: a version such as "abc" counts as 0.0.0.
    if (!moiHon(phienBan, QString::fromLatin1(Luat::phienBan))) {
        qCDebug(nhatKyService) << "Update: no newer version than" << Luat::phienBan;
        if (tuTay) datTrangThai(moiNhat());
        co_return false;
    }
    const QString url = chuoi(deNghi, "url");
    // Lower case, because buocBam compares it as text with the lower-case digest that sha256
    // returns.
    const QString sha = chuoi(deNghi, "sha256").toLower();
    // The version goes into a file name and the swap script, the address is fetched: only plain
    // versions and web addresses are taken.
    if (!chiSoVaCham(phienBan) || !diaChiTai(url) || sha.size() != 64) {
        if (tuTay) datTrangThai(khongCo());
        co_return false;
    }

    const auto bundle = bundleDangChay();
    // Shown for automatic checks too, since a newer release exists but this copy cannot be
    // swapped.
    if (!bundle) {
        qCInfo(nhatKyService) << "Update: this copy is not in a folder it can replace";
        datTrangThai(Chu::capNhatKeoVaoApplications(phienBan));
        co_return false;
    }

    const bool duoc = co_await capNhat(phienBan, url, sha, *bundle);
    co_return duoc;
}

QCoro::Task<bool> CapNhat::capNhat(QString phienBan, QString url, QString sha, QString bundle) {
    Lan lan;
    lan.phienBan = phienBan;
    lan.url = url;
    lan.sha = sha;
    lan.bundle = bundle;
    lan.thu = thuMuc();
    lan.luuTru = lan.thu + QStringLiteral("/Quorvel-mac-") + phienBan + QStringLiteral(".zip");
    lan.bung = lan.thu + QStringLiteral("/bung");
    // Kept apart because lan is moved into layVaThay, and the clean-up below still needs the path.
    const QString thu = lan.thu;
    bool duoc = false;
    std::exception_ptr loi;
    try {
        duoc = co_await layVaThay(std::move(lan));
    } catch (...) {
        // A catch block cannot contain co_await, so the exception is held until the folder is
        // removed and then thrown on to kiem.
        loi = std::current_exception();
    }
    // A run that did not end in the swap leaves nothing behind: no partial download, archive
    // or unpacked files, whatever their names.
    if (!duoc) {
        // Uses only the copied path and no member, so it also works when the object was destroyed
        // during the run.
        QFuture<bool> don = QtConcurrent::run([thu] { return FileTree::remove(thu); });
        const bool daDon = co_await don;
        if (!daDon) qCWarning(nhatKyService) << "Update: the work folder could not be removed";
    }
    if (loi) std::rethrow_exception(loi);
    co_return duoc;
}

QCoro::Task<bool> CapNhat::layVaThay(Lan lan) {
    QPointer<CapNhat> self(this);
    datDangTai(true);
    datTrangThai(Chu::capNhatDangTai(lan.phienBan));

    Loi loi = co_await buocTai(lan);
    // This test must precede the look at loi: a step whose object is gone may return no error, and
    // thatBai would touch members.
    if (!self) co_return false;
    if (loi) co_return thatBai(*loi);

    // The digest is settled before the unpacker opens the archive, and the signature, which is
    // checked on the unpacked folder, before the script is written.
    loi = co_await buocBam(lan);
    if (!self) co_return false;
    if (loi) co_return thatBai(*loi);

    loi = co_await buocBung(lan);
    if (!self) co_return false;
    if (loi) co_return thatBai(*loi);

    const std::variant<BanMoi, QString> tim = co_await buocTimBan(lan);
    if (!self) co_return false;
    if (const QString* l = std::get_if<QString>(&tim)) co_return thatBai(*l);
    const BanMoi moi = std::get<BanMoi>(tim);

    loi = co_await buocKy(moi);
    if (!self) co_return false;
    if (loi) co_return thatBai(*loi);

    co_return co_await buocChay(std::move(lan), moi);
}

QString CapNhat::chuongTrinhDangChay() const {
    return mt_.chuongTrinh.isEmpty() ? QCoreApplication::applicationFilePath() : mt_.chuongTrinh;
}
