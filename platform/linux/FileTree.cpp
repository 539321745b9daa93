#include "platform/FileTree.h"

#include <QByteArrayList>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>

namespace {

// The names in the open folder `fd`, without "." and ".."; none when it cannot be read.
std::optional<QByteArrayList> namesIn(int fd) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0) ::close(copy);
        return std::nullopt;
    }
    QByteArrayList names;
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") names << name;
    }
    const bool read = errno == 0;
    ::closedir(dir);
    if (!read) return std::nullopt;
    return names;
}

// Opens the folder `name` in `at` without following a link; -1 when it cannot.
int openFolder(int at, const char* name) {
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The same, first opening it up to its owner when its mode keeps them out (it was seen to be a
// folder, not a link), so that what it holds can be removed.
int openFolderToEmpty(int at, const char* name) {
    int fd = openFolder(at, name);
    if (fd < 0 && errno == EACCES && ::fchmodat(at, name, S_IRWXU, 0) == 0) fd = openFolder(at, name);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU) ::fchmod(fd, st.st_mode | S_IRWXU);
    return fd;
}

// Handles the entry `name` of the open folder `fd`, whose names from the top begin with `prefix`,
// as it is itself (a link not followed); false to stop.
using EachEntry = std::function<bool(int fd, const QByteArray& prefix, const QByteArray& name, const struct stat& st)>;

// Handles every entry of the open folder `fd` and gives the names of its folders to go into; none
// to stop.
std::optional<QByteArrayList> listFolder(int fd, const QByteArray& prefix, const EachEntry& each) {
    const auto names = namesIn(fd);
    if (!names) return std::nullopt;
    QByteArrayList folders;
    for (const QByteArray& name : *names) {
        struct stat st {};
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        if (!each(fd, prefix, name, st)) return std::nullopt;
        if (S_ISDIR(st.st_mode)) folders << name;
    }
    return folders;
}

// Goes through the tree below the open folder `top` (closed on return), depth first, with one
// folder open at a time, so that any depth is reached whatever the limits on paths and open
// files: the way back up is "..". `leave` runs in a folder for each folder of it gone through.
bool descend(int top, const EachEntry& each, const std::function<int(int, const char*)>& enter,
             const std::function<bool(int, const QByteArray&)>& leave) {
    int fd = top;
    QList<QByteArrayList> toEnter;  // for each folder now entered, its folders not yet gone through
    QByteArrayList entered;
    QByteArray prefix;
    bool good = true;
    if (const auto first = listFolder(fd, prefix, each)) {
        toEnter.append(*first);
    } else {
        good = false;
    }
    while (good && !toEnter.isEmpty()) {
        if (!toEnter.last().isEmpty()) {
            const QByteArray name = toEnter.last().takeLast();
            const int child = enter(fd, name.constData());
            if (child < 0) {
                good = false;
                break;
            }
            ::close(fd);
            fd = child;
            entered.append(name);
            prefix += name + '/';
            const auto inner = listFolder(fd, prefix, each);
            if (!inner) {
                good = false;
                break;
            }
            toEnter.append(*inner);
            continue;
        }
        toEnter.removeLast();
        if (entered.isEmpty()) break;
        const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0) {
            good = false;
            break;
        }
        ::close(fd);
        fd = parent;
        const QByteArray name = entered.takeLast();
        prefix.chop(name.size() + 1);
        good = leave(fd, name);
    }
    ::close(fd);
    return good;
}

}  // namespace

bool FileTree::roundTrips(const QByteArray& name) {
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

bool FileTree::fitsFileSystem(const QByteArray& relative) {
    if (relative.size() > maxPath) return false;
    qsizetype from = 0;
    for (qsizetype cut = relative.indexOf('/'); cut >= 0; cut = relative.indexOf('/', from)) {
        if (cut - from > maxName) return false;
        from = cut + 1;
    }
    return relative.size() - from <= maxName;
}

void FileTree::makeFolders(const QByteArray& relative) {
    int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    qsizetype from = 0;
    while (fd >= 0 && from < relative.size()) {
        qsizetype cut = relative.indexOf('/', from);
        if (cut < 0) cut = relative.size();
        const QByteArray part = relative.sliced(from, cut - from);
        from = cut + 1;
        if (part.isEmpty()) continue;
        int next = openFolder(fd, part.constData());
        if (next < 0 && errno == ENOENT && ::mkdirat(fd, part.constData(), 0775) == 0)
            next = openFolder(fd, part.constData());
        ::close(fd);
        fd = next;
    }
    if (fd >= 0) ::close(fd);
}

bool FileTree::walk(const QString& folder, const std::function<bool(const Entry&)>& visit) {
    const int top = openFolder(AT_FDCWD, QFile::encodeName(folder).constData());
    if (top < 0) return false;
    const auto each = [&visit](int fd, const QByteArray& prefix, const QByteArray& name, const struct stat& st) {
        Entry e;
        e.relative = prefix + name;
        e.folder = fd;
        e.name = name;
        if (S_ISDIR(st.st_mode)) {
            e.kind = Entry::Kind::Folder;
        } else if (S_ISREG(st.st_mode)) {
            e.kind = Entry::Kind::File;
            e.ownerExecutes = st.st_mode & S_IXUSR;
        } else if (S_ISLNK(st.st_mode)) {
            e.kind = Entry::Kind::Link;
            QByteArray target(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(fd, name.constData(), target.data(), target.size());
            if (n < 0 || n >= target.size()) return false;
            target.truncate(n);
            e.target = target;
        }
        return visit(e);
    };
    return descend(top, each, openFolder, [](int, const QByteArray&) { return true; });
}

bool FileTree::remove(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.constData()) == 0;
    const int top = openFolderToEmpty(AT_FDCWD, path.constData());
    if (top < 0) return false;
    // Folders go once emptied, on the way back up.
    const auto each = [](int fd, const QByteArray&, const QByteArray& name, const struct stat& entry) {
        return S_ISDIR(entry.st_mode) || ::unlinkat(fd, name.constData(), 0) == 0;
    };
    const auto leave = [](int fd, const QByteArray& name) {
        return ::unlinkat(fd, name.constData(), AT_REMOVEDIR) == 0;
    };
    return descend(top, each, openFolderToEmpty, leave) && ::rmdir(path.constData()) == 0;
}
