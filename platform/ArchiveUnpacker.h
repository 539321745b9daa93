#pragma once
// Unpacks a zip archive into a folder, refusing entries that would land outside it.
#include <QString>

class ArchiveUnpacker {
public:
    virtual ~ArchiveUnpacker() = default;
    // Unpacks `archive` into the existing folder `folder`, every name byte for byte as the
    // archive stores it. False, with a description in `error`, when the archive cannot be read,
    // holds an entry whose name is not UTF-8 or does not come back from it byte for byte, that is
    // absolute, climbs out with "..", is longer than a path or a name may be, goes through or
    // replaces a link, or is a link leading out of the folder (followed through the other links
    // it made), holds a file whose data is not what its header declares, or would unpack to more
    // than `maxBytes` (every entry, and every folder made on the way to one, counts one disk
    // block, and a file its declared bytes, counted before it is written). Each entry is judged
    // before anything of it is written, so no refused entry reaches the disk and no file grows
    // past the cap; what was unpacked before it stays for the caller to remove.
    // Called off the main thread; implementations keep no mutable state.
    virtual bool unpack(const QString& archive, const QString& folder, qint64 maxBytes, QString* error) const = 0;
};
