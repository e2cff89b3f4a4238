/*
 * Checks a two-dimensional nearest-point tree and the polyline ordering that goes with it. The
 * ordering tests sort a list in place and compare it with a hand-written order or with a slow
 * exhaustive reference, while the tree tests insert polyline ends and then alternate nearest() and
 * consume(), so that each query passes on to the next remaining point. Equal distances must
 * resolve by insertion order in both, otherwise the comparisons with the reference would not be
 * exact. Depth limits guard against the tree degenerating into a chain on sorted or repeated
 * points.
 */
#include "transfer/kdTree.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

typedef QList<QPointF> Polyline;
typedef QList<Polyline> Polylines;
// Lets QTest store whole lists of polylines in data columns and QFETCH read them back.
Q_DECLARE_METATYPE(Polylines)

namespace {

// Greedy nearest-end order by comparing every end with every other; equally
// near ends go to the one inserted first (first point before last point,
// earlier polyline before later).
Polylines bruteForceOrder(const Polylines &input)
{
    struct End {
        QPointF p;
        int index;
        bool isEnd;
        bool used;
    };
    QVector<End> ends;
    // Both ends are read without a check, so every input polyline must hold at least one point.
    for (int i = 0; i < input.size(); ++i) {
        ends.append({input[i].first(), i, false, false});
        ends.append({input[i].last(), i, true, false});
    }
    QVector<bool> placed(input.size(), false);
    Polylines out;
    QPointF pos(0, 0);
    // Each pass uses up one end, so there are two passes per polyline. The second end to come up
    // only gets marked and leaves pos alone.
    for (int q = 0; q < ends.size(); ++q) {
        int best = -1;
        double bestD = std::numeric_limits<double>::infinity();
        for (int e = 0; e < ends.size(); ++e) {
            if (ends[e].used)
                continue;
            const double dx = ends[e].p.x() - pos.x();
            const double dy = ends[e].p.y() - pos.y();
            const double d = dx * dx + dy * dy;
            // The strict comparison keeps the earlier end on a tie. Testing best < 0 accepts the
            // first unused end whatever its distance, so best is a valid index after the loop.
            if (best < 0 || d < bestD) {
                best = e;
                bestD = d;
            }
        }
        ends[best].used = true;
        if (placed[ends[best].index])
            continue;
        Polyline p = input[ends[best].index];
        if (ends[best].isEnd)
            std::reverse(p.begin(), p.end());
        // Taken after the reversal, so the next search starts where this polyline really finishes.
        pos = p.last();
        placed[ends[best].index] = true;
        out.append(p);
    }
    return out;
}

// Walks with its own stack instead of recursion, so even a chain-like tree cannot exhaust the call
// stack. Node depths count from zero, hence the + 1; an empty tree gives 0.
int treeDepth(KdTreeNode *root)
{
    int deepest = 0;
    QVector<KdTreeNode *> stack;
    if (root)
        stack.append(root);
    while (!stack.isEmpty()) {
        KdTreeNode *n = stack.takeLast();
        deepest = qMax(deepest, n->depth + 1);
        if (n->left)
            stack.append(n->left);
        if (n->right)
            stack.append(n->right);
    }
    return deepest;
}

Polyline line(qreal x1, qreal y1, qreal x2, qreal y2)
{
    return Polyline{QPointF(x1, y1), QPointF(x2, y2)};
}

} // namespace

class TestKdTree : public QObject
{
    Q_OBJECT

private slots:
    void ordering_data();
    void ordering();
    void emptyTree();
    void equalPointsGoToFirstInserted();
    void randomAgainstBruteForce_data();
    void randomAgainstBruteForce();
    void sortedHatchStaysShallow();
    void brokenCoordinatesDoNotLoseLines();
};

void TestKdTree::ordering_data()
{
    QTest::addColumn<Polylines>("input");
    QTest::addColumn<Polylines>("expected");

    // Squared distances from the origin are 2 for (1,1), 1800 for (30,30) and 5000 for (50,50), so
    // the second line is entered at its last point and reversed.
    QTest::newRow("nearer polyline first, entered at its nearer end")
        << Polylines{line(50, 50, 60, 60), line(30, 30, 1, 1)}
        << Polylines{line(1, 1, 30, 30), line(50, 50, 60, 60)};

    const Polyline outline{QPointF(20, 20), QPointF(40, 20), QPointF(40, 40), QPointF(20, 40), QPointF(20, 20)};
    // Both ends lie at (20,20); the tie goes to the first point, which means no reversal.
    QTest::newRow("closed outline keeps its direction") << Polylines{outline} << Polylines{outline};

    QTest::newRow("single polyline reversed") << Polylines{line(80, 80, 5, 5)} << Polylines{line(5, 5, 80, 80)};

    QTest::newRow("shared first point: earlier polyline first")
        << Polylines{line(10, 10, 50, 10), line(10, 10, 10, 50)}
        << Polylines{line(10, 10, 50, 10), line(10, 10, 10, 50)};
    QTest::newRow("shared first point, list swapped")
        << Polylines{line(10, 10, 10, 50), line(10, 10, 50, 10)}
        << Polylines{line(10, 10, 10, 50), line(10, 10, 50, 10)};

    QTest::newRow("no polylines") << Polylines() << Polylines();

    // An empty polyline has no end to search for, yet it must survive the sort, behind those that
    // have points.
    QTest::newRow("single points and empty polylines")
        << Polylines{Polyline{QPointF(9, 9)}, Polyline(), Polyline{QPointF(1, 1)}}
        << Polylines{Polyline{QPointF(1, 1)}, Polyline{QPointF(9, 9)}, Polyline()};

    // After the first line the position is (10,1). The end (10,2) is 1 away and (0,2) is farther,
    // so the second line is reversed and finishes at x = 0, next to the third line's start.
    QTest::newRow("hatch runs back and forth")
        << Polylines{line(0, 1, 10, 1), line(0, 2, 10, 2), line(0, 3, 10, 3)}
        << Polylines{line(0, 1, 10, 1), line(10, 2, 0, 2), line(0, 3, 10, 3)};
}

void TestKdTree::ordering()
{
    QFETCH(Polylines, input);
    QFETCH(Polylines, expected);
    sortPolylinesByNearest(input);
    QCOMPARE(input, expected);
}

void TestKdTree::emptyTree()
{
    KdTree tree;
    const QPair<KdTreeNode *, double> r = tree.nearest(QPointF(3, 4), true);
    QVERIFY(!r.first);
    QVERIFY(std::isinf(r.second) && r.second > 0);

    // Consumed everywhere answers like empty when skipping, but not otherwise.
    tree.insert(QPointF(1, 1), new ST_POLYLINE_END{0, false});
    tree.consume(tree.nearest(QPointF(0, 0), true).first);
    QVERIFY(!tree.nearest(QPointF(0, 0), true).first);
    const QPair<KdTreeNode *, double> all = tree.nearest(QPointF(0, 0), false);
    QVERIFY(all.first);
    // The distance is squared: 1 + 1 for (1,1) seen from the origin.
    QCOMPARE(all.second, 2.0);
}

void TestKdTree::equalPointsGoToFirstInserted()
{
    KdTree tree;
    const int count = 1000;
    for (int i = 0; i < count; ++i)
        tree.insert(QPointF(i % 2 ? 7.0 : 5.0, 5.0), new ST_POLYLINE_END{i, false});
    // Every query from (4, 5) finds the remaining (5, 5) points in insertion
    // order, then the (7, 5) ones.
    QVector<int> seen;
    for (int i = 0; i < count; ++i) {
        KdTreeNode *n = tree.nearest(QPointF(4, 5), true).first;
        QVERIFY(n);
        seen.append(n->payload->index);
        tree.consume(n);
    }
    QVector<int> expected;
    for (int i = 0; i < count; i += 2)
        expected.append(i);
    for (int i = 1; i < count; i += 2)
        expected.append(i);
    QCOMPARE(seen, expected);
    // 1000 nodes need at least 10 levels (1023 places), so one spare level is allowed. With only
    // two distinct points, this holds only if equal points spread over both sides of a split.
    QVERIFY(treeDepth(tree.rootNode()) <= 11);
}

void TestKdTree::randomAgainstBruteForce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("grid"); // integer coordinates: many equal distances
    QTest::newRow("1") << 1 << false;
    QTest::newRow("7") << 7 << false;
    QTest::newRow("300") << 300 << false;
    QTest::newRow("2000") << 2000 << false;
    QTest::newRow("300 on a grid") << 300 << true;
    QTest::newRow("2000 on a grid") << 2000 << true;
}

void TestKdTree::randomAgainstBruteForce()
{
    QFETCH(int, count);
    QFETCH(bool, grid);
    // A fixed seed per data row makes a failure repeatable; the generator lives outside the loop,
    // so the five rounds get different input.
    QRandomGenerator rng(quint32(count * 31 + (grid ? 7 : 0)));
    // The grid has just 12 x 12 positions, so 2000 polylines must share many ends.
    auto coord = [&]() { return grid ? qreal(rng.bounded(12)) : rng.generateDouble() * 300.0; };
    for (int round = 0; round < 5; ++round) {
        Polylines input;
        for (int i = 0; i < count; ++i) {
            Polyline p;
            // One to four points, never none, as bruteForceOrder() requires.
            const int points = 1 + rng.bounded(4);
            for (int k = 0; k < points; ++k)
                p.append(QPointF(coord(), coord()));
            input.append(p);
        }
        // Must run before the sort, which overwrites input.
        const Polylines expected = bruteForceOrder(input);
        sortPolylinesByNearest(input);
        QCOMPARE(input, expected);
    }
}

void TestKdTree::sortedHatchStaysShallow()
{
    // Hatch lines come sorted by y; a tree built in insertion order would be a
    // chain of this length.
    const int count = 200000;
    Polylines input;
    input.reserve(count);
    for (int i = 0; i < count; ++i)
        input.append(line(10, 10 + i * 0.1, 110, 10 + i * 0.1));

    KdTree tree;
    for (int i = 0; i < count; ++i) {
        tree.insert(input[i].first(), new ST_POLYLINE_END{i, false});
        tree.insert(input[i].last(), new ST_POLYLINE_END{i, true});
    }
    // 400000 nodes need at least 19 levels (524287 places); 20 leaves one spare.
    QVERIFY(treeDepth(tree.rootNode()) <= 20);

    sortPolylinesByNearest(input);
    QCOMPARE(input.size(), count);
    for (int i = 0; i < count; ++i) {
        const qreal y = 10 + i * 0.1;
        // Odd lines are reversed, since each starts on the side where the previous one finished.
        const Polyline expected = i % 2 ? line(110, y, 10, y) : line(10, y, 110, y);
        if (input[i] != expected)
            QFAIL(qPrintable(QStringLiteral("line %1 out of order").arg(i)));
    }
}

void TestKdTree::brokenCoordinatesDoNotLoseLines()
{
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const qreal inf = std::numeric_limits<qreal>::infinity();
    Polylines input{line(nan, 0, 5, 5), line(inf, inf, -inf, 3), line(1, 1, 2, 2)};
    sortPolylinesByNearest(input);
    QCOMPARE(input.size(), 3);
    // The only line with two finite ends starts nearest the origin; from (2,2) the next finite end
    // is (5,5), and the line without any comes last.
    QCOMPARE(input[0], line(1, 1, 2, 2));
    QCOMPARE(input[1].first(), QPointF(5, 5)); // reversed: its other end is no number
    // NaN never equals itself, so a plain comparison could not check this.
    QVERIFY(std::isnan(input[1].last().x()));
    QCOMPARE(input[2].first().x(), inf);
}

QTEST_APPLESS_MAIN(TestKdTree)
#include "tst_kdTree.moc"
