/*
 * Exercises a frame that wraps a preview image and can be moved, resized and turned, checking that
 * its position, size, angle, scale and transform stay consistent. A typical test builds a frame
 * from a fake parser, gives it a known geometry through place(), then calls a frame method or
 * drives the mouse over a scene, and reads the numbers back. Geometry is held unrotated, as a
 * top-left position plus a size, with the angle applied about the centre. Tests share no state:
 * each builds its own frame, held by a unique_ptr when it stays outside a scene.
 */
#include "documentTestSupport.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/sizeGrip.h"
#include "graphics/vectorImageItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QtTest>

#include <memory>

using TestSupport::FakeParser;
using TestSupport::SceneMouse;

namespace {
// A frame around a w x h mm preview (FakeParser px are mm at 25.4 dpi).
GraphicsFlexibleFrame *makeFrame(qreal w, qreal h, int type = IMAGE_TYPE_VECTOR)
{
    // The parser is gone when this function returns, so the preview item has to take what it needs
    // while it is being constructed. The caller owns the returned frame.
    FakeParser parser(w, h, 25.4, type);
    GraphicsFlexibleFrame *frame = new GraphicsFlexibleFrame(new VectorImageItem(&parser));
    if (type == IMAGE_TYPE_RASTER)
        frame->disableRotation();
    return frame;
}

// Puts the frame into a known state. Position, size and angle are set first because the three
// calls after them work from those values: centre from position and size, scale from size against
// base size, and the transform from the results.
void place(GraphicsFlexibleFrame *f, double x, double y, double w, double h, double angle)
{
    f->setPosX(x);
    f->setPosY(y);
    f->setWidth(w);
    f->setHeight(h);
    f->setAngle(angle);
    f->updateCenter();
    f->updateScale();
    f->applyTransform();
}

// Finds a grip by its code among the frame's children. The type is tested before the cast because
// the preview is a child too and is no SizeGrip. Returns null when the frame has no such grip,
// which the raster test relies on; a caller that dereferences the result must ask for a grip that
// exists.
SizeGrip *grip(GraphicsFlexibleFrame *f, int code)
{
    for (QGraphicsItem *c : f->childItems()) {
        if (c->type() == ITEM_TYPE_SIZE_GRIP && static_cast<SizeGrip *>(c)->getCode() == code)
            return static_cast<SizeGrip *>(c);
    }
    return nullptr;
}

int gripCount(GraphicsFlexibleFrame *f)
{
    int n = 0;
    for (QGraphicsItem *c : f->childItems())
        n += c->type() == ITEM_TYPE_SIZE_GRIP;
    return n;
}

// An absolute tolerance, unlike QCOMPARE on doubles, which is relative and so accepts nothing but
// an exact zero when zero is expected. Sines, cosines and sums such as 30 - 0.01 need this form.
bool near(double a, double b) { return qAbs(a - b) < 1e-9; }
} // namespace

// Qt Test runs the private slots one after another; a slot ending in _data fills the table from
// which the slot of the same name is run once per row.
class TestGraphicsFrame : public QObject
{
    Q_OBJECT
private slots:
    void typeNumbers()
    {
        std::unique_ptr<GraphicsFlexibleFrame> f(makeFrame(10, 10));
        // Qt reserves item types from 65536 (QGraphicsItem::UserType) for applications, so these
        // are that base plus 10, 2 and 11. The literals pin the values themselves, which a
        // comparison with the constants would not.
        QCOMPARE(f->type(), 65546);
        QCOMPARE(f->getItem()->type(), 65538);
        QCOMPARE(grip(f.get(), GRIP_TOP)->type(), 65547);
        // The grips are made in a fixed order, ahead of the wrapped preview.
        QList<int> codes;
        for (QGraphicsItem *c : f->childItems()) {
            if (c->type() == ITEM_TYPE_SIZE_GRIP)
                codes << static_cast<SizeGrip *>(c)->getCode();
        }
        // childItems() sorts by stacking order, so this list depends on z-values as well as on the
        // order of creation.
        QCOMPARE(codes, QList<int>({9, 1, 3, 2, 6, 4, 12, 8, 0}));
    }

    void sixNumbers_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("angle");
        QTest::newRow("unrotated") << 10.0 << 20.0 << 40.0 << 20.0 << 0.0;
        QTest::newRow("scaled") << 5.0 << 7.0 << 80.0 << 10.0 << 0.0;
        QTest::newRow("30 degrees") << 10.0 << 20.0 << 40.0 << 20.0 << 30.0;
        QTest::newRow("90 degrees scaled") << 10.0 << 20.0 << 80.0 << 60.0 << 90.0;
        QTest::newRow("-135 degrees") << -3.0 << 4.0 << 20.0 << 40.0 << -135.0;
    }

    // The six numbers follow from position, size and rotation about the centre,
    // and they place the base rect where the frame shows it.
    void sixNumbers()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(double, angle);
        std::unique_ptr<GraphicsFlexibleFrame> f(makeFrame(40, 20));
        place(f.get(), x, y, w, h, angle);

        // The scale is measured against the 40 x 20 base. In the row "90 degrees scaled", 80 x 60
        // gives sx = 2 and sy = 3, with the centre at (50, 50).
        const double sx = w / 40, sy = h / 20;
        const double rad = qDegreesToRadians(angle);
        const double cx = x + w / 2, cy = y + h / 2;
        QVERIFY(near(f->transformM11(), sx * cos(rad)));
        QVERIFY(near(f->transformM12(), sx * sin(rad)));
        QVERIFY(near(f->transformM21(), -sy * sin(rad)));
        QVERIFY(near(f->transformM22(), sy * cos(rad)));
        // The translation is where the base rect's origin lands: the unrotated top-left corner
        // turned about the centre. For "90 degrees scaled" that is (50 + 30, 50 - 40) = (80, 10),
        // and the base centre (20, 10) then maps to (-3 * 10 + 80, 2 * 20 + 10) = (50, 50).
        QVERIFY(near(f->transformDx(), cx + (x - cx) * cos(rad) - (y - cy) * sin(rad)));
        QVERIFY(near(f->transformDy(), cy + (x - cx) * sin(rad) + (y - cy) * cos(rad)));
        // The centre of the base rect lands on the frame's centre.
        const QPointF c = f->transform().map(QPointF(20, 10));
        QVERIFY(near(c.x(), cx) && near(c.y(), cy));
    }

    void ninetyDegreesIsExact()
    {
        std::unique_ptr<GraphicsFlexibleFrame> f(makeFrame(40, 20));
        place(f.get(), 0, 0, 80, 60, 90);
        // QCOMPARE against 0.0 passes for an exact zero only. A cosine taken of 90 degrees in
        // radians leaves about 6e-17, so right angles need exact values in the transform.
        QCOMPARE(f->transformM11(), 0.0);
        QCOMPARE(f->transformM12(), 2.0);
        QCOMPARE(f->transformM21(), -3.0);
        QCOMPARE(f->transformM22(), 0.0);
    }

    void previewMinimumSize()
    {
        // The preview is 3 mm wide but the frame is raised to 5 mm. The base rect takes the raised
        // width too, so the scale stays 1 rather than 5/3 and the preview keeps its true size at
        // the left edge.
        std::unique_ptr<GraphicsFlexibleFrame> f(makeFrame(3, 40));
        QCOMPARE(f->getWidth(), 5.0);
        QCOMPARE(f->getHeight(), 40.0);
        QCOMPARE(f->getScaleX(), 1.0);
        QCOMPARE(f->getScaleY(), 1.0);
        const QRectF preview = f->getItem()->sceneBoundingRect();
        QVERIFY(near(preview.width(), 3.0));
        QVERIFY(near(preview.left(), 0.0));
        QCOMPARE(f->getBaseRect(), QRectF(0, 0, 5, 40));
    }

    void resizeOperations_data()
    {
        // The op number selects a resize method in the switch of resizeOperations(). The argument
        // is the new place of the dragged edge or corner, not a distance; side operations read
        // just one of its coordinates.
        QTest::addColumn<int>("op");
        QTest::addColumn<QPointF>("arg");
        QTest::addColumn<QRectF>("expected");
        // Start: (10, 10) 20 x 10.
        QTest::newRow("top") << 0 << QPointF(0, 8) << QRectF(10, 8, 20, 12);
        QTest::newRow("right") << 1 << QPointF(35, 0) << QRectF(10, 10, 25, 10);
        QTest::newRow("bottom") << 2 << QPointF(0, 25) << QRectF(10, 10, 20, 15);
        QTest::newRow("left") << 3 << QPointF(5, 0) << QRectF(5, 10, 25, 10);
        // The opposite corner stays put, here (30, 20). The four plain corner rows use points on
        // the 2:1 diagonal, 2 mm sideways for 1 mm up or down, so both coordinates ask for the
        // same size.
        QTest::newRow("top-left") << 4 << QPointF(8, 9) << QRectF(8, 9, 22, 11);
        QTest::newRow("top-right") << 5 << QPointF(32, 9) << QRectF(10, 9, 22, 11);
        QTest::newRow("bottom-right") << 6 << QPointF(32, 21) << QRectF(10, 10, 22, 11);
        QTest::newRow("bottom-left") << 7 << QPointF(8, 21) << QRectF(8, 10, 22, 11);
        // The ratio rule: the smaller side becomes 0.01, the other follows.
        QTest::newRow("right to 0.005") << 1 << QPointF(10.005, 0) << QRectF(10, 10, 0.01, 20);
        // Past the opposite edge the side stops at the minimum; no mirroring.
        QTest::newRow("right past left") << 1 << QPointF(0, 0) << QRectF(10, 10, 0.01, 10);
        // The right edge is fixed at 30, so the minimum width of 0.01 puts x at 29.99. In contrast
        // to the 0.005 row, where doubling the width to 0.01 also doubles the height from 10 to
        // 20, a side dragged onto or past its opposite leaves the other side alone.
        QTest::newRow("left past right") << 3 << QPointF(50, 0) << QRectF(29.99, 10, 0.01, 10);
        QTest::newRow("top past bottom") << 0 << QPointF(0, 30) << QRectF(10, 19.99, 20, 0.01);
        QTest::newRow("bottom onto top") << 2 << QPointF(0, 10) << QRectF(10, 10, 20, 0.01);
        // A corner keeps the 2:1 ratio even at the minimum: the height stops at 0.01 and the width
        // at 0.02, measured back from the fixed corner (30, 20).
        QTest::newRow("top-left past bottom-right")
            << 4 << QPointF(40, 40) << QRectF(29.98, 19.99, 0.02, 0.01);
    }

    void resizeOperations()
    {
        QFETCH(int, op);
        QFETCH(QPointF, arg);
        QFETCH(QRectF, expected);
        std::unique_ptr<GraphicsFlexibleFrame> f(makeFrame(20, 10));
        place(f.get(), 10, 10, 20, 10, 0);
        switch (op) {
        case 0: f->resizeTop(arg.y()); break;
        case 1: f->resizeRight(arg.x()); break;
        case 2: f->resizeBottom(arg.y()); break;
        case 3: f->resizeLeft(arg.x()); break;
        case 4: f->resizeTopLeft(arg); break;
        case 5: f->resizeTopRight(arg); break;
        case 6: f->resizeBottomRight(arg); break;
        case 7: f->resizeBottomLeft(arg); break;
        }
        const QRectF got = f->getGeometryRect();
        QVERIFY2(near(got.x(), expected.x()) && near(got.y(), expected.y())
                     && near(got.width(), expected.width())
                     && near(got.height(), expected.height()),
                 qPrintable(QStringLiteral("got %1 %2 %3 %4")
                                .arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
        // A side of zero would make the scale zero, and a transform with a zero scale cannot be
        // inverted to map points back into the frame.
        QVERIFY(got.width() > 0 && got.height() > 0);
        // The step saved the geometry before it.
        QCOMPARE(f->getPrevShape().width, 20.0);
        QCOMPARE(f->getPrevShape().x, 10.0);
    }

    void gripDrags_data()
    {
        // The delta is in scene coordinates, while the expected rect is the frame's unrotated
        // geometry. For the top-left row the height grows by 2 to 22, the ratio makes the width
        // 44, and the fixed corner (140, 120) gives x = 96 and y = 98; the 7 mm sideways play no
        // part.
        QTest::addColumn<int>("code");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QRectF>("expected");
        // Start: (100, 100) 40 x 20.
        // Corners follow the vertical part only and keep the ratio.
        QTest::newRow("top-left (+7,-2)") << int(GRIP_TOP_LEFT) << QPointF(7, -2) << 0.0
                                          << QRectF(96, 98, 44, 22);
        QTest::newRow("bottom-right (0,+5)") << int(GRIP_BOTTOM_RIGHT) << QPointF(0, 5) << 0.0
                                             << QRectF(100, 100, 50, 25);
        QTest::newRow("right (+6,+3)") << int(GRIP_RIGHT) << QPointF(6, 3) << 0.0
                                       << QRectF(100, 100, 46, 20);
        QTest::newRow("bottom (+6,+3)") << int(GRIP_BOTTOM) << QPointF(6, 3) << 0.0
                                        << QRectF(100, 100, 40, 23);
        // At 90 degrees a drag to the left on screen is the frame's own "down".
        QTest::newRow("bottom at 90 degrees") << int(GRIP_BOTTOM) << QPointF(-4, 0) << 90.0
                                              << QRectF(100, 100, 40, 24);
    }

    void gripDrags()
    {
        QFETCH(int, code);
        QFETCH(QPointF, delta);
        QFETCH(double, angle);
        QFETCH(QRectF, expected);
        QGraphicsScene scene(0, 0, 400, 400);
        GraphicsFlexibleFrame *f = makeFrame(40, 20);
        f->addToScene(&scene);
        place(f, 100, 100, 40, 20, angle);
        // Read after place(), because the frame's transform moves its grips in the scene.
        const QPointF start = grip(f, code)->scenePos();
        SceneMouse mouse(&scene);
        mouse.drag(start, start + delta);
        const QRectF got = f->getGeometryRect();
        QVERIFY2(near(got.x(), expected.x()) && near(got.y(), expected.y())
                     && near(got.width(), expected.width())
                     && near(got.height(), expected.height()),
                 qPrintable(QStringLiteral("got %1 %2 %3 %4")
                                .arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
        QCOMPARE(f->getScaleX(), got.width() / 40);
        QCOMPARE(f->getScaleY(), got.height() / 20);
        // The scene would delete the frame with itself; deleting it earlier is allowed because a
        // destroyed item leaves its scene. If a check fails, the test returns before this line and
        // the scene does the deleting.
        delete f;
    }

    void rotateByDrag_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("turn"); // clockwise on screen
        QTest::addColumn<double>("expected");
        // Results wrap at the half turn: 170 + 20 = 190 becomes -170, and -170 - 20 = -190 becomes
        // 170.
        QTest::newRow("170 + 20") << 170.0 << 20.0 << -170.0;
        QTest::newRow("0 - 10") << 0.0 << -10.0 << -10.0;
        QTest::newRow("0 + 90") << 0.0 << 90.0 << 90.0;
        QTest::newRow("-170 - 20") << -170.0 << -20.0 << 170.0;
    }

    void rotateByDrag()
    {
        QFETCH(double, start);
        QFETCH(double, turn);
        QFETCH(double, expected);
        std::unique_ptr<GraphicsFlexibleFrame> f(makeFrame(20, 20));
        place(f.get(), 0, 0, 20, 20, start);
        const QPointF c(10, 10);
        const QPointF p(10, -10);
        // Turns p about the frame's centre. QTransform applies the call written last to the point
        // first, so the centre moves to the origin, the turn follows, and the centre moves back. A
        // turn of 90 takes (10, -10) to (30, 10). The same p serves for each start angle since the
        // drag adds the angle between the two points.
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(turn);
        t.translate(-c.x(), -c.y());
        f->rotateByDrag(p, t.map(p));
        QVERIFY2(qAbs(f->getAngle() - expected) < 1e-9, qPrintable(QString::number(f->getAngle())));
        QCOMPARE(f->getPrevAngle(), start);
    }

    void rotationGripDrag()
    {
        QGraphicsScene scene(0, 0, 400, 400);
        GraphicsFlexibleFrame *f = makeFrame(40, 40);
        f->addToScene(&scene);
        // The centre is (120, 120). With a square of 40 mm the handle's distance from the centre
        // equals the sideways step, so the tangent is 1 and the angle 45.
        place(f, 100, 100, 40, 40, 0);
        const QPointF g = grip(f, GRIP_ROTATE)->scenePos();
        SceneMouse mouse(&scene);
        mouse.press(g);
        // The drag maths put the handle 20 mm above the top edge: (120, 80),
        // 40 mm above the centre; a step of 40 mm to the right turns by 45.
        mouse.move(g + QPointF(40, 0));
        mouse.release(g + QPointF(40, 0));
        QVERIFY(qAbs(f->getAngle() - 45.0) < 1e-9);
        delete f;
    }

    // The selection outline is one device pixel wide whatever the frame's
    // scale and the view's zoom: the frame's transform must not widen it
    // into a band over the artwork.
    void outlineIsOnePixelWide_data()
    {
        // The rows vary scale and zoom separately, since either could thicken a line that is drawn
        // in the frame's own coordinates.
        QTest::addColumn<double>("width"); // of a frame whose base is 40 x 20 mm
        QTest::addColumn<double>("zoom"); // view pixels per mm
        QTest::newRow("base size, 4 px/mm") << 40.0 << 4.0;
        QTest::newRow("base size, 8 px/mm") << 40.0 << 8.0;
        QTest::newRow("10 times, 0.5 px/mm") << 400.0 << 0.5;
        QTest::newRow("1000 mm on a 300 mm bed's view") << 1000.0 << 2.3;
        QTest::newRow("a fifth, 20 px/mm") << 8.0 << 20.0;
    }
    void outlineIsOnePixelWide()
    {
        QFETCH(double, width);
        QFETCH(double, zoom);
        QGraphicsScene scene(-50, -50, 1200, 800);
        scene.setBackgroundBrush(Qt::white);
        GraphicsFlexibleFrame *f = makeFrame(40, 20);
        // Adding the frame also selects it, which is what makes the grips appear; the sampling
        // below has to keep clear of them.
        f->addToScene(&scene);
        f->getItem()->hide(); // only the frame's own drawing
        // Half the width as height keeps the base's 2:1 ratio, so both axes have the same scale.
        place(f, 0, 0, width, width / 2, 0);
        QGraphicsView view(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(600, 400);
        view.setTransform(QTransform::fromScale(zoom, zoom));
        view.centerOn(QPointF(0, 0));
        // RGB32 makes pixel() return fully opaque values, which can be compared directly with
        // qRgb().
        const QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The corner is looked up because centerOn() cannot scroll beyond the scene rect, which
        // starts at -50. At 2.3 px/mm the corner ends up about 115 pixels from the viewport's
        // edges instead of in the middle.
        const QPoint corner = view.mapFromScene(QPointF(0, 0));
        // Between the corner grip and the middle one of each side: the left
        // edge row by row, the top edge column by column.
        const auto inked = [&image](const QPoint &p) {
            return image.valid(p) && image.pixel(p) != qRgb(255, 255, 255);
        };
        for (bool left : {true, false}) {
            // The side's length in pixels, cut off where the viewport ends. A frame 1000 mm wide
            // at 2.3 px/mm would be 2300 pixels long, far beyond the grabbed image.
            const int side = left ? qMin(int(width / 2 * zoom), view.viewport()->height() - corner.y())
                                  : qMin(int(width * zoom), view.viewport()->width() - corner.x());
            QVERIFY2(side >= 64, "the grips would cover the side");
            int reached = 0;
            // Samples from a quarter to three eighths of the side, between the grips at its start
            // and its middle. A side of 80 pixels is sampled from 20 to 29.
            for (int along = side / 4; along < side * 3 / 8; ++along) {
                int ink = 0;
                for (int across = -20; across <= 20; ++across) {
                    const QPoint p = corner + (left ? QPoint(across, along) : QPoint(along, across));
                    if (inked(p)) {
                        ++ink;
                        // Counts ink within one pixel of the edge, which leaves room for rounding
                        // to whole pixels. The width check below also passes on a line without any
                        // ink, so this count is what proves that an outline was drawn, and in the
                        // right place.
                        reached += qAbs(across) <= 1;
                    }
                }
                QVERIFY2(ink <= 1, qPrintable(QStringLiteral("%1 pixels across the %2 edge")
                                                  .arg(ink).arg(left ? "left" : "top")));
            }
            QVERIFY2(reached > 0, "no outline at the frame's edge");
        }
        delete f;
    }

    void rasterFramesCannotRotate()
    {
        std::unique_ptr<GraphicsFlexibleFrame> raster(makeFrame(10, 10, IMAGE_TYPE_RASTER));
        std::unique_ptr<GraphicsFlexibleFrame> vector(makeFrame(10, 10));
        // A raster frame lacks just the rotation grip, hence 8 against 9.
        QCOMPARE(gripCount(raster.get()), 8);
        QVERIFY(!grip(raster.get(), GRIP_ROTATE));
        QVERIFY(raster->isRotationDisabled());
        QCOMPARE(gripCount(vector.get()), 9);
        QCOMPARE(grip(vector.get(), GRIP_ROTATE)->brush().color(), QColor(Qt::yellow));
    }

    void gripsFollowSelection()
    {
        QGraphicsScene scene(0, 0, 400, 400);
        GraphicsFlexibleFrame *f = makeFrame(40, 20);
        auto visibleChildren = [f]() {
            int n = 0;
            for (QGraphicsItem *c : f->childItems())
                n += c->isVisible();
            return n;
        };
        QCOMPARE(visibleChildren(), 1); // only the preview before any selection
        f->addToScene(&scene);
        QVERIFY(f->isSelected());
        // Nine grips plus the preview. The preview is a child like the grips but must stay visible
        // when the selection goes.
        QCOMPARE(visibleChildren(), 10);
        f->setSelected(false);
        QCOMPARE(visibleChildren(), 1);
        QVERIFY(f->getItem()->isVisible());
        delete f;
    }

    void pressingAGripKeepsTheFrameSelected()
    {
        QGraphicsScene scene(0, 0, 400, 400);
        GraphicsFlexibleFrame *f = makeFrame(40, 20);
        f->addToScene(&scene);
        place(f, 100, 100, 40, 20, 0);
        SizeGrip *g = grip(f, GRIP_RIGHT);
        SceneMouse mouse(&scene);
        // Grips are shown only while the frame is selected, so a press that moved the selection to
        // the grip or cleared it would hide the grip in the middle of its own drag.
        mouse.press(g->scenePos());
        QVERIFY(f->isSelected());
        QVERIFY(!g->isSelected());
        mouse.release(g->scenePos());
        QVERIFY(f->isSelected());
        QVERIFY(!g->isSelected());
        // A press and release without movement must leave the geometry as it was.
        QCOMPARE(f->getGeometryRect(), QRectF(100, 100, 40, 20));
        delete f;
    }

    void foldAfterDrag()
    {
        QGraphicsScene scene(0, 0, 400, 400);
        GraphicsFlexibleFrame *f = makeFrame(40, 20);
        f->addToScene(&scene);
        place(f, 100, 100, 40, 20, 30);
        f->setPos(12, -7); // what Qt does while the frame itself is dragged
        // Qt keeps an item's pos() apart from its transform, so the drag offset has to be added to
        // the stored position: 100 + 12 and 100 - 7. The offset is in scene coordinates and is not
        // turned by the frame's 30 degrees.
        f->updatePosFromScene();
        QVERIFY(near(f->getPosX(), 112) && near(f->getPosY(), 93));
        delete f;
    }

    void groupGeometryTakeOver()
    {
        std::unique_ptr<GraphicsFlexibleFrame> f(makeFrame(20, 10));
        place(f.get(), 0, 0, 20, 10, 10);
        // The angle is added to the present one, 10 + 20 = 30. The size becomes 20 * 2 by 10 * 3,
        // and the position follows from the given centre: 50 - 40 / 2 = 30 and 50 - 30 / 2 = 35.
        f->setGeometry(QPointF(50, 50), 2, 3, 20);
        QCOMPARE(f->getAngle(), 30.0);
        QCOMPARE(f->getGeometryRect(), QRectF(30, 35, 40, 30));
        QCOMPARE(f->getCenter(), QPointF(50, 50));
        QCOMPARE(f->getScaleX(), 2.0);
        QCOMPARE(f->getScaleY(), 3.0);
    }

    void resetToOriginalSize()
    {
        std::unique_ptr<GraphicsFlexibleFrame> f(makeFrame(20, 10));
        place(f.get(), 5, 5, 60, 15, 0);
        // The top-left corner is the fixed point, not the centre, which moves from (35, 12.5) to
        // (15, 10).
        f->resetToOriginalSize();
        QCOMPARE(f->getGeometryRect(), QRectF(5, 5, 20, 10));
        QCOMPARE(f->getCenter(), QPointF(15, 10));
        QCOMPARE(f->getScaleX(), 1.0);
    }
};

// QTEST_MAIN sets up the application object that the view and its grab need. The moc output is
// included after it because the Q_OBJECT class is defined in this source file rather than in a
// header.
QTEST_MAIN(TestGraphicsFrame)
#include "tst_graphicsFrame.moc"
