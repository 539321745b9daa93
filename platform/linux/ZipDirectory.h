#pragma once
// What a zip archive's central directory lists, read by the bytes the archive holds: how many
// entries, the sizes they declare, and for each entry, in the order of their local headers (the
// order libarchive's seeking reader meets them), the name its local header stores, untouched by
// any character set conversion.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ZipDirectory {
public:
    // Reads the directory of the archive at `path`, refusing one that lists more than
    // `maxEntries` entries before holding them. None, with the reason in `why`, when it cannot be
    // read, lies elsewhere than its end record says (data put before the archive), or lists more.
    static std::optional<ZipDirectory> read(const QString& path, qint64 maxEntries, QString* why);

    // The entries listed, once each place of a local header.
    qsizetype size() const { return static_cast<qsizetype>(offsets_.size()); }
    // What the entries declare they unpack to, added up (at most INT64_MAX).
    qint64 declaredBytes() const { return declared_; }

    struct Local {
        QByteArray name;
        // Where the local header (with its name and extra field) ends.
        qint64 end = 0;
    };
    // The local header of the entry at `index`, in local header order; none when it cannot be read.
    std::optional<Local> local(qsizetype index);

    // The names libarchive may give an entry whose stored name is `raw`: the bytes themselves,
    // or, read as UTF-8, their composed form (libarchive composes names marked as UTF-8).
    static bool sameName(const QByteArray& raw, const QByteArray& given);

private:
    ZipDirectory() = default;

    std::unique_ptr<QFile> file_;
    std::vector<qint64> offsets_;
    qint64 declared_ = 0;
};
