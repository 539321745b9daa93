/*
 * Produces signed folders and zip archives, and inspects what is on disk after an archive has been
 * unpacked. One route reads a folder into a list of entries, adds the caller's own and lets
 * libarchive write them. The other lays out the zip records byte by byte, so a header can declare
 * a size that differs from the data. Signing covers the manifest that the platform code computes
 * for a folder, so the folder's content must be final before it is signed. The disk helpers work
 * on raw name bytes and open folder descriptors, and so cope with names that are not valid text.
 */
#include "GoiCapNhat.h"

#include "platform/linux/Ed25519CodeSignature.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <functional>
#include <stdexcept>

namespace testsupport {

struct KhoaKy::Rieng {
    EVP_PKEY* khoa = nullptr;
};

KhoaKy::KhoaKy() : d_(std::make_unique<Rieng>()) {
    // Returns null on failure. The destructor does not run when a constructor throws, but there is
    // no key to free at that point.
    d_->khoa = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!d_->khoa) throw std::runtime_error("cannot make an Ed25519 key");
}

KhoaKy::~KhoaKy() {
    EVP_PKEY_free(d_->khoa);
}

QByteArray KhoaKy::congKhai() const {
    QByteArray ra(32, '\0');
    size_t n = ra.size();
    // `n` goes in as the buffer's capacity and comes back as the length written, hence the trim
    // below. A failed call is not reported here.
    EVP_PKEY_get_raw_public_key(d_->khoa, reinterpret_cast<unsigned char*>(ra.data()), &n);
    return ra.left(static_cast<qsizetype>(n));
}

QByteArray KhoaKy::ky(const QByteArray& noiDung) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    QByteArray ra(64, '\0');
    size_t n = ra.size();
    // Ed25519 does its own hashing, so no digest is named and the whole message goes through the
    // one-shot call; OpenSSL has no update step for it. The context is freed before the throw
    // below, so a failure does not leak it.
    const bool duoc = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, d_->khoa) == 1 &&
                      EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(ra.data()), &n,
                                     reinterpret_cast<const unsigned char*>(noiDung.constData()), noiDung.size()) == 1;
    EVP_MD_CTX_free(ctx);
    if (!duoc) throw std::runtime_error("cannot sign");
    return ra.left(static_cast<qsizetype>(n));
}

// The manifest is taken before the signature file is opened for truncation, so a folder without a
// manifest keeps any signature it had. A write other than the full 64 bytes gives false, while a
// failure inside `ky` throws.
bool KhoaKy::kyThuMuc(const QString& bundle) const {
    const auto danhSach = Ed25519CodeSignature::manifest(bundle);
    if (!danhSach) return false;
    QFile f(bundle + '/' + QLatin1String(Ed25519CodeSignature::signatureFile));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(ky(*danhSach)) == 64;
}

namespace {

void them(archive* a, const MucZip& m) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.ten.constData());
    switch (m.loai) {
    case MucZip::Loai::Tep:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_size(e, m.noiDung.size());
        break;
    case MucZip::Loai::ThuMuc: archive_entry_set_filetype(e, AE_IFDIR); break;
    case MucZip::Loai::Link:
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_symlink(e, m.noiDung.constData());
        break;
    }
    // Folders get 0755 whatever `cheDo` says; files and links use the mode given.
    archive_entry_set_perm(e, m.loai == MucZip::Loai::ThuMuc ? 0755 : m.cheDo);
    if (archive_write_header(a, e) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
    if (m.loai == MucZip::Loai::Tep && !m.noiDung.isEmpty())
        archive_write_data(a, m.noiDung.constData(), m.noiDung.size());
    archive_entry_free(e);
}

}  // namespace

// Each parent folder is added once, outermost first. A link named "a/b/c" yields "a/", "a/b/",
// then the link; a following "a/d" adds just the link.
QList<MucZip> chuoiLink(const QList<QPair<QByteArray, QByteArray>>& link) {
    QList<MucZip> muc;
    QList<QByteArray> thuMuc;
    for (const auto& [ten, dich] : link) {
        // A slash at position 0 ends the loop at once, so an absolute name gets no folder entries.
        for (qsizetype cat = ten.indexOf('/'); cat > 0; cat = ten.indexOf('/', cat + 1)) {
            const QByteArray m = ten.left(cat + 1);
            if (!thuMuc.contains(m)) {
                thuMuc << m;
                muc << MucZip{m, MucZip::Loai::ThuMuc, {}, 0755};
            }
        }
        muc << MucZip{ten, MucZip::Loai::Link, dich, 0777};
    }
    return muc;
}

QByteArray taoZip(const QString& goc, const QList<MucZip>& themVao, TenZip ten) {
    QList<MucZip> muc;
    if (!goc.isEmpty()) {
        // `System` makes the listing include broken links, and `Hidden` the dot files. Linked
        // folders are not descended into.
        QDirIterator it(goc, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QStringList ten;
        while (it.hasNext()) ten << it.next();
        // Sorting puts a folder before what it contains, since its path is a prefix of theirs, and
        // makes the order independent of the file system. This `ten` hides the parameter of the
        // same name until the block ends.
        ten.sort();
        for (const QString& p : ten) {
            const QByteArray tuongDoi = QDir(goc).relativeFilePath(p).toUtf8();
            struct stat st {};
            ::lstat(QFile::encodeName(p).constData(), &st);
            if (S_ISLNK(st.st_mode)) {
                QByteArray dich(4096, '\0');
                const ssize_t n = ::readlink(QFile::encodeName(p).constData(), dich.data(), dich.size());
                // `readlink` adds no terminator, so its count sets the length; a failure leaves an
                // empty target.
                muc << MucZip{tuongDoi, MucZip::Loai::Link, dich.left(n > 0 ? n : 0), 0777};
            } else if (S_ISDIR(st.st_mode)) {
                muc << MucZip{tuongDoi + '/', MucZip::Loai::ThuMuc, {}, 0755};
            } else {
                QFile f(p);
                f.open(QIODevice::ReadOnly);
                muc << MucZip{tuongDoi, MucZip::Loai::Tep, f.readAll(), static_cast<int>(st.st_mode & 0777)};
            }
        }
    }
    muc << themVao;

    QTemporaryDir tam;
    const QString tep = tam.filePath(QStringLiteral("a.zip"));
    // The writer marks names as UTF-8 when the locale's characters are UTF-8, and leaves them
    // unmarked under the plain C locale, on this thread only.
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const locale_t truoc = ten == TenZip::khongDanhDau ? uselocale(c) : locale_t(nullptr);
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    if (archive_write_open_filename(a, QFile::encodeName(tep).constData()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a));
    for (const MucZip& m : muc) them(a, m);
    archive_write_close(a);
    archive_write_free(a);
    // The previous locale goes back before `c` is freed, because a locale still in use must not be
    // freed. `truoc` is null when nothing was switched.
    if (truoc) uselocale(truoc);
    if (c) freelocale(c);
    QFile f(tep);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

namespace {

// Appends the low `byte` bytes of `so`, least significant first, as zip requires: 0x04034b50 in 4
// bytes becomes 50 4b 03 04. Higher bytes are dropped.
void ghiSo(QByteArray& ra, quint64 so, int byte) {
    for (int i = 0; i < byte; ++i) ra.append(char((so >> (8 * i)) & 0xff));
}

}  // namespace

void ghiZipTho(QIODevice& raZip, const QList<MucTho>& muc, TenZip ten, bool zip64) {
    const QByteArray khong(1 << 20, '\0');
    // Each part of the data in turn: the entry's own bytes, then its zeros a block at a time.
    const auto tungKhoi = [&khong](const MucTho& m, const std::function<void(const char*, qint64)>& lam) {
        lam(m.noiDung.constData(), m.noiDung.size());
        // With `themKhong` at 2.5 MiB this passes on two full 1 MiB blocks, then one of 0.5 MiB.
        for (qint64 con = m.themKhong; con > 0; con -= khong.size())
            lam(khong.constData(), std::min<qint64>(con, khong.size()));
    };
    QByteArray trungTam;
    // Bytes written so far, which serve as the archive offsets. The output is never sought or
    // asked for its position.
    qint64 viTri = 0;
    const auto ghi = [&raZip, &viTri](const char* p, qint64 n) {
        if (raZip.write(p, n) != n) throw std::runtime_error("cannot write the archive");
        viTri += n;
    };
    const quint64 co = ten == TenZip::danhDauUtf8 ? 0x0800 : 0;
    const quint64 phienBan = zip64 ? 45 : 20;
    for (const MucTho& m : muc) {
        const quint64 that = quint64(m.noiDung.size() + m.themKhong);
        // The declared size replaces just the uncompressed size; the stored size stays real, so
        // the next entry can still be found. Ten bytes with `khaiBao` 5 are written as stored 10,
        // uncompressed 5.
        const quint64 khai = m.khaiBao.value_or(that);
        uLong crc = crc32(0, nullptr, 0);
        // The data is walked twice, because the checksum belongs in the header that precedes it.
        tungKhoi(m, [&crc](const char* p, qint64 n) { crc = crc32(crc, reinterpret_cast<const Bytef*>(p), uInt(n)); });
        QByteArray them;
        // Extra field 1 holds 16 bytes: the uncompressed size, then the stored one. The 0xffffffff
        // in the ordinary size fields sends the reader here.
        if (zip64) {
            ghiSo(them, 1, 2);
            ghiSo(them, 16, 2);
            ghiSo(them, khai, 8);
            ghiSo(them, that, 8);
        }
        const quint64 cheDo = m.ten.endsWith('/') ? 040755 : 0100644;
        // The fields both headers share, from the version needed on.
        QByteArray chung;
        ghiSo(chung, phienBan, 2);
        ghiSo(chung, co, 2);
        ghiSo(chung, 0, 2);     // stored
        ghiSo(chung, 0, 2);     // time
        ghiSo(chung, 0x21, 2);  // 1 January 1980
        ghiSo(chung, crc, 4);
        ghiSo(chung, zip64 ? 0xffffffff : that, 4);
        ghiSo(chung, zip64 ? 0xffffffff : khai, 4);
        ghiSo(chung, quint64(m.ten.size()), 2);
        ghiSo(chung, quint64(them.size()), 2);

        ghiSo(trungTam, 0x02014b50, 4);
        ghiSo(trungTam, 0x0300 | phienBan, 2);  // made on Unix: the mode is in the attributes
        trungTam += chung;
        ghiSo(trungTam, 0, 6);  // comment, disk, internal attributes
        // The Unix mode sits in the upper 16 bits: 0100644 is 0x81a4, giving 0x81a40000.
        ghiSo(trungTam, cheDo << 16, 4);
        // Must be read before the local header is written, while `viTri` still points at its
        // start.
        ghiSo(trungTam, quint64(viTri), 4);
        trungTam += m.ten + them;

        QByteArray dau;
        ghiSo(dau, 0x04034b50, 4);
        dau += chung + m.ten + them;
        ghi(dau.constData(), dau.size());
        tungKhoi(m, ghi);
    }
    const quint64 batDau = quint64(viTri);
    // A copy, so that `trungTam.size()` below still excludes the end record.
    QByteArray cuoi = trungTam;
    ghiSo(cuoi, 0x06054b50, 4);
    ghiSo(cuoi, 0, 4);
    ghiSo(cuoi, quint64(muc.size()), 2);
    ghiSo(cuoi, quint64(muc.size()), 2);
    ghiSo(cuoi, quint64(trungTam.size()), 4);
    ghiSo(cuoi, batDau, 4);
    ghiSo(cuoi, 0, 2);
    ghi(cuoi.constData(), cuoi.size());
}

QByteArray taoZipTho(const QList<MucTho>& muc, TenZip ten, bool zip64) {
    QBuffer ra;
    ra.open(QIODevice::WriteOnly);
    ghiZipTho(ra, muc, ten, zip64);
    return ra.data();
}

namespace {

// Names below the open folder `fd`, each prefixed by `truoc`.
void liet(int fd, const QByteArray& truoc, QList<QByteArray>* ra) {
    // On success the stream owns `fd` and `closedir` closes it; on failure it must be closed here.
    DIR* d = fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    while (const dirent* e = readdir(d)) {
        const QByteArray ten(e->d_name);
        if (ten == "." || ten == "..") continue;
        *ra << truoc + ten;
        struct stat st {};
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
        // `O_NOFOLLOW` makes the open fail if the name has become a link since the check. A folder
        // that cannot be opened is listed without its contents.
        const int con = openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (con >= 0) liet(con, truoc + ten + '/', ra);
    }
    closedir(d);
}

}  // namespace

QList<QByteArray> tenTrenDia(const QString& thuMuc) {
    QList<QByteArray> ra;
    // Yields an empty list when `thuMuc` is itself a link or cannot be opened.
    const int fd = ::open(QFile::encodeName(thuMuc).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) liet(fd, {}, &ra);
    return ra;
}

QList<QByteArray> linkRaNgoai(const QString& thuMuc) {
    QList<QByteArray> ra;
    const int goc = ::open(QFile::encodeName(thuMuc).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (goc < 0) return ra;
    for (const QByteArray& ten : tenTrenDia(thuMuc)) {
        struct stat st {};
        if (fstatat(goc, ten.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) continue;
        // The kernel follows the link and refuses any step above the folder, a link that may
        // point nowhere included.
        open_how how{};
        // `O_PATH` resolves the name without opening the target for reading, so its permissions do
        // not matter.
        how.flags = O_PATH | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH;
        const long fd = syscall(SYS_openat2, goc, ten.constData(), &how, sizeof how);
        if (fd >= 0) {
            ::close(static_cast<int>(fd));
        } else if (errno == EXDEV) {
            // `EXDEV` reports a step outside. At the top, a link to "../x" is listed even if x
            // does not exist, whereas one to a missing name inside fails with `ENOENT` and is not.
            ra << ten;
        }
    }
    ::close(goc);
    return ra;
}

void ghiTep(const QString& duongDan, const QByteArray& noiDung, bool chay) {
    QDir().mkpath(QFileInfo(duongDan).absolutePath());
    QFile f(duongDan);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(noiDung) != noiDung.size())
        throw std::runtime_error("cannot write " + duongDan.toStdString());
    // Closing flushes Qt's buffer, so the content is handed over before the mode changes.
    f.close();
    if (chay) f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

void taoTepRong(const QByteArray& duong, int thu) {
    const int fd = ::openat(thu, duong.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    // A failed assertion returns from this function alone, and the caller carries on. An existing
    // file is accepted with its content kept, as neither `O_EXCL` nor `O_TRUNC` is given.
    ASSERT_GE(fd, 0) << duong.constData();
    ::close(fd);
}

}  // namespace testsupport
