#pragma once
// Where a symbolic link inside a folder tree may point.
#include <QByteArray>
#include <QByteArrayList>

// True when `dich`, the target of the link at `tuongDoi` (a path relative to the top of the
// tree), is relative and, read from the link's own folder, never climbs above the top.
inline bool linkTrongThuMuc(const QByteArray& tuongDoi, const QByteArray& dich) {
    if (dich.isEmpty() || dich.startsWith('/')) return false;
    const int cat = tuongDoi.lastIndexOf('/');
    const QByteArray thuMucLink = cat < 0 ? QByteArray() : tuongDoi.left(cat);
    int sau = 0;
    for (const QByteArray& phan : (thuMucLink + '/' + dich).split('/')) {
        if (phan.isEmpty() || phan == ".") continue;
        if (phan == "..") {
            if (--sau < 0) return false;
        } else {
            ++sau;
        }
    }
    return true;
}
