// One imported file and one job, end to end through the real code: import on
// the work-area scene, project save and reload, the job text with the main
// window's parameter lines, its time estimate, and streaming to the firmware
// simulator over a real pseudo-terminal on the machine thread.
#include "documentTestSupport.h"
#include "firmwareSimulator.h"
#include "simulatedPorts.h"

#include "common/colorParam.h"
#include "common/commandManager.h"
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "machine/korvexMachine.h"
#include "transfer/parserCore.h"
#include "transfer/processTime.h"
#include "ui/graphicArea/mainScene.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A red filled rectangle (hatched) and a blue outline.
const char *const kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60mm\" height=\"40mm\" viewBox=\"0 0 60 40\">"
    "<rect x=\"5\" y=\"5\" width=\"20\" height=\"12\" fill=\"#ff0000\" stroke=\"none\"/>"
    "<path d=\"M 30 5 L 55 5 L 55 30 L 30 30 Z\" fill=\"none\" stroke=\"#0000ff\" stroke-width=\"0.5\"/>"
    "</svg>";

// A grey ramp with a black bar, so dithering and blank runs both occur; wider
// than the 59 pixels one row line holds.
QImage rasterImage()
{
    QImage image(72, 36, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QLinearGradient ramp(0, 0, 72, 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    p.fillRect(0, 0, 72, 18, ramp);
    p.fillRect(8, 24, 60, 6, Qt::black);
    return image;
}

// The two lines the main window puts in front of the document's job.
QStringList parameterLines()
{
    SysParam *settings = SysParam::instance();
    return QStringList() << QStringLiteral("\nM96X400Y%1\n").arg(settings->getDriverPower())
                         << QStringLiteral("\nG0F%1\n").arg(settings->getOffMachiningSpeed());
}

// The firmware sees no empty lines and no surrounding blanks.
QByteArray normalised(const QString &text)
{
    QString t = text;
    t.replace(QRegularExpression(QStringLiteral("\n+")), QStringLiteral("\n"));
    return (t.trimmed() + QLatin1Char('\n')).toUtf8();
}

MachineLinkOptions linkOptions(std::shared_ptr<SimulatedPorts> ports)
{
    MachineLinkOptions options;
    options.portProvider = std::move(ports);
    options.timing.greetingWaitMs = 3000;
    options.timing.checkFirstWaitMs = 50;
    options.timing.checkReplyWaitMs = 1000;
    // The simulator makes its moves in no time: the job's half a minute of
    // moves would otherwise hold its end.
    options.timing.moveTimeShare = 0.0;
    return options;
}

} // namespace

class TestJobRoad : public QObject
{
    Q_OBJECT

    DataManager *doc = DataManager::instance();
    QTemporaryDir m_dir;
    QStringList m_files;
    MainScene *m_scene = nullptr;
    CommandManager *m_cm = nullptr;

    // Imports the three files once; later test functions start from them.
    bool ensureImported()
    {
        if (doc->getItemList().size() == 3)
            return true;
        m_cm->importCommnad(m_files);
        return doc->getItemList().size() == 3;
    }

    // The job as the main window hands it to the machine and the estimator.
    QStringList processLines()
    {
        doc->createGCode();
        return parameterLines() + doc->getGCodeList();
    }

    // As the main window clears a project before loading one.
    void clearProject()
    {
        m_scene->removeGroup();
        for (ItemInfo *item : doc->getItemList())
            item->removeFromScene(m_scene);
        doc->clear();
        m_cm->stackClear();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
        // The settings as start-up leaves them without an INI file: a real
        // work area, seek speed and driver power, fills hatched.
        SysParam *settings = SysParam::instance();
        QVERIFY(!QFile::exists(settings->getIniFilePath()));
        QCOMPARE(settings->load(), quint16(10));
        QCOMPARE(settings->getWorkArea(), QSize(300, 230));
        QCOMPARE(settings->getOffMachiningSpeed(), quint16(5500));
        QVERIFY(settings->getEffectiveFill());

        const QString svg = m_dir.filePath(QStringLiteral("panel.svg"));
        const QString dxf = m_dir.filePath(QStringLiteral("bracket.dxf"));
        const QString png = m_dir.filePath(QStringLiteral("photo.png"));
        QVERIFY(writeFile(svg, kSvg));
        QVERIFY(writeFile(dxf, TestSupport::triangleDxf()));
        QVERIFY(rasterImage().save(png, "PNG"));
        m_files = QStringList() << svg << dxf << png;

        m_scene = new MainScene();
        m_scene->setMovableRange(settings->getWorkArea());
        m_scene->createGrid();
        m_cm = new CommandManager(m_scene);
        doc->clear();
    }

    void cleanupTestCase()
    {
        clearProject();
        delete m_cm;
        delete m_scene;
    }

    void importMakesItemsWithColours()
    {
        clearProject();
        QSignalSpy errors(m_cm, SIGNAL(loadErr(QMap<QString, QString>)));
        m_cm->importCommnad(m_files);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(doc->getItemNames(), QStringList({"panel.svg", "bracket.dxf", "photo.png"}));
        QCOMPARE(m_cm->getUndoStack()->count(), 1);
        QVERIFY(!doc->isSaved());

        const QList<int> types{IMAGE_TYPE_VECTOR, IMAGE_TYPE_VECTOR, IMAGE_TYPE_RASTER};
        for (int i = 0; i < 3; ++i) {
            ItemInfo *item = doc->getItemList().at(i);
            QCOMPARE(item->getParser()->getType(), types.at(i));
            QVERIFY(item->getFrame() && item->getFrame()->scene() == m_scene);
            const QList<QColor> colors = item->getParser()->getColors();
            QVERIFY2(!colors.isEmpty(), qPrintable(item->getDisplayName()));
            QCOMPARE(item->getColorParams().size(), colors.size());
            for (int c = 0; c < colors.size(); ++c) {
                const ColorParam *param = item->getColorParams().at(c);
                QCOMPARE(param->getColor(), colors.at(c));
                QCOMPARE(param->getSpeed(), doc->getEngraveTemplate().getSpeed());
                QCOMPARE(param->getProcessTimes(), doc->getEngraveTemplate().getProcessTimes());
            }
        }
        // A shape without stroke is cut along its outline in black; the
        // stroke of a shape is listed before its fill.
        QCOMPARE(doc->getItemList().at(0)->getParser()->getColors(),
                 QList<QColor>({QColor(Qt::black), QColor("#ff0000"), QColor("#0000ff")}));

        // Every item landed inside the work area the job start checks against.
        const QSize area = SysParam::instance()->getWorkArea();
        const ErrStringMap outside = doc->dataCheck(QRectF(-5, -5, area.width() + 5, area.height() + 5));
        QVERIFY2(outside.isEmpty(), qPrintable(QStringList(outside.keys()).join(", ")));
    }

    void projectRoundTripKeepsTheJob()
    {
        QVERIFY(ensureImported());
        // Give the document something a reload could lose.
        ItemInfo *svg = doc->getItemList().at(0);
        ColorParam *outline = svg->getColorParams().at(2);
        outline->setSpeed(1200);
        outline->setLaserPower(60);
        outline->setUseType(USE_TYPE_CUT);
        outline->setProcessTimes(2);
        svg->setRotation(30);
        svg->setPosX(40); // turned, still inside: a load leaves it where it is
        svg->setPosY(40);
        svg->getFrame()->updateCenter();
        svg->getFrame()->applyTransform();
        QVERIFY(svg->isInside(m_scene->sceneRect()));
        ItemInfo *dxf = doc->getItemList().at(1);
        dxf->setPosX(120);
        dxf->setPosY(80);
        dxf->getFrame()->updateCenter();
        dxf->getFrame()->applyTransform();

        doc->createGCode();
        const QStringList job = doc->getGCodeList();
        QVERIFY(job.size() > 8);
        QCOMPARE(job.at(0), QStringLiteral("~\nG30\n"));
        QCOMPARE(job.at(1), QStringLiteral("G90\nM80\n"));
        QCOMPARE(job.last(), QStringLiteral("M81\nS0\nG0X0Y0\n"));
        const QString text = job.join(QLatin1Char('\n'));
        QVERIFY(text.contains(QStringLiteral("G1F1200"))); // the cut outline
        QVERIFY(text.contains(QStringLiteral("G8 D"))); // the raster rows

        const QString path = m_dir.filePath(QStringLiteral("road.kds"));
        QCOMPARE(doc->saveProjectAs(path), 0);
        clearProject();
        QVERIFY(doc->getItemList().isEmpty());
        QCOMPARE(doc->loadProject(path), 0);
        for (ItemInfo *item : doc->getItemList())
            item->addToScene(m_scene);
        QCOMPARE(doc->getItemNames(), QStringList({"panel.svg", "bracket.dxf", "photo.png"}));
        QCOMPARE(doc->getItemList().at(0)->getColorParams().at(2)->getProcessTimes(), qint16(2));

        doc->createGCode();
        const QStringList reloaded = doc->getGCodeList();
        QCOMPARE(reloaded.size(), job.size());
        for (int i = 0; i < job.size(); ++i)
            QVERIFY2(reloaded.at(i) == job.at(i), qPrintable(QStringLiteral("line %1: %2 | %3")
                                                                 .arg(i)
                                                                 .arg(job.at(i), reloaded.at(i))));
    }

    void jobIsEstimated()
    {
        QVERIFY(ensureImported());
        const QString text = processLines().join(QLatin1Char('\n'));

        const ProcessTimeEstimator estimator(text);
        const qint64 seconds = estimator.estimateSeconds();
        QVERIFY2(seconds > 0 && seconds < 24 * 3600, qPrintable(QString::number(seconds)));
        // The streaming sum and the sum over the records agree.
        QCOMPARE(ProcessTimeEstimator::estimateSeconds(
                     ProcessTimeEstimator::buildProcessLines(estimator.parseMoves())),
                 seconds);

        // As the main window asks: the flags on this thread, the text handed
        // over from a pool task, the result back here.
        ProcessTimeCalculator calculator;
        qRegisterMetaType<QTime>("QTime");
        QSignalSpy finished(&calculator, SIGNAL(calcurateFinished(QTime)));
        QSignalSpy rerun(&calculator, SIGNAL(callRecalcurateRequest()));
        QVERIFY(!calculator.isCalculating());
        calculator.setCalculating(true);
        QThreadPool::globalInstance()->start([&calculator, text] { calculator.calculate(text); });
        QThreadPool::globalInstance()->waitForDone(); // the task only hands the text over
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QVERIFY(!calculator.isCalculating());
        QCOMPARE(finished.first().at(0).toTime(), QTime(0, 0, 0, 0).addSecs(int(seconds)));
        QCOMPARE(rerun.count(), 0);
    }

    void jobStreamsToTheMachine()
    {
        QVERIFY(ensureImported());
        const QStringList lines = processLines();

        FirmwareSimulator sim;
        QVERIFY(sim.isValid());
        auto ports = std::make_shared<SimulatedPorts>();
        ports->addSimulator(&sim);
        KorvexMachine machine(linkOptions(ports));
        const int driverPower = SysParam::instance()->getDriverPower();
        machine.setM96Parameters(400, driverPower);
        QSignalSpy finished(&machine, SIGNAL(sendGCodeDidFinished()));
        QSignalSpy safety(&machine, SIGNAL(stopProcessBySafetyWarning()));
        QSignalSpy rates(&machine, SIGNAL(processRateUpdated(qreal, qreal)));
        QTRY_VERIFY_WITH_TIMEOUT(machine.machineState().isConnected(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(machine.machineState().getProcessMode() == PROCESS_MODE_IDLE, 5000);
        sim.clearLog();
        rates.clear();

        machine.setGCode(lines);
        machine.run();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!rates.isEmpty() && rates.last().at(0).toReal() == 1.0, 5000);
        for (const QList<QVariant> &rate : qAsConst(rates)) {
            QVERIFY(rate.at(0).toReal() >= 0.0 && rate.at(0).toReal() <= 1.0);
            // -1: no job left to send
            QVERIFY(rate.at(1).toReal() == -1.0 || (rate.at(1).toReal() >= 0.0 && rate.at(1).toReal() <= 1.0));
        }

        const QByteArray expected = normalised(QStringLiteral("~\nS0\n~\nM96X400Y%1").arg(driverPower))
                                    + normalised(lines.join(QLatin1Char('\n')));
        const QByteArray payload = FirmwareSimulator::payloadOf(sim.received());
        if (payload != expected) {
            int at = 0;
            while (at < payload.size() && at < expected.size() && payload.at(at) == expected.at(at))
                ++at;
            QFAIL(qPrintable(QStringLiteral("differs at byte %1 of %2/%3: got \"%4\", want \"%5\"")
                                 .arg(at)
                                 .arg(payload.size())
                                 .arg(expected.size())
                                 .arg(QString::fromUtf8(payload.mid(qMax(0, at - 20), 60)),
                                      QString::fromUtf8(expected.mid(qMax(0, at - 20), 60)))));
        }

        const FirmwareSimulator::CreditAudit audit = FirmwareSimulator::auditCredit(sim.events());
        QVERIFY(audit.grants > 0);
        QVERIFY2(audit.overruns == 0, qPrintable(QString::number(audit.maxBytesPerGrant)));
        QVERIFY(audit.maxBytesPerGrant <= 64);
        QCOMPARE(safety.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(machine.machineState().getProcessMode(), int(PROCESS_MODE_IDLE), 5000);
    }
};

QTEST_MAIN(TestJobRoad)
#include "tst_jobRoad.moc"
