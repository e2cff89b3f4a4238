/*
 * Qt tests that drive the main window's project commands (New, Load, Import, Save, Save As, drops
 * of files) and check the document, the panels, the title and the files on disk. A test queues its
 * replies to choosers, questions, dialogs or drags in a ScriptedSeam first, then calls the
 * window's slot or sends a key, then reads what the seam recorded. The document and the settings
 * are singletons shared by the whole run, so the saved flag and the stored project path are reset
 * between tests. Helpers at the top turn the document, the panels and the job into plain strings
 * and lists that can be compared before and after a step.
 */
#include "common/colorParam.h"
#include "common/commandManager.h"
#include "common/dataManager.h"
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "documentTestSupport.h"
#include "fileModesEnforced.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "rasterFixtures.h"
#include "scriptedSeam.h"
#include "testSupport.h"
#include "transfer/processTime.h"
#include "ui/customTableWidget.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/mainDialog.h"
#include "ui/paramRow.h"
#include "ui/paramWidget.h"
#include "ui/verticalOrderedWidget.h"

#include <QComboBox>
#include <QDialog>
#include <QDrag>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <sys/stat.h>

namespace {
// The title is a fixed prefix followed by the project's name, and a project without a name shows
// "Undefined" there. The drop rows give only that last part.
const QString kUntitled = QStringLiteral("KORVEXDesktop _ Undefined");
// Compared as a whole, so the space before the line break counts.
const QString kSaveQuestion = QStringLiteral("This project is modified. \nDo you want to save changes?");

// Builds the path only. A name that is not there shows up later, when the file is copied or
// imported.
QString fixture(const QString &name)
{
    return TestSupport::dataDir() + QStringLiteral("/document/") + name;
}

// A file that cannot be opened gives the same empty array as an empty file, so a test that must
// tell them apart checks QFile::exists as well.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held before. A short write counts as a failure, since the number of bytes
// written must equal the size given.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The panels from top to bottom, taken from the layout and not from the child list, because only
// the layout shows a reorder. An entry that is not a ParamWidget would appear as a null pointer,
// and a missing container gives an empty list.
QList<ParamWidget *> panelsOf(MainDialog &window)
{
    QList<ParamWidget *> panels;
    auto *list = window.findChild<VerticalOrderedWidget *>(QStringLiteral("scrollAreaWidgetContents"));
    for (int i = 0; list && i < list->layout()->count(); ++i)
        panels << qobject_cast<ParamWidget *>(list->layout()->itemAt(i)->widget());
    return panels;
}

// A panel's table has one row per colour. As the tests use it, column 0 is the colour swatch, 1
// the use type, 2 the speed, 3 the power and 4 the passes. Null comes back when the table or the
// cell's widget is missing.
QWidget *cellOf(ParamWidget *panel, int row, int column)
{
    auto *table = panel->findChild<QTableWidget *>(QStringLiteral("PathParamTable"));
    return table ? table->cellWidget(row, column) : nullptr;
}

// Meant for the columns 2 to 4. On the swatch or the use type the cast gives null, and the callers
// use the result without a check.
QSpinBox *spinOf(ParamWidget *panel, int row, int column)
{
    return qobject_cast<QSpinBox *>(cellOf(panel, row, column));
}

// "name x y w h angle | rrggbb speed power use passes; ..." per item, in document order.
QStringList describeDocument()
{
    // The order of items and of their colours is part of the result, so two equal lists mean the
    // same cut order too. Positions, sizes and angles are cut to four decimals, which hides tiny
    // rounding differences after a save and a load.
    QStringList items;
    for (const ItemInfo *item : DataManager::instance()->getItemList()) {
        QStringList params;
        for (const ColorParam *p : item->getColorParams())
            params << QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(p->getColor().name())
                          .arg(p->getSpeed())
                          .arg(p->getLaserPower())
                          .arg(p->getUseType())
                          .arg(p->getProcessTimes());
        items << QStringLiteral("%1 %2 %3 %4 %5 %6 | %7")
                     .arg(item->getDisplayName())
                     .arg(item->getPosX(), 0, 'f', 4)
                     .arg(item->getPosY(), 0, 'f', 4)
                     .arg(item->getWidth(), 0, 'f', 4)
                     .arg(item->getHeight(), 0, 'f', 4)
                     .arg(item->getRotation(), 0, 'f', 4)
                     .arg(params.join(QStringLiteral("; ")));
    }
    return items;
}

// The job is built anew before its lines are read, so they belong to the document as it is now and
// not to an earlier state.
QStringList jobText()
{
    DataManager::instance()->createGCode();
    return DataManager::instance()->getGCodeList();
}

// The rows of the error lists the seam ran, "name: reason".
void recordErrorLists(ScriptedSeam &seam, QStringList *rows, int count = 1)
{
    // One handler is queued for each dialog expected. They all append to the same list, which the
    // caller must keep alive until the last dialog has run.
    for (int i = 0; i < count; ++i) {
        seam.onDialog([rows](QDialog *dialog) {
            if (auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget"))) {
                // A row shows a file's name; its tool tip holds the whole path.
                for (int r = 0; r < table->rowCount(); ++r)
                    *rows << table->item(r, 0)->toolTip() + QStringLiteral(": ") + table->item(r, 1)->text();
            }
            // The handler's value is the dialog's result, so the list ends as if it had been
            // accepted.
            return int(QDialog::Accepted);
        });
    }
}

// The event is delivered before the function returns and goes straight to the target, so neither
// the keyboard focus nor a shown window is needed. No key release follows.
void sendKey(QObject *target, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
}
} // namespace

// QtTest runs the private slots in the order they are declared, which is why the test that needs a
// fresh run stands first. Functions ending in _data supply the rows for the test of the same name.
class TestProjectCommands : public QObject
{
    Q_OBJECT
private:
    // Both objects outlive each window made here, so what one test leaves in them is still there
    // for the next.
    SysParam *s = SysParam::instance();
    DataManager *d = DataManager::instance();
    // The folder and what the tests wrote in it go away with this object, so its subfolders must
    // be writable again by then.
    QTemporaryDir m_dir;
    QString m_png;
    QString m_project; // one SVG item, saved as "proj.kds"

    // A project file of the given artwork, written by the document alone.
    QString writeProject(const QString &fileName, const QStringList &artwork)
    {
        // The document is emptied first, so the file holds the given artwork and nothing from an
        // earlier test. Afterwards it is emptied again, with no path and the saved flag set, so a
        // window made next starts untitled and asks no save question. The save's result is held
        // until that is done, and a failure is reported as an empty path.
        d->clear();
        QMap<QString, int> states;
        d->addItems(d->importFiles(artwork, states));
        const QString path = m_dir.filePath(fileName);
        const int result = d->saveProjectAs(path);
        d->clear();
        d->setProjectPath(QString());
        d->setSaved(true);
        return result == RESULT_OK ? path : QString();
    }

    // A browser-software project of one small black image.
    QString writeBrowserProject(const QString &fileName)
    {
        // The image travels inside the JSON as a base64 data URL, so the project needs no second
        // file beside it.
        QImage image(8, 4, QImage::Format_ARGB32);
        image.fill(Qt::black);
        const QString src = QStringLiteral("data:image/png;base64,")
                            + QString::fromLatin1(TestSupport::pngBytes(image).toBase64());
        const QJsonObject canvas{{"dpi", 96},         {"originLeft", 96},  {"originTop", 48},
                                 {"width", 192},      {"height", 96},      {"originScaleX", 0.5},
                                 {"originScaleY", 1}, {"angle", 0},
                                 {"paths", QJsonArray{QJsonObject{{"src", src}}}}};
        // The item takes its display name from this "fileName", which is why the drop rows expect
        // "logo.png" although the projects are called web.ksd and WEB2.KSD.
        const QJsonObject params{{"fileName", "logo.png"}, {"colors", QJsonArray()}, {"passes", QJsonArray()}};
        const QJsonObject project{{"params", QJsonArray{params}},
                                  {"kvxCanvas", QJsonObject{{"objects", QJsonArray{canvas}}}}};
        const QString path = m_dir.filePath(fileName);
        return writeAll(path, QJsonDocument(project).toJson()) ? path : QString();
    }

    // A window showing the given project, loaded as the person would.
    void load(MainDialog &window, ScriptedSeam &seam, const QString &path)
    {
        // The path is queued before the click because the chooser is answered during it. If the
        // document is modified at this point, the caller must queue an answer to the save question
        // too.
        seam.choose(path);
        window.onClickLoad();
    }

private slots:
    void initTestCase()
    {
        // The settings file is deleted before the settings are loaded, so folders or a project
        // stored by an earlier run cannot change what the tests see. The sample project is written
        // last, as it needs the resources and the folder.
        QVERIFY(m_dir.isValid());
        TestSupport::initResources();
        QFile::remove(s->getIniFilePath());
        s->load();
        s->setCurrentProject(QString());
        m_png = TestSupport::writePng(m_dir.path(), QStringLiteral("dots.png"), 40, 30);
        m_project = writeProject(QStringLiteral("proj.kds"), {fixture("star.svg")});
        QVERIFY(!m_project.isEmpty());
    }
    // Runs before each test function and each data row. A document left modified by the one before
    // would otherwise bring up the save question where no answer is queued.
    void init() { d->setSaved(true); }

    // First: each chooser starts on "/" in a new run, then on the folder of its
    // own last accepted file.
    void rememberedFolders()
    {
        // Three different folders, so a chooser that took over another command's folder would be
        // noticed.
        QDir(m_dir.path()).mkpath("save");
        QDir(m_dir.path()).mkpath("load");
        QDir(m_dir.path()).mkpath("import");
        const QString loadable = m_dir.filePath("load/p.kds");
        QVERIFY(QFile::copy(m_project, loadable));
        ScriptedSeam seam;
        MainDialog window;
        // The first round sees the start folder "/" three times, and the second sees what the
        // first one left behind. In the second round s.kds exists already, but a name typed with
        // its extension brings no replace question.
        for (int round = 0; round < 2; ++round) {
            seam.choose(m_dir.filePath("save/s.kds"));
            QCOMPARE(window.onClickSaveAs(), int(RESULT_OK));
            seam.choose(loadable);
            window.onClickLoad();
            seam.choose(m_dir.filePath("import/gone.ksd")); // fails to open, the folder is still taken
            window.onClickImportProject();
        }
        QCOMPARE(seam.choosers.size(), 6);
        const QStringList kinds{"save", "open", "open"};
        const QStringList captions{"Save As", "Load Project", "Import KORVEXSoftware Project"};
        const QStringList filters{"projectFile(*.kds)", "projectFile(*.kds)", "projectFile(*.ksd)"};
        const QStringList folders{"save", "load", "import"};
        // i % 3 picks the command and i < 3 the round. For i = 4 that is the load of the second
        // round, expected to start in the folder "load".
        for (int i = 0; i < 6; ++i) {
            const ScriptedSeam::Chooser &c = seam.choosers[i];
            QCOMPARE(c.kind, kinds[i % 3]);
            QCOMPARE(c.caption, captions[i % 3]);
            QCOMPARE(c.filter, filters[i % 3]);
            QCOMPARE(c.dir, i < 3 ? QStringLiteral("/") : m_dir.filePath(folders[i % 3]));
        }
        QCOMPARE(seam.choosers[0].defaultSuffix, QStringLiteral("kds"));
        QVERIFY(QFile::exists(m_dir.filePath("save/s.kds")));
    }

    // Ctrl+S on a saved project, fresh or loaded, writes nothing and opens nothing.
    void saveOnSavedProject()
    {
        // The first two saves meet an empty document that init() has marked as saved, so they
        // return before any path is needed.
        ScriptedSeam seam;
        MainDialog window;
        QCOMPARE(window.onClickSave(), int(RESULT_OK));
        sendKey(window.getScene(), Qt::Key_S, Qt::ControlModifier);

        const QString copy = m_dir.filePath("saved.kds");
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_project, copy));
        load(window, seam, copy);
        QVERIFY(d->isSaved());
        // With the file removed while its project stays loaded, a save that wrote anything would
        // create it again. Comparing contents could miss a rewrite with the same bytes.
        QFile::remove(copy);
        sendKey(window.getScene(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(window.onClickSave(), int(RESULT_OK));
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(seam.choosers.size(), 1); // the load's
        QVERIFY(seam.messages.isEmpty());
    }

    // An untitled, modified project saves through Save As; a cancelled Save As
    // is a failed save, for the save question too.
    void untitledSaveCancelled()
    {
        ScriptedSeam seam;
        MainDialog window;
        window.importFiles({fixture("star.svg")});
        QVERIFY(!d->isSaved());
        // An empty path stands for a chooser that was cancelled.
        seam.choose(QString());
        QCOMPARE(window.onClickSave(), int(RESULT_SAVE_AS_CANCELLED));
        QCOMPARE(seam.choosers.size(), 1);
        QCOMPARE(seam.choosers[0].caption, QStringLiteral("Save As"));
        QVERIFY(!d->isSaved());
        QCOMPARE(window.windowTitle(), kUntitled);

        // Yes leads to the save, which opens Save As because the project has no path. Cancelling
        // that chooser must stop New as well, or the unsaved item would be lost.
        seam.answer(QMessageBox::Yes);
        seam.choose(QString());
        window.onClickNewProject();
        QCOMPARE(seam.lastTitle(), QStringLiteral("confirmation"));
        QCOMPARE(seam.lastText(), kSaveQuestion);
        QCOMPARE(seam.messages.last().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(d->getItemList().size(), 1); // the new project did not replace it
        QCOMPARE(panelsOf(window).size(), 1);
    }

    void saveAsNames_data()
    {
        // Each row runs one Save As. A result of 0 is RESULT_OK, and the number of names typed is
        // also the number of choosers expected.
        QTest::addColumn<QString>("existing"); // a file there before, or empty
        QTest::addColumn<QStringList>("typed");   // one name per chooser, empty = cancelled
        QTest::addColumn<QList<int>>("answers");  // to the replace question
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("written");     // empty when nothing was written
        QTest::addColumn<int>("questions");
        QTest::newRow("no extension") << "" << QStringList{"a"} << QList<int>{} << 0 << "a.kds" << 0;
        QTest::newRow("own extension") << "" << QStringList{"b.kds"} << QList<int>{} << 0 << "b.kds" << 0;
        // Only the lower case extension counts as present, so "c.KDS" is extended to "c.KDS.kds".
        QTest::newRow("capital extension")
            << "" << QStringList{"c.KDS"} << QList<int>{} << 0 << "c.KDS.kds" << 0;
        // The chooser asks about the name it returns; the name written is asked about here.
        QTest::newRow("typed name taken") << "d.kds" << QStringList{"d.kds"} << QList<int>{} << 0 << "d.kds" << 0;
        // "e" becomes "e.kds", a name the chooser never saw, so the replace question has to come
        // from the program.
        QTest::newRow("extended name taken, replaced")
            << "e.kds" << QStringList{"e"} << QList<int>{QMessageBox::Yes} << 0 << "e.kds" << 1;
        // No to the question opens the chooser again. The empty second name cancels it, and only
        // then does the whole command end as cancelled.
        QTest::newRow("extended name taken, kept")
            << "f.kds" << QStringList{"f", ""} << QList<int>{QMessageBox::No} << int(RESULT_SAVE_AS_CANCELLED)
            << "" << 1;
        // "g.KDS" becomes "g.KDS.kds", which is taken. After No the second chooser gives "h", and
        // "h.kds" is free, so there are two choosers but one question.
        QTest::newRow("extended name taken, another chosen")
            << "g.KDS.kds" << QStringList{"g.KDS", "h"} << QList<int>{QMessageBox::No} << 0 << "h.kds" << 1;
    }
    void saveAsNames()
    {
        QFETCH(QString, existing);
        QFETCH(QStringList, typed);
        QFETCH(QList<int>, answers);
        QFETCH(int, result);
        QFETCH(QString, written);
        QFETCH(int, questions);
        // A new folder for each row, so no file from another row can set off a replace question.
        QTemporaryDir dir;
        if (!existing.isEmpty())
            QVERIFY(writeAll(dir.filePath(existing), "previous"));
        ScriptedSeam seam;
        MainDialog window;
        window.importFiles({fixture("star.svg")});
        for (const QString &name : typed)
            seam.choose(name.isEmpty() ? QString() : dir.filePath(name));
        for (int answer : answers)
            seam.answer(QMessageBox::StandardButton(answer));

        // The return value, the number of choosers and the number of questions are checked
        // together: a right result reached by one dialog too many still fails.
        QCOMPARE(window.onClickSaveAs(), result);
        QCOMPARE(seam.choosers.size(), typed.size());
        QCOMPARE(seam.messages.size(), questions);
        if (questions) {
            QCOMPARE(seam.messages[0].title, QStringLiteral("Save As"));
            // The question names the file without its folder, and with the extension that was
            // added.
            QCOMPARE(seam.messages[0].text,
                     QFileInfo(dir.filePath(existing)).fileName() + " already exists.\nDo you want to replace it?");
            QCOMPARE(seam.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
        }
        if (written.isEmpty()) {
            QVERIFY(!d->isSaved());
            QCOMPARE(window.windowTitle(), kUntitled);
        } else {
            QVERIFY(d->isSaved());
            QCOMPARE(d->getProjectPath(), dir.filePath(written));
            // chopped(4) takes off ".kds", so the file "c.KDS.kds" gives the title name "c.KDS".
            QCOMPARE(window.windowTitle(), "KORVEXDesktop _ " + written.chopped(4));
            // A project file is a JSON object. In the rows where the file existed, this also shows
            // that the old text "previous" has been replaced.
            QVERIFY(readAll(dir.filePath(written)).startsWith('{'));
        }
        // Applies where the taken name was turned down, f.kds and g.KDS.kds: the file there must
        // not have been touched by the attempt.
        if (!existing.isEmpty() && existing != written)
            QCOMPARE(readAll(dir.filePath(existing)), QByteArray("previous"));
    }

    // No to the save question, then New: an empty project that still counts
    // as modified, so the next load asks again.
    void noThenNew()
    {
        // No discards the two items but is not a save, so the modified flag stays up on the empty
        // project. New from a saved project, as in roundTrip(), leaves it saved.
        ScriptedSeam seam;
        MainDialog window;
        window.importFiles({fixture("star.svg"), m_png});
        QCOMPARE(panelsOf(window).size(), 2);
        seam.answer(QMessageBox::No);
        window.onClickNewProject();
        QCOMPARE(seam.lastText(), kSaveQuestion);
        QVERIFY(d->getItemList().isEmpty());
        QVERIFY(panelsOf(window).isEmpty());
        QVERIFY(window.getScene()->items().size() > 0); // the grid stays
        for (QGraphicsItem *item : window.getScene()->items())
            QVERIFY(item->type() != ITEM_TYPE_FLEXIBLE_FRAME);
        // An undo step kept from the old project could bring its items into the new one.
        QCOMPARE(window.getCommandManager()->getUndoStack()->count(), 0);
        QCOMPARE(window.windowTitle(), kUntitled);
        QVERIFY(!d->isSaved());

        // Clears the record of the first question, so the counts below belong to the load alone.
        seam.clear();
        seam.answer(QMessageBox::Cancel);
        window.onClickLoad();
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.lastText(), kSaveQuestion);
        QVERIFY(seam.choosers.isEmpty()); // cancelled before the chooser
    }

    void drops_data()
    {
        // Each row starts from a saved, untitled document holding before.svg, so "items" tells
        // whether the drop replaced the document, added to it or left it alone.
        QTest::addColumn<QStringList>("files"); // in the temporary folder, or "@" + a fixture
        QTest::addColumn<QStringList>("items"); // the document afterwards
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QStringList>("errors"); // rows of the error list
        // A project in a drop is loaded alone. Were the dropped star.svg imported as well, there
        // would be two items, and the document would no longer be saved.
        QTest::newRow("png, project, svg")
            << QStringList{"dots.png", "proj.kds", "@star.svg"} << QStringList{"star.svg"} << "proj" << true
            << QStringList{};
        // Here the case of the extension does not matter, unlike in Save As. The title is "proj"
        // and not "CAPS", because the name is stored inside the project file and survives a copy
        // under another name.
        QTest::newRow("capital project extension")
            << QStringList{"CAPS.KDS"} << QStringList{"star.svg"} << "proj" << true << QStringList{};
        // Nothing was added, so the document keeps its item and stays saved.
        QTest::newRow("parameter preset")
            << QStringList{"PrmPreset.kdsp"} << QStringList{"before.svg"} << "Undefined" << true
            << QStringList{"PrmPreset.kdsp: unsupported file"};
        // One file that is refused does not stop the others: the SVG is added after before.svg and
        // the document becomes modified.
        QTest::newRow("image preset and svg")
            << QStringList{"ImgPreset.kdsi", "@star.svg"} << QStringList{"before.svg", "star.svg"} << "Undefined"
            << false << QStringList{"ImgPreset.kdsi: unsupported file"};
        // With two projects in a drop the first one is taken. A browser project gets its title
        // from its file name and counts as modified after the import.
        QTest::newRow("browser project")
            << QStringList{"web.ksd", "proj.kds"} << QStringList{"logo.png"} << "web" << false << QStringList{};
        QTest::newRow("capital browser extension")
            << QStringList{"WEB2.KSD"} << QStringList{"logo.png"} << "WEB2" << false << QStringList{};
    }
    void drops()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, items);
        QFETCH(QString, title);
        QFETCH(bool, saved);
        QFETCH(QStringList, errors);
        // QFile::copy does not overwrite, and these lines run again for each row, so the old
        // copies are removed first.
        QFile::remove(m_dir.filePath("CAPS.KDS"));
        QVERIFY(QFile::copy(m_project, m_dir.filePath("CAPS.KDS")));
        QVERIFY(!writeBrowserProject("web.ksd").isEmpty());
        QVERIFY(!writeBrowserProject("WEB2.KSD").isEmpty());
        QVERIFY(writeAll(m_dir.filePath("PrmPreset.kdsp"), "{}"));
        QVERIFY(writeAll(m_dir.filePath("ImgPreset.kdsi"), "{}"));
        // The same artwork under another name, so the item that was there before can be told from
        // a dropped star.svg.
        const QString before = m_dir.filePath("before.svg");
        QFile::remove(before);
        QVERIFY(QFile::copy(fixture("star.svg"), before));

        ScriptedSeam seam;
        MainDialog window;
        window.importFiles({before});
        d->setSaved(true); // no save question here
        QStringList dropped;
        for (const QString &f : files)
            dropped << (f.startsWith('@') ? fixture(f.mid(1)) : m_dir.filePath(f));
        // Queued for each row, also for those that expect no error list; there it is never called
        // and the rows stay empty.
        QStringList rows;
        recordErrorLists(seam, &rows);
        window.importFiles(dropped);

        QStringList names;
        for (const ItemInfo *item : d->getItemList())
            names << item->getDisplayName();
        QCOMPARE(names, items);
        QCOMPARE(window.windowTitle(), "KORVEXDesktop _ " + title);
        QCOMPARE(d->isSaved(), saved);
        // The recorded rows begin with the whole path from the tool tip. Putting the folder before
        // "name: reason" gives exactly that form.
        QStringList expectedRows;
        for (const QString &e : errors)
            expectedRows << m_dir.filePath(e);
        QCOMPARE(rows, expectedRows);
        QCOMPARE(panelsOf(window).size(), items.size());
        QVERIFY(seam.messages.isEmpty());
    }

    // A project in a drop waits for the save question; Cancel keeps everything.
    void dropCancelled()
    {
        // The PNG stands before the project in the list, yet it must not be imported either: the
        // question comes before anything in the drop is used.
        ScriptedSeam seam;
        MainDialog window;
        window.importFiles({fixture("star.svg")});
        seam.answer(QMessageBox::Cancel);
        window.importFiles({m_png, m_project});
        QCOMPARE(seam.lastText(), kSaveQuestion);
        QCOMPARE(d->getItemList().size(), 1);
        QCOMPARE(d->getItemList().first()->getDisplayName(), QStringLiteral("star.svg"));
        QVERIFY(!d->isSaved());
    }

    // Failed loads: an empty, untitled project, whose plain save asks for a name.
    void failedLoads_data()
    {
        // "browser" picks the command, Import or Load. A file name starting with "@" is a fixture,
        // the others are paths in the temporary folder where nothing exists.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("browser");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing project") << "gone.kds" << false << "Failed to open project.";
        QTest::newRow("broken project") << "@notJson.kds" << false << "Existing invalid data.";
        QTest::newRow("missing browser project") << "gone.ksd" << true << "Failed to open project.";
    }
    void failedLoads()
    {
        QFETCH(QString, file);
        QFETCH(bool, browser);
        QFETCH(QString, text);
        ScriptedSeam seam;
        MainDialog window;
        // A good project is loaded first, so there are a title, a panel and a time estimate that
        // the failed load has to clear away.
        load(window, seam, m_project);
        QCOMPARE(window.windowTitle(), QStringLiteral("KORVEXDesktop _ proj"));
        ProcessTimeCalculator *estimator = window.getTimeCalculator();
        // The estimate is worked out in the background. Reading the label before it has finished
        // could catch a text that is about to change.
        QTRY_VERIFY_WITH_TIMEOUT(!estimator->isCalculating(), 15000);
        auto *label = window.findChild<QLabel *>(QStringLiteral("NeedTime"));
        const QString estimate = label->text();
        QVERIFY(estimate.startsWith(QLatin1String("Required Times :  ")));
        seam.choose(file.startsWith('@') ? fixture(file.mid(1)) : m_dir.filePath(file));
        if (browser)
            window.onClickImportProject();
        else
            window.onClickLoad();
        QCOMPARE(seam.lastTitle(), QStringLiteral("INFO"));
        QCOMPARE(seam.lastText(), text);
        // The failed load has emptied the document: the label shows that job,
        // not the one before it.
        QTRY_VERIFY_WITH_TIMEOUT(!estimator->isCalculating(), 15000);
        // If the first project's estimate were zero as well, the next comparison would pass
        // without the label ever having been updated.
        QVERIFY(estimate != QLatin1String("Required Times :  0 min 0 sec"));
        QCOMPARE(label->text(), QStringLiteral("Required Times :  0 min 0 sec"));
        QVERIFY(d->getItemList().isEmpty());
        QVERIFY(panelsOf(window).isEmpty());
        QCOMPARE(window.windowTitle(), kUntitled);

        // Save does nothing on a project that counts as saved, so it is marked as changed first.
        // That a chooser then opens shows that the failed load left no path behind.
        d->setChanged();
        seam.choose(QString());
        QCOMPARE(window.onClickSave(), int(RESULT_SAVE_AS_CANCELLED));
        QCOMPARE(seam.choosers.last().kind, QStringLiteral("save"));
    }

    // A save that cannot complete leaves the file that stands there as it was:
    // this name leaves no room for the save's temporary file beside it.
    void failedSaveKeepsOldFile()
    {
        // 250 letters and ".kds" make 254 characters, just within the usual limit of 255 bytes for
        // a file name. The file itself can be written, but a name longer by two or more characters
        // cannot.
        const QString longName = m_dir.filePath(QString(250, QLatin1Char('p')) + ".kds");
        const QByteArray old = readAll(m_project);
        QVERIFY(writeAll(longName, old));
        ScriptedSeam seam;
        MainDialog window;
        load(window, seam, longName);
        // The title still says "proj" because the name comes from the file's contents and not from
        // its long file name.
        QCOMPARE(window.windowTitle(), QStringLiteral("KORVEXDesktop _ proj"));
        spinOf(panelsOf(window).value(0), 0, 2)->setValue(1000);
        QVERIFY(!d->isSaved());

        // The error is the failed open of the temporary file. The message has the same text as for
        // a project that cannot be loaded.
        QCOMPARE(window.onClickSave(), int(RESULT_SAVE_OPEN_FAILED));
        QCOMPARE(seam.lastTitle(), QStringLiteral("INFO"));
        QCOMPARE(seam.lastText(), QStringLiteral("Failed to open project."));
        QCOMPARE(readAll(longName), old);
        QVERIFY(!d->isSaved());
        QCOMPARE(window.windowTitle(), QStringLiteral("KORVEXDesktop _ proj"));

        // The question before a new project counts the failed save as a refusal.
        seam.answer(QMessageBox::Yes);
        window.onClickNewProject();
        QCOMPARE(d->getItemList().size(), 1);
    }

    // A Save As that fails leaves the project the one it was: the next Save
    // writes the loaded file, and the close stores its path.
    void failedSaveAsKeepsProject()
    {
        // A copy, because this test saves over the file and the other tests need the original
        // unchanged.
        const QString a = m_dir.filePath("A.kds");
        QFile::remove(a);
        QVERIFY(QFile::copy(m_project, a));
        const QString locked = m_dir.filePath("locked");
        QVERIFY(QDir().mkpath(locked));
        // Without write permission no file can be created in the folder. The mode is put back
        // right after the failed save, so that the temporary folder can be deleted at the end.
        QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
        ScriptedSeam seam;
        MainDialog window;
        load(window, seam, a);
        spinOf(panelsOf(window).value(0), 0, 2)->setValue(1000);
        {
            // A process with the privileges of root may write in spite of the mode, and the save
            // would then succeed. The block keeps the restriction to this one save.
            FileModesEnforced modes;
            QVERIFY2(modes.isActive(), "could not drop the capabilities that override file modes");
            seam.choose(locked + "/B.kds");
            QCOMPARE(window.onClickSaveAs(), int(RESULT_SAVE_OPEN_FAILED));
        }
        ::chmod(QFile::encodeName(locked).constData(), 0755);
        QCOMPARE(seam.lastText(), QStringLiteral("Failed to open project."));
        QVERIFY(!QFile::exists(locked + "/B.kds"));
        // The path must not move to B.kds before the write has succeeded, or the next plain Save
        // would go to the locked folder.
        QCOMPARE(d->getProjectPath(), a);
        QCOMPARE(d->getProjectName(), QStringLiteral("proj"));
        QCOMPARE(window.windowTitle(), QStringLiteral("KORVEXDesktop _ proj"));
        QVERIFY(!d->isSaved());

        // An unchanged count means that Save went straight to the path of A without asking for a
        // name.
        const int chooserCount = seam.choosers.size();
        QCOMPARE(window.onClickSave(), int(RESULT_OK));
        QCOMPARE(seam.choosers.size(), chooserCount);
        QVERIFY(d->isSaved());
        // The project file writes a space after the colon, and the text searched for depends on
        // it.
        QVERIFY(readAll(a).contains("\"Speed\": 1000"));

        // Changed once more, so the window is closed with a modified project; the path stored is
        // still that of A. It is cleared afterwards so that it does not reach the tests that
        // follow.
        spinOf(panelsOf(window).value(0), 0, 2)->setValue(900);
        ScriptedSeam::closeWithoutSaving(window);
        QCOMPARE(s->getCurrentProject(), a);
        s->setCurrentProject(QString());
    }

    void outsideWorkArea_data()
    {
        // The left margin ends somewhere between 3 and 7: an item at -3 is still accepted and one
        // at -7 is not.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("inside");
        QTest::newRow("beyond the right edge") << 280.0 << 10.0 << false;
        QTest::newRow("beyond the left margin") << -7.0 << 10.0 << false;
        QTest::newRow("beyond the top margin") << 10.0 << -7.0 << false;
        QTest::newRow("within the left margin") << -3.0 << 10.0 << true;
    }
    void outsideWorkArea()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, inside);
        const QString copy = m_dir.filePath("placed.kds");
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_project, copy));
        const QByteArray before = readAll(copy);
        ScriptedSeam seam;
        MainDialog window;
        load(window, seam, copy);
        GraphicsFlexibleFrame *frame = d->getItemList().value(0)->getFrame();
        // The item must be narrow enough that at x = 10 or x = -3 it stays clear of the right
        // edge. Otherwise a row would fail for another reason than the one it names.
        QVERIFY(frame && frame->getWidth() < 100);
        frame->setSelected(true);
        // The rectangle and the angle are recorded before the move, so that they hold the old
        // state when the shape change becomes a command.
        frame->savePrevRect();
        frame->savePrevAngle();
        frame->setPosX(x);
        frame->setPosY(y);
        window.getCommandManager()->shapeChangeCommand(true);
        QVERIFY(!d->isSaved());
        // Forgets the chooser of the load, so the check further down that none was opened concerns
        // the saves only.
        seam.clear();
        QStringList rows;
        // Two lists are expected when the item is outside, one from Save and one from Save As.
        // When it is inside, neither handler is called.
        recordErrorLists(seam, &rows, 2);

        const int expected = inside ? int(RESULT_OK) : int(RESULT_OUT_OF_WORK_AREA);
        QCOMPARE(window.onClickSave(), expected);
        if (inside) {
            QVERIFY(d->isSaved());
            QVERIFY(readAll(copy) != before);
            return;
        }
        // For an item the tool tip is just its name, with no folder before it as there is for a
        // dropped file.
        QCOMPARE(rows, QStringList{"star.svg: out of work area"});
        QCOMPARE(readAll(copy), before);
        QVERIFY(!d->isSaved());
        QCOMPARE(window.onClickSaveAs(), int(RESULT_OUT_OF_WORK_AREA));
        // The work area is checked before a name is asked for, so nobody picks a file for a save
        // that is going to be refused.
        QVERIFY(seam.choosers.isEmpty());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(readAll(copy), before);
    }

    // Panels in the window: a loaded project's panels leave it saved; typed
    // values mark it modified and reach the next job.
    void typingInPanels()
    {
        ScriptedSeam seam;
        MainDialog window;
        load(window, seam, m_project);
        QList<ParamWidget *> panels = panelsOf(window);
        QCOMPARE(panels.size(), 1);
        QVERIFY(d->isSaved());
        // The new speed must be absent from the first job, or finding it in the second would prove
        // nothing.
        const QStringList before = jobText();
        QVERIFY(!before.join(QString()).contains(QStringLiteral("G1F1234")));

        QSpinBox *speed = spinOf(panels[0], 0, 2);
        // Selecting the old value makes the typed digits replace it; otherwise they would be added
        // to it.
        speed->selectAll();
        QTest::keyClicks(speed, QStringLiteral("1234"));
        QVERIFY(!d->isSaved());
        // QCOMPARE wants the same type on both sides, hence the qint16.
        QCOMPARE(d->getItemList()[0]->getColorParams()[0]->getSpeed(), qint16(1234));
        const QStringList after = jobText();
        QVERIFY(after != before);
        QVERIFY(after.join(QString()).contains(QStringLiteral("G1F1234")));

        // New items get panels at the bottom, the others stay as they were.
        window.importFiles({m_png});
        QCOMPARE(panelsOf(window).size(), 2);
        // Compares pointers: it has to be the same widget and not a new one with the same content.
        QCOMPARE(panelsOf(window)[0], panels[0]);
        QCOMPARE(spinOf(panels[0], 0, 2)->value(), 1234);
    }

    // Deleting an item removes exactly its panel; the others keep their
    // colours, row order and minimised state.
    void deletingRemovesItsPanel()
    {
        ScriptedSeam seam;
        MainDialog window;
        window.importFiles({fixture("star.svg"), m_png, fixture("box.dxf")});
        QList<ParamWidget *> panels = panelsOf(window);
        QCOMPARE(panels.size(), 3);
        // The row order is changed before anything is recorded, so firstColor is the colour that
        // came second in the file. Panels rebuilt in the file's order would show the wrong one.
        panels[0]->moveRow(0, 1);
        const QString firstColor = d->getItemList()[0]->getColorParams()[0]->getColor().name();
        QTest::mouseClick(panels[2]->findChild<QPushButton *>("MinimizeButton"), Qt::LeftButton);
        const QString sheet0 = panels[0]->findChild<QFrame *>("ImageNameTitle")->styleSheet();
        const QString sheet2 = panels[2]->findChild<QFrame *>("ImageNameTitle")->styleSheet();

        // A QPointer turns null when its widget is destroyed. No event loop runs between the
        // command and the check, so the panel has to be gone by the time deleteCommand() returns.
        QPointer<ParamWidget> gone = panels[1];
        // The command works on the selection, so frames still selected from the import would be
        // deleted too.
        window.getScene()->clearFrameSelection();
        d->getItemList()[1]->getFrame()->setSelected(true);
        window.getCommandManager()->deleteCommand();
        QVERIFY(gone.isNull());
        QCOMPARE(panelsOf(window), QList<ParamWidget *>({panels[0], panels[2]}));
        QCOMPARE(panels[0]->findChild<QFrame *>("ImageNameTitle")->styleSheet(), sheet0);
        QCOMPARE(panels[2]->findChild<QFrame *>("ImageNameTitle")->styleSheet(), sheet2);
        QCOMPARE(d->getItemList()[0]->getColorParams()[0]->getColor().name(), firstColor);
        QVERIFY(cellOf(panels[0], 0, 0)->styleSheet().contains(firstColor, Qt::CaseInsensitive));
        // isHidden() and not isVisible(), because the window is never shown here and isVisible()
        // would be false for any panel, minimised or not.
        QVERIFY(panels[2]->findChild<QFrame *>("TableFrame")->isHidden());

        // Undone, it comes back at its place, with a new panel there.
        window.getCommandManager()->undo();
        // panels[1] no longer points to a widget, so the new panel is recognised by its item's
        // name. The one below it is still the old widget.
        QCOMPARE(panelsOf(window).size(), 3);
        QCOMPARE(panelsOf(window)[1]->getItem()->getDisplayName(), QStringLiteral("dots.png"));
        QCOMPARE(panelsOf(window)[2], panels[2]);
    }

    // A reorder of the panels, or of a panel's colour rows, changes the cut
    // order: the project counts as changed, New asks to save it, Ctrl+S
    // writes it and a reload gives the new order back.
    void reorderIsKept_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("panels") << "panels";
        QTest::newRow("colour rows") << "rows";
    }
    void reorderIsKept()
    {
        QFETCH(QString, what);
        // Saved beforehand and then loaded, so the document starts out unmodified and a change of
        // the flag can only come from the reorder.
        const QString path = writeProject(QStringLiteral("order.kds"), {fixture("star.svg"), m_png, fixture("box.dxf")});
        QVERIFY(!path.isEmpty());
        ScriptedSeam seam;
        MainDialog window;
        // The window is really shown in this test, because the drop points are worked out from the
        // widgets' positions on screen, which need a finished layout.
        window.resize(1366, 768);
        // The panel column on the test screen, where the drag finds its widgets.
        window.move(-600, -150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        load(window, seam, path);
        QVERIFY(d->isSaved());
        const QStringList before = describeDocument();
        const QList<ParamWidget *> panels = panelsOf(window);
        QCOMPARE(panels.size(), 3);
        for (ParamWidget *panel : panels)
            QTRY_VERIFY(panel->isVisible());

        if (what == "panels") {
            // The last panel's title dropped on the first one's.
            auto *list = window.findChild<VerticalOrderedWidget *>(QStringLiteral("scrollAreaWidgetContents"));
            QWidget *target = panels[0]->findChild<QFrame *>(QStringLiteral("ImageNameTitle"));
            // handleDrop() takes a point in the list's own coordinates, so the point on the title,
            // 4 pixels from its left end and at half height, is mapped to the list.
            const QPoint at = target->mapTo(list, QPoint(4, target->height() / 2));
            // Stands in for the drag's own loop: it hands the source to the drop code and returns
            // the action that ends the drag. It has to be set before the mouse press, since the
            // drag starts within it.
            seam.onDrag([&](QDrag *drag) {
                return list->handleDrop(drag->source(), at) ? Qt::MoveAction : Qt::IgnoreAction;
            });
            QWidget *title = panels[2]->findChild<QFrame *>(QStringLiteral("ImageNameTitle"));
            QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(4, title->height() / 2));
            // The order was star, dots, box. The last panel goes to the front and the other two
            // keep their order behind it.
            QCOMPARE(d->getItemNames(), QStringList({"box.dxf", "star.svg", "dots.png"}));
        } else {
            // The first colour's swatch dropped on the second's.
            auto *table = panels[0]->findChild<CustomTableWidget *>(QStringLiteral("PathParamTable"));
            // With a single colour there would be no second swatch to drop on.
            QVERIFY(table->rowCount() >= 2);
            const QPoint at = table->cellWidget(1, 0)->geometry().center();
            seam.onDrag([&](QDrag *drag) {
                return table->handleDrop(drag->source(), at) ? Qt::MoveAction : Qt::IgnoreAction;
            });
            QWidget *swatch = table->cellWidget(0, 0);
            QTest::mousePress(swatch, Qt::LeftButton, Qt::NoModifier, swatch->rect().center());
        }
        const QStringList reordered = describeDocument();
        QVERIFY(reordered != before);
        QVERIFY(!d->isSaved());

        // Cancel leaves the project open, so the reordered document is still there to be saved by
        // the next step.
        seam.answer(QMessageBox::Cancel);
        window.onClickNewProject();
        QCOMPARE(seam.lastText(), kSaveQuestion);
        QCOMPARE(describeDocument(), reordered);

        sendKey(window.getScene(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(d->isSaved());
        // Drops the question recorded above, so that the empty list of messages speaks for the
        // reload alone.
        seam.clear();
        load(window, seam, path);
        QVERIFY(seam.messages.isEmpty());
        QCOMPARE(describeDocument(), reordered);
    }

    // A project of an SVG, a DXF and a PNG with changed parameters, saved,
    // replaced by a new one and loaded again is the same project.
    void roundTrip()
    {
        ScriptedSeam seam;
        MainDialog window;
        window.importFiles({fixture("star.svg"), fixture("box.dxf"), m_png});
        QList<ParamWidget *> panels = panelsOf(window);
        QCOMPARE(panels.size(), 3);
        // Each value changed here differs from panel to panel, so parameters that ended up on the
        // wrong item after the load would be noticed.
        spinOf(panels[0], 1, 2)->setValue(1250);                              // speed
        spinOf(panels[0], 0, 3)->setValue(40);                                // power
        qobject_cast<QComboBox *>(cellOf(panels[0], 1, 1))->setCurrentIndex(1); // cut
        spinOf(panels[1], 0, 4)->setValue(3);                                 // passes
        spinOf(panels[2], 0, 2)->setValue(2400);
        spinOf(panels[2], 0, 3)->setValue(70);
        // The row with speed 1250 and the use type Cut moves to the top, and the one with power 40
        // becomes the second. That is why the checks after the load read 1250 and "Cut" from row
        // 0.
        panels[0]->moveRow(1, 0);
        ItemInfo *png = d->getItemList()[2];
        window.getScene()->clearFrameSelection();
        png->getFrame()->setSelected(true);
        png->getFrame()->savePrevRect();
        png->getFrame()->savePrevAngle();
        png->getFrame()->setPosX(150);
        png->getFrame()->setPosY(120);
        window.getCommandManager()->shapeChangeCommand(true);

        const QStringList items = describeDocument();
        const QStringList job = jobText();
        // Speed 1250, power 100, use type 1, one pass. The power of 40 was set on the other row,
        // so it must not appear with this speed.
        QVERIFY(items.join(' ').contains(QStringLiteral("1250 100 1 1")));
        QVERIFY(items[2].contains(QStringLiteral("dots.png 150.0000 120.0000")));
        // Typed without an extension: the save adds ".kds", and the load further down has to name
        // the full file.
        const QString path = m_dir.filePath("round");
        seam.choose(path);
        // A plain Save, which goes through Save As because the project is still untitled.
        QCOMPARE(window.onClickSave(), int(RESULT_OK));
        QCOMPARE(window.windowTitle(), QStringLiteral("KORVEXDesktop _ round"));

        window.onClickNewProject();
        QVERIFY(d->getItemList().isEmpty());
        QVERIFY(panelsOf(window).isEmpty());
        QVERIFY(d->isSaved());

        load(window, seam, path + ".kds");
        QVERIFY(seam.messages.isEmpty());
        QVERIFY(d->isSaved());
        QCOMPARE(window.windowTitle(), QStringLiteral("KORVEXDesktop _ round"));
        // The strings are compared first and the job after them. The job would also show a
        // difference in the paths themselves, which the strings do not contain.
        QCOMPARE(describeDocument(), items);
        QCOMPARE(jobText(), job);
        panels = panelsOf(window);
        QCOMPARE(panels.size(), 3);
        QCOMPARE(spinOf(panels[0], 0, 2)->value(), 1250);
        QCOMPARE(qobject_cast<QComboBox *>(cellOf(panels[0], 0, 1))->currentText(), QStringLiteral("Cut"));
        QCOMPARE(spinOf(panels[1], 0, 4)->value(), 3);
        QCOMPARE(spinOf(panels[2], 0, 3)->value(), 70);
        // An item can be in the document's list without being drawn, so each frame must also
        // belong to this window's scene.
        for (const ItemInfo *item : d->getItemList())
            QCOMPARE(item->getFrame()->scene(), static_cast<QGraphicsScene *>(window.getScene()));
        // Asked a second time because the job has been built since the load, and that must not
        // mark the project as modified.
        QVERIFY(d->isSaved());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestProjectCommands)
#include "tst_projectCommands.moc"
