/*
 * Reads a zip archive's central directory straight from its bytes and keeps the sorted offsets of
 * the local headers with the sum of the declared sizes. read() first locates the directory through
 * the end records, then walks its headers one by one until an end signature, and gives up with a
 * reason at the first inconsistency. The file stays open in the object, because local() later
 * seeks to an offset and reads the name there. Both share one file position, so each read starts
 * with its own seek.
 */
#include "platform/linux/ZipDirectory.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Builds a little-endian number from the highest byte down: the bytes 50 4B give 0x4B50. The
// quint8 cast keeps bytes above 0x7F from being sign-extended.
quint64 le(const char* p, int bytes) {
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | quint8(p[i]);
    return v;
}

// A 32-bit field holding this says that the real value is in the zip64 extra field.
constexpr quint64 unset32 = 0xffffffff;
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

// The `n` bytes at `at`; empty when the file holds fewer.
QByteArray bytesAt(QFile& f, qint64 at, qint64 n) {
    if (at < 0 || !f.seek(at)) return {};
    QByteArray b = f.read(n);
    return b.size() == n ? b : QByteArray();
}

// Where the central directory begins, as libarchive's seeking reader finds it: from the last end
// record in the file's last 16 KiB, or the zip64 record its locator points to; none when neither
// holds or when the directory does not lie where the record says.
std::optional<qint64> directoryStart(QFile& f) {
    const qint64 size = f.size();
    const qint64 tail = std::min<qint64>(16384, size);
    const QByteArray t = bytesAt(f, size - tail, tail);
    if (t.isEmpty()) return std::nullopt;
    // An end record without a comment takes 22 bytes, so the search starts at the last place one
    // fits and goes backwards.
    qsizetype i = t.size() - 22;
    while (i > 0 && !(t.at(i) == 'P' && t.mid(i, 4) == QByteArrayView("PK\5\6"))) --i;
    // Also catches a tail shorter than 22 bytes, where i starts out negative.
    if (i <= 0) return std::nullopt;
    const char* e = t.constData() + i;
    const qint64 endAt = size - tail + i;
    std::optional<qint64> start;
    std::optional<qint64> adjusted;
    // Accepts a single-disk archive whose entry counts agree and whose directory ends no later
    // than the end record begins.
    if (le(e + 4, 2) == 0 && le(e + 6, 2) == 0 && le(e + 10, 2) == le(e + 8, 2) &&
        qint64(le(e + 16, 4) + le(e + 12, 4)) <= endAt) {
        start = qint64(le(e + 16, 4));
        // Where the directory would start if it ended right at the end record. With 100 bytes at
        // offset 900 and the record at 1000, both values are 900; 50 bytes put in front move the
        // record to 1050 and this to 950, and the two no longer match.
        adjusted = endAt - qint64(le(e + 12, 4));
    }
    // The zip64 locator is 20 bytes long and stands directly before the end record, so its fields
    // are read at negative offsets from e.
    if (i >= 20 && t.mid(i - 20, 4) == QByteArrayView("PK\6\7") && le(e - 16, 4) == 0 && le(e - 4, 4) == 1) {
        // The mask clears the top bit, so the offset cannot turn negative as a qint64.
        const QByteArray z = bytesAt(f, qint64(le(e - 12, 8) & quint64(int64Max)), 56);
        if (!z.isEmpty()) {
            // The stored size leaves out the record's first 12 bytes; with them, the fixed part
            // alone is 56.
            const quint64 recordSize = le(z.constData() + 4, 8) + 12;
            if (recordSize >= 56 && recordSize <= 16384 && le(z.constData() + 16, 4) == 0 &&
                le(z.constData() + 20, 4) == 0 && le(z.constData() + 24, 8) == le(z.constData() + 32, 8)) {
                // Overrides the 32-bit values. Both get the same number, so the comparison below
                // cannot refuse a zip64 start.
                start = adjusted = qint64(le(z.constData() + 48, 8) & quint64(int64Max));
            }
        }
    }
    // Data put before the archive moves every offset: no release is made so.
    if (!start || *start != *adjusted) return std::nullopt;
    const QByteArray first = bytesAt(f, *start, 4);
    // An end signature is accepted here too: a directory without entries begins with one.
    if (first != "PK\1\2" && first != "PK\5\6" && first != "PK\6\6") return std::nullopt;
    return start;
}

// The 64-bit values that a central header's 32-bit fields leave to its zip64 extra field, in the
// order libarchive reads them; false when the extra data is malformed.
bool readZip64(const QByteArray& extra, quint64* uncompressed, quint64* compressed, quint64* offset) {
    qsizetype at = 0;
    while (at + 4 <= extra.size()) {
        const quint64 id = le(extra.constData() + at, 2);
        qsizetype left = qsizetype(le(extra.constData() + at + 2, 2));
        at += 4;
        if (at + left > extra.size()) return false;
        if (id == 1) {
            qsizetype p = at;
            for (quint64* v : {uncompressed, compressed, offset}) {
                // The extra field holds values only for the fields that are all ones, so the
                // others must not consume 8 bytes.
                if (*v != unset32) continue;
                if (left < 8) return false;
                *v = le(extra.constData() + p, 8);
                if (*v > quint64(int64Max)) return false;
                p += 8;
                left -= 8;
            }
        }
        // Reads the block's length again, because left has been counted down; at moves to the next
        // block whatever this one held.
        at += qsizetype(le(extra.constData() + at - 2, 2));
    }
    return true;
}

}  // namespace

std::optional<ZipDirectory> ZipDirectory::read(const QString& path, qint64 maxEntries, QString* why) {
    ZipDirectory d;
    d.file_ = std::make_unique<QFile>(path);
    if (!d.file_->open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("Cannot open the archive: ") + d.file_->errorString();
        return std::nullopt;
    }
    QFile& f = *d.file_;
    const std::optional<qint64> start = directoryStart(f);
    if (!start) {
        *why = QStringLiteral("The archive's directory cannot be found where its end record says");
        return std::nullopt;
    }
    const QString malformed = QStringLiteral("The archive's directory is malformed");
    if (!f.seek(*start)) {
        *why = malformed;
        return std::nullopt;
    }
    for (;;) {
        const QByteArray h = f.read(46);
        // Tested before the length, since an end record at the end of the file can be shorter than
        // the 46 bytes asked for.
        if (h.startsWith("PK\6\6") || h.startsWith("PK\5\6")) break;
        if (h.size() != 46 || !h.startsWith("PK\1\2")) {
            *why = malformed;
            return std::nullopt;
        }
        // Checked before the entry is stored, so offsets_ never grows beyond maxEntries.
        if (qint64(d.offsets_.size()) >= maxEntries) {
            *why = QStringLiteral("The archive holds more than %1 entries").arg(maxEntries);
            return std::nullopt;
        }
        const char* p = h.constData();
        quint64 compressed = le(p + 20, 4);
        quint64 uncompressed = le(p + 24, 4);
        quint64 offset = le(p + 42, 4);
        const qint64 nameSize = qint64(le(p + 28, 2));
        const qint64 extraSize = qint64(le(p + 30, 2));
        const qint64 commentSize = qint64(le(p + 32, 2));
        f.skip(nameSize);
        const QByteArray extra = f.read(extraSize);
        // The extra field may replace all three numbers, so they are used only after this. Short
        // reads here mean that the file ends inside the entry.
        if (extra.size() != extraSize || !readZip64(extra, &uncompressed, &compressed, &offset) ||
            f.skip(commentSize) != commentSize) {
            *why = malformed;
            return std::nullopt;
        }
        d.offsets_.push_back(qint64(offset));
        // Both terms are at most INT64_MAX, so their sum fits in 64 unsigned bits and can be
        // capped without wrapping.
        d.declared_ = qint64(std::min<quint64>(quint64(d.declared_) + uncompressed, quint64(int64Max)));
    }
    // libarchive keeps one entry for each place of a local header, in their order.
    std::sort(d.offsets_.begin(), d.offsets_.end());
    // unique() drops only neighbouring duplicates, so it needs the sort. The declared total has
    // already counted each of them.
    d.offsets_.erase(std::unique(d.offsets_.begin(), d.offsets_.end()), d.offsets_.end());
    return d;
}

std::optional<ZipDirectory::Local> ZipDirectory::local(qsizetype index) {
    if (index < 0 || index >= size()) return std::nullopt;
    const qint64 at = offsets_[size_t(index)];
    // Leaves the file positioned at the name, which is read next without another seek. Too few
    // bytes give an empty array, which fails the signature test.
    const QByteArray h = bytesAt(*file_, at, 30);
    if (!h.startsWith("PK\3\4")) return std::nullopt;
    const qint64 nameSize = qint64(le(h.constData() + 26, 2));
    const qint64 extraSize = qint64(le(h.constData() + 28, 2));
    Local l;
    l.name = nameSize > 0 ? file_->read(nameSize) : QByteArray();
    if (l.name.size() != nameSize) return std::nullopt;
    // A header at 0 with an 8-byte name and 28 bytes of extra data ends at 30 + 8 + 28 = 66. The
    // extra field is counted but not read.
    l.end = at + 30 + nameSize + extraSize;
    return l;
}

bool ZipDirectory::sameName(const QByteArray& raw, const QByteArray& given) {
    // A stored "e" followed by a combining acute accent also matches the single composed letter.
    // Only raw is composed, so swapping the arguments can change the answer.
    return given == raw || given == QString::fromUtf8(raw).normalized(QString::NormalizationForm_C).toUtf8();
}
