#include "service/CapNhat.h"

#include "core/Chu.h"
#include "core/GoiMang.h"
#include "core/Luat.h"
#include "core/NgonNgu.h"
#include "platform/ArchiveUnpacker.h"
#include "platform/CodeSignature.h"
#include "service/LoiMang.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>

namespace {

constexpr int choKiemMs = 15'000;
// The offer is a small JSON object.
constexpr qint64 toiDaKiem = 1 << 20;
constexpr qint64 khoiDoc = 1 << 20;

QString tienTo() { return NgonNgu::chon(QStringLiteral("Không cập nhật được"), QStringLiteral("Update failed")); }
QString loiMoTa(const QString& moTa) { return tienTo() + QStringLiteral(": ") + moTa; }
QString khongCo() { return NgonNgu::chon(QStringLiteral("Chưa có bản mới."), QStringLiteral("No update available.")); }
QString moiNhat() {
    return NgonNgu::chon(QStringLiteral("Đang là bản mới nhất."), QStringLiteral("You're on the latest version."));
}
QString khongKhop() {
    return NgonNgu::chon(QStringLiteral("File tải về không khớp, bỏ qua bản này."),
                         QStringLiteral("The downloaded file didn't match, skipped."));
}
QString saiChuKy() {
    return NgonNgu::chon(QStringLiteral("Bản tải về không đúng chữ ký Brisnel, bỏ qua."),
                         QStringLiteral("The downloaded build isn't signed by Brisnel, skipped."));
}

QString chuoi(const QJsonObject& o, const char* khoa) {
    const QJsonValue v = o.value(QLatin1String(khoa));
    return v.isString() ? v.toString() : QString();
}

// An optional sign and decimal digits that fit in 64 bits; anything else reads as 0.
qint64 soNguyen(const QString& phan) {
    const QByteArray s = phan.toUtf8();
    const bool cong = s.startsWith('+');
    const qsizetype soDau = (cong || s.startsWith('-')) ? 1 : 0;
    if (soDau == s.size()) return 0;
    for (qsizetype i = soDau; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return 0;
    // from_chars reads a minus sign but not a plus sign.
    qint64 v = 0;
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

bool chiSoVaCham(const QString& s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9'))) return false;
    return true;
}

// A lone number, text, true, false or null: JSON, though not a document Qt reads on its own.
bool laGiaTriJson(const QByteArray& than) {
    const QJsonDocument boc = QJsonDocument::fromJson('[' + than + ']');
    return boc.isArray() && boc.array().size() == 1;
}

bool diaChiTai(const QString& url) {
    return Luat::laDiaChiWeb(QUrl(url, QUrl::StrictMode));
}

// A reply is deleted when the step that awaited it is over, unless its manager went first.
struct GiuTraLoi {
    QPointer<QNetworkReply> r;
    ~GiuTraLoi() {
        if (r) r->deleteLater();
    }
};

struct KetQuaViec {
    bool duoc = false;
    QString giaTri;
};


}  // namespace

CapNhat::CapNhat(MoiTruong moiTruong, QObject* parent) : QObject(parent), mt_(std::move(moiTruong)) {
    if (!mt_.thoat) mt_.thoat = [] { QCoreApplication::quit(); };
}

CapNhat::~CapNhat() = default;

QString CapNhat::thuMuc() const {
    return mt_.thuMuc.isEmpty() ? Luat::thuMuc() + QStringLiteral("/capnhat") : mt_.thuMuc;
}

QNetworkAccessManager* CapNhat::mang() {
    if (!mang_) mang_ = new QNetworkAccessManager(this);
    return mang_;
}

void CapNhat::datTrangThai(const QString& v) {
    if (trangThai_ == v) return;
    trangThai_ = v;
    emit trangThaiDoi();
}

void CapNhat::datDangTai(bool v) {
    if (dangTai_ == v) return;
    dangTai_ = v;
    emit dangTaiDoi();
}

bool CapNhat::thatBai(const QString& trangThai) {
    datDangTai(false);
    datTrangThai(trangThai);
    return false;
}

bool CapNhat::moiHon(const QString& a, const QString& b) { return baSo(a) > baSo(b); }

std::optional<QString> CapNhat::bundleDangChay() const {
    return bundleCua(mt_.chuongTrinh.isEmpty() ? QCoreApplication::applicationFilePath() : mt_.chuongTrinh);
}

std::optional<QString> CapNhat::bundleCua(const QString& chuongTrinh) {
    if (chuongTrinh.isEmpty()) return std::nullopt;
    const QFileInfo tep(chuongTrinh);
    QString duongDan = tep.canonicalFilePath();
    if (duongDan.isEmpty()) duongDan = QDir::cleanPath(tep.absoluteFilePath());
    if (duongDan.contains(QLatin1String("/AppTranslocation/"))) return std::nullopt;

    QString bundle = QFileInfo(duongDan).absolutePath();
    while (QFileInfo(bundle).suffix() != QLatin1String("app")) {
        if (bundle == QLatin1String("/")) return std::nullopt;
        bundle = QFileInfo(bundle).absolutePath();
    }
    // The package manager owns what lies under /usr; a copy the user cannot move cannot be swapped.
    if (bundle.startsWith(QLatin1String("/usr/"))) return std::nullopt;
    const QFileInfo ban(bundle);
    if (!ban.isDir() || !ban.isWritable() || !QFileInfo(ban.absolutePath()).isWritable()) return std::nullopt;
    return bundle;
}

QString CapNhat::sha256(const QString& duongDan) {
    QFile f(duongDan);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(f.errorString().toStdString());
    QCryptographicHash h(QCryptographicHash::Sha256);
    QByteArray khoi(khoiDoc, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(khoi.data(), khoi.size());
        if (n < 0) throw std::runtime_error(f.errorString().toStdString());
        if (n == 0) break;
        h.addData(QByteArrayView(khoi.constData(), n));
    }
    return QString::fromLatin1(h.result().toHex());
}

QString CapNhat::trichDan(const QString& s) {
    QString ra = s;
    ra.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + ra + QLatin1Char('\'');
}

QString CapNhat::kichBan(const KichBan& k) {
    const QString cu = trichDan(k.cu);
    const QString bundle = trichDan(k.bundle);
    const QString moLai = trichDan(k.chuongTrinh) + QStringLiteral(" &");
    const QStringList dong{
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("# Quorvel tự cập nhật ") + k.phienBan + QStringLiteral(": chờ app thoát, thay bundle, mở lại."),
        QStringLiteral("n=0; while kill -0 ") + QString::number(k.pid) +
            QStringLiteral(" 2>/dev/null && [ $n -lt 60 ]; do sleep 0.5; n=$((n+1)); done"),
        QStringLiteral("rm -rf ") + cu,
        // When the old copy cannot be moved aside it is still in place: start it again.
        QStringLiteral("mv -T ") + bundle + QLatin1Char(' ') + cu + QStringLiteral(" || { ") + moLai +
            QStringLiteral(" exit 1; }"),
        // When the new copy cannot take its place, whatever part of it arrived goes and the old
        // copy comes back and runs again.
        QStringLiteral("if mv -T ") + trichDan(k.moi) + QLatin1Char(' ') + bundle + QStringLiteral("; then rm -rf ") +
            cu + QStringLiteral("; else rm -rf ") + bundle + QStringLiteral("; mv -T ") + cu + QLatin1Char(' ') +
            bundle + QStringLiteral("; ") + moLai + QStringLiteral(" exit 1; fi"),
        moLai,
        QStringLiteral("rm -f ") + trichDan(k.luuTru) + QStringLiteral("; rm -rf ") + trichDan(k.bung) +
            QStringLiteral("; rm -f \"$0\""),
    };
    return dong.join(QLatin1Char('\n'));
}

QCoro::Task<bool> CapNhat::kiem(bool tuTay) {
    if (dangChay_) co_return false;
    dangChay_ = true;
    QPointer<CapNhat> self(this);
    bool ketQua = false;
    try {
        ketQua = co_await chayMotLan(tuTay);
    } catch (const std::exception& e) {
        if (self) thatBai(loiMoTa(QString::fromUtf8(e.what())));
    }
    if (self) dangChay_ = false;
    co_return ketQua;
}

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
        co_await GoiMang::goi(mang(), yeuCau, "GET", std::nullopt, {std::chrono::milliseconds(choKiemMs), toiDaKiem});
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
    if (!moiHon(phienBan, QString::fromLatin1(Luat::phienBan))) {
        if (tuTay) datTrangThai(moiNhat());
        co_return false;
    }
    const QString url = chuoi(deNghi, "url");
    const QString sha = chuoi(deNghi, "sha256").toLower();
    // The version goes into a file name and the swap script, the address is fetched: only plain
    // versions and web addresses are taken.
    if (!chiSoVaCham(phienBan) || !diaChiTai(url) || sha.size() != 64) {
        if (tuTay) datTrangThai(khongCo());
        co_return false;
    }

    const auto bundle = bundleDangChay();
    if (!bundle) {
        datTrangThai(Chu::capNhatKeoVaoApplications(phienBan));
        co_return false;
    }

    const bool duoc = co_await capNhat(phienBan, url, sha, *bundle);
    co_return duoc;
}

QCoro::Task<bool> CapNhat::capNhat(QString phienBan, QString url, QString sha, QString bundle) {
    const QString thu = thuMuc();
    bool duoc = false;
    std::exception_ptr loi;
    try {
        duoc = co_await taiVaThay(phienBan, url, sha, bundle, thu);
    } catch (...) {
        loi = std::current_exception();
    }
    // A run that did not end in the swap leaves nothing behind: no partial download, archive
    // or unpacked files.
    if (!duoc) {
        QFuture<void> don = QtConcurrent::run([thu] { QDir(thu).removeRecursively(); });
        co_await don;
    }
    if (loi) std::rethrow_exception(loi);
    co_return duoc;
}

QCoro::Task<bool> CapNhat::taiVaThay(QString phienBan, QString url, QString sha, QString bundle, QString thu) {
    QPointer<CapNhat> self(this);
    datDangTai(true);
    datTrangThai(Chu::capNhatDangTai(phienBan));

    QFuture<bool> lamMoi = QtConcurrent::run([thu] {
        QDir(thu).removeRecursively();
        return QDir().mkpath(thu);
    });
    const bool coThuMuc = co_await lamMoi;
    if (!self) co_return false;
    if (!coThuMuc)
        co_return thatBai(loiMoTa(NgonNgu::chon(QStringLiteral("không tạo được thư mục %1"),
                                                QStringLiteral("cannot create the folder %1"))
                                      .arg(thu)));

    const QString luuTru = thu + QStringLiteral("/Quorvel-mac-") + phienBan + QStringLiteral(".zip");
    // Shared with the reply's handlers, which may run after this step is over.
    struct Tai {
        QFile tep;
        qint64 toiDa = 0;
        enum class Dung { Khong, GhiHong, QuaLon, HetGio } dung = Dung::Khong;
    };
    const auto tai = std::make_shared<Tai>();
    tai->tep.setFileName(luuTru + QStringLiteral(".part"));
    tai->toiDa = mt_.toiDaTai;
    if (!tai->tep.open(QIODevice::WriteOnly | QIODevice::Truncate)) co_return thatBai(loiMoTa(tai->tep.errorString()));

    QNetworkRequest yeuCau{QUrl(url)};
    yeuCau.setHeader(QNetworkRequest::UserAgentHeader, Luat::userAgent());
    QNetworkReply* traLoi = mang()->get(yeuCau);
    const GiuTraLoi giu{traLoi};
    const auto dung = [traLoi, tai](Tai::Dung viSao) {
        if (tai->dung != Tai::Dung::Khong) return;
        tai->dung = viSao;
        traLoi->abort();
    };
    // The archive goes to disk as it arrives, so memory does not grow with its size; the disk
    // gets no more than the cap.
    const auto ghi = [traLoi, tai, dung] {
        if (tai->dung != Tai::Dung::Khong) return;
        const QByteArray phan = traLoi->readAll();
        if (tai->tep.size() + phan.size() > tai->toiDa) return dung(Tai::Dung::QuaLon);
        if (tai->tep.write(phan) != phan.size()) return dung(Tai::Dung::GhiHong);
    };
    // A stated size is the most the archive may have, and one over the cap is refused at once.
    connect(traLoi, &QNetworkReply::metaDataChanged, traLoi, [traLoi, tai, dung] {
        const QVariant doDai = traLoi->header(QNetworkRequest::ContentLengthHeader);
        if (doDai.isValid() && doDai.toLongLong() > tai->toiDa) dung(Tai::Dung::QuaLon);
    });
    connect(traLoi, &QNetworkReply::readyRead, traLoi, ghi);
    // The whole download's time, however the host paces its bytes.
    auto* hetGio = new QTimer(traLoi);
    hetGio->setSingleShot(true);
    connect(hetGio, &QTimer::timeout, traLoi, [dung] { dung(Tai::Dung::HetGio); });
    hetGio->start(mt_.hanTaiMs);
    QNetworkReply* xong = co_await traLoi;
    if (!self) co_return false;
    if (!xong || !giu.r) co_return thatBai(tienTo() + QStringLiteral(" (HTTP)"));
    hetGio->stop();
    ghi();
    switch (tai->dung) {
    case Tai::Dung::GhiHong:
        co_return thatBai(loiMoTa(tai->tep.errorString()));
    case Tai::Dung::QuaLon:
        co_return thatBai(loiMoTa(NgonNgu::chon(QStringLiteral("tệp tải về lớn hơn mức cho phép"),
                                                QStringLiteral("the download is larger than allowed"))));
    case Tai::Dung::HetGio:
    case Tai::Dung::Khong:
        break;
    }
    const QVariant ma = traLoi->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int maSo = ma.toInt();
    const bool thanhCong = ma.isValid() && maSo >= 200 && maSo <= 299;
    if ((!ma.isValid() || thanhCong || tai->dung == Tai::Dung::HetGio) && traLoi->error() != QNetworkReply::NoError)
        co_return thatBai(loiMoTa(LoiMang::moTa(*traLoi)));
    if (!thanhCong) co_return thatBai(tienTo() + QStringLiteral(" (HTTP)"));

    if (!tai->tep.flush()) co_return thatBai(loiMoTa(tai->tep.errorString()));
    tai->tep.close();
    QFile::remove(luuTru);
    if (!tai->tep.rename(luuTru)) co_return thatBai(loiMoTa(tai->tep.errorString()));

    QFuture<KetQuaViec> bam = QtConcurrent::run([luuTru] {
        try {
            return KetQuaViec{true, sha256(luuTru)};
        } catch (const std::exception& e) {
            return KetQuaViec{false, QString::fromUtf8(e.what())};
        }
    });
    const KetQuaViec daBam = co_await bam;
    if (!self) co_return false;
    if (!daBam.duoc) co_return thatBai(loiMoTa(daBam.giaTri));
    if (daBam.giaTri != sha) co_return thatBai(khongKhop());

    const QString bung = thu + QStringLiteral("/bung");
    if (!QDir().mkpath(bung)) co_return thatBai(tienTo() + QStringLiteral(" (zip)"));
    // A small archive must not unpack into a full disk.
    const qint64 toiDaBungLan = std::min(toiDaBung, std::max(sanBung, tiLeBung * QFileInfo(luuTru).size()));
    QFuture<KetQuaViec> mo = QtConcurrent::run([giaiNen = mt_.giaiNen, luuTru, bung, toiDaBungLan] {
        KetQuaViec kq;
        kq.duoc = giaiNen->unpack(luuTru, bung, toiDaBungLan, &kq.giaTri);
        return kq;
    });
    const KetQuaViec daMo = co_await mo;
    if (!self) co_return false;
    if (!daMo.duoc) co_return thatBai(tienTo() + QStringLiteral(" (zip)"));

    // Exactly one application folder at the top, holding the executable where this copy has it.
    const QFileInfoList muc =
        QDir(bung).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QFileInfoList ungDung;
    for (const QFileInfo& m : muc)
        if (m.suffix() == QLatin1String("app")) ungDung << m;
    const QString chuongTrinhCu =
        QFileInfo(mt_.chuongTrinh.isEmpty() ? QCoreApplication::applicationFilePath() : mt_.chuongTrinh)
            .canonicalFilePath();
    const QString tuongDoi = QDir(bundle).relativeFilePath(chuongTrinhCu);
    if (ungDung.size() != 1 || ungDung.first().isSymLink() || !ungDung.first().isDir() ||
        chuongTrinhCu.isEmpty() || tuongDoi.startsWith(QLatin1String("../")))
        co_return thatBai(tienTo() + QStringLiteral(" (app)"));
    const QString moi = ungDung.first().absoluteFilePath();
    const QFileInfo chuongTrinhMoi(moi + QLatin1Char('/') + tuongDoi);
    if (!chuongTrinhMoi.isFile() || !chuongTrinhMoi.isExecutable())
        co_return thatBai(tienTo() + QStringLiteral(" (app)"));

    QFuture<bool> kiemKy = QtConcurrent::run([chuKy = mt_.chuKy, moi] { return chuKy->verify(moi); });
    const bool dungKy = co_await kiemKy;
    if (!self) co_return false;
    if (!dungKy) co_return thatBai(saiChuKy());

    const QString tepKichBan = thu + QStringLiteral("/capnhat.sh");
    KichBan k;
    k.phienBan = phienBan;
    k.pid = mt_.pid > 0 ? mt_.pid : QCoreApplication::applicationPid();
    k.cu = thu + QStringLiteral("/cu.app");
    k.bundle = bundle;
    k.moi = moi;
    k.chuongTrinh = bundle + QLatin1Char('/') + tuongDoi;
    k.luuTru = luuTru;
    k.bung = bung;
    QSaveFile tepGhi(tepKichBan);
    if (!tepGhi.open(QIODevice::WriteOnly)) co_return thatBai(loiMoTa(tepGhi.errorString()));
    tepGhi.write(kichBan(k).toUtf8());
    if (!tepGhi.commit()) co_return thatBai(loiMoTa(tepGhi.errorString()));

    datTrangThai(Chu::capNhatKhoiDongLai(phienBan));

    // The script outlives the program, in a session of its own.
    QProcess sh;
    sh.setProgram(QStringLiteral("/bin/sh"));
    sh.setArguments({tepKichBan});
    sh.setWorkingDirectory(thu);
    if (!sh.startDetached()) co_return thatBai(loiMoTa(sh.errorString()));

    co_await QCoro::sleepFor(std::chrono::milliseconds(400));
    if (!self) co_return true;
    mt_.thoat();
    datDangTai(false);
    co_return true;
}
