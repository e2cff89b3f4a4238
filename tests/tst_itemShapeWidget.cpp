/*
 * Drives the shape editor's fields and buttons as a user would and checks the frame, the undo
 * stack and the fields after each action. A typed value goes from the field through the editor's
 * shapeChanged signal to the command manager, which pushes an undo step. The scene's changed
 * signal then brings the result back to the fields. Each test row gets a fresh scene, command
 * manager and editor, while the document is a singleton that has to be emptied in between. The
 * scene reports changes from the event loop, so checks of refreshed fields wait, whereas checks of
 * frames and steps are immediate.
 */
#include "common/commandManager.h"
#include "common/dataManager.h"
#include "documentTestSupport.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "graphics/sizeGrip.h"
#include "testSupport.h"
#include "ui/customPushButton.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/itemShapeWidget.h"
#include "ui/paramWidget.h"

#include <QDoubleSpinBox>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <limits>

using TestSupport::SceneMouse;

namespace {
// Broken sizes for the ratio tests. NaN compares unequal to itself, so comparisons of values that
// may be NaN go through same() further down.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Puts a frame at a shape outside the undo stack, as a load would.
void place(GraphicsFlexibleFrame *f, double x, double y, double w, double h, double angle = 0)
{
    // The shape alone is not enough: scale, centre and transform are brought in line with it
    // afterwards, in that order. The two save calls come last so that the stored previous geometry
    // is that of the new shape and not of the one before, which a later undo step could otherwise
    // pick up.
    ST_ITEM_SHAPE s;
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    s.angle = angle;
    f->setShape(s);
    f->updateScale();
    f->updateCenter();
    f->applyTransform();
    f->savePrevAngle();
    f->savePrevRect();
}

// Types into a field and presses Enter, as the user does.
void type(QAbstractSpinBox *box, const QString &text)
{
    // Selecting the old text first makes the typed keys replace it; without that "50" would be
    // inserted into "100.00". The Return key is what commits, since the tests expect an undo step
    // only after it.
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The box of the pixels of one spin button drawn in the arrow image's own colour
// (within a little rounding), on white; null when none is.
QRect arrowInk(QAbstractSpinBox *box, QStyle::SubControl button, int gray)
{
    // The widget is painted into an image of its own size, so widget coordinates and pixel
    // coordinates are the same and the style's rectangle can be used on the image directly.
    QImage image(box->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    box->render(&image);
    // initFrom() fills in only the general part of the option, such as rectangle, state and
    // palette. The frame flag and the sub-controls belong to spin boxes and are set by hand,
    // because the style uses them to place the buttons.
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.frame = box->hasFrame();
    option.subControls = QStyle::SC_All;
    // Cutting the button's rectangle to the image keeps pixel() within bounds. If nothing is left,
    // the loops do not run and the null rectangle is returned. QRect's bottom() and right() are
    // the last row and column inside it, hence the <= in both loops.
    const QRect area = box->style()->subControlRect(QStyle::CC_SpinBox, &option, button, box) & image.rect();
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Uniting with a null rectangle gives the other one, so the first match starts the box
            // and later ones extend it. The tolerance of 8 keeps the two arrow colours apart: 0x66
            // accepts 94 to 110 and 0xbd accepts 181 to 197.
            if (qAbs(qGray(image.pixel(x, y)) - gray) <= 8)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Equality for doubles that may be broken. Two NaNs count as equal, and a == b is needed for two
// equal infinities, whose difference is NaN and would fail the last test. Other values may differ
// by less than 1e-9, far below the 0.004 that the exact-value tests look for.
bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b || qAbs(a - b) < 1e-9;
}

QString shapeText(const ST_ITEM_SHAPE &s)
{
    return QStringLiteral("(%1, %2, %3 x %4, %5 deg)").arg(s.x).arg(s.y).arg(s.width).arg(s.height).arg(s.angle);
}

// Compares the five values that place() sets, each by same(), so a shape with a NaN side still
// equals its own copy.
bool sameShape(const ST_ITEM_SHAPE &a, const ST_ITEM_SHAPE &b)
{
    return same(a.x, b.x) && same(a.y, b.y) && same(a.width, b.width) && same(a.height, b.height)
           && same(a.angle, b.angle);
}

// A macro and not a function, because QVERIFY2 leaves the function it stands in when it fails.
// Here that ends the test itself and reports the line of the caller. The frame argument is
// expanded more than once, so pass a plain variable.
#define COMPARE_SHAPE(frame, expected)                                                                   \
    QVERIFY2(sameShape((frame)->getShape(), (expected)),                                                  \
             qPrintable(shapeText((frame)->getShape()) + QStringLiteral(", not ") + shapeText(expected)))

// The item type is tested before the cast, as a frame may have children that are not grips. The
// result is null when no grip carries the code.
SizeGrip *grip(GraphicsFlexibleFrame *f, int code)
{
    for (QGraphicsItem *c : f->childItems()) {
        if (c->type() == ITEM_TYPE_SIZE_GRIP && static_cast<SizeGrip *>(c)->getCode() == code)
            return static_cast<SizeGrip *>(c);
    }
    return nullptr;
}

// Sends the key straight to the scene, so no view or focus is needed. sendEvent() delivers at once
// and does not take ownership, which is why the event may live on the stack. The selected frames
// have moved when this returns: dragOfSeveralFrames sees x go from 20 to 25.
void pressRightArrow(QGraphicsScene *scene)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(scene, &key);
}
} // namespace

// Holds the objects that the tests share and small helpers to reach them. QtTest calls init() and
// cleanup() around each data row, so a row may leave frames, selection and undo steps behind
// without touching the next one.
class TestItemShapeWidget : public QObject
{
    Q_OBJECT
private:
    // The one document of the process, not owned here. Items that imports add to it stay until
    // cleanup() clears it.
    DataManager *doc = DataManager::instance();
    // Takes the pictures written for raster imports and removes them with the test object.
    QTemporaryDir m_dir;
    MainScene *m_scene = nullptr;
    CommandManager *m_cm = nullptr;
    ItemShapeWidget *m_editor = nullptr;

    // Fields are found by object name, so renaming one in the editor makes these lookups return
    // null. The rotation is an integer box and the other four are double boxes; anyField() goes
    // through their common base for data rows that may name either kind.
    QDoubleSpinBox *field(const char *name) { return m_editor->findChild<QDoubleSpinBox *>(name); }
    QSpinBox *rotation() { return m_editor->findChild<QSpinBox *>("rotateEdit"); }
    QAbstractSpinBox *anyField(const QString &name) { return m_editor->findChild<QAbstractSpinBox *>(name); }
    CustomPushButton *button(const char *name)
    {
        // Looks the child up as a plain push button and narrows it with a C++ cast. The result is
        // null both for an unknown name and for a button of another class; form() verifies the two
        // buttons in use.
        return dynamic_cast<CustomPushButton *>(m_editor->findChild<QPushButton *>(name));
    }
    // QUndoStack counts undone commands too, so this number does not drop after an undo. It falls
    // only when a new step discards the undone ones, which undoLeavesOtherFrames makes use of.
    int steps() const { return m_cm->getUndoStack()->count(); }

    GraphicsFlexibleFrame *importVector()
    {
        // Imports through the command manager, as the program does, and takes the last item of the
        // document as the new one. The import may change the step count, so tests read steps()
        // after it.
        m_cm->importCommnad(QStringList{TestSupport::dataDir() + "/document/star.svg"});
        return doc->getItemList().last()->getFrame();
    }
    GraphicsFlexibleFrame *importRaster()
    {
        m_cm->importCommnad(QStringList{TestSupport::writePng(m_dir.path(), "r.png", 200, 100)});
        return doc->getItemList().last()->getFrame();
    }
    void selectOnly(GraphicsFlexibleFrame *f)
    {
        // Clearing first makes sure the selection really changes. Selecting a frame that is
        // already selected emits no signal, and the editor would keep showing older values.
        m_scene->clearFrameSelection();
        f->setSelected(true);
    }
    // A selected vector frame at the given shape, shown in the fields.
    GraphicsFlexibleFrame *editedFrame(double x, double y, double w, double h, double angle = 0)
    {
        GraphicsFlexibleFrame *f = importVector();
        // Placed before it is selected, because the selection signal is what makes the editor read
        // the shape. The clearing in between matters if the import left the new frame selected.
        place(f, x, y, w, h, angle);
        m_scene->clearFrameSelection();
        f->setSelected(true);
        return f;
    }

private slots:
    void initTestCase()
    {
        // Registers the resources before any test looks up an icon by its ":/" path. If a check
        // fails here, QtTest runs none of the tests.
        TestSupport::initResources();
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        m_scene = new MainScene();
        m_scene->setMovableRange(QSize(1050, 630)); // the widest bed
        m_scene->createGrid();
        // The editor and the command manager do not know each other; the connections below are
        // their only link. A test that calls an editor method directly still reaches the undo
        // stack through them.
        m_cm = new CommandManager(m_scene);
        m_editor = new ItemShapeWidget();
        // The main window's wiring of the editor.
        connect(m_editor, SIGNAL(shapeChanged(bool)), m_cm, SLOT(shapeChangeCommand(bool)));
        // Drags and grips in the scene report through modify(bool) to the same slot as the editor,
        // so both kinds of change become steps of one stack.
        connect(m_scene, SIGNAL(modify(bool)), m_cm, SLOT(shapeChangeCommand(bool)));
        // Qt's selectionChanged() carries no item. The scene's own slot takes it and the overload
        // with an item goes on to the editor, so both connections are needed for the fields to
        // follow the selection.
        connect(m_scene, SIGNAL(selectionChanged()), m_scene, SLOT(sendChanged()));
        connect(m_scene, SIGNAL(selectionChanged(QGraphicsItem*)), m_editor, SLOT(selectChange(QGraphicsItem*)));
        connect(m_scene, SIGNAL(changed(QList<QRectF>)), m_editor, SLOT(updateEdit()));
        m_editor->show();
    }
    void cleanup()
    {
        // The editor and the command manager go before the scene they work with. The document is
        // cleared while the scene still exists, because a QGraphicsScene deletes the items left in
        // it when it is destroyed.
        delete m_editor;
        delete m_cm;
        doc->clear();
        delete m_scene;
    }

    void form()
    {
        QCOMPARE(m_editor->objectName(), QStringLiteral("ItemShapeWidget"));
        QCOMPARE(m_editor->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        QCOMPARE(m_editor->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(field("posXEdit")->toolTip(), QStringLiteral("Position X"));
        QCOMPARE(field("posYEdit")->toolTip(), QStringLiteral("Position Y"));
        QCOMPARE(field("widthEdit")->toolTip(), QStringLiteral("Image Width"));
        QCOMPARE(field("heightEdit")->toolTip(), QStringLiteral("Image Height"));
        QCOMPARE(rotation()->toolTip(), QStringLiteral("Image Rotation"));
        QCOMPARE(field("posXEdit")->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(field("widthEdit")->focusPolicy(), Qt::StrongFocus); // the wheel gives no focus
        QCOMPARE(field("widthEdit")->decimals(), 2);
        QCOMPARE(m_editor->findChild<QLabel *>("posX")->text(), QStringLiteral("X: "));
        QCOMPARE(m_editor->findChild<QLabel *>("width")->text(), QStringLiteral("width: "));
        QCOMPARE(m_editor->findChild<QLabel *>("rotate")->text(), QStringLiteral("rotate: "));

        CustomPushButton *lock = button("aspectLockButton");
        QVERIFY(lock);
        QCOMPARE(lock->toolTip(), QStringLiteral("Keep Aspect Ratio"));
        QVERIFY(lock->isCheckable() && lock->isChecked() && m_editor->isAspectLocked());
        QCOMPARE(lock->iconSize(), QSize(18, 18));
        // The icon is compared by pixels with the two resource images. The On state is the one
        // drawn while the button is checked, so a closed lock must belong to On and an open one to
        // Off.
        const QImage locked = QIcon(":/uiIcon/src/ui/resource/icon/ic_lock_black_18dp.png").pixmap(18).toImage();
        const QImage open = QIcon(":/uiIcon/src/ui/resource/icon/ic_lock_open_black_18dp.png").pixmap(18).toImage();
        QCOMPARE(lock->icon().pixmap(18, QIcon::Normal, QIcon::On).toImage(), locked);
        QCOMPARE(lock->icon().pixmap(18, QIcon::Normal, QIcon::Off).toImage(), open);
        CustomPushButton *fit = button("actualFitButton");
        QVERIFY(fit);
        QCOMPARE(fit->toolTip(), QStringLiteral("Image Actual Size"));
        QVERIFY(!fit->icon().pixmap(24, 24).isNull()); // the one SVG icon renders
    }

    // Each arrow shows as a chevron at least five pixels wide and three high, in its
    // image's colour: grey, or light grey where the step is off or the box disabled.
    void spinArrowsShow_data()
    {
        // The button column is an int because test data needs a type known to Qt's meta system;
        // the test casts it back to a sub-control. The last two rows drive a box to its limit,
        // where the step in that direction is off.
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("gray");
        const int up = QStyle::SC_SpinBoxUp, down = QStyle::SC_SpinBoxDown;
        const int grey = 0x66, light = 0xbd;
        QTest::newRow("shape editor, up") << "editor" << up << grey;
        QTest::newRow("shape editor, down") << "editor" << down << grey;
        QTest::newRow("shape editor disabled, up") << "editor disabled" << up << light;
        QTest::newRow("shape editor disabled, down") << "editor disabled" << down << light;
        QTest::newRow("parameter row, up") << "row" << up << grey;
        QTest::newRow("parameter row, down") << "row" << down << grey;
        QTest::newRow("parameter row at maximum, up") << "row at maximum" << up << light;
        QTest::newRow("parameter row at minimum, down") << "row at minimum" << down << light;
    }
    void spinArrowsShow()
    {
        QFETCH(QString, where);
        QFETCH(int, button);
        QFETCH(int, gray);
        GraphicsFlexibleFrame *f = editedFrame(10, 10, 50, 40);
        // The scoped pointer deletes the panel when the test returns, also after a failed check,
        // and so before cleanup() clears the item that the panel shows.
        QScopedPointer<ParamWidget> panel;
        QAbstractSpinBox *box = field("widthEdit");
        if (where == "editor disabled") {
            selectOnly(importRaster()); // a picture does not rotate
            box = rotation();
            QVERIFY(!box->isEnabled());
        } else if (where.startsWith("row")) {
            panel.reset(new ParamWidget(doc->getItemList().last()));
            panel->show();
            auto *speed = qobject_cast<QSpinBox *>(panel->findChild<QTableWidget *>("PathParamTable")->cellWidget(0, 2));
            QVERIFY(speed);
            if (where.endsWith("maximum"))
                speed->setValue(speed->maximum());
            else if (where.endsWith("minimum"))
                speed->setValue(speed->minimum());
            else
                speed->setValue((speed->minimum() + speed->maximum()) / 2);
            // The midpoint set in the plain "row" case leaves room in both directions, so neither
            // arrow is greyed out by a limit.
            box = speed;
        } else {
            QVERIFY(box->isEnabled() && f->isSelected());
        }
        // If no pixel matched, the rectangle is null with width and height 0, so a missing arrow
        // fails the same check as one that is too small.
        const QRect ink = arrowInk(box, QStyle::SubControl(button), gray);
        QVERIFY2(ink.width() >= 5 && ink.height() >= 3,
                 qPrintable(QStringLiteral("%1 x %2 px of arrow").arg(ink.width()).arg(ink.height())));
    }

    // Mended ranges: an item at x = 1020 on the 1050 mm bed is shown as it is.
    void ranges_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::newRow("x") << "posXEdit" << -200.0 << 3000.0;
        QTest::newRow("y") << "posYEdit" << -200.0 << 3000.0;
        QTest::newRow("width") << "widthEdit" << 0.01 << 3000.0;
        QTest::newRow("height") << "heightEdit" << 0.01 << 3000.0;
    }
    void ranges()
    {
        QFETCH(QString, name);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QDoubleSpinBox *box = m_editor->findChild<QDoubleSpinBox *>(name);
        QCOMPARE(box->minimum(), minimum);
        QCOMPARE(box->maximum(), maximum);
        QCOMPARE(rotation()->minimum(), -180);
        QCOMPARE(rotation()->maximum(), 180);
    }

    void fields_data()
    {
        QTest::addColumn<bool>("raster");
        QTest::newRow("vector item") << false;
        QTest::newRow("raster item") << true;
    }
    void fields()
    {
        QFETCH(bool, raster);
        GraphicsFlexibleFrame *f = raster ? importRaster() : importVector();
        // 12.346 has more digits than the two decimals of the field, which therefore shows 12.35.
        // The raster frame gets angle 0, since its rotation field is disabled and expected to read
        // 0.
        place(f, 12.346, 1020, 100, 40, raster ? 0 : -30.6);
        selectOnly(f);
        QCOMPARE(m_editor->selectedFrame(), f);
        QCOMPARE(field("posXEdit")->value(), 12.35);
        QCOMPARE(field("posYEdit")->value(), 1020.0);
        QCOMPARE(field("widthEdit")->value(), 100.0);
        QCOMPARE(field("heightEdit")->value(), 40.0);
        QCOMPARE(rotation()->value(), raster ? 0 : -30); // truncated toward zero
        QCOMPARE(rotation()->isEnabled(), !raster);
    }

    // The wheel over a field changes it only while a click (or Tab) has given
    // it the focus; otherwise the field leaves the wheel to what lies under it.
    void wheelOverFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("focused");
        // The wheel is turned by -6, one unit per notch: with the focus 10 becomes 4 and 50
        // becomes 44. Without it the field must still show the placed value.
        QTest::addColumn<double>("shown");
        QTest::newRow("X") << "posXEdit" << false << 10.0;
        QTest::newRow("Y") << "posYEdit" << false << 20.0;
        QTest::newRow("width") << "widthEdit" << false << 50.0;
        QTest::newRow("height") << "heightEdit" << false << 40.0;
        QTest::newRow("rotation") << "rotateEdit" << false << 30.0;
        QTest::newRow("X with the focus") << "posXEdit" << true << 4.0;
        QTest::newRow("width with the focus") << "widthEdit" << true << 44.0;
    }
    void wheelOverFields()
    {
        QFETCH(QString, name);
        QFETCH(bool, focused);
        QFETCH(double, shown);
        GraphicsFlexibleFrame *f = editedFrame(10, 20, 50, 40, 30);
        QAbstractSpinBox *box = anyField(name);
        // A widget has the focus only in the active window, so without this wait hasFocus() would
        // stay false even after setFocus().
        QApplication::setActiveWindow(m_editor);
        QVERIFY(QTest::qWaitForWindowActive(m_editor));
        // Shown, the window gave its first Tab stop the focus.
        if (focused)
            box->setFocus(Qt::MouseFocusReason);
        else
            box->clearFocus();
        QCOMPARE(box->hasFocus(), focused);
        // Counts the wheel events that arrive at the editor itself. Qt hands a wheel event that a
        // child ignores on to its parent, so six arrive here when the field declines them and none
        // when it uses them. Returning false lets the event continue as usual.
        struct WheelCount : QObject {
            int seen = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                seen += e->type() == QEvent::Wheel;
                return false;
            }
        } passedOn;
        m_editor->installEventFilter(&passedOn);
        // Read after the focus change, so that a commit caused by leaving the field would not be
        // blamed on the wheel.
        const int before = steps();
        TestSupport::turnWheel(box, box->rect().center(), -6);
        m_editor->removeEventFilter(&passedOn);
        const double value = name == "rotateEdit" ? rotation()->value() : field(qPrintable(name))->value();
        QCOMPARE(value, shown);
        QCOMPARE(box->hasFocus(), focused);
        QCOMPARE(passedOn.seen, focused ? 0 : 6);
        QCOMPARE(steps(), before);
        // With the focus the field already shows 4 or 44 here while the frame keeps 10 and 50:
        // turning the wheel changes the shown number, and the frame waits for a commit.
        QCOMPARE(f->getPosX(), 10.0); // nothing committed
        QCOMPARE(f->getWidth(), 50.0);
    }

    void clearedSelection()
    {
        GraphicsFlexibleFrame *raster = importRaster();
        GraphicsFlexibleFrame *vector = importVector();
        selectOnly(raster);
        // The raster frame comes first so that the rotation field starts disabled. Clearing the
        // selection must leave it so, and only the vector frame below turns it on again.
        QVERIFY(!rotation()->isEnabled());
        m_scene->clearFrameSelection();
        QVERIFY(!m_editor->selectedFrame());
        QCOMPARE(field("posXEdit")->value(), 0.0);
        QCOMPARE(field("posYEdit")->value(), 0.0);
        QCOMPARE(field("widthEdit")->value(), 0.01); // the fields' minimum
        QCOMPARE(field("heightEdit")->value(), 0.01);
        QCOMPARE(rotation()->value(), 0);
        QVERIFY(!rotation()->isEnabled()); // until a rotatable frame is selected

        // Without a selection the fields commit nothing.
        const int before = steps();
        // Typing still changes the fields' text, so this checks that the commit stops for lack of
        // a frame. The two direct calls cover the same condition without a key press.
        type(field("widthEdit"), "50");
        type(field("posXEdit"), "70");
        m_editor->updateShape();
        m_editor->actualSize();
        QCOMPARE(steps(), before);
        QVERIFY(raster->getWidth() != 50 && vector->getWidth() != 50);

        // Any other item clears it the same way.
        selectOnly(vector);
        QVERIFY(rotation()->isEnabled());
        QGraphicsRectItem other;
        // A rectangle item on the stack that is in no scene: the editor is handed it directly and
        // must treat it like an empty selection, because it is not a frame.
        m_editor->selectChange(&other);
        QVERIFY(!m_editor->selectedFrame());
        QCOMPARE(field("widthEdit")->value(), 0.01);
    }

    void aspectLock_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // The size expected from a start of 100 x 40. Locked, width 50 is a factor of 0.5 and
        // takes the height to 20; height 20 is the same factor and takes the width to 50.
        // Unlocked, the other side stays.
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("locked width") << true << "widthEdit" << "50" << QSizeF(50, 20);
        QTest::newRow("free width") << false << "widthEdit" << "50" << QSizeF(50, 40);
        QTest::newRow("locked height") << true << "heightEdit" << "20" << QSizeF(50, 20);
        QTest::newRow("free height") << false << "heightEdit" << "20" << QSizeF(100, 20);
    }
    void aspectLock()
    {
        QFETCH(bool, locked);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QSizeF, size);
        // The angle of 12 degrees is there to show that resizing a rotated frame changes neither
        // its corner nor its rotation.
        GraphicsFlexibleFrame *f = editedFrame(10, 15, 100, 40, 12);
        // The lock starts out checked, so a single click opens it.
        if (!locked)
            QTest::mouseClick(button("aspectLockButton"), Qt::LeftButton);
        QCOMPARE(m_editor->isAspectLocked(), locked);
        const int before = steps();
        type(anyField(name), text);
        QCOMPARE(steps(), before + 1);
        QCOMPARE(QSizeF(f->getWidth(), f->getHeight()), size);
        QCOMPARE(f->getGeometryRect().topLeft(), QPointF(10, 15)); // the top-left corner stays
        QCOMPARE(f->getAngle(), 12.0);
        QCOMPARE(f->getScaleX(), size.width() / f->getBaseRect().width()); // the command applied it
        // The scene's change shows the recomputed side.
        QTRY_COMPARE(QSizeF(field("widthEdit")->value(), field("heightEdit")->value()), size);
    }

    void actualSize()
    {
        const int empty = steps();
        // Nothing is selected yet, so the click must not add a step.
        QTest::mouseClick(button("actualFitButton"), Qt::LeftButton);
        QCOMPARE(steps(), empty);

        GraphicsFlexibleFrame *f = importVector();
        const QRectF base = f->getBaseRect();
        // Two different factors, 2 and 3, so both sides have to be reset on their own; applying
        // one ratio to both, as the aspect lock does, could not give the base size.
        place(f, 30, 40, base.width() * 2, base.height() * 3);
        selectOnly(f);
        const int before = steps();
        QTest::mouseClick(button("actualFitButton"), Qt::LeftButton);
        QCOMPARE(steps(), before + 1);
        QCOMPARE(f->getGeometryRect(), QRectF(30, 40, base.width(), base.height()));
        QCOMPARE(f->getScaleX(), 1.0);
        // The expected width goes through a text with two decimals, because the field holds no
        // more than that even if the base width does.
        QTRY_COMPARE(field("widthEdit")->value(), QString::number(base.width(), 'f', 2).toDouble());
        m_cm->undo();
        QCOMPARE(f->getGeometryRect(), QRectF(30, 40, base.width() * 2, base.height() * 3));
    }

    // Each commit is an undo step of its own, never merged into a drag before it.
    void separateSteps()
    {
        GraphicsFlexibleFrame *f = editedFrame(20, 20, 100, 40);
        const int before = steps();
        SceneMouse mouse(m_scene);
        // Starts at the centre of the frame, (70, 40), to move it and not grab a grip. The
        // distance of (10, 5) takes the corner from (20, 20) to (30, 25).
        mouse.drag(QPointF(70, 40), QPointF(80, 45), 4);
        QCOMPARE(f->getGeometryRect().topLeft(), QPointF(30, 25));
        QCOMPARE(steps(), before + 1);
        // Waits for the fields to catch up with the drag, so that the late refresh cannot
        // overwrite what is typed next.
        QTRY_COMPARE(field("posXEdit")->value(), 30.0);

        type(field("posXEdit"), "100");
        type(field("posYEdit"), "60");
        type(rotation(), "15");
        type(field("widthEdit"), "50");
        // One step for the drag and four for the typed values. The lock is on, so width 50 also
        // halves the height from 40 to 20, within the same step.
        QCOMPARE(steps(), before + 5);
        QCOMPARE(f->getGeometryRect(), QRectF(100, 60, 50, 20));

        // The steps come back in reverse order: width, rotation, Y, X, then the drag. After the
        // third undo X is still the typed 100 while Y is again the 25 left by the drag.
        m_cm->undo();
        QCOMPARE(f->getGeometryRect(), QRectF(100, 60, 100, 40));
        m_cm->undo();
        QCOMPARE(f->getAngle(), 0.0);
        m_cm->undo();
        QCOMPARE(f->getGeometryRect().topLeft(), QPointF(100, 25));
        m_cm->undo();
        QCOMPARE(f->getGeometryRect().topLeft(), QPointF(30, 25)); // where the drag left it
        m_cm->undo();
        QCOMPARE(f->getGeometryRect().topLeft(), QPointF(20, 20));
    }

    // A commit writes only the edited value; the others keep the frame's exact
    // values, also those the fields cannot show.
    void commitWritesOnlyTheEditedValue_data()
    {
        QTest::addColumn<QVector<double>>("start"); // x, y, width, height, angle
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<double>>("end");
        QTest::addColumn<int>("newSteps");
        // Sizes that the fields round to 100.00 and 40.01. Typing width 50 with the lock on has to
        // give 40.006 * 50 / 100.004 = 20.0022; a height worked out from the shown numbers would
        // be 20.005 and fail.
        const double w = 100.004, h = 40.006;
        QTest::newRow("x edit keeps 45.7 degrees") << QVector<double>{10, 10, 100, 40, 45.7} << true << "posXEdit"
                                                   << "50" << QVector<double>{50, 10, 100, 40, 45.7} << 1;
        QTest::newRow("y edit keeps x = 1020.004") << QVector<double>{1020.004, 10, 20, 10, 0} << true << "posYEdit"
                                                   << "30" << QVector<double>{1020.004, 30, 20, 10, 0} << 1;
        QTest::newRow("rotation edit keeps x = 1020.004")
            << QVector<double>{1020.004, 10, 20, 10, 0} << true << "rotateEdit" << "10"
            << QVector<double>{1020.004, 10, 20, 10, 10} << 1;
        // X = -250 lies below the field's minimum of -200, so the field cannot show it. Editing Y
        // must not write the clamped number back to the frame.
        QTest::newRow("y edit keeps an x beyond the field")
            << QVector<double>{-250, 10, 20, 10, 0} << true << "posYEdit" << "30"
            << QVector<double>{-250, 30, 20, 10, 0} << 1;
        QTest::newRow("free width keeps the rest") << QVector<double>{10.004, 20.006, 100, 40, 45.7} << false
                                                   << "widthEdit" << "50"
                                                   << QVector<double>{10.004, 20.006, 50, 40, 45.7} << 1;
        QTest::newRow("locked width scales the exact height")
            << QVector<double>{10, 10, w, h, 0} << true << "widthEdit" << "50"
            << QVector<double>{10, 10, 50, h * 50 / w, 0} << 1;
        QTest::newRow("locked height scales the exact width")
            << QVector<double>{10, 10, w, h, 0} << true << "heightEdit" << "20"
            << QVector<double>{10, 10, w * 20 / h, 20, 0} << 1;
        // 10.004 is shown as 10.00, so typing 10.00 is no edit: the frame keeps its exact value
        // and no step is added. Comparing the typed number with the frame instead of with the
        // shown value would break this row.
        QTest::newRow("retyping the shown value writes nothing")
            << QVector<double>{10.004, 10, w, h, 45.7} << true << "posXEdit" << "10.00"
            << QVector<double>{10.004, 10, w, h, 45.7} << 0;
        QTest::newRow("leaving the width unchanged writes nothing")
            << QVector<double>{10, 10, w, h, 0} << true << "widthEdit" << "100.00"
            << QVector<double>{10, 10, w, h, 0} << 0;
    }
    void commitWritesOnlyTheEditedValue()
    {
        QFETCH(QVector<double>, start);
        QFETCH(bool, locked);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QVector<double>, end);
        QFETCH(int, newSteps);
        GraphicsFlexibleFrame *f = editedFrame(start[0], start[1], start[2], start[3], start[4]);
        // Set directly and not by a click, so the result does not depend on the state before.
        button("aspectLockButton")->setChecked(locked);
        const int before = steps();
        type(anyField(name), text);
        // Same order as the start and end columns: x, y, width, height, angle. The index in a
        // failure message refers to it.
        const QVector<double> got{f->getPosX(), f->getPosY(), f->getWidth(), f->getHeight(), f->getAngle()};
        for (int i = 0; i < 5; ++i)
            QVERIFY2(same(got[i], end[i]), qPrintable(QString("value %1: %2, not %3").arg(i).arg(got[i], 0, 'f', 6)
                                                           .arg(end[i], 0, 'f', 6)));
        QCOMPARE(steps(), before + newSteps);
    }

    void aspectRatio_data()
    {
        QTest::addColumn<double>("edited");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("ratio");
        // The ratio is edited / current, here 50 / 100. The other rows fall back to 1, which
        // leaves the other side as it is.
        QTest::newRow("half") << 50.0 << 100.0 << 0.5;
        QTest::newRow("zero size") << 50.0 << 0.0 << 1.0;
        QTest::newRow("negative size") << 50.0 << -5.0 << 1.0;
        QTest::newRow("size not a number") << 50.0 << NaN << 1.0;
        QTest::newRow("infinite size") << 50.0 << Inf << 1.0;
        QTest::newRow("edit not a number") << NaN << 10.0 << 1.0;
        // Both numbers are finite and positive, yet 3000 / 1e-320 exceeds the range of a double
        // and becomes infinite. The quotient therefore has to be checked as well as its operands.
        QTest::newRow("overflow") << 3000.0 << 1e-320 << 1.0;
    }
    void aspectRatio()
    {
        QFETCH(double, edited);
        QFETCH(double, current);
        QFETCH(double, ratio);
        QCOMPARE(ItemShapeWidget::aspectRatio(edited, current), ratio);
    }

    // The lock never divides by a zero or broken size, nor writes one.
    void lockedCommitOnBrokenSizes_data()
    {
        QTest::addColumn<QSizeF>("start");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSizeF>("end");
        // With no usable ratio the factor is 1: the typed 50 replaces the broken width and the
        // height stays 40. The next two rows do the same for NaN and for an infinite height.
        QTest::newRow("zero width") << QSizeF(0, 40) << "widthEdit" << "50" << QSizeF(50, 40);
        QTest::newRow("width not a number") << QSizeF(NaN, 40) << "widthEdit" << "50" << QSizeF(50, 40);
        QTest::newRow("infinite height") << QSizeF(100, Inf) << "heightEdit" << "20" << QSizeF(100, 20);
        // Where the other side would leave its range, both stop and the ratio holds.
        QTest::newRow("height below the minimum") << QSizeF(100, 40) << "widthEdit" << "0.01" << QSizeF(0.025, 0.01);
        QTest::newRow("width beyond the maximum") << QSizeF(100, 10) << "heightEdit" << "2000" << QSizeF(3000, 300);
        // Height 1500 is a factor of 3.75 and would need a width of 3750. The width stops at 3000,
        // a factor of 3, so the height becomes 1200.
        QTest::newRow("2.5 : 1 at the width's limit") << QSizeF(1000, 400) << "heightEdit" << "1500"
                                                      << QSizeF(3000, 1200);
        QTest::newRow("2.5 : 1 at the height's limit") << QSizeF(1000, 400) << "widthEdit" << "0.02"
                                                       << QSizeF(0.025, 0.01);
    }
    void lockedCommitOnBrokenSizes()
    {
        QFETCH(QSizeF, start);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QSizeF, end);
        // Placing the frame goes round the fields and their limits, which is how a zero, NaN or
        // infinite side gets into the frame at all.
        GraphicsFlexibleFrame *f = editedFrame(10, 10, start.width(), start.height());
        QVERIFY(m_editor->isAspectLocked());
        type(anyField(name), text);
        QVERIFY(std::isfinite(f->getWidth()) && std::isfinite(f->getHeight()));
        QCOMPARE(QSizeF(f->getWidth(), f->getHeight()), end);
        // The fields show the sizes really used.
        const QSizeF shown(QString::number(end.width(), 'f', 2).toDouble(),
                           QString::number(end.height(), 'f', 2).toDouble());
        QTRY_COMPARE(QSizeF(field("widthEdit")->value(), field("heightEdit")->value()), shown);
    }

    // With two frames selected, an undo or redo never changes the frame that
    // its step did not change, however the step was made. The frames of one
    // import keep the previous geometry of their making; a drag undone leaves
    // that of the drag.
    void undoLeavesOtherFrames_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("dragsUndoneFirst");
        QTest::addColumn<bool>("arrowAfterStep"); // moves both frames, no step
        QTest::newRow("Y typed, two frames of one import") << "y" << false << false;
        QTest::newRow("Y typed after each frame's drag was undone") << "y" << true << false;
        QTest::newRow("rotation typed after the drags were undone") << "rotation" << true << false;
        QTest::newRow("width typed after the drags were undone") << "width" << true << false;
        QTest::newRow("actual size after the drags were undone") << "actual size" << true << false;
        QTest::newRow("Y typed, then an arrow key") << "y" << false << true;
        QTest::newRow("grip dragged, then an arrow key") << "grip" << true << true;
        QTest::newRow("rotation handle dragged, then an arrow key") << "rotation handle" << true << true;
    }
    void undoLeavesOtherFrames()
    {
        QFETCH(QString, step);
        QFETCH(bool, dragsUndoneFirst);
        QFETCH(bool, arrowAfterStep);
        const QString star = TestSupport::dataDir() + "/document/star.svg";
        // One import with the file given twice makes two frames in a single step and leaves both
        // selected, which the rows without drags rely on.
        m_cm->importCommnad(QStringList{star, star});
        QCOMPARE(doc->getItemList().size(), 2);
        GraphicsFlexibleFrame *first = doc->getItemList().at(0)->getFrame();
        GraphicsFlexibleFrame *second = doc->getItemList().at(1)->getFrame();
        QCOMPARE(m_scene->selectedFrames().size(), 2);
        SceneMouse mouse(m_scene);
        // Each frame is dragged while selected alone, then both drags are undone. The frames are
        // back at their places, but their stored previous geometry is now that of a drag and
        // differs from the current one, so a step that trusted it would move the wrong frame.
        if (dragsUndoneFirst) {
            place(first, 20, 20, 100, 40);
            place(second, 200, 150, 100, 40);
            selectOnly(first);
            mouse.drag(QPointF(70, 40), QPointF(100, 60), 4);
            selectOnly(second);
            mouse.drag(QPointF(250, 170), QPointF(270, 190), 4);
            m_cm->undo();
            m_cm->undo();
            QCOMPARE(first->getGeometryRect().topLeft(), QPointF(20, 20));
            QCOMPARE(second->getGeometryRect().topLeft(), QPointF(200, 150));
            first->setSelected(true);
        }
        // With two frames selected the test does not assume which one the editor follows; it asks,
        // and treats the remaining one as the bystander.
        GraphicsFlexibleFrame *edited = m_editor->selectedFrame();
        QVERIFY(edited == first || edited == second);
        GraphicsFlexibleFrame *other = edited == first ? second : first;
        QVERIFY(other->isSelected());

        const ST_ITEM_SHAPE editedBefore = edited->getShape();
        const ST_ITEM_SHAPE otherBefore = other->getShape();
        // The index and not the count, because after the undone drags the stack still holds two
        // steps above it. The new step discards those, so afterwards index and count must both be
        // one more than this.
        const int done = m_cm->getUndoStack()->index();
        if (step == "y") {
            type(field("posYEdit"), "77");
        } else if (step == "rotation") {
            type(rotation(), "30");
        } else if (step == "width") {
            type(field("widthEdit"), "50");
        } else if (step == "actual size") {
            QTest::mouseClick(button("actualFitButton"), Qt::LeftButton);
        } else {
            // A grip's position depends on the frame's shape, so it is read right before the drag
            // rather than computed.
            const QPointF from = grip(edited, step == "grip" ? GRIP_RIGHT : GRIP_ROTATE)->scenePos();
            mouse.drag(from, from + QPointF(20, 0), 5);
        }
        QCOMPARE(m_cm->getUndoStack()->index(), done + 1);
        QCOMPARE(steps(), done + 1);
        const ST_ITEM_SHAPE editedAfter = edited->getShape();
        // Guards the checks below: if the step had changed nothing, undo and redo would pass
        // without proving anything.
        QVERIFY(!sameShape(editedAfter, editedBefore));
        COMPARE_SHAPE(other, otherBefore);
        if (arrowAfterStep)
            pressRightArrow(m_scene);
        // Read after the arrow key, which moves both frames without a step. Undo and redo must
        // leave the bystander here, while the edited frame goes to its exact shapes from before
        // and after the step, without the arrow's shift.
        const ST_ITEM_SHAPE otherNow = other->getShape();

        m_cm->undo();
        COMPARE_SHAPE(edited, editedBefore);
        COMPARE_SHAPE(other, otherNow);
        m_cm->redo();
        COMPARE_SHAPE(edited, editedAfter);
        COMPARE_SHAPE(other, otherNow);
    }

    // A drag of several frames is one step that takes all of them back and
    // forth, and no other frame.
    void dragOfSeveralFrames()
    {
        GraphicsFlexibleFrame *a = editedFrame(20, 20, 100, 40);
        GraphicsFlexibleFrame *b = editedFrame(200, 150, 100, 40);
        GraphicsFlexibleFrame *idle = editedFrame(400, 300, 100, 40);
        m_scene->clearFrameSelection();
        a->setSelected(true);
        b->setSelected(true);
        pressRightArrow(m_scene); // no step: the stored previous geometry must not count
        const ST_ITEM_SHAPE idleShape = idle->getShape();
        const int before = steps();
        SceneMouse mouse(m_scene);
        // The arrow key has moved a to x = 25 and b to x = 205. The drag adds (30, 20) to both,
        // giving (55, 40) and (235, 170), and its undo must return to 25 and 205, not to the
        // placed 20 and 200.
        mouse.drag(QPointF(75, 40), QPointF(105, 60), 6);
        QCOMPARE(steps(), before + 1);
        QCOMPARE(a->getGeometryRect().topLeft(), QPointF(55, 40));
        QCOMPARE(b->getGeometryRect().topLeft(), QPointF(235, 170));

        m_cm->undo();
        QCOMPARE(a->getGeometryRect().topLeft(), QPointF(25, 20));
        QCOMPARE(b->getGeometryRect().topLeft(), QPointF(205, 150));
        // The stored geometry and the transform used for drawing are separate, so undo has to
        // update both. These frames are not rotated, and the shift of the transform equals the
        // top-left corner.
        QVERIFY(same(a->transformDx(), 25) && same(b->transformDy(), 150)); // drawn there too
        COMPARE_SHAPE(idle, idleShape);
        m_cm->redo();
        QCOMPARE(a->getGeometryRect().topLeft(), QPointF(55, 40));
        QCOMPARE(b->getGeometryRect().topLeft(), QPointF(235, 170));
        QVERIFY(same(a->transformDx(), 55) && same(b->transformDy(), 170));
        COMPARE_SHAPE(idle, idleShape);
    }

    void fieldsNeverHoldZeroSize()
    {
        editedFrame(10, 10, 100, 40);
        // A spin box clamps setValue() to its range, so 0 and -3 both end at the minimum of 0.01.
        // No zero or negative size can come from a field this way.
        field("widthEdit")->setValue(0.0);
        QCOMPARE(field("widthEdit")->value(), 0.01);
        field("heightEdit")->setValue(-3.0);
        QCOMPARE(field("heightEdit")->value(), 0.01);
    }

    void deletedFrameIsForgotten()
    {
        // The frame belongs to neither the scene nor the document and is handed to the editor
        // directly, so the test may delete it itself and no selection signal announces its end.
        auto *f = new GraphicsFlexibleFrame();
        place(f, 10, 10, 20, 20);
        m_editor->selectChange(f);
        QCOMPARE(m_editor->selectedFrame(), f);
        delete f;
        QVERIFY(!m_editor->selectedFrame());
        m_editor->updateEdit();
        m_editor->updateShape();
        m_editor->updateShapeWidth();
        m_editor->actualSize(); // nothing happens, nothing crashes
        // Without a frame updateEdit() leaves the fields as they were, so the last shown X
        // remains. Clearing the selection is different: it resets X to 0.
        QCOMPARE(field("posXEdit")->value(), 10.0);
    }
};

// Supplies main() with a QApplication, which widgets need. The generated moc source is included
// after it because the Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_MAIN(TestItemShapeWidget)
#include "tst_itemShapeWidget.moc"
