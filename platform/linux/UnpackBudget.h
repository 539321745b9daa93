#pragma once
// What an unpacking may still put on disk under its cap, counted from what it really makes: a
// block for every entry and for every folder made on the way to one (those no entry names too),
// and the bytes of every file, taken as its header declares them before any is written; and the
// entries and folders it makes, counted, since making and later removing each one costs its own
// time whatever it holds.
#include <QByteArray>

#include <unordered_map>

class UnpackBudget {
public:
    explicit UnpackBudget(qint64 maxBytes);

    // What an entry or a folder costs at the least, whatever it holds: a file system block.
    static constexpr qint64 blockSize = 4096;
    // The most entries and folders one unpacking makes. A bundle of this program holds a few
    // hundred; a quarter of a million empty folders, which the byte cap alone allows, takes
    // minutes to make and remove on a disk that discards as it frees.
    static constexpr qint64 maxItems = 65536;

    // Takes the entry at `place` (a clean "/"-separated path from the top), a folder when
    // `folder`, and every folder above it not made yet (`newFolders` tells whether there was
    // one); false when that passes the cap.
    bool takeEntry(const QByteArray& place, bool folder, bool* newFolders);
    // Takes `bytes` more; false when that passes the cap.
    bool take(qint64 bytes);
    // Whether the last refusal was for making more than `maxItems` entries and folders.
    bool tooMany() const { return items_ > maxItems; }

private:
    qint64 left_;
    qint64 items_ = 0;
    size_t seed_;
    // The folders made: a number for each, found by its folder's number and its name, hashed
    // with a seed of this process (a name is kept once, whatever its depth).
    std::unordered_map<size_t, quint32> folders_;
};
