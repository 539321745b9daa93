#include "platform/linux/LibarchiveUnpacker.h"

#include "platform/FileTree.h"
#include "platform/linux/TreeLinks.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <locale.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

QString errorOf(archive* a, const char* fallback) {
    const char* s = archive_error_string(a);
    return QString::fromLocal8Bit(s ? s : fallback);
}

// What an entry costs on disk at the least, whatever its size: a file system block.
constexpr qint64 entryCost = 4096;

// A name as a message may show it, whatever bytes it holds.
QString shown(const QByteArray& name) {
    return QString::fromLatin1(name.toPercentEncoding("/ "));
}

// Where the entry `name` lands, as a path from the top of the folder without "." parts, as the
// writer cleans it; none when it is absolute or climbs with "..".
std::optional<QByteArray> placeOf(const QByteArray& name) {
    if (name.startsWith('/')) return std::nullopt;
    QByteArrayList parts;
    for (const QByteArray& part : name.split('/')) {
        if (part.isEmpty() || part == ".") continue;
        if (part == "..") return std::nullopt;
        parts << part;
    }
    return parts.join('/');
}

// Whether each name along `place` is one the rest of the program can hold and give back whole.
bool namesRoundTrip(const QByteArray& place) {
    const QByteArrayList parts = place.split('/');
    return std::all_of(parts.begin(), parts.end(), FileTree::roundTrips);
}

// Judges an entry by the bytes of its name (and a link by where it leads, through the links
// already made) before anything of it is written: empty when it may be written, else why not.
QString judged(archive_entry* entry, TreeLinks& links) {
    const char* nameC = archive_entry_pathname(entry);
    if (!nameC) return QStringLiteral("An entry's name cannot be read");
    const QByteArray name(nameC);
    const std::optional<QByteArray> place = placeOf(name);
    if (!place) return QStringLiteral("Entry leads outside the folder: ") + shown(name);
    // A name the rest of the program could not hold, or would not give back, is refused rather
    // than left where nothing would see it.
    if (!namesRoundTrip(*place))
        return QStringLiteral("Entry name is not UTF-8 that reads back the same: ") + shown(name);
    if (links.contains(*place)) return QStringLiteral("Entry replaces a link: ") + shown(name);
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR: return {};
    case AE_IFLNK: {
        // libarchive does not look at where a link points.
        const char* target = archive_entry_symlink(entry);
        if (place->isEmpty() || !target) return QStringLiteral("Link leads outside the folder: ") + shown(name);
        const TreeLinks::Verdict verdict = links.add(*place, target);
        if (verdict != TreeLinks::Verdict::Inside) return TreeLinks::refusal(verdict) + shown(name);
        return {};
    }
    default: return QStringLiteral("Unsupported entry type: ") + shown(name);
    }
}

// Runs on a thread of its own whose current folder is the destination, so that every entry
// keeps its stored (relative) name and the secure-extraction rules judge exactly that name.
bool unpackHere(const QByteArray& archiveName, qint64 maxBytes, QString* failure) {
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
    TreeLinks links;

    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        // A warning here is a name or a link target the reader could not hand on as stored.
        if (r != ARCHIVE_OK) return fail(errorOf(reader.get(), "Cannot read the archive"));
        if (const QString refused = judged(entry, links); !refused.isEmpty()) return fail(refused);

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
    return true;
}

}  // namespace

bool LibarchiveUnpacker::unpack(const QString& archivePath, const QString& folder, qint64 maxBytes,
                                QString* error) const {
    const QByteArray archiveName = QFile::encodeName(QFileInfo(archivePath).absoluteFilePath());
    const QByteArray folderName = QFile::encodeName(QFileInfo(folder).absoluteFilePath());
    bool done = false;
    QString failure;
    // The current folder belongs to the whole process; a thread that unshares it may move its
    // own without touching anyone else's.
    std::thread worker([&] {
        if (::unshare(CLONE_FS) != 0 || ::chdir(folderName.constData()) != 0) {
            failure = QStringLiteral("Cannot enter the folder: ") + folder;
            return;
        }
        // Names marked as UTF-8 reach the disk as they are stored, whatever the process's locale.
        const locale_t utf8 = ::newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(nullptr));
        if (utf8) ::uselocale(utf8);
        done = unpackHere(archiveName, maxBytes, &failure);
        if (utf8) {
            ::uselocale(LC_GLOBAL_LOCALE);
            ::freelocale(utf8);
        }
    });
    worker.join();
    if (!done && error) *error = failure;
    return done;
}
