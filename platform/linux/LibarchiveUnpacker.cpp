#include "platform/linux/LibarchiveUnpacker.h"

#include "platform/linux/TreeLinks.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <sched.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

QString errorOf(archive* a, const char* fallback) {
    const char* s = archive_error_string(a);
    return QString::fromLocal8Bit(s ? s : fallback);
}

// Runs on a thread of its own whose current folder is the destination, so that every entry
// keeps its stored (relative) name and the secure-extraction rules judge exactly that name.
// What an entry costs on disk at the least, whatever its size: a file system block.
constexpr qint64 entryCost = 4096;

bool unpackHere(const QByteArray& archiveName, const QString& folder, qint64 maxBytes, QString* failure) {
    const auto fail = [failure](const QString& text) {
        *failure = text;
        return false;
    };
    Reader reader(archive_read_new(), &archive_read_free);
    Writer writer(archive_write_disk_new(), &archive_write_free);
    if (!reader || !writer) return fail(QStringLiteral("Out of memory"));
    archive_read_support_format_zip(reader.get());
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);

    if (archive_read_open_filename(reader.get(), archiveName.constData(), 1 << 16) != ARCHIVE_OK)
        return fail(errorOf(reader.get(), "Cannot open the archive"));

    // Counted from what the entries really bring, not from the sizes their headers claim.
    qint64 total = 0;
    const QString tooLarge = QStringLiteral("The archive unpacks to more than %1 bytes").arg(maxBytes);

    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) return fail(errorOf(reader.get(), "Cannot read the archive"));

        const char* nameC = archive_entry_pathname(entry);
        const QByteArray name(nameC ? nameC : "");
        switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
        case AE_IFDIR: break;
        case AE_IFLNK: {
            // libarchive does not look at where a link points. Where it leads depends on the
            // links around it, which later entries may still bring: judged once all are made.
            const char* targetC = archive_entry_symlink(entry);
            if (!targetC || !*targetC || *targetC == '/')
                return fail(QStringLiteral("Link leads outside the folder: ") + QString::fromLocal8Bit(name));
            break;
        }
        default: return fail(QStringLiteral("Unsupported entry type: ") + QString::fromLocal8Bit(name));
        }

        total += entryCost;
        if (total > maxBytes) return fail(tooLarge);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_OK) return fail(errorOf(writer.get(), "Cannot write"));
        if (archive_entry_size(entry) > 0) {
            qint64 entryEnd = 0;
            for (;;) {
                const void* block = nullptr;
                size_t size = 0;
                la_int64_t offset = 0;
                const int rd = archive_read_data_block(reader.get(), &block, &size, &offset);
                if (rd == ARCHIVE_EOF) break;
                if (rd < ARCHIVE_WARN) return fail(errorOf(reader.get(), "Cannot read the archive"));
                // A block placed past the end (a hole) grows the file as much as its bytes do.
                const qint64 end = qint64(offset) + qint64(size);
                if (end > entryEnd) {
                    total += end - entryEnd;
                    entryEnd = end;
                }
                if (total > maxBytes) return fail(tooLarge);
                if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_OK)
                    return fail(errorOf(writer.get(), "Cannot write"));
            }
        }
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_OK) return fail(errorOf(writer.get(), "Cannot write"));
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) return fail(errorOf(writer.get(), "Cannot write"));
    if (!TreeLinks::allStayInside(folder)) return fail(QStringLiteral("A link leads outside the folder"));
    return true;
}

}  // namespace

bool LibarchiveUnpacker::unpack(const QString& archivePath, const QString& folder, qint64 maxBytes,
                                QString* error) const {
    const QByteArray archiveName = QFile::encodeName(QFileInfo(archivePath).absoluteFilePath());
    const QString folderPath = QFileInfo(folder).absoluteFilePath();
    const QByteArray folderName = QFile::encodeName(folderPath);
    bool done = false;
    QString failure;
    // The current folder belongs to the whole process; a thread that unshares it may move its
    // own without touching anyone else's.
    std::thread worker([&] {
        if (::unshare(CLONE_FS) != 0 || ::chdir(folderName.constData()) != 0) {
            failure = QStringLiteral("Cannot enter the folder: ") + folder;
            return;
        }
        done = unpackHere(archiveName, folderPath, maxBytes, &failure);
    });
    worker.join();
    if (!done && error) *error = failure;
    return done;
}
