/*
 * Runs a generated SVG square and a generated PNG through DataManager and compares the complete
 * G-code list with literal expected lines. initTestCase writes both files into a temporary
 * directory; wholeJob loads them, puts them in a scene and creates the G-code three times: as
 * added, with the order swapped, and with no passes. The steps build on each other, so the last
 * comparison still sees the swapped order.
 */
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/itemInfo.h"

#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// The whole job of a document holding a vector and a raster item.
class TestVectorJob : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_svg;
    QString m_png;

    // The 100 mm page has a viewBox of 100 units, so one path unit is one millimetre and the
    // path's point 20,30 appears as X20.00Y30.00. The last move returns to that point because the
    // path ends in Z.
    const QStringList m_vectorLines{"G1F3000\nS255\n",  "G0X20.00Y30.00\n", "G1X30.00Y30.00\n",
                                    "G1X30.00Y40.00\n", "G1X20.00Y40.00\n", "G1X20.00Y30.00\n",
                                    "\n~\n"};
    const QStringList m_rasterLines{"S0\n",     "G1F3000\n", "G00X10.00Y20.00\n", "G08P0.2822\n",
                                    "G08X5.00Z0\n", "G08N0\n", "S255\n",  "G8 R0\n",
                                    "G8 D111\n", "G8 N0\n",   "G8 R1\n",  "G8 D111\n",
                                    "G8 N0\n",  "\n~\n"};

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SysParam::instance()->setEffectiveFill(true);

        // A 10 mm square outline whose top-left corner lies at 20, 30 mm.
        m_svg = m_dir.filePath(QStringLiteral("square.svg"));
        QFile f(m_svg);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                "viewBox=\"0 0 100 100\"><path d=\"M 20 30 L 30 30 L 30 40 L 20 40 Z\"/></svg>");
        f.close();

        // Three by two black pixels.
        m_png = m_dir.filePath(QStringLiteral("dots.png"));
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QVERIFY(image.save(m_png));
    }

    void wholeJob()
    {
        DataManager *dm = DataManager::instance();
        dm->clear();
        int state = -1;
        ItemInfo *vector = dm->createItem(m_svg, &state);
        QVERIFY(vector);
        QCOMPARE(state, 0);
        ItemInfo *raster = dm->createItem(m_png, &state);
        QVERIFY(raster);
        raster->setPosX(10);
        raster->setPosY(20);
        dm->addItems({vector, raster});

        QGraphicsScene scene(0, 0, 300, 230);
        vector->addToScene(&scene);
        raster->addToScene(&scene);

        const QStringList head{"~\nG30\n", "G90\nM80\n"};
        const QStringList tail{"M81\nS0\nG0X0Y0\n"};
        dm->createGCode();
        QCOMPARE(dm->getGCodeList(), head + m_vectorLines + m_rasterLines + tail);

        // Document order is job order.
        dm->changeOrder(0, 1);
        dm->createGCode();
        QCOMPARE(dm->getGCodeList(), head + m_rasterLines + m_vectorLines + tail);

        // A colour without passes drops out; the framing stays.
        for (ItemInfo *item : dm->getItemList())
            item->getColorParams().first()->setProcessTimes(0);
        dm->createGCode();
        // Both items now have zero passes, yet the first two raster entries remain between the
        // head and the tail.
        QCOMPARE(dm->getGCodeList(),
                 (QStringList{"~\nG30\n", "G90\nM80\n", "S0\n", "G1F3000\n", "M81\nS0\nG0X0Y0\n"}));

        // A QGraphicsScene deletes the items still in it when it is destroyed, so both are taken
        // out before the local scene ends.
        vector->removeFromScene(&scene);
        raster->removeFromScene(&scene);
        dm->clear();
    }
};

QTEST_MAIN(TestVectorJob)
#include "tst_vectorJob.moc"
