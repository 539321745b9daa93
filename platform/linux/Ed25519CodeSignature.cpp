#include "platform/linux/Ed25519CodeSignature.h"

#include "platform/linux/TreeLinks.h"
#include "platform/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <openssl/evp.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int keySize = 32;
constexpr int signatureSize = 64;

std::optional<QByteArray> sha256Hex(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) return std::nullopt;
    return h.result().toHex();
}

}  // namespace

Ed25519CodeSignature::Ed25519CodeSignature(QByteArray publicKey) : key_(std::move(publicKey)) {}

std::optional<QByteArray> Ed25519CodeSignature::manifest(const QString& bundle) {
    const QDir top(bundle);
    if (!top.exists()) return std::nullopt;
    std::vector<QByteArray> lines;
    TreeLinks links;
    QDirIterator it(bundle, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray relative = top.relativeFilePath(path).toUtf8();
        if (relative == signatureFile) continue;
        if (relative.contains('\t') || relative.contains('\n') || relative.startsWith("../")) return std::nullopt;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
        if (S_ISDIR(st.st_mode)) {
            lines.push_back("d\t" + relative);
        } else if (S_ISREG(st.st_mode)) {
            const auto h = sha256Hex(path);
            if (!h) return std::nullopt;
            lines.push_back("f\t" + *h + '\t' + ((st.st_mode & S_IXUSR) ? "x" : "-") + '\t' + relative);
        } else if (S_ISLNK(st.st_mode)) {
            const auto target = TreeLinks::target(path);
            if (!target || target->contains('\t') || target->contains('\n')) return std::nullopt;
            links.add(relative, *target);
            lines.push_back("l\t" + relative + '\t' + *target);
        } else {
            return std::nullopt;
        }
    }
    if (!links.allStayInside()) return std::nullopt;
    std::sort(lines.begin(), lines.end());
    QByteArray text = "quorvel-manifest 1\n";
    for (const QByteArray& d : lines) text += d + '\n';
    return text;
}

bool Ed25519CodeSignature::verify(const QString& bundle) const {
    if (key_.size() != keySize) {
        qCInfo(logPlatform) << "Update signature: this build carries no update key, so no bundle verifies";
        return false;
    }

    const QString signaturePath = bundle + '/' + QLatin1String(signatureFile);
    struct stat st {};
    if (::lstat(QFile::encodeName(signaturePath).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != signatureSize) {
        qCWarning(logPlatform) << "Update signature: the bundle has no signature file of the right size";
        return false;
    }
    QFile f(signaturePath);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray signature = f.readAll();
    if (signature.size() != signatureSize) return false;

    const auto content = manifest(bundle);
    if (!content) {
        qCWarning(logPlatform)
            << "Update signature: the bundle's files cannot be listed (a link leaves it, or a file is unreadable)";
        return false;
    }

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key_.constData()),
                                    key_.size()),
        &EVP_PKEY_free);
    if (!pkey) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    const bool good =
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()), signature.size(),
                         reinterpret_cast<const unsigned char*>(content->constData()), content->size()) == 1;
    if (!good) qCWarning(logPlatform) << "Update signature: the bundle's signature does not verify";
    return good;
}
