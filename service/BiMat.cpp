#include "service/BiMat.h"

#include "core/ChoToiDa.h"
#include "core/Luat.h"
#include "core/ViecCham.h"
#include "platform/SecretStore.h"
#include "service/FileRieng.h"
#include "service/NhatKy.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QtConcurrent>

#include <cerrno>
#include <optional>
#include <sys/random.h>

namespace {

// The call's result, or nothing when it has not finished in time.
template <typename T> QCoro::Task<std::optional<T>> doiToiDa(QFuture<T> f, std::chrono::milliseconds han) {
    const bool xong = co_await choToiDa(f, QDeadlineTimer(han));
    if (!xong) co_return std::nullopt;
    co_return f.result();
}

std::optional<QString> utf8(const QByteArray& b) {
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = d.decode(b);
    if (d.hasError()) return std::nullopt;
    return s;
}

}  // namespace

BiMat::BiMat(std::shared_ptr<SecretStore> kho, QString fileDuPhong, std::chrono::milliseconds hanKho, QObject* parent)
    : QObject(parent), kho_(std::move(kho)), file_(std::move(fileDuPhong)), han_(hanKho) {}

BiMat::~BiMat() = default;

QString BiMat::fileMacDinh() {
    return QDir(Luat::thuMuc()).filePath(QStringLiteral("bi-mat.txt"));
}

bool BiMat::hopLe(const QString& s) {
    if (s.size() < 32 || s.size() > 128) return false;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u > 0x7f || u == ' ' || (u >= '\t' && u <= '\r')) return false;
    }
    return true;
}

QString BiMat::sinh() {
    unsigned char b[32];
    size_t co = 0;
    while (co < sizeof b) {
        const ssize_t n = getrandom(b + co, sizeof b - co, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        co += size_t(n);
    }
    // Without getrandom, Qt's system generator still draws from the kernel's secure source.
    if (co < sizeof b) QRandomGenerator::system()->generate(b + co, b + sizeof b);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b), sizeof b).toHex());
}

// QCoro's promise moves from a non-const lvalue given to co_return, so members are returned as copies.
QCoro::Task<QString> BiMat::lay() {
    QPointer<BiMat> self(this);
    // One lookup at a time: two at once could each make and store a different new secret.
    while (dangLay_) {
        const bool xong = co_await choTinHieu(this, &BiMat::layXong, QDeadlineTimer(han_ * 3));
        Q_UNUSED(xong);
        if (!self) co_return QString();
    }
    if (!nho_.isEmpty()) co_return QString(nho_);
    dangLay_ = true;
    QString ketQua;
    try {
        QString s = co_await layMotLan();
        ketQua = s;
    } catch (...) {
        qCWarning(nhatKyService) << "Device secret: the lookup threw";
        ketQua.clear();
    }
    if (!self) co_return ketQua;
    dangLay_ = false;
    emit layXong();
    co_return ketQua;
}

QCoro::Task<QString> BiMat::layMotLan() {
    QPointer<BiMat> self(this);
    const std::shared_ptr<SecretStore> kho = kho_;
    const QString dichVuTen = QString::fromUtf8(dichVu);
    const QString taiKhoanTen = QString::fromUtf8(taiKhoan);

    // A read that outlived the last wait (an unlock prompt still open) is waited for again rather
    // than doubled by a second one.
    if (!docDangChay_.isValid())
        docDangChay_ = QtConcurrent::run(ViecCham::ho(),
                                         [kho, dichVuTen, taiKhoanTen] { return kho->read(dichVuTen, taiKhoanTen); });
    const QFuture<SecretStore::Read> docF = docDangChay_;
    const std::optional<SecretStore::Read> doc = co_await doiToiDa(docF, han_);
    if (!self) co_return QString();
    if (doc) docDangChay_ = QFuture<SecretStore::Read>();
    // No answer in time counts like a locked store: something may be there.
    const SecretStore::State tinhTrang = doc ? doc->state : SecretStore::State::Locked;
    qCInfo(nhatKyService) << "Device secret: the store says" << int(tinhTrang) << (doc ? "" : "(no answer in time)");

    if (tinhTrang == SecretStore::State::Found) {
        const std::optional<QString> v = utf8(doc->value);
        if (v && hopLe(*v)) {
            nho_ = *v;
            co_return QString(nho_);
        }
    }

    QFile f(file_);
    if (f.open(QIODevice::ReadOnly)) {
        const std::optional<QString> v = utf8(f.readAll());
        if (v && hopLe(v->trimmed())) {
            qCInfo(nhatKyService) << "Device secret: taken from the fallback file" << file_;
            nho_ = v->trimmed();
            co_return QString(nho_);
        }
    }

    // The store holds an item it cannot open now: a new secret stored over it would no longer
    // match the one the service knows for this computer.
    if (tinhTrang == SecretStore::State::Locked) co_return QString();

    const QString moi = sinh();
    const QByteArray giaTri = moi.toUtf8();
    const QString nhanTen = QString::fromUtf8(nhan);
    QFuture<bool> ghiF = QtConcurrent::run(ViecCham::ho(), [kho, dichVuTen, taiKhoanTen, nhanTen, giaTri] {
        return kho->write(dichVuTen, taiKhoanTen, nhanTen, giaTri);
    });
    const std::optional<bool> daGhi = co_await doiToiDa(ghiF, han_);
    if (!self) co_return moi;
    if (!daGhi.value_or(false)) {
        qCInfo(nhatKyService) << "Device secret: the store did not keep it, so the fallback file" << file_ << "does";
        FileRieng::ghi(file_, giaTri);
    }
    nho_ = moi;
    co_return QString(nho_);
}
