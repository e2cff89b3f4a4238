/*
 * Exercises the instant tips of the main form's tool buttons and the buttons of the jog page. The
 * tip cases share one main window, set up before the first case and deleted after the last. They
 * send mouse and help events straight to a button, then read the application-wide tool tip. The
 * jog cases each build their own page, and those that press buttons count the page's signals with
 * spies. Some of them wait in real time, because auto-repeat runs on timers.
 */
#include "testSupport.h"
#include "ui/customPushButton.h"
#include "ui/maintenanceWidget.h"
#include "ui_mainDialog.h"

#include <QHelpEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

namespace {
QWidget *tipLabel()
{
    // Qt's tip window is a private class, so it has to be found by class name among the top-level
    // widgets. A label can outlast its tip for a while, hence the visibility check.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    }
    return nullptr;
}

void moveMouse(QWidget *w, const QPoint &pos)
{
    // sendEvent delivers at once, so the button's handler has finished when this returns, and the
    // real cursor stays put. It also delivers without regard to mouse tracking, which is why
    // tipText checks hasMouseTracking() separately.
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}
} // namespace

class TestToolButtons : public QObject
{
    Q_OBJECT
private:
    QMainWindow *m_window = nullptr;
    Ui_MainDialog m_form;

    CustomPushButton *formButton(const QString &name)
    {
        // The cast gives null both for an unknown name and for a button that is not a
        // CustomPushButton, so one null check covers both.
        return dynamic_cast<CustomPushButton *>(m_window->findChild<QPushButton *>(name));
    }

private slots:
    void initTestCase()
    {
        TestSupport::initResources();
        m_window = new QMainWindow();
        m_form.setupUi(m_window);
        m_window->show();
        // tipPlace compares screen positions, so the window must be on screen before the cases
        // run.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanupTestCase() { delete m_window; }
    // QTest calls this after each data row as well as after each plain case. The tip closes with a
    // delay, so it may still be up when the next row starts.
    void cleanup() { QToolTip::hideText(); }

    // The instant tip: tool tip, one blank, the shortcut.
    void tipText_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("tip");
        QTest::newRow("copy") << "CopyButton" << "Copy Ctrl+C";
        QTest::newRow("paste") << "PasteButton" << "Paste Ctrl+V";
        QTest::newRow("undo") << "UndoButton" << "Undo Ctrl+Z";
        QTest::newRow("redo") << "RedoButton" << "Redo Ctrl+Y";
        QTest::newRow("import") << "LoadImageButton" << "Image Load Ctrl+I";
        // The joining blank is added even when there is no shortcut: "Delete" + " " + "" gives
        // "Delete ". In the grid row the tool tip ends in a blank of its own, so two remain.
        QTest::newRow("delete, no shortcut") << "DeleteButton" << "Delete ";
        QTest::newRow("grid, trailing blank kept") << "ShowGridButton" << "Switch Grid  ";
        QTest::newRow("project load") << "ProjectLoadButton" << "Load Project ";
        QTest::newRow("start") << "StartProcessing" << "Process Start ";
        // An empty name makes tipText use its bare button, where only the joining blank is left.
        QTest::newRow("neither tip nor shortcut") << QString() << " ";
    }
    void tipText()
    {
        QFETCH(QString, button);
        QFETCH(QString, tip);
        CustomPushButton bare(m_window->centralWidget());
        bare.setGeometry(0, 0, 40, 40);
        bare.show();
        CustomPushButton *b = button.isEmpty() ? &bare : formButton(button);
        QVERIFY(b);
        QCOMPARE(b->tipText(), tip);
        QVERIFY(b->hasMouseTracking());

        moveMouse(b, QPoint(3, 3));
        QVERIFY(QToolTip::isVisible());
        // For the bare button this is a single blank. QToolTip still shows that, since only an
        // empty string hides the tip.
        QCOMPARE(QToolTip::text(), tip);
    }

    // The tip stands at the button's bottom-left corner whatever the mouse does.
    void tipPlace()
    {
        CustomPushButton *b = formButton("CopyButton");
        moveMouse(b, QPoint(2, 2));
        QWidget *label = tipLabel();
        QVERIFY(label);
        const QPoint first = label->pos();
        // This is close to the opposite corner, so a tip that followed the mouse would shift by
        // nearly the whole button size.
        moveMouse(b, QPoint(b->width() - 2, b->height() - 2));
        // The position check below reads the old pointer, so it first has to be the same label
        // that is still showing.
        QCOMPARE(tipLabel(), label);
        QCOMPARE(label->pos(), first);
    }

    // The plain button is the control: it proves that a hand-made help event can raise a tip here,
    // so a missing tip on a CustomPushButton means something.
    void toolkitTipSwallowed()
    {
        // A plain button shows its delayed tip on the ToolTip event...
        QPushButton plain(m_window->centralWidget());
        plain.setToolTip("plain");
        plain.show();
        QHelpEvent plainHelp(QEvent::ToolTip, QPoint(2, 2), plain.mapToGlobal(QPoint(2, 2)));
        QVERIFY(QApplication::sendEvent(&plain, &plainHelp));
        QCOMPARE(QToolTip::text(), QStringLiteral("plain"));
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible()); // the tip fades out

        // ...the tool buttons swallow it: it is not handled, and no tip shows.
        CustomPushButton *b = formButton("CopyButton");
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), b->mapToGlobal(QPoint(2, 2)));
        // An unhandled ToolTip event travels on to the parent widgets, so the result of sendEvent
        // would not tell what the button itself returned. The probe below answers that.
        QApplication::sendEvent(b, &help);
        QVERIFY(!QToolTip::isVisible());
        // The using declaration makes event() callable from the test, so the handler's own return
        // value can be read without any propagation.
        struct Probe : CustomPushButton {
            using CustomPushButton::event;
        } probe;
        probe.setToolTip("Copy");
        QHelpEvent direct(QEvent::ToolTip, QPoint(2, 2), QPoint(2, 2));
        QVERIFY(!probe.event(&direct));
        QVERIFY(!QToolTip::isVisible());
        QEvent other(QEvent::EnabledChange);
        QVERIFY(probe.event(&other)); // everything else reaches the button
    }

    void jogPageForm()
    {
        // Every style sheet of the page parses.
        static QStringList problems;
        // Qt reports a style sheet it cannot parse only as a logged warning, so a temporary
        // handler collects those lines and drops other messages. A handler is a plain function
        // pointer, so the lambda cannot capture; it reaches `problems` because that is static.
        QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            if (m.contains("stylesheet", Qt::CaseInsensitive))
                problems.append(m);
        });
        MaintenanceWidget page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        qInstallMessageHandler(previous);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QCOMPARE(page.objectName(), QStringLiteral("MaintenanceWidget"));
        QCOMPARE(page.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(page.size(), QSize(450, 220));
        auto *close = page.findChild<QPushButton *>("CloseButton");
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("close"));
        QCOMPARE(close->geometry(), QRect(10, 10, 90, 31));
        QCOMPARE(close->parentWidget()->objectName(), QStringLiteral("frame_3"));
        // The arrows form a cross of 50-pixel buttons on 55-pixel steps (0, 55, 110), which leaves
        // gaps of 5 pixels.
        const QList<QPair<QString, QRect>> arrows{{"MoveLeftButton", QRect(0, 55, 50, 50)},
                                                  {"MoveUpButton", QRect(55, 0, 50, 50)},
                                                  {"MoveRightButton", QRect(110, 55, 50, 50)},
                                                  {"MoveDownButton", QRect(55, 110, 50, 50)}};
        for (const auto &a : arrows) {
            auto *b = page.findChild<QPushButton *>(a.first);
            QVERIFY2(b, qPrintable(a.first));
            QCOMPARE(b->geometry(), a.second);
            QCOMPARE(b->parentWidget()->objectName(), QStringLiteral("frame_4"));
            QVERIFY(b->text().isEmpty());
            QVERIFY(!b->icon().isNull());
            QCOMPARE(b->iconSize(), QSize(24, 24));
            QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(b->autoRepeat());
            QCOMPARE(b->autoRepeatDelay(), 300); // the toolkit's defaults
            QCOMPARE(b->autoRepeatInterval(), 100);
            // 25 is half the 50-pixel side, which makes the buttons round.
            QVERIFY(b->styleSheet().contains("border-radius: 25px"));
        }
    }

    void jogSignals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("signal");
        // How many signals have come after the press and before the release.
        QTest::addColumn<int>("afterPress");
        QTest::newRow("close") << "CloseButton" << SIGNAL(close()) << 0;
        QTest::newRow("up") << "MoveUpButton" << SIGNAL(MoveUp()) << 1;
        QTest::newRow("right") << "MoveRightButton" << SIGNAL(MoveRight()) << 1;
        QTest::newRow("down") << "MoveDownButton" << SIGNAL(MoveDown()) << 1;
        QTest::newRow("left") << "MoveLeftButton" << SIGNAL(MoveLeft()) << 1;
    }
    // Arrows move on the press; close waits for the click. Exactly one signal each.
    void jogSignals()
    {
        QFETCH(QString, button);
        QFETCH(QString, signal);
        QFETCH(int, afterPress);
        MaintenanceWidget page;
        page.show();
        const QStringList all{SIGNAL(close()), SIGNAL(MoveUp()), SIGNAL(MoveRight()), SIGNAL(MoveDown()),
                              SIGNAL(MoveLeft())};
        // Each spy has the same index as its signal in `all`, so a button that emits a neighbour's
        // signal is caught too.
        QList<QSignalSpy *> spies;
        for (const QString &s : all)
            spies << new QSignalSpy(&page, s.toLatin1().constData());
        auto *b = page.findChild<QPushButton *>(button);
        QTest::mousePress(b, Qt::LeftButton);
        QCOMPARE(spies[all.indexOf(signal)]->size(), afterPress);
        QTest::mouseRelease(b, Qt::LeftButton);
        // The counts include the press: an arrow stays at 1 through the release, while close goes
        // from 0 to 1.
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(spies[i]->size(), all[i] == signal ? 1 : 0);
        qDeleteAll(spies);
    }

    void closeNeedsACompletedClick()
    {
        MaintenanceWidget page;
        page.show();
        QSignalSpy closed(&page, SIGNAL(close()));
        auto *b = page.findChild<QPushButton *>("CloseButton");
        QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // Letting go 30 pixels past the right edge cancels the click. The full click afterwards
        // shows that the button still works.
        QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(b->width() + 30, 5));
        QCOMPARE(closed.size(), 0);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
    }

    void heldArrowRepeats()
    {
        MaintenanceWidget page;
        page.show();
        QSignalSpy moves(&page, SIGNAL(MoveRight()));
        auto *b = page.findChild<QPushButton *>("MoveRightButton");
        QTest::mousePress(b, Qt::LeftButton);
        QCOMPARE(moves.size(), 1); // at once
        // With a delay of 300 ms and an interval of 100 ms, the third signal is due after about
        // 400 ms; five seconds is only the ceiling for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(moves.size() >= 3, 5000); // and again while held
        QTest::mouseRelease(b, Qt::LeftButton);
        const int held = moves.size();
        QTest::qWait(400); // longer than the repeat delay: nothing follows the release
        QCOMPARE(moves.size(), held);
    }

    void shortClickMovesOnce()
    {
        MaintenanceWidget page;
        page.show();
        QSignalSpy moves(&page, SIGNAL(MoveDown()));
        QTest::mouseClick(page.findChild<QPushButton *>("MoveDownButton"), Qt::LeftButton);
        // Longer than the 300 ms delay, so a repeat timer left running would show up as a second
        // move.
        QTest::qWait(400);
        QCOMPARE(moves.size(), 1);
    }
};

QTEST_MAIN(TestToolButtons)
#include "tst_toolButtons.moc"
