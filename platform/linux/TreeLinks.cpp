#include "platform/linux/TreeLinks.h"

#include <QByteArrayList>

bool TreeLinks::add(const QByteArray& relative, const QByteArray& target) {
    if (links_.contains(relative)) return false;
    links_.insert(relative, target);
    // The new link, and every link whose way looked at its place, directly or through others.
    QByteArrayList stale{relative};
    QSet<QByteArray> seen{relative};
    for (qsizetype i = 0; i < stale.size(); ++i) {
        for (const QByteArray& reader : readers_.value(stale.at(i))) {
            if (seen.contains(reader)) continue;
            seen.insert(reader);
            stale.append(reader);
        }
    }
    for (const QByteArray& link : stale) places_.remove(link);
    for (const QByteArray& link : stale)
        if (!resolve(link, 0)) return false;
    return true;
}

bool TreeLinks::allStayInside() {
    places_.clear();
    readers_.clear();
    for (auto it = links_.constBegin(); it != links_.constEnd(); ++it)
        if (!resolve(it.key(), 0)) return false;
    return true;
}

std::optional<QByteArray> TreeLinks::resolve(const QByteArray& relative, int depth) {
    if (const auto found = places_.constFind(relative); found != places_.constEnd()) return *found;
    // A link met again while it is being resolved is a loop.
    if (depth > maxDepth || busy_.contains(relative)) return std::nullopt;
    busy_.insert(relative);
    std::optional<QByteArray> place;
    const QByteArray target = links_.value(relative);
    if (!target.isEmpty() && !target.startsWith('/')) {
        const int cut = relative.lastIndexOf('/');
        QByteArrayList from;
        if (cut > 0) from = relative.left(cut).split('/');
        place = walk(relative, std::move(from), target, depth);
    }
    busy_.remove(relative);
    places_.insert(relative, place);
    return place;
}

std::optional<QByteArray> TreeLinks::walk(const QByteArray& reader, QByteArrayList at, const QByteArray& path,
                                          int depth) {
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".") continue;
        if (part == "..") {
            if (at.isEmpty()) return std::nullopt;
            at.removeLast();
            continue;
        }
        at.append(part);
        const QByteArray here = at.join('/');
        readers_[here].insert(reader);
        if (!links_.contains(here)) continue;
        const std::optional<QByteArray> there = resolve(here, depth + 1);
        if (!there) return std::nullopt;
        at = there->isEmpty() ? QByteArrayList() : there->split('/');
    }
    return at.join('/');
}
