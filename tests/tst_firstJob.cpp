// A person's first job, in a real window on a private X server: the first
// start with its machine choice, three imports (a drawing and a CAD file by the
// import button, a photo by a drop), a move and a scale in the shape editor, a
// colour's speed and passes in its panel, undo and redo, save, a new project,
// loading it back, and the job on the firmware simulator with a pause on the
// way. Everything goes through mouse and key events on the widgets; the UI
// seam answers only the file choosers and the start question. Screenshots of
// the main steps are written to screenshots/ in the working folder, or to the
// folder named by KORVEX_SCREENSHOT_DIR (scripts/screenshots).
// Everything runs under a window manager (openbox), as on a desktop; at the end
// the window is maximised and restored.
#include "main.h"

#include "mainWindowRig.h"
#include "scriptedSeam.h"
#include "documentTestSupport.h"
#include "testSupport.h"
#include "virtualDisplay.h"
#include "windowManager.h"

#include "common/colorParam.h"
#include "common/commandManager.h"
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "machine/korvexMachine.h"
#include "transfer/processTime.h"
#include "ui/dialogs/progressDialog.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/mainDialog.h"
#include "ui/mainWindowGeometry.h"
#include "ui/paramWidget.h"
#include "ui/platformFonts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

const int SCREEN_W = 1600;
const int SCREEN_H = 1000;

// Generous deadlines for whatever the window or the machine thread does next:
// a loaded CI machine is slow, and no step is judged by its time.
const int DEADLINE_MS = 30000;
#define WAIT_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, DEADLINE_MS)
#define WAIT_VERIFY2(expr, message) QTRY_VERIFY2_WITH_TIMEOUT(expr, message, DEADLINE_MS)
#define WAIT_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, DEADLINE_MS)

// A red outline rectangle and a blue filled circle, 60 x 40 mm.
const char *const kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60mm\" height=\"40mm\" viewBox=\"0 0 60 40\">"
    "<rect x=\"2\" y=\"2\" width=\"56\" height=\"36\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"0.5\"/>"
    "<circle cx=\"30\" cy=\"20\" r=\"12\" fill=\"#0000ff\" stroke=\"none\"/>"
    "</svg>";

// A small photo: a sky, a sun and hills.
QImage photo()
{
    QImage image(120, 80, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 80);
    sky.setColorAt(0, QColor(70, 120, 200));
    sky.setColorAt(1, QColor(230, 230, 250));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(250, 200, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(88, 22), 12, 12);
    p.setBrush(QColor(40, 110, 50));
    p.drawEllipse(QRectF(-30, 50, 110, 70));
    p.setBrush(QColor(30, 80, 40));
    p.drawEllipse(QRectF(40, 56, 120, 70));
    return image;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString screenshotDir()
{
    const QString dir = qEnvironmentVariableIsSet("KORVEX_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("KORVEX_SCREENSHOT_DIR")
                            : QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

void click(QWidget *widget, const QPoint &at = QPoint())
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
}

// Counts the reports of a maximised state that reach a window from the window
// system; the toolkit's own requests send none.
class MaximisedReports : public QObject
{
public:
    int count = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && event->spontaneous()
            && (static_cast<QWindow *>(watched)->windowStates() & Qt::WindowMaximized))
            ++count;
        return false;
    }
};

// Clicks into a field, selects what it holds and types a new value, ending with Return.
void retype(QAbstractSpinBox *box, const QString &text)
{
    click(box);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Picks an action of a button's menu as a person does: a click on the
// button opens the menu, a click on the entry picks it.
void pickFromMenu(QPushButton *button, const QString &text)
{
    QMenu *menu = button->menu();
    QAction *wanted = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == text)
            wanted = action;
    QVERIFY2(wanted, qPrintable(text));
    const QMetaObject::Connection shown = QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, wanted] {
        // The menu runs its own loop from inside the button's press; the click
        // lands once it is on screen.
        QTimer::singleShot(0, menu, [menu, wanted] {
            if (!QTest::qWaitForWindowExposed(menu))
                qWarning("the menu was not shown in time");
            click(menu, menu->actionGeometry(wanted).center());
        });
    });
    click(button);
    QObject::disconnect(shown);
    QVERIFY(menu->isHidden());
}

} // namespace

class TestFirstJob : public QObject
{
    Q_OBJECT
private:
    SysParam *s = SysParam::instance();
    DataManager *d = DataManager::instance();
    ScriptedSeam seam;
    WindowManager manager;
    QTemporaryDir dir;
    std::unique_ptr<MainWindowRig> rig;
    QString projectPath;
    ST_ITEM_SHAPE edited; // the drawing's placement after the shape editor

    MainDialog *w() const { return rig->window; }
    MainView *view() const { return rig->window->getMainView(); }
    template <class T> T *child(const char *name) const { return rig->child<T>(QLatin1String(name)); }
    QList<ItemInfo *> items() const { return d->getItemList(); }
    QList<ParamWidget *> panels() const
    {
        QList<ParamWidget *> list = w()->findChildren<ParamWidget *>();
        std::sort(list.begin(), list.end(), [](ParamWidget *a, ParamWidget *b) { return a->y() < b->y(); });
        return list;
    }
    ParamWidget *panelOf(ItemInfo *item) const
    {
        for (ParamWidget *panel : panels())
            if (panel->getItem() == item)
                return panel;
        return nullptr;
    }
    ItemInfo *itemNamed(const QString &suffix) const
    {
        for (ItemInfo *item : items())
            if (item->getExtension().compare(suffix, Qt::CaseInsensitive) == 0)
                return item;
        return nullptr;
    }
    QString title() const { return w()->windowTitle(); }
    QString timeText() const { return child<QLabel>("NeedTime")->text(); }
    bool sameShape(const ST_ITEM_SHAPE &a, const ST_ITEM_SHAPE &b) const
    {
        return qAbs(a.x - b.x) < 1e-6 && qAbs(a.y - b.y) < 1e-6 && qAbs(a.width - b.width) < 1e-6
               && qAbs(a.height - b.height) < 1e-6 && qAbs(a.angle - b.angle) < 1e-6;
    }

    // What the screen shows of a window, dialogs over it included.
    // Most of the screen's pixels where the window stands are the window's own.
    static bool showsOnScreen(QWidget *window)
    {
        const QImage own = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect area = window->geometry(); // without the window manager's frame
        const QImage screen = window->screen()
                                  ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        if (own.size() != screen.size())
            return false;
        int same = 0, all = 0;
        for (int y = 0; y < own.height(); y += 4) {
            for (int x = 0; x < own.width(); x += 4, ++all) {
                const QRgb a = own.pixel(x, y), b = screen.pixel(x, y);
                same += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) <= 24;
            }
        }
        return same * 10 >= all * 9;
    }

    // The window without the window manager's frame.
    void shoot(const QString &name, QWidget *window)
    {
        QTest::qWait(300); // the last repaints reach the X server
        const QRect area = window->geometry();
        const QPixmap shot = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
        // Something was drawn: the picture holds more than a few colours.
        const QImage image = shot.toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 8, qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(manager.start(), qPrintable(manager.error()));
        TestSupport::initResources();
        PlatformFonts::mapToInstalledFaces(); // the faces the program draws with, as at start-up
        MainDialog::setPresetSource(TestSupport::presetDir(), QLocale::English);
        QFile::remove(s->getIniFilePath());
        QVERIFY(writeFile(dir.filePath("plate.svg"), kSvg));
        QVERIFY(writeFile(dir.filePath("triangle.dxf"), TestSupport::triangleDxf()));
        QVERIFY(photo().save(dir.filePath("hills.jpg"), "JPG", 90));
        projectPath = dir.filePath("first job.kds");
    }

    void cleanupTestCase()
    {
        rig.reset();
        QFile::remove(s->getIniFilePath());
    }

    // No settings yet: the machine is chosen from the list, then Start. The
    // window manager places the frameless dialog, as on a desktop, and the
    // list opens at its box.
    void firstStart()
    {
        bool chosen = false;
        seam.onDialog([this, &chosen](QDialog *dialog) {
            dialog->show();
            [&] {
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                QCOMPARE(dialog->windowTitle(), QStringLiteral("First Registration"));
                // The screen shows the dialog where the program thinks it stands.
                WAIT_VERIFY2(showsOnScreen(dialog), qPrintable(QStringLiteral("nothing of the dialog at %1, %2")
                                                                   .arg(dialog->x())
                                                                   .arg(dialog->y())));
                auto *machines = dialog->findChild<QComboBox *>("MachineSelect");
                click(machines);
                QAbstractItemView *list = machines->view();
                QVERIFY(QTest::qWaitForWindowExposed(list->window()));
                const QRect box(machines->mapToGlobal(QPoint(0, 0)), machines->size());
                const QRect popup = list->window()->geometry();
                // Over the box with its current item, or just below it, as the style places it.
                QVERIFY2(qAbs(popup.left() - box.left()) <= 2 && popup.intersects(box.adjusted(0, 0, 0, 2)),
                         qPrintable(QStringLiteral("list at %1, %2; box at %3, %4 to %5, %6")
                                        .arg(popup.left())
                                        .arg(popup.top())
                                        .arg(box.left())
                                        .arg(box.top())
                                        .arg(box.right())
                                        .arg(box.bottom())));
                // The popup ignores a release this soon after it opened (the opening click's own).
                QTest::qWait(QApplication::doubleClickInterval() + 100);
                const QModelIndex nano = machines->model()->index(2, 0); // the 3.5 W machine
                click(list->viewport(), list->visualRect(nano).center());
                WAIT_VERIFY(list->window()->isHidden());
                QCOMPARE(machines->currentIndex(), 2);
                shoot(QStringLiteral("first-start"), dialog);
                click(dialog->findChild<QPushButton *>("StartButton"));
                chosen = true;
            }();
            return dialog->result();
        });
        QCOMPARE(initializeSettings(s), 0);
        QVERIFY(chosen);
        QCOMPARE(seam.dialogs, QStringList{"FirstRegistrationDialog|First Registration"});
        QCOMPARE(int(s->getLaserType()), 2);
        QCOMPARE(s->getWorkArea(), QSize(300, 230));
        s->setCurrentProject(QString());
    }

    // The main window comes up empty and finds the machine.
    void windowOpens()
    {
        // The simulator makes its moves in no time; told otherwise, the link
        // would hold the job open for the minutes its moves take on a machine.
        rig.reset(new MainWindowRig(true, 0.0));
        w()->resize(1480, 900);
        showMainWindow(w()); // as the start-up does, and the resize after it
        QResizeEvent resize(QSize(640, 480), w()->size());
        QCoreApplication::sendEvent(w(), &resize);
        QVERIFY(QTest::qWaitForWindowExposed(w()));
        QCOMPARE(title(), QStringLiteral("KORVEXDesktop _ Undefined"));
        QVERIFY(panels().isEmpty());
        QVERIFY(rig->waitConnected());
        auto *indicator = child<QStackedWidget>("ConnectionIndicator");
        QVERIFY(indicator->isVisible());
        QCOMPARE(rig->connectionText(), QStringLiteral("Connected."));
        QVERIFY(rig->doorLabel()->isHidden() && rig->chillerLabel()->isHidden() && rig->limitLabel()->isHidden());
    }

    // A drawing and a CAD file by the import button, a photo dropped on the work area.
    void importArtwork()
    {
        seam.chooseMany({dir.filePath("plate.svg"), dir.filePath("triangle.dxf")});
        click(child<QPushButton>("LoadImageButton"));
        QCOMPARE(seam.choosers.last().kind, QStringLiteral("openMany"));
        WAIT_COMPARE(items().size(), 2);

        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dir.filePath("hills.jpg"))});
        QWidget *area = view()->viewport();
        const QPoint at = area->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at + QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QDropEvent drop(at + QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &drop);
        WAIT_COMPARE(items().size(), 3);

        // One panel per item, in document order, each naming its file.
        WAIT_COMPARE(panels().size(), 3);
        const QStringList names{"plate", "triangle", "hills"};
        for (int i = 0; i < 3; ++i) {
            WAIT_VERIFY2(panels().at(i)->isVisible(), qPrintable(names.at(i)));
            QCOMPARE(panels().at(i)->getItem(), items().at(i));
            QVERIFY2(panels().at(i)->findChild<QLabel *>("ImageName")->text().startsWith(names.at(i)),
                     qPrintable(panels().at(i)->findChild<QLabel *>("ImageName")->text()));
        }
        // One row per colour of the drawing, its red outline and blue circle among them.
        ItemInfo *plate = itemNamed("svg");
        QCOMPARE(panelOf(plate)->findChild<QTableWidget *>("PathParamTable")->rowCount(),
                 plate->getColorParams().size());
        QStringList colours;
        for (ColorParam *param : plate->getColorParams())
            colours << param->getColor().name();
        QVERIFY2(colours.contains("#ff0000") && colours.contains("#0000ff"), qPrintable(colours.join(',')));
        QVERIFY(!d->isSaved());
    }

    // Every import lands at the origin: the photo is dragged out of the way.
    void dragPhoto()
    {
        GraphicsFlexibleFrame *frame = itemNamed("jpg")->getFrame();
        const ST_ITEM_SHAPE before = frame->getShape();
        QUndoStack *stack = w()->getCommandManager()->getUndoStack();
        const int steps = stack->count();
        QWidget *area = view()->viewport();
        const QPointF grab = frame->sceneBoundingRect().center();
        const QPointF target = grab + QPointF(20, 120); // mm
        const QPoint from = view()->mapFromScene(grab);
        const QPoint to = view()->mapFromScene(target);
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
        WAIT_VERIFY(frame->isSelected());
        for (int i = 1; i <= 10; ++i) {
            const QPoint at = from + (to - from) * i / 10;
            QMouseEvent move(QEvent::MouseMove, at, area->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(area, &move);
            QTest::qWait(20);
        }
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, to);
        WAIT_COMPARE(stack->count(), steps + 1);
        // Moved by the drag, to within a pixel of the view.
        const double pixel = 1.0 / view()->transform().m11();
        QVERIFY2(qAbs(frame->getPosX() - before.x - 20) <= 2 * pixel, qPrintable(QString::number(frame->getPosX())));
        QVERIFY2(qAbs(frame->getPosY() - before.y - 120) <= 2 * pixel, qPrintable(QString::number(frame->getPosY())));
        QCOMPARE(frame->getWidth(), before.width);
    }

    // The drawing is picked on the work area and placed by numbers.
    void moveAndScaleInShapeEditor()
    {
        ItemInfo *plate = itemNamed("svg");
        GraphicsFlexibleFrame *frame = plate->getFrame();
        w()->getScene()->clearFrameSelection();
        // The drawing is picked where the triangle at the origin leaves it
        // uncovered, near its far corner.
        const QRectF placed = frame->sceneBoundingRect();
        const QPoint at = view()->mapFromScene(placed.topLeft() + QPointF(placed.width(), placed.height()) * 0.9);
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        WAIT_VERIFY(frame->isSelected());
        auto *x = child<QDoubleSpinBox>("posXEdit");
        auto *y = child<QDoubleSpinBox>("posYEdit");
        auto *width = child<QDoubleSpinBox>("widthEdit");
        auto *height = child<QDoubleSpinBox>("heightEdit");
        WAIT_COMPARE(width->value(), frame->getWidth());
        const double ratio = frame->getHeight() / frame->getWidth();

        retype(x, QStringLiteral("150"));
        WAIT_COMPARE(frame->getPosX(), 150.0);
        retype(y, QStringLiteral("20"));
        WAIT_COMPARE(frame->getPosY(), 20.0);
        // The lock keeps the drawing's proportions while it is scaled.
        auto *lock = child<QPushButton>("aspectLockButton");
        if (!lock->isChecked())
            click(lock);
        QVERIFY(lock->isChecked());
        retype(width, QStringLiteral("90"));
        WAIT_COMPARE(frame->getWidth(), 90.0);
        QCOMPARE(frame->getHeight(), 90.0 * ratio);
        WAIT_COMPARE(height->value(), std::round(9000.0 * ratio) / 100.0); // the field shows two decimals
        edited = frame->getShape();
        shoot(QStringLiteral("artwork"), w());
    }

    // The red outline of the drawing is cut slower, twice.
    void colourSpeedAndPasses()
    {
        ItemInfo *plate = itemNamed("svg");
        ParamWidget *panel = panelOf(plate);
        auto *table = panel->findChild<QTableWidget *>("PathParamTable");
        int row = -1;
        for (int r = 0; r < plate->getColorParams().size(); ++r)
            if (plate->getColorParams().at(r)->getColor() == QColor(255, 0, 0))
                row = r;
        QVERIFY(row >= 0);
        auto *speed = qobject_cast<QSpinBox *>(table->cellWidget(row, 2));
        auto *passes = qobject_cast<QSpinBox *>(table->cellWidget(row, 4));
        QVERIFY(speed && passes);
        retype(speed, QStringLiteral("1500"));
        retype(passes, QStringLiteral("2"));
        ColorParam *red = plate->getColorParams().at(row);
        QCOMPARE(int(red->getSpeed()), 1500);
        QCOMPARE(int(red->getProcessTimes()), 2);
        QCOMPARE(speed->value(), 1500);
        QCOMPARE(passes->value(), 2);
    }

    // Undo takes the last shape step back, redo brings it again; the editor follows.
    void undoAndRedo()
    {
        GraphicsFlexibleFrame *frame = itemNamed("svg")->getFrame();
        auto *width = child<QDoubleSpinBox>("widthEdit");
        click(child<QPushButton>("UndoButton"));
        WAIT_VERIFY(frame->getWidth() != edited.width);
        QCOMPARE(frame->getPosX(), edited.x);
        WAIT_COMPARE(width->value(), std::round(frame->getWidth() * 100.0) / 100.0);
        click(child<QPushButton>("RedoButton"));
        WAIT_VERIFY(sameShape(frame->getShape(), edited));
        WAIT_COMPARE(width->value(), 90.0);
    }

    // Ctrl+S on an untitled project asks where to save it.
    void saveProject()
    {
        seam.choose(projectPath);
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(seam.choosers.last().kind, QStringLiteral("save"));
        WAIT_VERIFY(QFile::exists(projectPath));
        QVERIFY(d->isSaved());
        QCOMPARE(title(), QStringLiteral("KORVEXDesktop _ first job"));
    }

    void newProject()
    {
        const int asked = seam.messages.size();
        pickFromMenu(child<QPushButton>("ProjectLoadButton"), QStringLiteral("New Project"));
        QCOMPARE(seam.messages.size(), asked); // saved: nothing to ask
        WAIT_VERIFY(items().isEmpty());
        WAIT_VERIFY(panels().isEmpty());
        QCOMPARE(title(), QStringLiteral("KORVEXDesktop _ Undefined"));
    }

    // Ctrl+O brings the project back as it was saved.
    void loadItBack()
    {
        seam.choose(projectPath);
        QTest::keyClick(view(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(seam.choosers.last().kind, QStringLiteral("open"));
        WAIT_COMPARE(items().size(), 3);
        WAIT_COMPARE(panels().size(), 3);
        QCOMPARE(title(), QStringLiteral("KORVEXDesktop _ first job"));
        QCOMPARE(seam.messages.size(), 0); // no failure to tell
        ItemInfo *plate = itemNamed("svg");
        QVERIFY(plate);
        QVERIFY(sameShape(plate->getFrame()->getShape(), edited));
        bool found = false;
        for (ColorParam *param : plate->getColorParams()) {
            if (param->getColor() != QColor(255, 0, 0))
                continue;
            found = true;
            QCOMPARE(int(param->getSpeed()), 1500);
            QCOMPARE(int(param->getProcessTimes()), 2);
        }
        QVERIFY(found);
        auto *table = panelOf(plate)->findChild<QTableWidget *>("PathParamTable");
        QStringList speeds;
        for (int r = 0; r < table->rowCount(); ++r)
            speeds << QString::number(qobject_cast<QSpinBox *>(table->cellWidget(r, 2))->value());
        QVERIFY2(speeds.contains("1500"), qPrintable(speeds.join(',')));
    }

    // The estimate, then the job: paused and resumed on the way, to the end.
    void runTheJob()
    {
        const QString zero = MainDialog::estimationTimeText(QTime(0, 0));
        click(child<QPushButton>("CalcNeedTime"));
        WAIT_VERIFY(timeText() != zero && timeText().startsWith("Required Times :  "));

        rig->sim.clearLog();
        rig->sim.setPacing(1500); // slow enough to pause on the way
        seam.answer(QMessageBox::Yes);
        click(child<QPushButton>("StartProcessing"));
        QCOMPARE(seam.lastTitle(), QStringLiteral("Warning"));
        ProgressDialog *progress = w()->getProgressDialog();
        QVERIFY(progress->isVisible());
        QVERIFY(progress->isModal());
        QVERIFY(QTest::qWaitForWindowExposed(progress));
        const QString job = w()->getMachine()->getGCode();
        QVERIFY(job.contains("G1F1500"));
        QVERIFY(rig->waitLine("G90"));

        auto *pause = progress->findChild<QPushButton *>("ProcessButton");
        auto *bar = progress->findChild<QProgressBar *>("progressBar");
        click(pause);
        QVERIFY(pause->isChecked());
        // What was under way arrives, then nothing more while paused.
        int held = -1;
        QVERIFY(MainWindowRig::waitFor([&] {
            const int now = rig->sim.received().size();
            const bool still = now == held;
            held = now;
            QTest::qWait(400);
            return still;
        }, DEADLINE_MS));
        QTest::qWait(800);
        QCOMPARE(rig->sim.received().size(), held);
        QVERIFY(!rig->payload().endsWith("M81\nS0\nG0X0Y0\n"));
        QVERIFY(progress->isVisible());
        QVERIFY(bar->value() < 100);
        shoot(QStringLiteral("job-paused"), w());

        // A dialog of the main window, not a window of its own: minimised where
        // the window manager offers it, it goes with its window and comes back
        // with it as it was.
        const WId dialog = progress->winId();
        QVERIFY2(WindowManager::windowTypes(dialog).contains("_NET_WM_WINDOW_TYPE_DIALOG"),
                 qPrintable(WindowManager::windowTypes(dialog).join(' ')));
        QCOMPARE(WindowManager::transientFor(dialog), w()->winId());
        QVERIFY(WindowManager::minimise(dialog));
        WAIT_VERIFY(w()->isMinimized() && progress->isMinimized());
        QVERIFY(WindowManager::activate(w()->winId()));
        WAIT_VERIFY(!w()->isMinimized() && !progress->isMinimized());
        WAIT_VERIFY(showsOnScreen(progress));
        QVERIFY(pause->isVisible() && pause->isChecked() && progress->isModal());
        QCOMPARE(rig->sim.received().size(), held); // still paused

        rig->sim.setPacing(0);
        click(pause);
        QVERIFY(!pause->isChecked());
        QVERIFY(MainWindowRig::waitFor([&] { return progress->isHidden(); }, 120000));
        QVERIFY(!progress->isModal());
        QVERIFY(MainWindowRig::waitFor([&] { return bar->value() == 100; }, DEADLINE_MS));
        QVERIFY(rig->waitIdle());
        // The simulator received the set-up and the whole job, nothing else.
        QCOMPARE(rig->payload(), MainWindowRig::normalised(MainWindowRig::setupText(800) + job));
        QCOMPARE(rig->connectionText(), QStringLiteral("Connected."));
        QVERIFY(timeText().startsWith("Required Times :  "));
        shoot(QStringLiteral("job-done"), w());
    }

    // A change made without a mouse release over the work area asks for the
    // time as well: Shift+Delete empties it, the undo button brings the items back.
    void timeFollowsKeys()
    {
        const QString zero = MainDialog::estimationTimeText(QTime(0, 0));
        WAIT_VERIFY(!w()->getTimeCalculator()->isCalculating());
        const QString full = timeText();
        QVERIFY2(full != zero && full.startsWith("Required Times :  "), qPrintable(full));
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_Delete, Qt::ShiftModifier);
        WAIT_VERIFY(items().isEmpty());
        WAIT_COMPARE(timeText(), zero);
        click(child<QPushButton>("UndoButton"));
        WAIT_COMPARE(items().size(), 3);
        WAIT_COMPARE(timeText(), full);
    }

    // A turn by the rotation grip that another window ends, taking the focus
    // and with it the rest of the drag, is folded once: one step, one
    // estimate. A click on the drawing afterwards changes nothing: the same
    // job, no step, no estimate.
    void turnEndedByAnotherWindow()
    {
        ItemInfo *plate = itemNamed("svg");
        GraphicsFlexibleFrame *f = plate->getFrame();
        QWidget *area = view()->viewport();
        QUndoStack *stack = w()->getCommandManager()->getUndoStack();
        WAIT_VERIFY(!w()->getTimeCalculator()->isCalculating());
        QSignalSpy estimates(w()->getTimeCalculator(), SIGNAL(calcurateFinished(QTime)));
        const QPointF middle = f->sceneBoundingRect().center();
        click(area, view()->mapFromScene(middle));
        WAIT_VERIFY(f->isSelected());
        const int steps = stack->index();
        const QRectF base = f->getBaseRect();
        const QPoint from = view()->mapFromScene(f->mapToScene(QPointF(base.width() / 2 - 1, -0.1 * base.height())));
        const QPoint to = from + QPoint(120, 80);
        const auto moveTo = [area](const QPoint &at) {
            QMouseEvent move(QEvent::MouseMove, at, area->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(area, &move);
            QTest::qWait(20);
        };
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 5; ++i)
            moveTo(from + (to - from) * i / 10);
        const double turned = f->getAngle();
        QVERIFY(qAbs(turned) > 5);

        QWidget other;
        other.setWindowTitle(QStringLiteral("another program"));
        other.resize(300, 200);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QVERIFY(WindowManager::activate(other.winId()));
        WAIT_VERIFY(QApplication::activeWindow() == &other);
        for (int i = 6; i <= 10; ++i)
            moveTo(from + (to - from) * i / 10);
        QVERIFY(WindowManager::activate(w()->winId()));
        WAIT_VERIFY(QApplication::activeWindow() == w());
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(stack->index(), steps + 1);
        QCOMPARE(f->getAngle(), turned); // the rest of the drag turned nothing
        WAIT_VERIFY(!w()->getTimeCalculator()->isCalculating());
        QCOMPARE(estimates.count(), 1);
        shoot(QStringLiteral("turn-ended-by-another-window"), w());

        plate->createGCode();
        const QStringList job = plate->getGCodeList();
        click(area, view()->mapFromScene(f->getCenter()));
        plate->createGCode();
        QCOMPARE(plate->getGCodeList(), job);
        QCOMPARE(stack->index(), steps + 1);
        QTest::qWait(100);
        WAIT_VERIFY(!w()->getTimeCalculator()->isCalculating());
        QCOMPARE(estimates.count(), 1);
    }

    // Maximised and restored by the window manager, as by the title bar's
    // button: a window that fits comes back where it was; one whose form does
    // not fit the screen, maximised at the start, comes back with its whole
    // frame, title bar included, within the screen's free area.
    void restoredWithinScreen()
    {
        const QRect available = w()->screen()->availableGeometry();
        const QRect placed = w()->geometry();
        QVERIFY(w()->frameGeometry().contains(placed) && w()->frameGeometry() != placed); // framed
        QVERIFY(WindowManager::setMaximised(w()->winId(), true));
        WAIT_VERIFY(w()->isMaximized());
        QVERIFY(WindowManager::setMaximised(w()->winId(), false));
        WAIT_VERIFY(!w()->isMaximized());
        WAIT_COMPARE(w()->geometry(), placed);

        // The start on a screen smaller than the form. Qt tells the window
        // maximised as soon as it asks, and the window manager lets the hidden
        // window go and takes the shown one in at its own pace: the restore
        // is asked once it has taken the window in and Qt has read the state
        // back, as a request about a window it does not manage is lost, and a
        // state Qt reads only after it has changed again goes unnoticed.
        w()->hide();
        WAIT_VERIFY(!WindowManager::isManaged(w()->winId()));
        MaximisedReports reports;
        w()->windowHandle()->installEventFilter(&reports);
        w()->resize(available.size() + QSize(100, 100));
        showMainWindow(w());
        WAIT_VERIFY(w()->isMaximized() && w()->isVisible() && reports.count > 0
                    && WindowManager::isManaged(w()->winId()));
        QVERIFY(WindowManager::setMaximised(w()->winId(), false));
        WAIT_VERIFY(!w()->isMaximized());
        const auto text = [](const QRect &r) {
            return QStringLiteral("%1 x %2 at %3, %4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
        };
        WAIT_VERIFY2(w()->frameGeometry() == available,
                     qPrintable(text(w()->frameGeometry()) + QStringLiteral(" on ") + text(available)));
        QVERIFY(w()->geometry() != available);
    }
};

int main(int argc, char **argv)
{
    // A real window, on a display of our own.
    VirtualDisplay display;
    if (!display.start(SCREEN_W, SCREEN_H)) {
        std::fprintf(stderr, "FAIL: no X server for the real-window test: %s\n", qPrintable(display.error()));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestFirstJob test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_firstJob.moc"
