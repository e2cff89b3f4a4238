#ifndef KDTREE_H
#define KDTREE_H

#include <QList>
#include <QPair>
#include <QPointF>

#include <deque>
#include <vector>

// One end of a polyline in the list being ordered.
struct ST_POLYLINE_END {
    int index;  // position of the polyline in the list
    bool isEnd; // false: its first point, true: its last point
};

// Index names of KdTreeNode::bounds.
enum EN_KD_BOUNDS {
    KD_BOUNDS_MIN_X = 0,
    KD_BOUNDS_MIN_Y = 1,
    KD_BOUNDS_MAX_X = 2,
    KD_BOUNDS_MAX_Y = 3
};

struct KdTreeNode {
    QPointF point;
    ST_POLYLINE_END *payload = nullptr; // owned; null once consumed
    KdTreeNode *left = nullptr;         // before this node by (coordinate on axis, insertion order)
    KdTreeNode *right = nullptr;        // after it
    int axis = 0;                       // 0 splits on x, 1 on y
    int depth = 0;
    double bounds[4] = {0, 0, 0, 0};    // box of every point of the subtree

    // Bookkeeping that lets queries skip consumed parts of the tree.
    KdTreeNode *parent = nullptr;
    int order = 0;                      // insertion position; the earlier wins a tie
    int liveCount = 0;                  // unconsumed nodes in the subtree
    double liveBounds[4] = {0, 0, 0, 0}; // box of those nodes (valid when liveCount > 0)
};

// 2-D search tree over polyline ends.
//
// Points are collected by insert() and the tree is built balanced (median
// splits) before the next query, so sorted input (hatch lines ordered by y)
// does not degrade into a chain. Every query returns the nearest point; of
// equally near points the one inserted first.
class KdTree
{
public:
    KdTree();
    ~KdTree();
    KdTree(const KdTree &) = delete;
    KdTree &operator=(const KdTree &) = delete;

    // Takes ownership of the payload.
    void insert(const QPointF &point, ST_POLYLINE_END *payload);

    // The nearest node and its squared distance; no node and +infinity when
    // the tree holds no (unconsumed, with skipConsumed) node.
    QPair<KdTreeNode *, double> nearest(const QPointF &query, bool skipConsumed);

    // Releases the node's payload and clears it; the node stays in the tree.
    void consume(KdTreeNode *node);

    KdTreeNode *rootNode();
    int size() const { return static_cast<int>(m_nodes.size()); }

private:
    void build();
    KdTreeNode *buildRange(int lo, int hi, int depth, KdTreeNode *parent);
    void refreshLive(KdTreeNode *node);

    KdTreeNode *root;
    std::deque<KdTreeNode> m_nodes; // stable addresses; owns every node
    std::vector<KdTreeNode *> m_scratch;
    bool m_dirty;
};

// Puts the polylines into travel order from the work-area origin: each next
// polyline is the one with an end nearest to where the head stands, drawn from
// that end (reversed when entered at its last point).
void sortPolylinesByNearest(QList<QList<QPointF>> &polylines);

// The same order for polylines given only by their ends: ends[2 i] is the
// first and ends[2 i + 1] the last point of polyline i. Lists each polyline
// once in travel order, with isEnd set when it is entered at its last point.
std::vector<ST_POLYLINE_END> nearestEndOrder(const std::vector<QPointF> &ends);

#endif // KDTREE_H
