#pragma once
// The symbolic links of a folder tree, judged by where they really lead: a link's target is
// followed through the other links of the tree on its way, as the system would follow it, so
// that a chain of links that each look harmless on their own cannot climb out together. Links
// are judged as a whole tree, or one by one as they are made, each before it may be made.
//
// Places are kept as a tree of names, one node per name a link stands at or under, or that a
// link's way looked at while nothing stood there; below such a name a way only counts how deep
// it goes. What the judge keeps and the work it does are counted and bounded, so that both grow
// at most linearly with the links it is given, whatever their targets.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

class TreeLinks {
public:
    enum class Verdict {
        Inside,
        // A target that is absolute, or climbs above the top at some step.
        Outside,
        // What the system would not follow: a loop, more links on one way than it follows, an
        // empty target, a target or a name in it longer than it takes.
        Unfollowed,
        // A link inside a link, or in place of a folder that holds links.
        Misplaced,
        // Links that would take the judge more memory or work than any real bundle's take.
        TooCostly,
    };

    // Takes the link at `relative` (a "/"-separated path from the top of the tree, without "."
    // or ".." parts) to `target`, as it is about to be made, and judges it with the links taken
    // before, as they stand: every one of them must still resolve to a place inside the tree. A
    // name that is no link yet counts as a folder, which it may still become; when a link comes
    // to stand where earlier links' ways passed, those are judged again. After a refusal the set
    // is not judged again: every later call gives the first refusal.
    Verdict add(const QByteArray& relative, const QByteArray& target);

    // Takes a link of a tree that is read whole, to be judged with all the others at once.
    void insert(const QByteArray& relative, const QByteArray& target);
    // Judges every link taken, each followed through all the others.
    bool allStayInside();

    // What a refusal says, before the link's name.
    static QString refusal(Verdict verdict);

    // Whether a link stands at `relative`.
    bool contains(const QByteArray& relative) const;

    // What the judge keeps, in bytes as it counts them, and the work it has done, in bytes of
    // targets walked (each name once more for its separator).
    qint64 kept() const { return kept_; }
    qint64 steps() const { return steps_; }

    // The most links the system follows on one way (Linux's MAXSYMLINKS).
    static constexpr int maxFollowed = 40;
    // The longest target the system takes (PATH_MAX less its terminating zero), and the longest
    // name in it (NAME_MAX).
    static constexpr qsizetype maxTarget = 4095;
    static constexpr qsizetype maxName = 255;
    // Bounds on what judging may cost: far above what a real bundle's links take, which is a few
    // walks of each target, and a few hundred kilobytes kept.
    static constexpr qint64 maxKept = qint64(16) << 20;
    static constexpr qint64 stepsPerByte = 8;
    static constexpr qint64 freeSteps = qint64(1) << 20;

private:
    // A place: `below` levels down from `node` through names nothing is known under (where no
    // link stands, so no way there needs its names).
    struct Place {
        int node = 0;
        qint64 below = 0;
    };
    // A link's way that looked at a node, and the judgement it was part of.
    struct Watch {
        int link;
        int round;
    };
    struct Node {
        int parent = -1;
        int link = -1;
        // A link stands here or below.
        bool holds = false;
        // Owned, or a view into the target that first named it.
        QByteArray name;
        // The links whose ways looked here while nothing stood here, or that followed the link
        // standing here: judged again when that changes.
        std::vector<Watch> watchers;
    };
    struct Link {
        int node = 0;
        QByteArray target;
        std::optional<Place> place;
        // The links followed to resolve it, itself included.
        int followed = 0;
        bool known = false;
        bool busy = false;
        // Bumped when its judgement goes stale, which retires the watches its way left.
        int round = 0;
        int watching = 0;
    };
    // A name in the folder `parent`; hashed with the process's random seed, so that names an
    // archive chooses cannot pile up in one bucket.
    struct Key {
        int parent;
        std::string_view name;
        bool operator==(const Key&) const = default;
        friend std::size_t qHash(const Key& k, std::size_t seed) noexcept {
            return qHashMulti(seed, k.parent, QByteArrayView(k.name.data(), qsizetype(k.name.size())));
        }
    };

    static Verdict targetVerdict(const QByteArray& target);
    // The node of a new link at `relative`, made with the names on its way; the watchers of
    // every node on that way are marked stale into `stale`. -1 when it may not stand there.
    int placeLink(const QByteArray& relative, std::vector<int>* stale);
    int makeNode(int parent, QByteArray name, qint64 ownBytes);
    int newLink(int node, const QByteArray& target);
    std::optional<Place> resolve(int link, int depth);
    std::optional<Place> walk(int reader, Place at, int depth, int* followed);
    bool step(int reader, Place* at, const QByteArray& target, qsizetype from, qsizetype size, int depth,
              int* followed);
    void watch(int node, int reader);
    // Retires the node's watchers, adding the links still watching to `stale`.
    void consume(int node, std::vector<int>* stale);
    // Drops retired watches once they outweigh the live ones.
    void sweep();
    // Notes the first refusal; false.
    bool refuse(Verdict why);

    // The top of the tree comes first, and holds whatever is below it.
    std::vector<Node> nodes_ = std::vector<Node>(1, Node{-1, -1, true, {}, {}});
    std::vector<Link> links_;
    QHash<Key, int> children_;
    Verdict failure_ = Verdict::Inside;
    // Whether ways leave watches (links judged one by one) or not (a whole tree judged once).
    bool watching_ = false;
    qint64 kept_ = 0;
    qint64 steps_ = 0;
    qint64 fed_ = 0;
    qint64 watches_ = 0;
    qint64 liveWatches_ = 0;
};
