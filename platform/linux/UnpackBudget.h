#pragma once
// What an unpacking may still put on disk under its cap, counted from what it really makes: a
// block for every entry and for every folder made on the way to one (those no entry names too),
// and the bytes of every file, taken as its header declares them before any is written.
#include <QByteArray>

#include <unordered_map>

class UnpackBudget {
public:
    explicit UnpackBudget(qint64 maxBytes);

    // What an entry or a folder costs at the least, whatever it holds: a file system block.
    static constexpr qint64 blockSize = 4096;

    // Takes the entry at `place` (a clean "/"-separated path from the top), a folder when
    // `folder`, and every folder above it not made yet (`newFolders` tells whether there was
    // one); false when that passes the cap.
    bool takeEntry(const QByteArray& place, bool folder, bool* newFolders);
    // Takes `bytes` more; false when that passes the cap.
    bool take(qint64 bytes);

private:
    qint64 left_;
    size_t seed_;
    // The folders made: a number for each, found by its folder's number and its name, hashed
    // with a seed of this process (a name is kept once, whatever its depth).
    std::unordered_map<size_t, quint32> folders_;
};
