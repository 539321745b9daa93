#include "platform/linux/Ed25519CodeSignature.h"

#include "platform/FileTree.h"
#include "platform/Log.h"
#include "platform/linux/TreeLinks.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int keySize = 32;
constexpr int signatureSize = 64;

// The digest of the file `name` in the open folder `folder`, a link not followed.
std::optional<QByteArray> sha256Hex(int folder, const QByteArray& name) {
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) return std::nullopt;
    return h.result().toHex();
}

}  // namespace

Ed25519CodeSignature::Ed25519CodeSignature(QByteArray publicKey) : key_(std::move(publicKey)) {}

std::optional<QByteArray> Ed25519CodeSignature::manifest(const QString& bundle) {
    std::vector<QByteArray> lines;
    TreeLinks links;
    using Kind = FileTree::Entry::Kind;
    const bool listed = FileTree::walk(bundle, [&](const FileTree::Entry& e) {
        if (e.relative == signatureFile) return true;
        // Every name is listed as it stands on disk, in a text that reads back the same.
        if (!FileTree::roundTrips(e.name) || e.name.contains('\t') || e.name.contains('\n')) return false;
        switch (e.kind) {
        case Kind::Folder: lines.push_back("d\t" + e.relative); return true;
        case Kind::File: {
            const auto h = sha256Hex(e.folder, e.name);
            if (!h) return false;
            lines.push_back("f\t" + *h + '\t' + (e.ownerExecutes ? "x" : "-") + '\t' + e.relative);
            return true;
        }
        case Kind::Link:
            if (e.target.contains('\t') || e.target.contains('\n')) return false;
            links.insert(e.relative, e.target);
            lines.push_back("l\t" + e.relative + '\t' + e.target);
            return true;
        case Kind::Other: return false;
        }
        return false;
    });
    if (!listed || !links.allStayInside()) return std::nullopt;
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
