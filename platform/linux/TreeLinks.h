#pragma once
// The symbolic links of a folder tree, judged by where they really lead: a link's target is
// followed through the other links of the tree on its way, as the system would follow it, so
// that a chain of links that each look harmless on their own cannot climb out together. Links
// are judged as a whole tree, or one by one as they are made, each before it may be made.
#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QSet>

#include <optional>

class TreeLinks {
public:
    // Takes the link at `relative` (a "/"-separated path from the top of the tree, without "."
    // or ".." parts) to `target`, as it is about to be made, and judges it with the links taken
    // before, as they stand: true when every one of them still resolves to a place inside the
    // tree (no absolute or empty target, no climb above the top at any step, no loop, no chain
    // longer than the system follows). A name that is no link yet counts as a folder, which it
    // may still become. False also when a link stands at `relative` already. After a refusal the
    // set is not judged again.
    bool add(const QByteArray& relative, const QByteArray& target);

    // Takes a link of a tree that is read whole, to be judged with all the others at once.
    void insert(const QByteArray& relative, const QByteArray& target) { links_.insert(relative, target); }
    // Judges every link taken, each followed through all the others.
    bool allStayInside();

    // Whether a link stands at `relative`.
    bool contains(const QByteArray& relative) const { return links_.contains(relative); }

    // The most links followed one inside another, as the system allows.
    static constexpr int maxDepth = 40;

private:
    // Where the link at `relative` leads, as a path from the top ("" for the top itself); none
    // when it leaves the tree or cannot be resolved.
    std::optional<QByteArray> resolve(const QByteArray& relative, int depth);
    // Follows `path` from the folder `at` (already resolved), component by component, for the
    // link `reader`.
    std::optional<QByteArray> walk(const QByteArray& reader, QByteArrayList at, const QByteArray& path, int depth);

    QHash<QByteArray, QByteArray> links_;
    // Each link's place, resolved once however many others lead through it.
    QHash<QByteArray, std::optional<QByteArray>> places_;
    QSet<QByteArray> busy_;
    // For every path a resolution looked up, the links whose resolution did: a link made there
    // may move what they found, so they are resolved again, and so are the links that went
    // through them.
    QHash<QByteArray, QSet<QByteArray>> readers_;
};
