/*
 * Checks a folder against an Ed25519 signature kept inside it. verify first turns away a key or
 * signature of the wrong size, then has manifest describe the folder as text, one line for each
 * entry, and checks the signature over that whole text. File contents enter as SHA-256 digests, so
 * a changed byte, an added or missing entry or a flipped owner-execute bit alters the text. A
 * signature holds only for the exact bytes manifest returns, so changing its format invalidates
 * existing signatures.
 */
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
    // Opened relative to the folder's descriptor, so renaming a parent folder cannot redirect it;
    // a link put in the file's place makes the open fail.
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    QFile f;
    // QFile closes the descriptor only after a successful open; until then it must be closed here.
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

std::optional<QByteArray> Ed25519CodeSignature::manifest(const QString& bundle, QString* why, qsizetype maxBytes) {
    QString reason;
    // The lines one after another, and where each one lies, sorted once all are read: the list
    // costs its own bytes and a few more a line, however deep the folder.
    QByteArray body;
    std::vector<std::pair<qsizetype, qsizetype>> lines;
    TreeLinks links;
    using Kind = FileTree::Entry::Kind;
    // Keeps the reason and gives false for the walk's callback to return. The path is
    // percent-encoded except for slashes and spaces, so a line feed shows as %0A and the message
    // stays on one line.
    const auto refuse = [&reason](const QString& text, const QByteArray& relative) {
        reason = text + QString::fromLatin1(relative.toPercentEncoding("/ "));
        return false;
    };
    const bool listed = FileTree::walk(bundle, [&](const FileTree::Entry& e) {
        // The signature cannot cover itself. The whole relative path is compared, so a file of
        // that name in a subfolder is still listed.
        if (e.relative == signatureFile) return true;
        // Every name is listed as it stands on disk, in a text that reads back the same.
        if (!FileTree::roundTrips(e.name) || e.name.contains('\t') || e.name.contains('\n'))
            return refuse(
                QStringLiteral("A name is not UTF-8 that reads back the same, or holds a tab or a line feed: "),
                e.relative);
        if (!FileTree::fitsFileSystem(e.relative))
            return refuse(QStringLiteral("A path is longer than an update may hold: "), e.relative);
        const qsizetype at = body.size();
        switch (e.kind) {
        case Kind::Folder: body += "d\t" + e.relative; break;
        case Kind::File: {
            const auto h = sha256Hex(e.folder, e.name);
            if (!h) return refuse(QStringLiteral("A file cannot be read: "), e.relative);
            // An executable bin/app becomes "f", its 64 hex digits, "x" and "bin/app", separated
            // by tabs.
            body += "f\t" + *h + '\t' + (e.ownerExecutes ? "x" : "-") + '\t' + e.relative;
            break;
        }
        case Kind::Link:
            if (e.target.contains('\t') || e.target.contains('\n'))
                return refuse(QStringLiteral("A link's target holds a tab or a line feed: "), e.relative);
            links.insert(e.relative, e.target);
            body += "l\t" + e.relative + '\t' + e.target;
            break;
        case Kind::Other: return refuse(QStringLiteral("Not a file, folder or link: "), e.relative);
        }
        lines.emplace_back(at, body.size() - at);
        // The line count stands for the line feeds added later: two lines of 10 and 20 bytes count
        // as 32. The heading line is not counted.
        if (body.size() + qsizetype(lines.size()) > maxBytes)
            return refuse(QStringLiteral("The file list passes %1 bytes at ").arg(maxBytes), e.relative);
        return true;
    });
    // Links are judged together, once the walk has gathered them all.
    if (listed && !links.allStayInside()) reason = QStringLiteral("A link leads outside the folder");
    if (!listed && reason.isEmpty()) reason = QStringLiteral("The folder cannot be read");
    if (!reason.isEmpty()) {
        if (why) *why = reason;
        return std::nullopt;
    }
    const auto view = [&body](const std::pair<qsizetype, qsizetype>& l) {
        return QByteArrayView(body).sliced(l.first, l.second);
    };
    // Byte order makes the text independent of the order in which the walk meets entries. Only the
    // offset pairs move; body must stay unchanged while views point into it.
    std::sort(lines.begin(), lines.end(), [&view](const auto& a, const auto& b) { return view(a) < view(b); });
    QByteArray text = "quorvel-manifest 1\n";
    text.reserve(text.size() + body.size() + qsizetype(lines.size()));
    for (const auto& l : lines) {
        text += view(l);
        text += '\n';
    }
    return text;
}

bool Ed25519CodeSignature::verify(const QString& bundle) const {
    if (key_.size() != keySize) {
        qCInfo(logPlatform) << "Update signature: this build carries no update key, so no bundle verifies";
        return false;
    }

    const QString signaturePath = bundle + '/' + QLatin1String(signatureFile);
    struct stat st {};
    // lstat does not follow a link, so a linked signature is refused, and the size is known before
    // anything is read. It is checked again after reading, as the file may change in between.
    if (::lstat(QFile::encodeName(signaturePath).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != signatureSize) {
        qCWarning(logPlatform) << "Update signature: the bundle has no signature file of the right size";
        return false;
    }
    QFile f(signaturePath);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray signature = f.readAll();
    if (signature.size() != signatureSize) return false;

    QString why;
    const auto content = manifest(bundle, &why);
    if (!content) {
        qCWarning(logPlatform) << "Update signature: the bundle's files cannot be listed:" << why;
        return false;
    }

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key_.constData()),
                                    key_.size()),
        &EVP_PKEY_free);
    if (!pkey) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, hence the null arguments, and is verified in one call over
    // the complete text.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    // Only 1 means a match; a mismatch and an internal error both count as failure.
    const bool good =
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()), signature.size(),
                         reinterpret_cast<const unsigned char*>(content->constData()), content->size()) == 1;
    if (!good) qCWarning(logPlatform) << "Update signature: the bundle's signature does not verify";
    return good;
}
