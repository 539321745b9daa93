#pragma once
// Where a symbolic link inside a folder tree may point.
#include <QByteArray>
#include <QByteArrayList>

// True when `target`, the target of the link at `relative` (a path relative to the top of the
// tree), is relative and, read from the link's own folder, never climbs above the top.
inline bool linkStaysInside(const QByteArray& relative, const QByteArray& target) {
    if (target.isEmpty() || target.startsWith('/')) return false;
    const int cut = relative.lastIndexOf('/');
    const QByteArray linkFolder = cut < 0 ? QByteArray() : relative.left(cut);
    int depth = 0;
    for (const QByteArray& part : (linkFolder + '/' + target).split('/')) {
        if (part.isEmpty() || part == ".") continue;
        if (part == "..") {
            if (--depth < 0) return false;
        } else {
            ++depth;
        }
    }
    return true;
}
