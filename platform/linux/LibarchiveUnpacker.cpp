#include "platform/linux/LibarchiveUnpacker.h"

#include "platform/FileTree.h"
#include "platform/linux/TreeLinks.h"
#include "platform/linux/UnpackBudget.h"
#include "platform/linux/ZipDirectory.h"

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

// Gives the entry at `index` the name its local header stores, byte for byte: libarchive hands
// names marked as UTF-8 on in composed form, which is another name on disk. Empty when the entry
// is the one the directory lists there, else why not.
QString takeStoredName(ZipDirectory& directory, qsizetype index, archive_entry* entry, archive* reader) {
    const QString differs = QStringLiteral("The archive's entries differ from its directory");
    const char* given = archive_entry_pathname(entry);
    const std::optional<ZipDirectory::Local> local = directory.local(index);
    if (!given || !local || !ZipDirectory::sameName(local->name, given)) return differs;
    // Past the name, libarchive has read a link's target; anything else it has read up to its data.
    if (archive_entry_filetype(entry) != AE_IFLNK && archive_filter_bytes(reader, 0) != local->end) return differs;
    if (local->name.contains('\0')) return QStringLiteral("Entry name holds a zero byte");
    archive_entry_set_pathname(entry, local->name.constData());
    return {};
}

// Takes what an entry will use of the cap before anything of it is written: a block, the folders
// made on its way (made now), and the bytes its header declares. Empty when it fits, else why not.
QString budgeted(archive_entry* entry, UnpackBudget& budget, const QString& tooLarge) {
    const QByteArray name(archive_entry_pathname(entry));
    const QByteArray place = placeOf(name).value_or(QByteArray());
    if (!FileTree::fitsFileSystem(place))
        return QStringLiteral("Entry name is longer than a path may be: ") + shown(name);
    const bool folder = archive_entry_filetype(entry) == AE_IFDIR;
    bool newFolders = false;
    if (!budget.takeEntry(place, folder, &newFolders))
        return budget.tooMany()
                   ? QStringLiteral("The archive makes more than %1 entries and folders").arg(UnpackBudget::maxItems)
                   : tooLarge;
    if (archive_entry_size_is_set(entry) && !budget.take(archive_entry_size(entry))) return tooLarge;
    // libarchive makes a missing folder by its whole path, again for each one above it: the
    // folders on the way are made here, each from the one before.
    if (newFolders) FileTree::makeFolders(place.left(std::max<qsizetype>(place.lastIndexOf('/'), 0)));
    return {};
}

// Writes a file's data as the reader gives it, counting what it really holds: past what its
// header declares, short of it, or a size or check sum the reader finds wrong, and the entry is
// refused; undeclared bytes are taken from the cap as they come. Empty when written, else why not.
QString copied(archive* reader, archive* writer, std::optional<qint64> declared, UnpackBudget& budget,
               const QString& tooLarge, const QByteArray& name) {
    const QString disagrees = QStringLiteral("Entry data does not match its header: ") + shown(name);
    qint64 end = 0;
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int rd = archive_read_data_block(reader, &block, &size, &offset);
        if (rd == ARCHIVE_EOF) break;
        if (rd == ARCHIVE_WARN) return disagrees;
        if (rd != ARCHIVE_OK) return errorOf(reader, "Cannot read the archive");
        // A block placed past the end (a hole) grows the file as much as its bytes do.
        const qint64 blockEnd = qint64(offset) + qint64(size);
        if (blockEnd > end) {
            if (declared && blockEnd > *declared) return disagrees;
            if (!declared && !budget.take(blockEnd - end)) return tooLarge;
            end = blockEnd;
        }
        if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_OK) return errorOf(writer, "Cannot write");
    }
    if (declared && end != *declared) return disagrees;
    return {};
}

// Runs on a thread of its own whose current folder is the destination, so that every entry
// keeps its stored (relative) name and the secure-extraction rules judge exactly that name.
bool unpackHere(const QByteArray& archiveName, qint64 maxBytes, QString* failure) {
    const auto fail = [failure](const QString& text) {
        *failure = text;
        return false;
    };
    const QString tooLarge = QStringLiteral("The archive unpacks to more than %1 bytes").arg(maxBytes);
    // The directory first: every entry costs a block, and no file may hold more than it declares.
    QString why;
    std::optional<ZipDirectory> directory = ZipDirectory::read(
        QFile::decodeName(archiveName), std::min(maxBytes / UnpackBudget::blockSize, UnpackBudget::maxItems), &why);
    if (!directory) return fail(why);
    if (directory->declaredBytes() > maxBytes - directory->size() * UnpackBudget::blockSize) return fail(tooLarge);

    Reader reader(archive_read_new(), &archive_read_free);
    Writer writer(archive_write_disk_new(), &archive_write_free);
    if (!reader || !writer) return fail(QStringLiteral("Out of memory"));
    archive_read_support_format_zip(reader.get());
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);

    if (archive_read_open_filename(reader.get(), archiveName.constData(), 1 << 16) != ARCHIVE_OK)
        return fail(errorOf(reader.get(), "Cannot open the archive"));

    UnpackBudget budget(maxBytes);
    TreeLinks links;

    for (qsizetype index = 0;; ++index) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF) {
            if (index != directory->size())
                return fail(QStringLiteral("The archive's entries differ from its directory"));
            break;
        }
        // A warning here is a name or a link target the reader could not hand on as stored.
        if (r != ARCHIVE_OK) return fail(errorOf(reader.get(), "Cannot read the archive"));
        if (QString refused = takeStoredName(*directory, index, entry, reader.get()); !refused.isEmpty())
            return fail(refused);
        if (const QString refused = judged(entry, links); !refused.isEmpty()) return fail(refused);
        if (QString refused = budgeted(entry, budget, tooLarge); !refused.isEmpty()) return fail(refused);

        // libarchive stretches a file to the size its header declares once the entry ends: it is
        // given no size, and the bytes are counted here instead.
        const QByteArray name(archive_entry_pathname(entry));
        std::optional<qint64> declared;
        if (archive_entry_size_is_set(entry)) declared = archive_entry_size(entry);
        archive_entry_unset_size(entry);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_OK) return fail(errorOf(writer.get(), "Cannot write"));
        if (archive_entry_filetype(entry) == AE_IFREG) {
            if (QString refused = copied(reader.get(), writer.get(), declared, budget, tooLarge, name);
                !refused.isEmpty())
                return fail(refused);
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
