#include "platform/linux/Ed25519CodeSignature.h"

#include "platform/linux/LinkTrongThuMuc.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <openssl/evp.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int khoaDai = 32;
constexpr int chuKyDai = 64;

std::optional<QByteArray> bam(const QString& duongDan) {
    QFile f(duongDan);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) return std::nullopt;
    return h.result().toHex();
}

std::optional<QByteArray> dichDen(const QString& duongDan) {
    const QByteArray ten = QFile::encodeName(duongDan);
    QByteArray dich(4096, '\0');
    const ssize_t n = ::readlink(ten.constData(), dich.data(), dich.size());
    if (n <= 0 || n >= dich.size()) return std::nullopt;
    dich.truncate(n);
    return dich;
}

}  // namespace

Ed25519CodeSignature::Ed25519CodeSignature(QByteArray publicKey) : m_key(std::move(publicKey)) {}

std::optional<QByteArray> Ed25519CodeSignature::manifest(const QString& bundle) {
    const QDir goc(bundle);
    if (!goc.exists()) return std::nullopt;
    std::vector<QByteArray> dong;
    QDirIterator it(bundle, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString duongDan = it.next();
        const QByteArray tuongDoi = goc.relativeFilePath(duongDan).toUtf8();
        if (tuongDoi == signatureFile) continue;
        if (tuongDoi.contains('\t') || tuongDoi.contains('\n') || tuongDoi.startsWith("../")) return std::nullopt;
        struct stat st {};
        if (::lstat(QFile::encodeName(duongDan).constData(), &st) != 0) return std::nullopt;
        if (S_ISDIR(st.st_mode)) {
            dong.push_back("d\t" + tuongDoi);
        } else if (S_ISREG(st.st_mode)) {
            const auto h = bam(duongDan);
            if (!h) return std::nullopt;
            dong.push_back("f\t" + *h + '\t' + ((st.st_mode & S_IXUSR) ? "x" : "-") + '\t' + tuongDoi);
        } else if (S_ISLNK(st.st_mode)) {
            const auto dich = dichDen(duongDan);
            if (!dich || dich->contains('\t') || dich->contains('\n') || !linkTrongThuMuc(tuongDoi, *dich))
                return std::nullopt;
            dong.push_back("l\t" + tuongDoi + '\t' + *dich);
        } else {
            return std::nullopt;
        }
    }
    std::sort(dong.begin(), dong.end());
    QByteArray ra = "quorvel-manifest 1\n";
    for (const QByteArray& d : dong) ra += d + '\n';
    return ra;
}

bool Ed25519CodeSignature::verify(const QString& bundle) const {
    if (m_key.size() != khoaDai) return false;

    const QString tepChuKy = bundle + '/' + QLatin1String(signatureFile);
    struct stat st {};
    if (::lstat(QFile::encodeName(tepChuKy).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != chuKyDai)
        return false;
    QFile f(tepChuKy);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray chuKy = f.readAll();
    if (chuKy.size() != chuKyDai) return false;

    const auto noiDung = manifest(bundle);
    if (!noiDung) return false;

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> khoa(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(m_key.constData()), m_key.size()),
        &EVP_PKEY_free);
    if (!khoa) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, khoa.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(chuKy.constData()), chuKy.size(),
                            reinterpret_cast<const unsigned char*>(noiDung->constData()), noiDung->size()) == 1;
}
