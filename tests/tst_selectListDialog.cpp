/*
 * Drives SelectListDialog with real list models and checks its tabs, the rows it shows, its
 * signals and the index it reports. The models are loaded from small JSON objects made here, with
 * entries named e0, e1 and so on and one tag each. The tags become tabs, and choosing a tab hides
 * the rows that do not carry its tag, while the model itself stays as it is. In the tests that use
 * a model the dialog is declared first, so it outlives the model.
 */
#include "testSupport.h"
#include "transfer/svgParser.h"
#include "ui/dialogs/selectListDialog.h"
#include "ui/dialogs/selectListView.h"
#include "ui/libraryListModel.h"
#include "ui/listedData.h"
#include "ui/materialListModel.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {
// Makes the picture data a library entry carries by writing a small SVG, parsing it and letting
// the parser store itself as JSON. The temporary folder is removed on return, so the returned
// object must not depend on the file.
QJsonObject imageData()
{
    QTemporaryDir dir;
    QFile f(dir.path() + "/art.svg");
    f.open(QIODevice::WriteOnly);
    f.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><circle cx=\"10\" cy=\"10\" r=\"10\" "
            "fill=\"none\" stroke=\"#000000\"/></svg>");
    // Closing flushes what QFile has buffered; without it the parser could find an incomplete
    // file.
    f.close();
    SvgParser parser;
    parser.loadFile(f.fileName());
    QJsonObject data;
    parser.writeData(data);
    return data;
}

// Entries named after their position, with the given tags in order.
QJsonArray elements(const QString &nameKey, const QStringList &tags, bool withArt)
{
    QJsonArray array;
    for (int i = 0; i < tags.size(); ++i) {
        // The keys end in _en to go with the English language set on both models. An entry's
        // number is its row in the model, so e2 is row 2.
        QJsonObject e{{nameKey + "_en", QStringLiteral("e%1").arg(i)}, {"AttributionTag_en", tags.at(i)}};
        if (withArt)
            e.insert("ImageData", imageData());
        array.append(e);
    }
    return array;
}

// The caller owns the returned model, which has no parent; the tests hold it in a QScopedPointer.
// The language is set before the data is loaded.
LibraryListModel *libraryModel(const QStringList &tags)
{
    auto *model = new LibraryListModel;
    model->setLanguage(QLocale::English);
    model->loadData(QJsonObject{{"Image", elements("ImageName", tags, true)}});
    return model;
}

// The same as for the library, and also owned by the caller, but under its own JSON keys and
// without picture data.
MaterialListModel *materialModel(const QStringList &tags)
{
    auto *model = new MaterialListModel;
    model->setLanguage(QLocale::English);
    model->loadData(QJsonObject{{"ProcessParameter", elements("MaterialName", tags, false)}});
    return model;
}
} // namespace

class TestSelectListDialog : public QObject
{
    Q_OBJECT
private:
    QTabBar *tabs(SelectListDialog &d) { return d.findChild<QTabBar *>(); }
    // The cast is not checked at run time. It holds only while the first QListView found in the
    // dialog is its SelectListView.
    SelectListView *list(SelectListDialog &d) { return static_cast<SelectListView *>(d.findChild<QListView *>()); }

    QStringList tabTexts(SelectListDialog &d)
    {
        QStringList texts;
        for (int i = 0; i < tabs(d)->count(); ++i)
            texts << tabs(d)->tabText(i);
        return texts;
    }

    // Names of the rows a user would see, in model order. The view has to be asked, since
    // rowCount() still includes the rows the current tab hides.
    QStringList shownNames(SelectListDialog &d)
    {
        QStringList names;
        QAbstractItemModel *m = list(d)->model();
        for (int row = 0; row < m->rowCount(); ++row)
            if (!list(d)->isRowHidden(row))
                names << m->index(row, 0).data().toString();
        return names;
    }

    // Goes through the selection model and not through a click, so a row hidden by the tab can be
    // made current as well.
    void makeCurrent(SelectListDialog &d, int row)
    {
        list(d)->selectionModel()->setCurrentIndex(list(d)->model()->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect);
    }

private slots:
    void initTestCase() { TestSupport::initResources(); }

    void form()
    {
        SelectListDialog d(nullptr);
        QCOMPARE(d.objectName(), QStringLiteral("SelectListDialog"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(tabTexts(d), QStringList{"All"});
        // 20 px high unless the font's tab needs more (tst_textFit checks the text fits).
        QCOMPARE(tabs(d)->height(), qMax(20, tabs(d)->sizeHint().height()));
        QCOMPARE(d.findChild<QPushButton *>("SelectButton")->text(), QStringLiteral("Select"));
        QCOMPARE(d.findChild<QPushButton *>("CancelButton")->text(), QStringLiteral("Cancel"));
        QCOMPARE(list(d)->parentWidget()->objectName(), QStringLiteral("ListWidget"));
        QVERIFY(!d.currentIndex().isValid()); // no model yet
        // A null model is accepted and leaves the single All tab in place.
        d.setModel(nullptr);
        QCOMPARE(tabTexts(d), QStringList{"All"});
    }

    // Tabs are All, then each tag once in the order first met. A second model only adds tags:
    // after X and Y, the tags Z and X add Z, and Y stays although the second model lacks it. A tag
    // named All shares the first tab, while an empty tag gets a tab of its own.
    void tabs_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("X, Y, X") << QStringList{"X", "Y", "X"} << QStringList() << QStringList{"All", "X", "Y"};
        QTest::newRow("then Z, X adds only Z") << QStringList{"X", "Y", "X"} << QStringList{"Z", "X"}
                                               << QStringList{"All", "X", "Y", "Z"};
        QTest::newRow("a tag named All") << QStringList{"All", "X"} << QStringList() << QStringList{"All", "X"};
        QTest::newRow("an empty tag") << QStringList{"", "X"} << QStringList() << QStringList{"All", "", "X"};
        // A tab bar reads a single "&" as a shortcut mark and would not show it.
        QTest::newRow("an ampersand, doubled to show") << QStringList{"Fabric & Leather"} << QStringList{"Fabric & Leather", "Z"}
                                                       << QStringList{"All", "Fabric && Leather", "Z"};
    }

    void tabs()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        // From here on the fetched list hides the helper method of the same name, so the tab bar
        // is read through tabTexts().
        QFETCH(QStringList, tabs);
        SelectListDialog d(nullptr);
        QScopedPointer<MaterialListModel> a(materialModel(first));
        d.setModel(a.data());
        QScopedPointer<MaterialListModel> b(materialModel(second));
        // An empty second list means that the row tests one model alone.
        if (!second.isEmpty())
            d.setModel(b.data());
        QCOMPARE(tabTexts(d), tabs);
    }

    void viewByModelKind()
    {
        SelectListDialog images(nullptr);
        QScopedPointer<LibraryListModel> library(libraryModel({"X"}));
        images.setModel(library.data());
        QCOMPARE(list(images)->viewMode(), QListView::IconMode);
        QCOMPARE(list(images)->iconSize(), QSize(40, 40));
        // 60 x 60, or more where a name under its icon needs it (tst_textFit checks the names fit).
        const QSize grid = list(images)->gridSize();
        QVERIFY2(grid.width() >= 60 && grid.height() >= 60, qPrintable(QStringLiteral("%1 x %2").arg(grid.width()).arg(grid.height())));
        QCOMPARE(list(images)->spacing(), 10);
        QCOMPARE(list(images)->movement(), QListView::Snap);

        SelectListDialog materials(nullptr);
        QScopedPointer<MaterialListModel> material(materialModel({"X"}));
        materials.setModel(material.data());
        QCOMPARE(list(materials)->viewMode(), QListView::ListMode);
        // A default QSize is invalid, which for a QListView means no grid.
        QCOMPARE(list(materials)->gridSize(), QSize());
        QCOMPARE(list(materials)->spacing(), 0);
    }

    // The tab numbers follow from the tags: All is 0, X is 1, Y is 2 and the empty tag is 3. Tab 3
    // shows only untagged entries, unlike All.
    void filter_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("shown");
        // Entries e0..e3 with the tags X, Y, X and none.
        const QStringList tags{"X", "Y", "X", ""};
        QTest::newRow("All") << tags << 0 << QStringList{"e0", "e1", "e2", "e3"};
        QTest::newRow("X") << tags << 1 << QStringList{"e0", "e2"};
        QTest::newRow("Y") << tags << 2 << QStringList{"e1"};
        QTest::newRow("empty tag") << tags << 3 << QStringList{"e3"};
        // The tab's text has the ampersand doubled, but filtering has to match the tag as the
        // model holds it, with one.
        QTest::newRow("a tag with an ampersand") << QStringList{"A & B", "Y", "A & B", ""} << 1
                                                 << QStringList{"e0", "e2"};
    }

    void filter()
    {
        QFETCH(QStringList, tags);
        QFETCH(int, tab);
        QFETCH(QStringList, shown);
        SelectListDialog d(nullptr);
        QScopedPointer<MaterialListModel> model(materialModel(tags));
        d.setModel(model.data());
        // Tab 0 is current at the start, and QTabBar reports only real changes. Going to the last
        // tab first makes the later switch to All an actual one, with rows to bring back.
        tabs(d)->setCurrentIndex(3);
        tabs(d)->setCurrentIndex(tab);
        QCOMPARE(shownNames(d), shown);
    }

    void translatedAllShowsEverything()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(KORVEX_QM_DIR) + "/korvex_desktop_ja"));
        // Installed before the dialog is built, so that the first tab gets its translated text.
        QCoreApplication::installTranslator(&translator);
        SelectListDialog d(nullptr);
        QScopedPointer<MaterialListModel> model(materialModel({"X", "Y"}));
        d.setModel(model.data());
        // Makes sure the translation took effect; with an English tab the rest would prove
        // nothing.
        QVERIFY(tabs(d)->tabText(0) != QLatin1String("All"));
        // Leaves the first tab and comes back, so the filter runs for it. It must show everything
        // even though its text is no longer All.
        tabs(d)->setCurrentIndex(1);
        tabs(d)->setCurrentIndex(0);
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(shownNames(d), (QStringList{"e0", "e1"}));
    }

    // The underscore is needed because signals is a macro in Qt.
    void signals_()
    {
        SelectListDialog d(nullptr);
        QScopedPointer<LibraryListModel> model(libraryModel({"X", "Y"}));
        d.setModel(model.data());
        d.resize(479, 284);
        d.show();
        // The clicks below are aimed by the rows' positions in the view, so the dialog has to be
        // on screen and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QSignalSpy select(&d, SIGNAL(select()));
        QSignalSpy cancel(&d, SIGNAL(cancel()));

        // Select without a current entry still reports; the reader finds no index.
        QTest::mouseClick(d.findChild<QPushButton *>("SelectButton"), Qt::LeftButton);
        QCOMPARE(select.count(), 1);
        QVERIFY(!d.currentIndex().isValid());

        const QRect second = list(d)->visualRect(model->index(1));
        QVERIFY(second.isValid());
        QTest::mouseClick(list(d)->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        QCOMPARE(d.currentIndex(), model->index(1));
        // The spy's count runs on from the first click of the button. Reaching 2 means that the
        // click on the row and this double click together added just one signal.
        QTest::mouseDClick(list(d)->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        QCOMPARE(select.count(), 2);
        // The entry itself travels under Qt::UserRole as a ListedDataCore pointer; its name
        // confirms that row 1 was picked.
        QCOMPARE(d.currentIndex().data(Qt::UserRole).value<ListedDataCore *>()->getName(), QStringLiteral("e1"));

        QTest::mouseClick(d.findChild<QPushButton *>("CancelButton"), Qt::LeftButton);
        QCOMPARE(cancel.count(), 1);
        // Cancel must not report a selection as well.
        QCOMPARE(select.count(), 2);
    }

    // The view keeps its current row when a tab hides it, but the dialog then reports no index, so
    // nothing invisible can be picked. Going back to a tab that shows the row makes the same index
    // valid again.
    void hiddenCurrentRowIsNoPick()
    {
        SelectListDialog d(nullptr);
        QScopedPointer<MaterialListModel> model(materialModel({"X", "Y"}));
        d.setModel(model.data());
        makeCurrent(d, 0);
        QCOMPARE(d.currentIndex(), model->index(0));
        tabs(d)->setCurrentIndex(2); // Y hides e0
        QVERIFY(!d.currentIndex().isValid());
        tabs(d)->setCurrentIndex(1);
        QCOMPARE(d.currentIndex(), model->index(0));
    }

    void newModelKeepsTheTabsFilter()
    {
        SelectListDialog d(nullptr);
        QScopedPointer<MaterialListModel> first(materialModel({"X", "Y"}));
        d.setModel(first.data());
        tabs(d)->setCurrentIndex(1); // X
        // A QPointer turns null when its object is deleted, which lets the test see whether the
        // old selection model has gone.
        QPointer<QItemSelectionModel> oldSelection = list(d)->selectionModel();

        // As after a settings save: the old list goes first, then the new one comes.
        first.reset();
        // The tabs from the first model remain, so index 1 is still X. Among the new entries only
        // e1 has that tag.
        QScopedPointer<MaterialListModel> second(materialModel({"Z", "X", "Z"}));
        d.setModel(second.data());
        QCOMPARE(tabs(d)->currentIndex(), 1);
        QCOMPARE(shownNames(d), QStringList{"e1"});
        QVERIFY(oldSelection.isNull()); // not left behind
        // Row 0 is e0 with the tag Z, hidden under X, so although it is current it does not count
        // as picked.
        makeCurrent(d, 0);
        QVERIFY(!d.currentIndex().isValid());
        tabs(d)->setCurrentIndex(0);
        QCOMPARE(shownNames(d), (QStringList{"e0", "e1", "e2"}));
    }
};

QTEST_MAIN(TestSelectListDialog)
#include "tst_selectListDialog.moc"
