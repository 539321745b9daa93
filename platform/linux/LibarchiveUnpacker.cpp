#include "platform/linux/LibarchiveUnpacker.h"

#include "platform/linux/LinkTrongThuMuc.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <sched.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace {

using Doc = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Ghi = std::unique_ptr<archive, decltype(&archive_write_free)>;

QString loiCua(archive* a, const char* macDinh) {
    const char* s = archive_error_string(a);
    return QString::fromLocal8Bit(s ? s : macDinh);
}

// Runs on a thread of its own whose current folder is the destination, so that every entry
// keeps its stored (relative) name and the secure-extraction rules judge exactly that name.
bool giaiNenTaiCho(const QByteArray& luuTru, QString* loi) {
    const auto hong = [loi](const QString& moTa) {
        *loi = moTa;
        return false;
    };
    Doc doc(archive_read_new(), &archive_read_free);
    Ghi ghi(archive_write_disk_new(), &archive_write_free);
    if (!doc || !ghi) return hong(QStringLiteral("Out of memory"));
    archive_read_support_format_zip(doc.get());
    archive_write_disk_set_options(ghi.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                  ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                  ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);

    if (archive_read_open_filename(doc.get(), luuTru.constData(), 1 << 16) != ARCHIVE_OK)
        return hong(loiCua(doc.get(), "Cannot open the archive"));

    for (;;) {
        archive_entry* muc = nullptr;
        const int r = archive_read_next_header(doc.get(), &muc);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) return hong(loiCua(doc.get(), "Cannot read the archive"));

        const char* tenC = archive_entry_pathname(muc);
        const QByteArray ten(tenC ? tenC : "");
        switch (archive_entry_filetype(muc)) {
        case AE_IFREG:
        case AE_IFDIR:
            break;
        case AE_IFLNK: {
            const char* dichC = archive_entry_symlink(muc);
            // libarchive does not look at where a link points.
            if (!linkTrongThuMuc(ten, QByteArray(dichC ? dichC : "")))
                return hong(QStringLiteral("Link leads outside the folder: ") + QString::fromLocal8Bit(ten));
            break;
        }
        default:
            return hong(QStringLiteral("Unsupported entry type: ") + QString::fromLocal8Bit(ten));
        }

        if (archive_write_header(ghi.get(), muc) < ARCHIVE_OK) return hong(loiCua(ghi.get(), "Cannot write"));
        if (archive_entry_size(muc) > 0) {
            for (;;) {
                const void* khoi = nullptr;
                size_t co = 0;
                la_int64_t viTri = 0;
                const int rd = archive_read_data_block(doc.get(), &khoi, &co, &viTri);
                if (rd == ARCHIVE_EOF) break;
                if (rd < ARCHIVE_WARN) return hong(loiCua(doc.get(), "Cannot read the archive"));
                if (archive_write_data_block(ghi.get(), khoi, co, viTri) < ARCHIVE_OK)
                    return hong(loiCua(ghi.get(), "Cannot write"));
            }
        }
        if (archive_write_finish_entry(ghi.get()) < ARCHIVE_OK) return hong(loiCua(ghi.get(), "Cannot write"));
    }
    if (archive_write_close(ghi.get()) != ARCHIVE_OK) return hong(loiCua(ghi.get(), "Cannot write"));
    return true;
}

}  // namespace

bool LibarchiveUnpacker::unpack(const QString& archivePath, const QString& folder, QString* error) const {
    const QByteArray luuTru = QFile::encodeName(QFileInfo(archivePath).absoluteFilePath());
    const QByteArray thuMuc = QFile::encodeName(folder);
    bool xong = false;
    QString loi;
    // The current folder belongs to the whole process; a thread that unshares it may move its
    // own without touching anyone else's.
    std::thread viec([&] {
        if (::unshare(CLONE_FS) != 0 || ::chdir(thuMuc.constData()) != 0) {
            loi = QStringLiteral("Cannot enter the folder: ") + folder;
            return;
        }
        xong = giaiNenTaiCho(luuTru, &loi);
    });
    viec.join();
    if (!xong && error) *error = loi;
    return xong;
}
