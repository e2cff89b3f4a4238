/*
 * Drives a progress dialog and an error list dialog as a user would, through clicks and keys, and
 * checks what they show and which signals they emit. Qt Test runs the slots one by one; a slot
 * whose name ends in _data fills a table, and its namesake runs once per row of it. Slots share no
 * dialog: one is built afresh in the slot, so no state passes between them. Inner widgets are
 * reached by object name through the small static helpers, which ties the tests to those names.
 */
#include "testSupport.h"
#include "ui/dialogs/errMesDialog.h"
#include "ui/dialogs/progressDialog.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QWindow>
#include <QtTest>

#include <limits>

// A single name without template brackets, used both for the column type and in QFETCH.
typedef QList<qreal> RatioList;
Q_DECLARE_METATYPE(RatioList)

// The dialog as a job shows it: modal over its main window.
struct ShownForAJob {
    // Order matters: members are destroyed in reverse, so the dialog goes before its window. The
    // other way round, the window would still have it as a child and delete an object that is not
    // on the heap.
    QMainWindow window;
    ProgressDialog dialog{&window};
    ShownForAJob()
    {
        window.show();
        // Modality is set before show(), as Qt applies a change on a visible window only after it
        // is hidden and shown again.
        dialog.setModal(true);
        dialog.show();
    }
};

// The helpers sit under plain private, not private slots, so Qt Test does not take them for tests.
class TestProgressDialog : public QObject
{
    Q_OBJECT
private:
    // Searches the whole child tree for a match in both type and object name, and gives null if
    // there is none. Callers use the result unchecked, so a name passed here must exist in the
    // dialog.
    static QPushButton *button(QDialog &dialog, const char *name)
    {
        return dialog.findChild<QPushButton *>(QLatin1String(name));
    }
    static QProgressBar *bar(QDialog &dialog) { return dialog.findChild<QProgressBar *>("progressBar"); }
    // Flattens the table to one "file|reason" string per row, top to bottom, so that content and
    // order are compared in one go. Both cells of a row must hold an item, as item() gives null
    // for an unset cell.
    static QStringList rows(ErrMesDialog &dialog)
    {
        auto *table = dialog.findChild<QTableWidget *>("tableWidget");
        QStringList out;
        for (int r = 0; r < table->rowCount(); ++r)
            out << table->item(r, 0)->text() + "|" + table->item(r, 1)->text();
        return out;
    }

private slots:
    void initTestCase() { TestSupport::initResources(); }

    // A dialog of the main window, whatever that window's own flags: the window
    // manager keeps it with its window; it asks for no close, minimise or maximise.
    void form()
    {
        QMainWindow window;
        window.show();
        ProgressDialog dialog(&window);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Progress"));
        const Qt::WindowFlags flags = dialog.windowFlags();
        QCOMPARE(dialog.windowType(), Qt::Dialog);
        // CustomizeWindowHint turns off the default title bar hints, so the title has to be asked
        // for by its own flag, and the buttons left out stay away.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint) && flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint) && !flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(dialog.isWindow());
        dialog.setModal(true);
        dialog.show();
        // Both windows must have been shown by now: windowHandle() is null until the native window
        // exists.
        QCOMPARE(dialog.windowHandle()->transientParent(), window.windowHandle());
        QCOMPARE(button(dialog, "ProcessButton")->toolTip(), QStringLiteral("Pause/Restart"));
        QCOMPARE(button(dialog, "ResetButton")->toolTip(), QStringLiteral("Reset"));
        QVERIFY(button(dialog, "ProcessButton")->text().isEmpty() && button(dialog, "ResetButton")->text().isEmpty());
        QVERIFY(!button(dialog, "ProcessButton")->icon().isNull());
    }

    void progressValue_data()
    {
        QTest::addColumn<RatioList>("ratios");
        QTest::addColumn<int>("value");
        QTest::newRow("0.999") << RatioList{0.999} << 99;
        // The percentage is cut, not rounded: 0.29 * 100 gives 28.999999999999996 in a double,
        // hence 28. In the same way 0.999 gives 99, so 100 is not shown before the end.
        QTest::newRow("0.29 is just under 29") << RatioList{0.29} << 28;
        QTest::newRow("1.0") << RatioList{1.0} << 100;
        QTest::newRow("0.5 then 1.7") << RatioList{0.5, 1.7} << 50;
        QTest::newRow("0.5 then below 0") << RatioList{0.5, -0.2} << 50;
        // NaN fails every comparison, so a range check that only rejects r < 0 or r > 1 would let
        // it through.
        QTest::newRow("0.5 then not a number") << RatioList{0.5, std::numeric_limits<qreal>::quiet_NaN()} << 50;
        QTest::newRow("0.5 then infinite") << RatioList{0.5, std::numeric_limits<qreal>::infinity()} << 50;
    }
    void progressValue()
    {
        QFETCH(RatioList, ratios);
        QFETCH(int, value);
        ProgressDialog dialog;
        dialog.show();
        // One dialog takes all ratios in turn and the bar is read once at the end. A refused ratio
        // therefore shows as the earlier value left in place: 0.5 then 1.7 stays at 50.
        for (qreal r : ratios)
            dialog.updateProgress(r, 0.0);
        QCOMPARE(bar(dialog)->value(), value);
    }

    void pauseRestartAndReset()
    {
        ProgressDialog dialog;
        dialog.show();
        QSignalSpy process(&dialog, SIGNAL(onProcess(bool)));
        QSignalSpy reset(&dialog, SIGNAL(onReset()));
        button(dialog, "ProcessButton")->click();
        button(dialog, "ProcessButton")->click();
        button(dialog, "ResetButton")->click();
        // The button is a toggle: the first click emits true (pause), the second false (restart).
        // Reset adds nothing to this count.
        QCOMPARE(process.count(), 2);
        QCOMPARE(process.at(0).at(0).toBool(), true);
        QCOMPARE(process.at(1).at(0).toBool(), false);
        QCOMPARE(reset.count(), 1);
    }

    // An Enter meant for the start question and pressed once more lands on the
    // dialog: it presses neither button. Space still presses the focused one.
    void enterPressesNoButton()
    {
        ShownForAJob shown;
        ProgressDialog &dialog = shown.dialog;
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QSignalSpy process(&dialog, SIGNAL(onProcess(bool)));
        QSignalSpy reset(&dialog, SIGNAL(onReset()));
        // Return and the keypad's Enter are separate key codes, and QDialog accepts the latter
        // with the keypad modifier, so both are tried on both buttons.
        for (const char *name : {"ProcessButton", "ResetButton"}) {
            QPushButton *b = button(dialog, name);
            // Both flags must be off. An autoDefault button becomes the dialog's default when it
            // gets the focus, and Enter would then click it.
            QVERIFY2(!b->autoDefault() && !b->isDefault(), name);
            b->setFocus(Qt::TabFocusReason);
            QTest::keyClick(b, Qt::Key_Return);
            QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        }
        QCOMPARE(process.count() + reset.count(), 0);
        QVERIFY(dialog.isVisible());
        // Also proves that key events do reach the button, so the zero above is not merely a
        // matter of lost keys.
        QTest::keyClick(button(dialog, "ProcessButton"), Qt::Key_Space);
        QCOMPARE(process.count(), 1);
    }

    // Before Space stops a job, the person sees which button has the focus:
    // Tab shows a ring on it that stands out on its blue, as on the main
    // window's blue buttons (the pixels that change by a contrast of 3:1 or
    // more are at least a 1 px line all round).
    void focusShows()
    {
        ShownForAJob shown;
        ProgressDialog &dialog = shown.dialog;
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QPushButton *process = button(dialog, "ProcessButton");
        QPushButton *reset = button(dialog, "ResetButton");
        // Each button is pictured with and without the focus, and a single Tab makes the change.
        // This needs the reset button to come right after the process button in the tab order.
        process->setFocus(Qt::TabFocusReason);
        // Focus may arrive only once the event loop has run, so the picture waits for it.
        QTRY_VERIFY(process->hasFocus());
        const QImage processOn = TestSupport::picture(process);
        const QImage resetOff = TestSupport::picture(reset);
        QTest::keyClick(process, Qt::Key_Tab);
        QTRY_VERIFY(reset->hasFocus());
        const QImage resetOn = TestSupport::picture(reset);
        const QImage processOff = TestSupport::picture(process);
        const QList<QPair<QImage, QImage>> pairs{{processOn, processOff}, {resetOn, resetOff}};
        // For a person to see: each button without and with the focus.
        QImage seen(processOn.width() * 2 + 4, processOn.height() * 2 + 4, QImage::Format_RGB32);
        // A new QImage holds undefined pixels; the fill also makes the 4 px gaps between the
        // pictures stand out.
        seen.fill(Qt::magenta);
        QPainter painter(&seen);
        for (int i = 0; i < 2; ++i) {
            painter.drawImage(0, i * (processOn.height() + 4), pairs[i].second);
            painter.drawImage(processOn.width() + 4, i * (processOn.height() + 4), pairs[i].first);
        }
        painter.end();
        // Saved before the checks below, so the picture is there even when one of them fails and
        // leaves the slot.
        seen.save(QStringLiteral("focus_progress.png"));
        for (const auto &pair : pairs) {
            QCOMPARE(pair.first.size(), pair.second.size());
            int changed = 0;
            for (int y = 0; y < pair.first.height(); ++y)
                for (int x = 0; x < pair.first.width(); ++x)
                    changed += TestSupport::contrast(pair.first.pixel(x, y), pair.second.pixel(x, y)) >= 3.0;
            // For a 30 by 30 button this asks for 120 changed pixels, while a 1 px border has 116
            // with its corners counted once: the ring must be a little more than one thin line.
            const int ring = 2 * (pair.first.width() + pair.first.height());
            QVERIFY2(changed >= ring, qPrintable(QStringLiteral("%1 of %2 px").arg(changed).arg(ring)));
        }
    }

    void everyShowStartsClean()
    {
        ProgressDialog dialog;
        dialog.show();
        dialog.updateProgress(0.5, 0.5);
        button(dialog, "ProcessButton")->click(); // paused
        dialog.hide();
        // isHidden() tells that the buttons themselves were hidden. With only the dialog hidden
        // they would be not visible, yet isHidden() would be false.
        QVERIFY(button(dialog, "ProcessButton")->isHidden() && button(dialog, "ResetButton")->isHidden());

        // Attached after the pausing click, so it records just what the second show emits: one
        // false, which takes back the pause.
        QSignalSpy process(&dialog, SIGNAL(onProcess(bool)));
        dialog.show();
        QCOMPARE(process.count(), 1);
        QCOMPARE(process.at(0).at(0).toBool(), false);
        QVERIFY(!button(dialog, "ProcessButton")->isChecked());
        QVERIFY(button(dialog, "ProcessButton")->isVisible() && button(dialog, "ResetButton")->isVisible());
        // QProgressBar's reset() puts the value one below the minimum, so -1 for a minimum of 0.
        QCOMPARE(bar(dialog)->value(), -1); // reset: no value until the first update
    }

    // Minimised with the main window and back, the dialog is as it was: the
    // pause stays on (the job is not resumed) and both buttons are there.
    void minimisedAndBackKeepsPause()
    {
        QMainWindow window;
        window.show();
        ProgressDialog dialog(&window);
        dialog.setModal(true);
        dialog.show();
        dialog.updateProgress(0.4, 0.4);
        button(dialog, "ProcessButton")->click(); // paused
        // Starts after the pausing click, so any signal counted comes from the change of window
        // state. Treated as a fresh show, that change would emit false, uncheck the button and
        // drop the bar from 40 to -1.
        QSignalSpy process(&dialog, SIGNAL(onProcess(bool)));
        dialog.setWindowState(Qt::WindowMinimized);
        dialog.setWindowState(Qt::WindowNoState);
        QCOMPARE(process.count(), 0);
        QVERIFY(button(dialog, "ProcessButton")->isChecked());
        QVERIFY(button(dialog, "ProcessButton")->isVisible() && button(dialog, "ResetButton")->isVisible());
        QCOMPARE(bar(dialog)->value(), 40);
    }

    void escapeAndCloseIgnoredWhileModal()
    {
        QDialog window;
        ProgressDialog dialog(&window);
        dialog.setModal(true);
        dialog.show();
        // QDialog turns Escape into reject(), while close() goes through the close event; the two
        // ways out are tried separately.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        // close() returns false when the close event was ignored.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());

        // The job's end hides it and makes it non-modal; then Escape closes it.
        dialog.hide();
        dialog.setModal(false);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }

    void errorRows_data()
    {
        typedef QMap<QString, QString> Map;
        QTest::addColumn<Map>("first");
        QTest::addColumn<Map>("second");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("key order") << Map{{"b.svg", "Failed to load."}, {"a.png", "Out of area."}} << Map()
                                   << QStringList{"a.png|Out of area.", "b.svg|Failed to load."};
        // Keys compare by character code: 'B' (0x42) comes before 'a' (0x61).
        QTest::newRow("case-sensitive order") << Map{{"a.png", "x"}, {"B.svg", "y"}} << Map()
                                              << QStringList{"B.svg|y", "a.png|x"};
        QTest::newRow("empty map") << Map() << Map() << QStringList();
        // The second call appends: sorting holds within one map, not over the whole table, or
        // a.svg would come first.
        QTest::newRow("earlier rows stay above") << Map{{"z.svg", "1"}} << Map{{"a.svg", "2"}}
                                                 << QStringList{"z.svg|1", "a.svg|2"};
        // Sorted by the full key, then cut to the file name: /home/u/a/ precedes /home/u/b/, so
        // z.png stands above a.svg.
        QTest::newRow("paths show their file names, in path order")
            << Map{{"/home/u/b/a.svg", "load failed"}, {"/home/u/a/z.png", "load failed"}, {"rel/dir/c.dxf", "x"}}
            << Map() << QStringList{"z.png|load failed", "a.svg|load failed", "c.dxf|x"};
        // A path ending in a slash has an empty file name, which would leave the cell blank.
        QTest::newRow("no file name: the key as it is") << Map{{"/home/u/dir/", "load failed"}} << Map()
                                                        << QStringList{"/home/u/dir/|load failed"};
    }
    void errorRows()
    {
        // Needed for QFETCH: the comma in QMap<QString, QString> would split the macro's
        // arguments.
        typedef QMap<QString, QString> Map;
        QFETCH(Map, first);
        QFETCH(Map, second);
        QFETCH(QStringList, rows);
        ErrMesDialog dialog;
        dialog.setErrStrings(first);
        dialog.setErrStrings(second);
        // The fetched variable rows hides the helper of that name, hence this->.
        QCOMPARE(this->rows(dialog), rows);
    }

    // The row tells which file failed: its whole path is the tool tip of both cells,
    // and however long, the reason is shown whole beside the file column.
    void errorRowTipsAndWholeReasons_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("rows");
        QTest::newRow("short reason") << "load failed" << 1;
        const QString longReason = "the file could not be read, as its format is none of those this program opens";
        QTest::newRow("long reason") << longReason << 1;
        // With 40 rows a vertical scroll bar can take width from the columns, and the reason must
        // still fit.
        QTest::newRow("long reason, rows beyond the height") << longReason << 40;
    }
    void errorRowTipsAndWholeReasons()
    {
        QFETCH(QString, reason);
        QFETCH(int, rows);
        QMap<QString, QString> errors;
        // The number makes the keys distinct, as a map keeps one entry per key; padded to two
        // digits (05), they sort in number order, with 00 first.
        for (int i = 0; i < rows; ++i)
            errors.insert(QString("/home/someone/Documents/laser work/2026/artwork %1.svg").arg(i, 2, 10, QChar('0')), reason);
        ErrMesDialog dialog;
        dialog.setErrStrings(errors);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *table = dialog.findChild<QTableWidget *>("tableWidget");
        QCOMPARE(table->rowCount(), rows);
        // A cut name keeps its extension: cut in the middle, on one line.
        QCOMPARE(table->textElideMode(), Qt::ElideMiddle);
        QVERIFY(!table->wordWrap());
        const QString first = errors.firstKey();
        QCOMPARE(table->item(0, 0)->text(), QFileInfo(first).fileName());
        QCOMPARE(table->item(0, 0)->toolTip(), first);
        QCOMPARE(table->item(0, 1)->toolTip(), first);

        // A cell's text room is its width less the delegate's margins; a name that
        // fits a third of the screen is not cut either.
        const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
        QHeaderView *header = table->horizontalHeader();
        // The right edge of the reason column lies inside the viewport, so nothing has to be
        // scrolled sideways to be read.
        QVERIFY(header->sectionViewportPosition(1) + header->sectionSize(1) <= table->viewport()->width());
        const QFontMetrics metrics(table->font());
        // Pixels missing for the text, with the margin taken off on both sides; zero or less means
        // it fits. A 190 px name in a 200 px column with a margin of 3 gives 190 - 194 = -4.
        const int nameShort = metrics.horizontalAdvance(table->item(0, 0)->text()) - (header->sectionSize(0) - 2 * margin);
        QVERIFY2(nameShort <= 0, qPrintable(QString("name %1 px short").arg(nameShort)));
        const int reasonShort = metrics.horizontalAdvance(reason) - (header->sectionSize(1) - 2 * margin);
        QVERIFY2(reasonShort <= 0, qPrintable(QString("reason %1 px short").arg(reasonShort)));
    }

    void errorListForm()
    {
        ErrMesDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Notification"));
        auto *table = dialog.findChild<QTableWidget *>("tableWidget");
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("image"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("reason"));
        dialog.show();
        button(dialog, "OkButton")->click();
        // A new dialog's result is 0, which is Rejected, so Accepted can only come from the click.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

// Supplies main() with the application object widgets need. The .moc include follows because the
// Q_OBJECT class is defined in a .cpp, where its generated code has to be compiled in.
QTEST_MAIN(TestProgressDialog)
#include "tst_progressDialog.moc"
