/*
 * Follows each link's target name by name through a tree of known names and refuses a set in which
 * some way leaves the top. Links come in one by one, each judged at once, or are gathered and
 * judged together at the end; both paths resolve a link by walking its target, stepping over each
 * name and resolving any link met there. In the first mode ways leave watches on nodes, so that a
 * later link can call back the judgements it may change. Nodes and links refer to each other by
 * index, since their vectors grow. The first refusal is kept and ends further judging.
 */
#include "platform/linux/TreeLinks.h"

#include <algorithm>

namespace {

// What a node, a link and a watch cost as the judge counts them: the structure, its share of the
// name map, and room for the containers' growth.
constexpr qint64 nodeCost = 192;
constexpr qint64 linkCost = 128;
constexpr qint64 watchCost = 16;

// Only a view: the bytes must outlive whatever keeps it.
std::string_view viewOf(const QByteArray& bytes, qsizetype from, qsizetype size) {
    return {bytes.constData() + from, std::size_t(size)};
}

// Calls `each(from, size)` for every "/"-separated name of `path`, empty ones included, until it
// returns false; false then.
template <class Each> bool eachName(const QByteArray& path, Each&& each) {
    // The bound includes the size itself so that a trailing slash yields a last, empty name: "a/"
    // gives (0, 1) and (2, 0). An empty path gives one empty name.
    for (qsizetype from = 0; from <= path.size();) {
        qsizetype end = path.indexOf('/', from);
        if (end < 0) end = path.size();
        if (!each(from, end - from)) return false;
        from = end + 1;
    }
    return true;
}

}  // namespace

TreeLinks::Verdict TreeLinks::add(const QByteArray& relative, const QByteArray& target) {
    if (failure_ != Verdict::Inside) return failure_;
    // Set before any resolving, so that the ways walked below leave their watches.
    watching_ = true;
    if (const Verdict v = targetVerdict(target); v != Verdict::Inside) return failure_ = v;
    std::vector<int> stale;
    const int node = placeLink(relative, &stale);
    if (node < 0) return failure_ = Verdict::Misplaced;
    stale.push_back(newLink(node, target));
    // Whatever followed a stale link is stale too.
    for (std::size_t i = 0; i < stale.size(); ++i) consume(links_[stale[i]].node, &stale);
    // Runs before the cost test, so that retired watches do not count against a tree that could
    // drop them.
    sweep();
    if (kept_ > maxKept) return failure_ = Verdict::TooCostly;
    // All are marked unknown before the first is resolved; otherwise one stale link could build on
    // another's old place.
    for (const int link : stale) links_[link].known = false;
    for (const int link : stale)
        if (!resolve(link, 0)) return failure_;
    return Verdict::Inside;
}

void TreeLinks::insert(const QByteArray& relative, const QByteArray& target) {
    if (failure_ != Verdict::Inside) return;
    if (const Verdict v = targetVerdict(target); v != Verdict::Inside) {
        failure_ = v;
        return;
    }
    // No stale list is passed, since nothing is judged until allStayInside.
    const int node = placeLink(relative, nullptr);
    if (node < 0) {
        failure_ = Verdict::Misplaced;
        return;
    }
    newLink(node, target);
    if (kept_ > maxKept) failure_ = Verdict::TooCostly;
}

bool TreeLinks::allStayInside() {
    if (failure_ != Verdict::Inside) return false;
    // The set is complete now, so no watches are needed, and every place is worked out afresh with
    // all links in view.
    watching_ = false;
    for (Link& link : links_) link.known = false;
    for (int link = 0; link < int(links_.size()); ++link)
        if (!resolve(link, 0)) return false;
    return true;
}

bool TreeLinks::contains(const QByteArray& relative) const {
    int at = 0;
    const bool found = eachName(relative, [&](qsizetype from, qsizetype size) {
        if (size == 0) return true;
        const auto child = children_.constFind(Key{at, viewOf(relative, from, size)});
        if (child == children_.constEnd()) return false;
        at = *child;
        return true;
    });
    // A node may exist merely because a way looked at it, so finding the name is not enough. The
    // path is taken literally: links on it are not followed.
    return found && nodes_[at].link >= 0;
}

QString TreeLinks::refusal(Verdict verdict) {
    switch (verdict) {
    case Verdict::Inside: break;
    case Verdict::Outside: return QStringLiteral("Link leads outside the folder: ");
    case Verdict::Unfollowed:
        return QStringLiteral(
            "Link the system would not follow (a loop, too many links on one way, or a name too "
            "long): ");
    case Verdict::Misplaced: return QStringLiteral("Link inside a link, or in place of a folder of links: ");
    case Verdict::TooCostly: return QStringLiteral("The archive's links take too much to judge, at: ");
    }
    return {};
}

TreeLinks::Verdict TreeLinks::targetVerdict(const QByteArray& target) {
    // Needs the text alone, so a bad target is turned away before the tree changes.
    if (target.startsWith('/')) return Verdict::Outside;
    if (target.isEmpty() || target.size() > maxTarget) return Verdict::Unfollowed;
    const bool fits = eachName(target, [](qsizetype, qsizetype size) { return size <= maxName; });
    return fits ? Verdict::Inside : Verdict::Unfollowed;
}

// Empty names are skipped, so "a//b" and "a/b" are one place. A path with no name at all would be
// the top and is refused, as is a second link at a taken path, where the first has already set
// "holds".
int TreeLinks::placeLink(const QByteArray& relative, std::vector<int>* stale) {
    int at = 0;
    const bool placed = eachName(relative, [&](qsizetype from, qsizetype size) {
        if (size == 0) return true;
        // Nothing is made inside a link.
        if (nodes_[at].link >= 0) return false;
        const auto child = children_.constFind(Key{at, viewOf(relative, from, size)});
        const int next =
            child != children_.constEnd() ? *child : makeNode(at, QByteArray(relative.constData() + from, size), size);
        // Ways that looked here, or below, while nothing stood there: the link may move them.
        consume(next, stale);
        at = next;
        return true;
    });
    // Nor does a link replace a folder holding links.
    if (!placed || at == 0 || nodes_[at].holds) return -1;
    // Stops at the first ancestor already marked, because everything above that one is marked too.
    for (int n = at; n > 0 && !nodes_[n].holds; n = nodes_[n].parent) nodes_[n].holds = true;
    return at;
}

int TreeLinks::makeNode(int parent, QByteArray name, qint64 ownBytes) {
    const int id = int(nodes_.size());
    Node node;
    node.parent = parent;
    node.name = std::move(name);
    nodes_.push_back(std::move(node));
    // The key must view the stored name, not the argument. Its bytes stay where they are when the
    // vector grows, because moving a QByteArray hands over its buffer.
    const QByteArray& kept = nodes_.back().name;
    children_.insert(Key{parent, viewOf(kept, 0, kept.size())}, id);
    kept_ += nodeCost + ownBytes;
    return id;
}

int TreeLinks::newLink(int node, const QByteArray& target) {
    const int id = int(links_.size());
    // A copy of its own: names of nodes may point into it for as long as the judge lives.
    Link link;
    link.node = node;
    link.target = QByteArray(target.constData(), target.size());
    links_.push_back(std::move(link));
    nodes_[node].link = id;
    kept_ += linkCost + target.size();
    // The extra one matches how steps are charged: "a/b" has two names of one byte, each charged
    // one more, 4 in all, which is its size plus one.
    fed_ += target.size() + 1;
    return id;
}

std::optional<TreeLinks::Place> TreeLinks::resolve(int link, int depth) {
    if (links_[link].known) return links_[link].place;
    // A link met again while it is being resolved is a loop.
    if (links_[link].busy || depth >= maxFollowed) {
        refuse(Verdict::Unfollowed);
        return std::nullopt;
    }
    links_[link].busy = true;
    int followed = 1;
    // The way starts in the folder that holds the link, and the count starts at one for the link
    // itself.
    const std::optional<Place> place = walk(link, Place{nodes_[links_[link].node].parent, 0}, depth, &followed);
    Link& l = links_[link];
    l.busy = false;
    l.known = true;
    l.place = place;
    l.followed = followed;
    return place;
}

std::optional<TreeLinks::Place> TreeLinks::walk(int reader, Place at, int depth, int* followed) {
    // This copy shares the link's bytes, so names that step makes as views into them remain valid
    // after the walk.
    const QByteArray target = links_[reader].target;
    // With "d/x" leading to "..", a link "y" to "d/x/.." goes to d, then through x to the top, and
    // is refused at the last "..", though neither target alone climbs out.
    const bool inside = eachName(
        target, [&](qsizetype from, qsizetype size) { return step(reader, &at, target, from, size, depth, followed); });
    if (!inside) return std::nullopt;
    return at;
}

bool TreeLinks::step(int reader, Place* at, const QByteArray& target, qsizetype from, qsizetype size, int depth,
                     int* followed) {
    // Charged for empty names and dots as well, so a target made of slashes is not free. With 1000
    // bytes fed, the limit is 8000 + 1048576 steps.
    steps_ += size + 1;
    if (steps_ > stepsPerByte * fed_ + freeSteps || kept_ > maxKept) return refuse(Verdict::TooCostly);
    const std::string_view name = viewOf(target, from, size);
    if (name.empty() || name == ".") return true;
    if (name == "..") {
        // Unnamed levels are undone first: from two below a node, two ".." reach the node and a
        // third goes to its parent. The top is tested at each step, so a way that leaves and comes
        // back is refused too.
        if (at->below > 0) {
            --at->below;
        } else if (at->node == 0) {
            return refuse(Verdict::Outside);
        } else {
            at->node = nodes_[at->node].parent;
        }
        return true;
    }
    // No link stands below a place nothing is known under: its names need not be kept.
    if (at->below > 0 || !nodes_[at->node].holds) {
        // A link placed deeper later on still calls this way back, through the watch left on the
        // way here.
        ++at->below;
        return true;
    }
    const auto child = children_.constFind(Key{at->node, name});
    if (child == children_.constEnd()) {
        if (!watching_) {
            // With the whole set known, no link can come to stand here, so the name costs no node.
            at->below = 1;
            return true;
        }
        // Counted with zero bytes of its own, as the name is a view into a target already paid
        // for.
        const int made = makeNode(at->node, QByteArray::fromRawData(target.constData() + from, size), 0);
        watch(made, reader);
        *at = Place{made, 0};
        return true;
    }
    const int next = *child;
    const int link = nodes_[next].link;
    if (link < 0) {
        // A node that holds links needs no watch, because placeLink refuses to put a link in its
        // place.
        if (!nodes_[next].holds) watch(next, reader);
        *at = Place{next, 0};
        return true;
    }
    // Should that link be judged again, add finds this reader among its node's watchers and judges
    // it again as well.
    watch(next, reader);
    const std::optional<Place> there = resolve(link, depth + 1);
    if (!there) return false;
    *followed += links_[link].followed;
    // Counts add up along the way, repeats included: a target that passes twice through a link
    // worth 20 comes to 1 + 20 + 20 = 41 and is refused.
    if (*followed > maxFollowed) return refuse(Verdict::Unfollowed);
    *at = *there;
    return true;
}

void TreeLinks::watch(int node, int reader) {
    if (!watching_) return;
    std::vector<Watch>& watchers = nodes_[node].watchers;
    Link& link = links_[reader];
    // Only the newest entry is compared, which catches a way returning to a node before another
    // watches it. Other repeats are stored and counted.
    if (!watchers.empty() && watchers.back().link == reader && watchers.back().round == link.round) return;
    watchers.push_back(Watch{reader, link.round});
    ++link.watching;
    ++watches_;
    ++liveWatches_;
    kept_ += watchCost;
}

void TreeLinks::consume(int node, std::vector<int>* stale) {
    std::vector<Watch> watchers;
    // The list is emptied first, so all its entries leave the totals, whether live or retired.
    watchers.swap(nodes_[node].watchers);
    watches_ -= qint64(watchers.size());
    kept_ -= watchCost * qint64(watchers.size());
    for (const Watch& w : watchers) {
        Link& link = links_[w.link];
        if (w.round != link.round || !stale) continue;
        // Its other watches retire with this one; it leaves new ones when it is judged again.
        ++link.round;
        // All the link's watches stop being live at once, though those on other nodes stay stored.
        // If one of its three is consumed here, the live count drops by 3 and the stored count by
        // 1, leaving two retired for sweep.
        liveWatches_ -= link.watching;
        link.watching = 0;
        stale->push_back(w.link);
    }
}

void TreeLinks::sweep() {
    const qint64 retired = watches_ - liveWatches_;
    // A sweep visits every node and watch, so it waits until enough has piled up to pay for it:
    // with 1000 live watches and 500 nodes, more than 5596 retired ones.
    if (retired <= liveWatches_ + qint64(nodes_.size()) + 4096) return;
    for (Node& node : nodes_) {
        std::erase_if(node.watchers, [this](const Watch& w) { return w.round != links_[w.link].round; });
        node.watchers.shrink_to_fit();
    }
    watches_ = liveWatches_;
    kept_ -= watchCost * retired;
}

bool TreeLinks::refuse(Verdict why) {
    // Later reasons do not replace the first. The false result lets a step refuse and stop its
    // walk in one statement.
    if (failure_ == Verdict::Inside) failure_ = why;
    return false;
}
