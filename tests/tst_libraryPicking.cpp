/*
 * Drives the main window's image and material pickers through their buttons and checks what a pick
 * does to the project, the scene, the saved flag and the time estimate. SysParam and DataManager
 * are singletons shared by the tests, so init() empties the project before every test function and
 * data row. The preset source is static and read while a MainDialog is built, so it has to be set
 * before the window. Expected lists are loaded separately through PresetLoader and compared with
 * the window's own models. Message boxes and other dialogs are answered by a ScriptedSeam, which
 * must be told its answer before the action that opens them.
 */
#include "common/colorParam.h"
#include "common/commandManager.h"
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "scriptedSeam.h"
#include "testSupport.h"
#include "transfer/processTime.h"
#include "ui/dialogs/machineSettingDialog.h"
#include "ui/dialogs/selectListDialog.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/libraryListModel.h"
#include "ui/listedData.h"
#include "ui/mainDialog.h"
#include "ui/materialListModel.h"
#include "ui/paramWidget.h"
#include "ui/presetLoader.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Two colours: the red one is cut, the blue one engraved once the test sets the use types.
QString twoColourSvg(const QString &dir)
{
    // The name is fixed, so each call overwrites the drawing of the one before. The 100 by 50 view
    // box on a 100 mm by 50 mm page makes one unit one millimetre: both rectangles are 30 mm by 20
    // mm.
    const QString path = dir + "/two.svg";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\">"
            "<rect x=\"10\" y=\"10\" width=\"30\" height=\"20\" stroke=\"#ff0000\" fill=\"none\"/>"
            "<rect x=\"50\" y=\"10\" width=\"30\" height=\"20\" stroke=\"#0000ff\" fill=\"none\"/></svg>");
    return path;
}

QStringList names(const ListModelCore *model)
{
    // Names are taken in row order, so comparing two such lists checks the order of the entries
    // too.
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row)
        list << model->index(row, 0).data().toString();
    return list;
}

// Every material with its four numbers: what a pick would apply.
QStringList materialSignature(const ListModelCore *model)
{
    // An entry reads as its name, then speed/power/times for engraving, then the same three for
    // cutting. A change in any of the six values, or in the order of the rows, makes two
    // signatures differ.
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row) {
        // The user role carries a pointer to the base type. The unchecked cast holds only for a
        // model filled with materials, so never pass the library model here.
        const auto *m = static_cast<MaterialListedData *>(model->index(row, 0).data(Qt::UserRole).value<ListedDataCore *>());
        const ColorParam e = m->getParam(false);
        const ColorParam c = m->getParam(true);
        list << QStringLiteral("%1 %2/%3/%4 %5/%6/%7")
                    .arg(m->getName())
                    .arg(e.getSpeed()).arg(e.getLaserPower()).arg(e.getProcessTimes())
                    .arg(c.getSpeed()).arg(c.getLaserPower()).arg(c.getProcessTimes());
    }
    return list;
}

QListView *pickerList(SelectListDialog *picker)
{
    // findChild searches the dialog's whole object tree and gives the first match, so the helper
    // relies on the picker holding a single list view.
    return picker->findChild<QListView *>();
}

void pick(SelectListDialog *picker, int row)
{
    // A negative row stands for "nothing picked": the current index is cleared before Select is
    // pressed. click() runs the directly connected slots before it returns, so a box raised by the
    // pick needs its answer prepared beforehand.
    QListView *list = pickerList(picker);
    if (row >= 0)
        list->setCurrentIndex(list->model()->index(row, 0));
    else
        list->selectionModel()->clearCurrentIndex();
    picker->findChild<QPushButton *>("SelectButton")->click();
}

// Whether a new estimate starts the way the estimate button starts one; with
// no estimate running before either.
bool startsEstimateLikeTheButton(MainDialog &window, const std::function<void()> &action)
{
    // The result compares two states and does not say that an estimate ran: it is true when both
    // the action and the button start one, and also when neither does. Waiting more than 20
    // seconds for an estimate to end gives false.
    ProcessTimeCalculator *calc = window.getTimeCalculator();
    if (!QTest::qWaitFor([calc]() { return !calc->isCalculating(); }, 20000))
        return false;
    action();
    // Read straight after the action, before the wait below gives the estimate time to finish.
    // Reading it later would miss a short one.
    const bool afterAction = calc->isCalculating();
    if (!QTest::qWaitFor([calc]() { return !calc->isCalculating(); }, 20000))
        return false;
    // The estimate started here may still be running on return; a later call waits for it at its
    // top.
    window.findChild<QPushButton *>("CalcNeedTime")->click();
    return afterAction == calc->isCalculating();
}
} // namespace

class TestLibraryPicking : public QObject
{
    Q_OBJECT
private:
    SysParam *s = SysParam::instance();
    DataManager *d = DataManager::instance();
    // Holds the drawing, the saved projects and the path of a folder that is never made. It is
    // removed together with the test object.
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        // The settings file goes before load(), so values left by an earlier run cannot leak in.
        // Laser type 1 is then set explicitly because the material presets depend on it.
        TestSupport::initResources();
        QFile::remove(s->getIniFilePath());
        s->load();
        s->setCurrentProject(QString());
        s->setNotifyUpgrade(false);
        s->setLaserType(1);
        MainDialog::setPresetSource(TestSupport::presetDir(), QLocale::English);
    }

    void init()
    {
        // The saved flag is set after clear(), so every test starts from "saved" whatever clearing
        // does to it. Checks that a pick leaves the project unsaved depend on this start. The
        // laser type is not reset here; a test that changes it must put it back.
        d->clear();
        d->setSaved(true);
        s->setCurrentProject(QString());
    }

    void cleanupTestCase() { QFile::remove(s->getIniFilePath()); }

    // The window reads the presets of the folder and language it was given.
    void presetSource_data()
    {
        // German has no row of its own in the expectations: it must give the English names, so its
        // first entry is "Circle" as well.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("english") << int(QLocale::English) << "Circle";
        QTest::newRow("japanese") << int(QLocale::Japanese) << QString::fromUtf8("円");
        QTest::newRow("other language") << int(QLocale::German) << "Circle";
    }
    void presetSource()
    {
        QFETCH(int, language);
        QFETCH(QString, firstName);
        const auto lang = QLocale::Language(language);
        MainDialog::setPresetSource(TestSupport::presetDir(), lang);
        MainDialog window;
        // Put back as soon as the window exists. The source is static, and a failing check below
        // returns from the function at once, which would leave the following tests with this row's
        // language.
        MainDialog::setPresetSource(TestSupport::presetDir(), QLocale::English);
        QCOMPARE(window.getLibraryDialog()->windowTitle(), QStringLiteral("Image Library"));
        QCOMPARE(window.getMaterialDialog()->windowTitle(), QStringLiteral("Parameter Library"));
        QVERIFY(window.getLibraryDialog()->isHidden() && window.getMaterialDialog()->isHidden());

        // The same folder and language are loaded a second time without the window; the two lists
        // of names must agree in content and order.
        LibraryListModel library;
        QCOMPARE(PresetLoader::loadLibrary(&library, TestSupport::presetDir(), lang), 0);
        MaterialListModel materials;
        QCOMPARE(PresetLoader::loadMaterial(&materials, TestSupport::presetDir(), lang), 0);
        QCOMPARE(names(window.getLibraryModel()), names(&library));
        QCOMPARE(names(window.getLibraryModel()).first(), firstName);
        QCOMPARE(names(window.getMaterialModel()), names(&materials));
        // Here the pointers are compared: the view must show the very model the window hands out,
        // not another one with equal entries.
        QCOMPARE(pickerList(window.getLibraryDialog())->model(), window.getLibraryModel());
        QCOMPARE(pickerList(window.getMaterialDialog())->model(), window.getMaterialModel());
        ScriptedSeam::closeWithoutSaving(window);
    }

    void missingPresetsLeaveEmptyPickers()
    {
        // Nothing creates this subfolder, so both loads find no presets. The window must still
        // come up, with two empty lists.
        MainDialog::setPresetSource(dir.path() + "/nowhere", QLocale::English);
        MainDialog window;
        MainDialog::setPresetSource(TestSupport::presetDir(), QLocale::English);
        QCOMPARE(window.getLibraryModel()->rowCount(), 0);
        QCOMPARE(window.getMaterialModel()->rowCount(), 0);
        // A pick from the empty list adds nothing and changes nothing.
        ScriptedSeam seam;
        // Yes is prepared so that a confirmation would let the material pick go on; the pick must
        // then have no effect for want of an entry, not because it was refused.
        seam.answer(QMessageBox::Yes);
        window.openMaterial();
        window.selectMaterial();
        window.openLibrary();
        window.selectLibrary();
        QVERIFY(d->getItemList().isEmpty());
        QVERIFY(d->isSaved());
        ScriptedSeam::closeWithoutSaving(window);
    }

    void libraryImageLandsOnWorkArea()
    {
        MainDialog window;
        SelectListDialog *picker = window.getLibraryDialog();
        // Row 3 is picked below, so at least four entries are needed.
        QVERIFY(window.getLibraryModel()->rowCount() > 3);

        // The button shows the picker; a second press while it shows changes nothing.
        window.findChild<QPushButton *>("LibraryButton")->click();
        QVERIFY(picker->isVisible());
        // Row 3 is made current between the two presses. If the second press set the list up
        // again, the current row would be lost and the check below would see it.
        pickerList(picker)->setCurrentIndex(window.getLibraryModel()->index(3, 0));
        window.findChild<QPushButton *>("LibraryButton")->click();
        QVERIFY(picker->isVisible());
        QCOMPARE(pickerList(picker)->currentIndex().row(), 3);

        const QString name = window.getLibraryModel()->index(3, 0).data().toString();
        QVERIFY(startsEstimateLikeTheButton(window, [picker]() { pick(picker, 3); }));
        QVERIFY(picker->isHidden());
        QCOMPARE(d->getItemList().size(), 1);
        ItemInfo *item = d->getItemList().first();
        QCOMPARE(item->getName(), name);
        // The item must have a frame, and the frame must already be in this window's scene; an
        // entry in the item list alone would not be visible.
        QVERIFY(item->getFrame() && item->getFrame()->scene() == window.getScene());
        QVERIFY(item->getFrame()->isSelected());
        QVERIFY(!item->getColorParams().isEmpty());
        // One item gives one parameter panel.
        QCOMPARE(window.findChildren<ParamWidget *>().size(), 1);
        QVERIFY(!d->isSaved());

        // The same image again: a second item of its own name; only it is selected.
        window.openLibrary();
        QVERIFY(picker->isVisible());
        pick(picker, 3);
        QCOMPARE(d->getItemList().size(), 2);
        // Both items come from one library entry, so their display names must be told apart by the
        // program.
        QVERIFY(d->getItemList().at(1)->getDisplayName() != item->getDisplayName());
        QVERIFY(!item->getFrame()->isSelected());
        QVERIFY(d->getItemList().at(1)->getFrame()->isSelected());

        // Cancel hides the picker; the button shows it again.
        window.openLibrary();
        picker->findChild<QPushButton *>("CancelButton")->click();
        QVERIFY(picker->isHidden());
        QCOMPARE(d->getItemList().size(), 2);
        window.findChild<QPushButton *>("LibraryButton")->click();
        QVERIFY(picker->isVisible());

        // A pick without a current entry only clears the selection.
        pick(picker, -1);
        QCOMPARE(d->getItemList().size(), 2);
        QVERIFY(window.getScene()->selectedItems().isEmpty());

        // The picked images are work to keep: closing asks.
        ScriptedSeam seam;
        seam.answer(QMessageBox::Cancel);
        // A QCloseEvent starts out accepted, so finding it not accepted proves that the window
        // itself refused to close after the answer Cancel. Sending the event directly keeps it at
        // hand for that check.
        QCloseEvent close;
        QApplication::sendEvent(&window, &close);
        QVERIFY(!close.isAccepted());
        QCOMPARE(seam.lastTitle(), QStringLiteral("close process"));
        ScriptedSeam::closeWithoutSaving(window);
    }

    // Every entry of the library lands wholly on the bed, at its own size,
    // where Save takes it; a project saved with it reopens as it was.
    void everyEntryLandsOnTheBed_data()
    {
        QTest::addColumn<int>("row");
        LibraryListModel library;
        // The comparisons in this function guard the rows: a failed one returns before any row is
        // added. The count of 40 pins the preset set, so adding or removing an entry means
        // changing it.
        QCOMPARE(PresetLoader::loadLibrary(&library, TestSupport::presetDir(), QLocale::English), 0);
        QCOMPARE(library.rowCount(), 40);
        for (int row = 0; row < library.rowCount(); ++row)
            QTest::newRow(qPrintable(library.index(row, 0).data().toString())) << row;
    }
    void everyEntryLandsOnTheBed()
    {
        QFETCH(int, row);
        MainDialog window;
        window.openLibrary();
        pick(window.getLibraryDialog(), row);
        QCOMPARE(d->getItemList().size(), 1);
        ItemInfo *item = d->getItemList().first();
        const QRectF bed = window.getScene()->sceneRect();
        // Used only for the failure message, to show where the entry ended up; the decision is
        // made by isInside().
        const QRectF drawn = item->getFrame()->getItem()->sceneBoundingRect();
        QVERIFY2(item->isInside(bed), qPrintable(QStringLiteral("drawn at %1, %2 to %3, %4")
                                                     .arg(drawn.left()).arg(drawn.top())
                                                     .arg(drawn.right()).arg(drawn.bottom())));
        // The frame's base rectangle gives the size before any scaling. The item's width and
        // height must equal it within 1e-9, which allows for rounding of doubles but not for an
        // entry shrunk to fit the bed.
        const QSizeF own = item->getFrame()->getBaseRect().size(); // as the entry draws it
        QVERIFY(qAbs(item->getWidth() - own.width()) < 1e-9 && qAbs(item->getHeight() - own.height()) < 1e-9);
        QVERIFY(d->dataCheck(ItemInfo::acceptedArea(bed)).isEmpty());

        ScriptedSeam seam;
        // The row number keeps the project files apart, entry0.kds to entry39.kds, so no row can
        // load a project saved by another.
        const QString project = dir.filePath(QStringLiteral("entry%1.kds").arg(row));
        seam.choose(project);
        QCOMPARE(window.onClickSave(), 0);
        // The four values are copied before loading, since they are compared with those of the
        // item that the loaded project brings.
        const QList<double> placed{item->getPosX(), item->getPosY(), item->getWidth(), item->getHeight()};
        seam.choose(project);
        window.onClickLoad();
        QCOMPARE(d->getItemList().size(), 1);
        // Fetched again because loading fills the item list anew; the earlier pointer belongs to
        // the project before the load.
        item = d->getItemList().first();
        QCOMPARE((QList<double>{item->getPosX(), item->getPosY(), item->getWidth(), item->getHeight()}), placed);
        QVERIFY(d->isSaved());
        ScriptedSeam::closeWithoutSaving(window);
    }

    // Picked, deleted, picked again, the delete undone: the item that comes
    // back is renamed and keeps its parameters, and every item has one panel
    // however often the panels are refreshed.
    void pickAfterADeleteThenUndo()
    {
        MainDialog window;
        SelectListDialog *picker = window.getLibraryDialog();
        CommandManager *commands = window.getCommandManager();
        window.openLibrary();
        pick(picker, 3);
        QCOMPARE(d->getItemList().size(), 1);
        ItemInfo *first = d->getItemList().first();
        const QString name = first->getDisplayName();
        QVERIFY(name.endsWith(QLatin1String(".Library")));
        // A value set by hand, to be found again after the undo. It shows that the restored item
        // keeps its edited parameters instead of getting the preset's.
        first->getColorParams().first()->setSpeed(1234);
        // The delete below takes no argument, so it matters that the picked item, and nothing
        // else, is selected at this point.
        QCOMPARE(window.getScene()->selectedFrames(), QList<GraphicsFlexibleFrame *>({first->getFrame()}));
        commands->deleteCommand();
        QVERIFY(d->getItemList().isEmpty());
        window.openLibrary();
        pick(picker, 3);
        // The deleted item no longer holds its name, so the second pick gets the same one without
        // a suffix. This sets up the clash that the undo has to resolve.
        QCOMPARE(d->getItemNames(), QStringList({name}));

        commands->undo();
        QCOMPARE(d->getItemList().size(), 2);
        // Pointers are compared: the undo brings back the same object, at index 0, ahead of the
        // item picked later.
        QCOMPARE(d->getItemList().at(0), first); // back at its own place
        // The number goes before the ending: a name X.Library comes back as X_1.Library. The
        // returning item is renamed, not the one that took the name meanwhile.
        const QString base = name.chopped(QStringLiteral(".Library").size());
        QCOMPARE(first->getDisplayName(), base + QStringLiteral("_1.Library"));
        QCOMPARE(first->getColorParams().first()->getSpeed(), qint16(1234));
        for (int refresh = 0; refresh < 4; ++refresh) {
            commands->undo(); // nothing left to undo; the panels are refreshed all the same
            const QList<ParamWidget *> panels = window.findChildren<ParamWidget *>();
            QCOMPARE(panels.size(), 2);
            // Two panels with different items, given two items in the project, mean one panel
            // each. A refresh that only added panels would raise the count in this loop.
            QVERIFY(panels.at(0)->getItem() != panels.at(1)->getItem());
        }
        ScriptedSeam::closeWithoutSaving(window);
    }

    // A material picked overwrites the parameters of every colour; one that
    // changes none (on an empty project, or on colours that have its values)
    // leaves the project saved and its time as it was, but becomes the
    // template of new colours all the same.
    void materialOverwritesParameters_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("row"); // -1: no current entry
        QTest::addColumn<QString>("project"); // "drawing", "empty" or "material's values"
        QTest::addColumn<bool>("applied");
        // The rows cover the ways a pick can end: Yes applies, No and a closed box refuse, and Yes
        // with no current entry has nothing to apply. The last two rows apply a material that
        // changes no colour.
        QTest::newRow("yes") << int(QMessageBox::Yes) << 1 << "drawing" << true;
        QTest::newRow("no") << int(QMessageBox::No) << 1 << "drawing" << false;
        QTest::newRow("box closed") << int(QMessageBox::Cancel) << 1 << "drawing" << false;
        QTest::newRow("yes, nothing picked") << int(QMessageBox::Yes) << -1 << "drawing" << false;
        QTest::newRow("yes, on an empty project") << int(QMessageBox::Yes) << 1 << "empty" << true;
        QTest::newRow("yes, on colours of the material's values")
            << int(QMessageBox::Yes) << 1 << "material's values" << true;
    }
    void materialOverwritesParameters()
    {
        QFETCH(int, answer);
        QFETCH(int, row);
        QFETCH(QString, project);
        QFETCH(bool, applied);
        MainDialog window;
        QList<ColorParam *> params;
        // The pointer is null for row -1. The branches that read it run only for "empty",
        // "material's values" or an applied pick, so a new row with -1 must use "drawing" and
        // false.
        const auto *m = row < 0 ? nullptr
                                : static_cast<MaterialListedData *>(window.getMaterialModel()->index(row, 0).data(Qt::UserRole)
                                                                        .value<ListedDataCore *>());
        if (project != "empty") {
            window.importFiles(QStringList{twoColourSvg(dir.path())});
            QCOMPARE(d->getItemList().size(), 1);
            params = d->getItemList().first()->getColorParams();
            // One parameter set per stroke colour; the test relies on index 0 being used for
            // cutting and index 1 for engraving from here on.
            QCOMPARE(params.size(), 2);
            params[0]->setUseType(USE_TYPE_CUT);
            params[1]->setUseType(USE_TYPE_ENGRAVE);
            for (ColorParam *p : params) {
                // A "drawing" gets speed 1234, power 42 and 7 passes, the values looked for again
                // when the pick is refused. Otherwise each colour takes the material's cut or
                // engrave values according to its use type, so that the pick finds nothing to
                // change.
                const ColorParam own = project == "drawing" ? ColorParam(QColor(), 1234, 42, 0, 7)
                                                            : m->getParam(p->getUseType() == USE_TYPE_CUT);
                p->setSpeed(own.getSpeed());
                p->setLaserPower(own.getLaserPower());
                p->setProcessTimes(own.getProcessTimes());
            }
        }
        window.onUpdateParam(); // the panels show what the colours hold
        const QColor colour0 = params.isEmpty() ? QColor() : params[0]->getColor();
        const QColor colour1 = params.isEmpty() ? QColor() : params[1]->getColor();
        // Set after the import and the edits, so that the flag read after the pick tells of the
        // pick alone.
        d->setSaved(true);

        SelectListDialog *picker = window.getMaterialDialog();
        window.findChild<QPushButton *>("MaterialButton")->click();
        QVERIFY(picker->isVisible());
        ScriptedSeam seam;
        // The box opens inside the click on Select, so the answer has to be waiting before pick()
        // runs.
        seam.answer(QMessageBox::StandardButton(answer));
        const bool likeTheButton = startsEstimateLikeTheButton(window, [picker, row]() { pick(picker, row); });
        QVERIFY(picker->isHidden());
        // Exactly one box in every row, even when no entry is current or the material changes
        // nothing.
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.lastTitle(), QStringLiteral("Confirmation"));
        QCOMPARE(seam.lastText(), QStringLiteral("Parameter will overwrite.\nContinue?"));
        QCOMPARE(seam.messages.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(seam.messages.first().parent, &window);
        if (project != "drawing") {
            QVERIFY(!likeTheButton); // the button times the job; the pick, which changed nothing, did not
            QVERIFY(d->isSaved());
            QCOMPARE(d->getEngraveTemplate().getSpeed(), m->getParam(false).getSpeed());
            // On an empty project the list has no entries and this loop checks nothing; the
            // template above is then the only trace of the pick.
            for (ColorParam *p : params)
                QCOMPARE(p->getSpeed(), m->getParam(p->getUseType() == USE_TYPE_CUT).getSpeed());
            ScriptedSeam::closeWithoutSaving(window);
            return;
        }

        // The pick may replace speed, power and times only. Colour and use type stay, whether it
        // was confirmed or refused.
        QCOMPARE(params[0]->getColor(), colour0);
        QCOMPARE(params[1]->getColor(), colour1);
        QCOMPARE(params[0]->getUseType(), int(USE_TYPE_CUT));
        QCOMPARE(params[1]->getUseType(), int(USE_TYPE_ENGRAVE));
        // Covers No, the closed box and Yes without an entry: all must leave 1234, 42 and 7 in
        // place and the project saved.
        if (!applied) {
            for (ColorParam *p : params) {
                QCOMPARE(int(p->getSpeed()), 1234);
                QCOMPARE(int(p->getLaserPower()), 42);
                QCOMPARE(int(p->getProcessTimes()), 7);
            }
            QVERIFY(d->isSaved());
            ScriptedSeam::closeWithoutSaving(window);
            return;
        }
        QVERIFY(likeTheButton);
        const ColorParam cut = m->getParam(true);
        const ColorParam engrave = m->getParam(false);
        QVERIFY(cut.getSpeed() != engrave.getSpeed()); // the fixture tells the two apart
        // Each colour gets the set for its own use type: the first the cut values, the second the
        // engrave values. The inequality checked above is what makes a mix-up of the two visible.
        QCOMPARE(params[0]->getSpeed(), cut.getSpeed());
        QCOMPARE(params[0]->getLaserPower(), cut.getLaserPower());
        QCOMPARE(params[0]->getProcessTimes(), cut.getProcessTimes());
        QCOMPARE(params[1]->getSpeed(), engrave.getSpeed());
        QCOMPARE(params[1]->getLaserPower(), engrave.getLaserPower());
        QCOMPARE(params[1]->getProcessTimes(), engrave.getProcessTimes());
        QCOMPARE(d->getEngraveTemplate().getSpeed(), engrave.getSpeed());
        QVERIFY(!d->isSaved());
        ScriptedSeam::closeWithoutSaving(window);
    }

    // Saving the settings with another machine model reloads the materials
    // for it; the old model goes.
    void materialListFollowsMachineModel()
    {
        // Must come before the window is built, because the window loads its materials at that
        // time. The loader takes no model argument, so each comparison list here is loaded while
        // the matching laser type is set.
        s->setLaserType(1);
        MainDialog window;
        MaterialListModel nano;
        QCOMPARE(PresetLoader::loadMaterial(&nano, TestSupport::presetDir(), QLocale::English), 0);
        QCOMPARE(materialSignature(window.getMaterialModel()), materialSignature(&nano));
        window.openMaterial();
        pickerList(window.getMaterialDialog())->setCurrentIndex(window.getMaterialModel()->index(0, 0));
        // A QPointer turns null when its object is destroyed. Together the two show that the old
        // model and the old selection are really deleted and not just taken off the view.
        QPointer<MaterialListModel> old = window.getMaterialModel();
        QPointer<QItemSelectionModel> oldSelection = pickerList(window.getMaterialDialog())->selectionModel();

        ScriptedSeam seam;
        // Plays the user's part in the settings dialog: chooses index 3, which the check below
        // expects as laser type 3, and presses Save. Any other dialog is rejected. The value
        // returned is the result that Save left in the dialog.
        seam.onDialog([](QDialog *dialog) {
            auto *settings = qobject_cast<MachineSettingDialog *>(dialog);
            if (!settings)
                return int(QDialog::Rejected);
            settings->updateUI(); // what showing it does
            settings->findChild<QComboBox *>("LaserType")->setCurrentIndex(3);
            settings->findChild<QPushButton *>("SaveButton")->click();
            return settings->result();
        });
        window.onClickSettingMenu();
        QCOMPARE(seam.dialogs.size(), 1);
        QCOMPARE(int(s->getLaserType()), 3);

        QVERIFY(old.isNull());
        QVERIFY(oldSelection.isNull());
        QVERIFY(window.getMaterialDialog()->isHidden());
        QListView *list = pickerList(window.getMaterialDialog());
        QCOMPARE(list->model(), window.getMaterialModel());
        // Row 0 was current in the old list. The new one must start with no current entry, so that
        // Select cannot act on a choice made for the other model.
        QVERIFY(!window.getMaterialDialog()->currentIndex().isValid());
        // Loaded only now, with laser type 3 in force. The last comparison makes sure that the
        // presets of the two models differ; otherwise a list that was never reloaded would pass.
        MaterialListModel gas;
        QCOMPARE(PresetLoader::loadMaterial(&gas, TestSupport::presetDir(), QLocale::English), 0);
        QCOMPARE(materialSignature(window.getMaterialModel()), materialSignature(&gas));
        QVERIFY(materialSignature(&gas) != materialSignature(&nano));

        // The new list picks as the first did.
        window.openMaterial();
        seam.answer(QMessageBox::Yes);
        pick(window.getMaterialDialog(), 0);
        QCOMPARE(d->getEngraveTemplate().getSpeed(),
                 static_cast<MaterialListedData *>(gas.index(0, 0).data(Qt::UserRole).value<ListedDataCore *>())
                     ->getParam(false)
                     .getSpeed());
        // The setting lives in a singleton that init() does not reset, so later tests would
        // otherwise run with type 3.
        s->setLaserType(1);
        ScriptedSeam::closeWithoutSaving(window);
    }
};

// Creates a full QApplication, which the windows and dialogs above need.
QTEST_MAIN(TestLibraryPicking)
#include "tst_libraryPicking.moc"
