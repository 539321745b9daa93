#pragma once
// The symbolic links of a folder tree, judged by where they really lead: a link's target is
// followed through the other links of the tree on its way, as the system would follow it, so
// that a chain of links that each look harmless on their own cannot climb out together.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

class TreeLinks {
public:
    // The link at `relative` (a "/"-separated path from the top of the tree, without "." or
    // ".." parts) points to `target`.
    void add(const QByteArray& relative, const QByteArray& target);

    // True when every link resolves to a place inside the tree: no absolute or empty target, no
    // climb above the top at any step, no loop and no chain longer than the system follows.
    bool allStayInside() const;

    // Reads every link below `folder` (links are not followed into) and judges them; false
    // also when the folder cannot be read.
    static bool allStayInside(const QString& folder);
    // The target of the link at `path`; none when it is not a link or cannot be read.
    static std::optional<QByteArray> target(const QString& path);

    // The most links followed one inside another, as the system allows.
    static constexpr int maxDepth = 40;

private:
    QHash<QByteArray, QByteArray> links_;
};
