#pragma once
// A folder tree read and removed by the bytes of its names, as the system stores them: a name
// that a Qt file name cannot carry (one that is not UTF-8) is still seen, links are never
// followed, and a tree deeper than a path can name is still reached.
#include <QByteArray>
#include <QString>

#include <functional>

namespace FileTree {

struct Entry {
    enum class Kind { Folder, File, Link, Other };
    // From the top of the tree, "/"-separated.
    QByteArray relative;
    Kind kind = Kind::Other;
    // A file its owner may execute.
    bool ownerExecutes = false;
    // A link's target.
    QByteArray target;
    // The folder holding the entry, open while the entry is visited, and its name there.
    int folder = -1;
    QByteArray name;
};

// True when a Qt file name holds `name` and gives it back byte for byte: valid UTF-8 that no
// decoding alters.
bool roundTrips(const QByteArray& name);

// The longest path below a folder, and the longest name in it, that the system takes whole.
constexpr qsizetype maxPath = 4095;
constexpr qsizetype maxName = 255;
// True when `relative` ("/"-separated, from the top of a tree) holds at most `maxPath` bytes and
// each of its names at most `maxName`: a tree deeper or wider than that cannot be named by a path.
bool fitsFileSystem(const QByteArray& relative);

// Makes each folder along `relative` ("/"-separated) below the current folder that is not there
// yet, one from the other through open folders, so that a deep path costs its length once; stops
// at a part that is not a folder (a link is never followed) or cannot be made.
void makeFolders(const QByteArray& relative);

// Visits every entry below `folder`, a folder before what it holds. False when `visit` says so
// or a part of the tree cannot be read.
bool walk(const QString& folder, const std::function<bool(const Entry&)>& visit);

// Removes `folder` and everything below it, links as links, folders its owner may not write to
// included. True when nothing of it is left (also when it was not there).
bool remove(const QString& folder);

}  // namespace FileTree
