#include "platform/linux/TreeLinks.h"

#include <QByteArrayList>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One judgement over a fixed set of links; every link is resolved once, however many others
// lead through it.
class Resolver {
public:
    explicit Resolver(const QHash<QByteArray, QByteArray>& links) : links_(links) {}

    // Where the link at `relative` leads, as a path from the top ("" for the top itself); none
    // when it leaves the tree or cannot be resolved.
    std::optional<QByteArray> link(const QByteArray& relative, int depth) {
        if (const auto found = done_.constFind(relative); found != done_.constEnd()) return *found;
        // A link met again while it is being resolved is a loop.
        if (depth > TreeLinks::maxDepth || busy_.contains(relative)) return std::nullopt;
        busy_.insert(relative);
        std::optional<QByteArray> place;
        const QByteArray target = links_.value(relative);
        if (!target.isEmpty() && !target.startsWith('/')) {
            const int cut = relative.lastIndexOf('/');
            QByteArrayList from;
            if (cut > 0) from = relative.left(cut).split('/');
            place = walk(std::move(from), target, depth);
        }
        busy_.remove(relative);
        done_.insert(relative, place);
        return place;
    }

private:
    // Follows `path` from the folder `at` (already resolved), component by component.
    std::optional<QByteArray> walk(QByteArrayList at, const QByteArray& path, int depth) {
        for (const QByteArray& part : path.split('/')) {
            if (part.isEmpty() || part == ".") continue;
            if (part == "..") {
                if (at.isEmpty()) return std::nullopt;
                at.removeLast();
                continue;
            }
            at.append(part);
            const QByteArray here = at.join('/');
            if (!links_.contains(here)) continue;
            const std::optional<QByteArray> there = link(here, depth + 1);
            if (!there) return std::nullopt;
            at = there->isEmpty() ? QByteArrayList() : there->split('/');
        }
        return at.join('/');
    }

    const QHash<QByteArray, QByteArray>& links_;
    QHash<QByteArray, std::optional<QByteArray>> done_;
    QSet<QByteArray> busy_;
};

}  // namespace

void TreeLinks::add(const QByteArray& relative, const QByteArray& target) {
    links_.insert(relative, target);
}

bool TreeLinks::allStayInside() const {
    Resolver r(links_);
    for (auto it = links_.constBegin(); it != links_.constEnd(); ++it)
        if (!r.link(it.key(), 0)) return false;
    return true;
}

std::optional<QByteArray> TreeLinks::target(const QString& path) {
    const QByteArray nativePath = QFile::encodeName(path);
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(nativePath.constData(), target.data(), target.size());
    if (n <= 0 || n >= target.size()) return std::nullopt;
    target.truncate(n);
    return target;
}

bool TreeLinks::allStayInside(const QString& folder) {
    const QDir top(folder);
    if (!top.exists()) return false;
    TreeLinks links;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
        if (!S_ISLNK(st.st_mode)) continue;
        const auto to = target(path);
        if (!to) return false;
        links.add(QFile::encodeName(top.relativeFilePath(path)), *to);
    }
    return links.allStayInside();
}
