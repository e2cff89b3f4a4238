#include "kdTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double kInfinity = std::numeric_limits<double>::infinity();

inline double coordinate(const QPointF &p, int axis)
{
    return axis == 0 ? p.x() : p.y();
}

// The median split's order on (coordinate, insertion order): a total order, so
// equal points still halve the range. A coordinate that is not a number sorts
// after every other one; a comparison that is no order could make the
// selection run past the range.
inline bool splitsBefore(double ca, int orderA, double cb, int orderB)
{
    if (std::isnan(ca) != std::isnan(cb))
        return std::isnan(cb);
    if (ca < cb)
        return true;
    if (cb < ca)
        return false;
    return orderA < orderB;
}

inline void setBox(double box[4], const QPointF &p)
{
    box[KD_BOUNDS_MIN_X] = box[KD_BOUNDS_MAX_X] = p.x();
    box[KD_BOUNDS_MIN_Y] = box[KD_BOUNDS_MAX_Y] = p.y();
}

inline void widenBox(double box[4], const double other[4])
{
    box[KD_BOUNDS_MIN_X] = std::min(box[KD_BOUNDS_MIN_X], other[KD_BOUNDS_MIN_X]);
    box[KD_BOUNDS_MIN_Y] = std::min(box[KD_BOUNDS_MIN_Y], other[KD_BOUNDS_MIN_Y]);
    box[KD_BOUNDS_MAX_X] = std::max(box[KD_BOUNDS_MAX_X], other[KD_BOUNDS_MAX_X]);
    box[KD_BOUNDS_MAX_Y] = std::max(box[KD_BOUNDS_MAX_Y], other[KD_BOUNDS_MAX_Y]);
}

// Squared distance from q to the box; 0 inside it. Never larger than the
// squared distance to any point of the box, rounding included.
inline double boxDistance(const QPointF &q, const double box[4])
{
    double dx = 0.0;
    if (q.x() < box[KD_BOUNDS_MIN_X])
        dx = box[KD_BOUNDS_MIN_X] - q.x();
    else if (q.x() > box[KD_BOUNDS_MAX_X])
        dx = q.x() - box[KD_BOUNDS_MAX_X];
    double dy = 0.0;
    if (q.y() < box[KD_BOUNDS_MIN_Y])
        dy = box[KD_BOUNDS_MIN_Y] - q.y();
    else if (q.y() > box[KD_BOUNDS_MAX_Y])
        dy = q.y() - box[KD_BOUNDS_MAX_Y];
    return dx * dx + dy * dy;
}

struct Best {
    KdTreeNode *node = nullptr;
    double distance = kInfinity;
};

// Nearer first, then earlier inserted; a distance that is not a number
// (coordinates out of range) ranks after every real one.
inline bool isBetter(double d, int order, const Best &best)
{
    if (!best.node)
        return true;
    const bool dNan = std::isnan(d);
    const bool bestNan = std::isnan(best.distance);
    if (dNan || bestNan) {
        if (dNan && bestNan)
            return order < best.node->order;
        return bestNan;
    }
    return d < best.distance || (d == best.distance && order < best.node->order);
}

void search(KdTreeNode *n, const QPointF &q, bool skipConsumed, Best &best)
{
    // Depth is logarithmic: the tree is built balanced.
    const double *box = n->bounds;
    if (skipConsumed) {
        if (n->liveCount == 0)
            return;
        box = n->liveBounds;
    }
    if (best.node && boxDistance(q, box) > best.distance)
        return;

    if (!skipConsumed || n->payload) {
        const double dx = n->point.x() - q.x();
        const double dy = n->point.y() - q.y();
        const double d = dx * dx + dy * dy;
        if (isBetter(d, n->order, best)) {
            best.node = n;
            best.distance = d;
        }
    }
    const double b = coordinate(q, n->axis) - coordinate(n->point, n->axis);
    KdTreeNode *nearChild = b <= 0 ? n->left : n->right;
    KdTreeNode *farChild = b <= 0 ? n->right : n->left;
    if (nearChild)
        search(nearChild, q, skipConsumed, best);
    if (farChild)
        search(farChild, q, skipConsumed, best);
}

} // namespace

KdTree::KdTree() : root(nullptr), m_dirty(false)
{
}

KdTree::~KdTree()
{
    for (KdTreeNode &node : m_nodes)
        delete node.payload;
}

void KdTree::insert(const QPointF &point, ST_POLYLINE_END *payload)
{
    m_nodes.emplace_back();
    KdTreeNode &node = m_nodes.back();
    node.point = point;
    node.payload = payload;
    node.order = static_cast<int>(m_nodes.size()) - 1;
    setBox(node.bounds, point);
    m_dirty = true;
}

KdTreeNode *KdTree::rootNode()
{
    if (m_dirty)
        build();
    return root;
}

void KdTree::build()
{
    m_dirty = false;
    m_scratch.clear();
    m_scratch.reserve(m_nodes.size());
    for (KdTreeNode &node : m_nodes)
        m_scratch.push_back(&node);
    root = buildRange(0, static_cast<int>(m_scratch.size()), 0, nullptr);
    m_scratch.clear();
    m_scratch.shrink_to_fit();
}

KdTreeNode *KdTree::buildRange(int lo, int hi, int depth, KdTreeNode *parent)
{
    if (lo >= hi)
        return nullptr;
    const int axis = depth % 2;
    const int mid = lo + (hi - lo) / 2;
    std::nth_element(m_scratch.begin() + lo, m_scratch.begin() + mid, m_scratch.begin() + hi,
                     [axis](const KdTreeNode *a, const KdTreeNode *b) {
                         return splitsBefore(coordinate(a->point, axis), a->order,
                                             coordinate(b->point, axis), b->order);
                     });
    KdTreeNode *node = m_scratch[mid];
    node->axis = axis;
    node->depth = depth;
    node->parent = parent;
    node->left = buildRange(lo, mid, depth + 1, node);
    node->right = buildRange(mid + 1, hi, depth + 1, node);
    setBox(node->bounds, node->point);
    if (node->left)
        widenBox(node->bounds, node->left->bounds);
    if (node->right)
        widenBox(node->bounds, node->right->bounds);
    refreshLive(node);
    return node;
}

void KdTree::refreshLive(KdTreeNode *node)
{
    int count = 0;
    if (node->payload) {
        setBox(node->liveBounds, node->point);
        count = 1;
    }
    for (KdTreeNode *child : {node->left, node->right}) {
        if (!child || child->liveCount == 0)
            continue;
        if (count == 0)
            std::copy(child->liveBounds, child->liveBounds + 4, node->liveBounds);
        else
            widenBox(node->liveBounds, child->liveBounds);
        count += child->liveCount;
    }
    node->liveCount = count;
}

QPair<KdTreeNode *, double> KdTree::nearest(const QPointF &query, bool skipConsumed)
{
    if (m_dirty)
        build();
    Best best;
    if (root)
        search(root, query, skipConsumed, best);
    return qMakePair(best.node, best.node ? best.distance : kInfinity);
}

void KdTree::consume(KdTreeNode *node)
{
    if (!node || !node->payload)
        return;
    delete node->payload;
    node->payload = nullptr;
    if (m_dirty)
        return; // the next build counts it
    for (KdTreeNode *n = node; n; n = n->parent)
        refreshLive(n);
}

namespace {

// The tree of nearestEndOrder, flat: the ends sit in one array, and the
// subtree of the range [lo, hi) has its root at the middle position, its
// halves left and right of it, so that no node needs pointers. Each node keeps
// the box of its subtree's ends and the count of those still waiting. An end's number
// is its position in the input, 2 i or 2 i + 1 (the insertion order of a
// KdTree built the same way): of equally near ends the lower number wins, as
// there.
struct FlatEnd {
    double x;
    double y;
    double box[4];  // box of all the subtree's ends
    int number;
    int count;      // waiting ends in the subtree
    bool waiting;
};

class FlatEndTree
{
public:
    FlatEndTree(const QPointF *ends, size_t size)
    {
        // Split on small keys; the nodes take their places afterwards.
        std::vector<Key> keys(size);
        for (size_t i = 0; i < size; ++i)
            keys[i] = Key{ends[i].x(), ends[i].y(), int(i)};
        split(keys, 0, int(size), 0);
        m_nodes.resize(size);
        m_where.resize(size);
        for (size_t i = 0; i < size; ++i) {
            FlatEnd &e = m_nodes[i];
            e.x = keys[i].x;
            e.y = keys[i].y;
            e.number = keys[i].number;
            e.count = 1;
            e.waiting = true;
            m_where[size_t(e.number)] = int(i);
        }
        refreshAll(0, int(size));
    }

    // The number of the waiting end nearest to q (lowest number of equals), or -1.
    int nearest(const QPointF &q) const
    {
        Found best;
        if (!m_nodes.empty())
            search(0, int(m_nodes.size()), 0, q, best);
        return best.at < 0 ? -1 : m_nodes[size_t(best.at)].number;
    }

    // Retires an end: the counts on its way from the root drop by one. The
    // boxes stay those of all the subtree's ends, a bound that holds as well
    // and costs nothing to keep; an emptied subtree is skipped by its count.
    void remove(int number)
    {
        const int at = m_where[size_t(number)];
        m_nodes[size_t(at)].waiting = false;
        int lo = 0;
        int hi = int(m_nodes.size());
        for (;;) {
            const int mid = lo + (hi - lo) / 2;
            --m_nodes[size_t(mid)].count;
            if (at == mid)
                break;
            if (at < mid)
                hi = mid;
            else
                lo = mid + 1;
        }
    }

private:
    struct Found {
        int at = -1;
        double distance = std::numeric_limits<double>::infinity();
    };

    static double coordinate(const FlatEnd &e, int axis) { return axis == 0 ? e.x : e.y; }

    struct Key {
        double x;
        double y;
        int number;
    };

    static double keyCoordinate(const Key &k, int axis) { return axis == 0 ? k.x : k.y; }

    static void split(std::vector<Key> &keys, int lo, int hi, int depth)
    {
        if (lo >= hi)
            return;
        const int axis = depth % 2;
        const int mid = lo + (hi - lo) / 2;
        std::nth_element(keys.begin() + lo, keys.begin() + mid, keys.begin() + hi,
                         [axis](const Key &a, const Key &b) {
                             return splitsBefore(keyCoordinate(a, axis), a.number,
                                                 keyCoordinate(b, axis), b.number);
                         });
        split(keys, lo, mid, depth + 1);
        split(keys, mid + 1, hi, depth + 1);
    }

    void refreshAll(int lo, int hi)
    {
        if (lo >= hi)
            return;
        const int mid = lo + (hi - lo) / 2;
        refreshAll(lo, mid);
        refreshAll(mid + 1, hi);
        refresh(lo, hi, mid);
    }

    // The box and count of [lo, hi) from its root and its halves' roots.
    void refresh(int lo, int hi, int mid)
    {
        FlatEnd &n = m_nodes[size_t(mid)];
        int count = 0;
        if (n.waiting) {
            n.box[KD_BOUNDS_MIN_X] = n.box[KD_BOUNDS_MAX_X] = n.x;
            n.box[KD_BOUNDS_MIN_Y] = n.box[KD_BOUNDS_MAX_Y] = n.y;
            count = 1;
        }
        const int halves[2][2] = {{lo, mid}, {mid + 1, hi}};
        for (const auto &h : halves) {
            if (h[0] >= h[1])
                continue;
            const FlatEnd &child = m_nodes[size_t(h[0] + (h[1] - h[0]) / 2)];
            if (child.count == 0)
                continue;
            if (count == 0)
                std::copy(child.box, child.box + 4, n.box);
            else
                widenBox(n.box, child.box);
            count += child.count;
        }
        n.count = count;
    }

    // Whether [lo, hi) may hold an end nearer than the best so far.
    bool worthVisiting(int lo, int hi, const QPointF &q, const Found &best) const
    {
        if (lo >= hi)
            return false;
        const FlatEnd &n = m_nodes[size_t(lo + (hi - lo) / 2)];
        if (n.count == 0)
            return false;
        return best.at < 0 || !(boxDistance(q, n.box) > best.distance);
    }

    void search(int lo, int hi, int depth, const QPointF &q, Found &best) const
    {
        if (!worthVisiting(lo, hi, q, best))
            return;
        visit(lo, hi, depth, q, best);
    }

    // Searches [lo, hi), which worthVisiting let through.
    void visit(int lo, int hi, int depth, const QPointF &q, Found &best) const
    {
        const int mid = lo + (hi - lo) / 2;
        const FlatEnd &n = m_nodes[size_t(mid)];
        if (n.waiting) {
            const double dx = n.x - q.x();
            const double dy = n.y - q.y();
            const double d = dx * dx + dy * dy;
            if (isBetter(d, n.number, best))
                best = Found{mid, d};
        }
        const int axis = depth % 2;
        const double b = (axis == 0 ? q.x() : q.y()) - coordinate(n, axis);
        const int nearLo = b <= 0 ? lo : mid + 1;
        const int nearHi = b <= 0 ? mid : hi;
        const int farLo = b <= 0 ? mid + 1 : lo;
        const int farHi = b <= 0 ? hi : mid;
        if (worthVisiting(nearLo, nearHi, q, best))
            visit(nearLo, nearHi, depth + 1, q, best);
        if (worthVisiting(farLo, farHi, q, best))
            visit(farLo, farHi, depth + 1, q, best);
    }

    // As isBetter above, on numbers in place of nodes.
    bool isBetter(double d, int number, const Found &best) const
    {
        if (best.at < 0)
            return true;
        const int bestNumber = m_nodes[size_t(best.at)].number;
        const bool dNan = std::isnan(d);
        const bool bestNan = std::isnan(best.distance);
        if (dNan || bestNan) {
            if (dNan && bestNan)
                return number < bestNumber;
            return bestNan;
        }
        return d < best.distance || (d == best.distance && number < bestNumber);
    }

    std::vector<FlatEnd> m_nodes;
    std::vector<int> m_where; // number -> position in m_nodes
};

} // namespace

// Each step takes the waiting end nearest to the head, the lowest number of
// equally near ones, and retires both ends of its polyline: the choice a
// KdTree over the same ends makes when it skips the ends of drawn polylines.
std::vector<ST_POLYLINE_END> nearestEndOrder(const std::vector<QPointF> &ends)
{
    const int n = int(ends.size() / 2);
    std::vector<ST_POLYLINE_END> order;
    if (n == 0)
        return order;
    FlatEndTree tree(ends.data(), size_t(2 * n));
    order.reserve(size_t(n));
    QPointF position(0.0, 0.0);
    for (int k = 0; k < n; ++k) {
        const int number = tree.nearest(position);
        if (number < 0)
            break;
        const int index = number / 2;
        const bool isEnd = (number % 2) != 0;
        tree.remove(2 * index);
        tree.remove(2 * index + 1);
        order.push_back(ST_POLYLINE_END{index, isEnd});
        // The head ends up at the far end: the first point of a reversed polyline.
        position = ends[size_t(2 * index + (isEnd ? 0 : 1))];
    }
    return order;
}

void sortPolylinesByNearest(QList<QList<QPointF>> &polylines)
{
    const int n = polylines.size();
    if (n == 0)
        return;
    std::vector<int> index;
    std::vector<QPointF> ends;
    index.reserve(size_t(n));
    ends.reserve(size_t(2 * n));
    for (int i = 0; i < n; ++i) {
        const QList<QPointF> &p = polylines.at(i);
        if (p.isEmpty())
            continue; // nothing to draw; kept at the end
        index.push_back(i);
        ends.push_back(p.first());
        ends.push_back(p.last());
    }
    const std::vector<ST_POLYLINE_END> order = nearestEndOrder(ends);

    const QList<QList<QPointF>> source = polylines;
    std::vector<char> placed(static_cast<size_t>(n), 0);
    int k = 0;
    for (const ST_POLYLINE_END &entry : order) {
        const int i = index[size_t(entry.index)];
        QList<QPointF> p = source.at(i);
        if (entry.isEnd)
            std::reverse(p.begin(), p.end());
        polylines[k++] = p;
        placed[static_cast<size_t>(i)] = 1;
    }
    for (int i = 0; i < n; ++i) {
        if (!placed[static_cast<size_t>(i)])
            polylines[k++] = source.at(i);
    }
}
