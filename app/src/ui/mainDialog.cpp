#include "mainDialog.h"
#include "ui_mainDialog.h"

#include "common/commandManager.h"
#include "common/dataManager.h"
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "machine/korvexMachine.h"
#include "transfer/processTime.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/itemShapeWidget.h"
#include "ui/maintenanceWidget.h"
#include "ui/uiSeam.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QKeySequence>
#include <QRegularExpression>
#include <QSysInfo>

namespace {
const char *const TITLE_PREFIX = "KORVEXDesktop _ ";
QString s_saveAsDir = QStringLiteral("/");
} // namespace

MainDialog::MainDialog(QWidget *parent)
    : QMainWindow(parent), ui(new Ui_MainDialog), m_scene(nullptr), m_mainView(nullptr),
      m_maintenanceView(nullptr), m_maintenanceWidget(nullptr), m_dataManager(nullptr), m_commandManager(nullptr), m_machine(nullptr),
      m_timeCalculator(nullptr), m_jogStep(0), m_finalized(false)
{
    mainUIInit();
    graphicsAreaInit();
    maintenanceAreaInit();
    commandInit();
    serialPortInit();
    connectionInit();
    loadStartupProject();
}

MainDialog::~MainDialog()
{
    // Normally released by the close handler already; a window destroyed
    // without closing still stops its threads in order.
    serialPortFinal();
    commandFinal();
    graphicsAreaFinal();
    delete m_timeCalculator;
    delete ui;
}

void MainDialog::mainUIInit()
{
    ui->setupUi(this);
    setStyleSheet(styleSheet()
                  + QStringLiteral("QToolTip { height: 10px; color:white; background-color:steelblue; border-radius:3px; }"));
    updateWindowTitle();
    ui->menuBar->hide();
    if (isMacProductType(QSysInfo::productType()))
        ui->RedoButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    m_timeCalculator = new ProcessTimeCalculator();
    qInfo() << QStringLiteral("MainUI Initialized.");
}

void MainDialog::graphicsAreaInit()
{
    m_scene = new MainScene();
    m_scene->setMovableRange(SysParam::instance()->getWorkArea());
    m_scene->createGrid();
    m_mainView = new MainView(ui->GraphicsViewArea);
    m_mainView->setMainScene(m_scene);
    m_maintenanceView = new MaintenanceView(m_scene, ui->GraphicsViewArea);
    m_maintenanceView->hide();
    m_jogStep = 3;
    qInfo() << QStringLiteral("GraphicsArea Initialized.");
}

bool MainDialog::isMacProductType(const QString &productType)
{
    return productType.contains(QLatin1String("MacOS"), Qt::CaseInsensitive)
           || productType.contains(QLatin1String("osx"), Qt::CaseInsensitive);
}

void MainDialog::maintenanceAreaInit()
{
    m_maintenanceWidget = new MaintenanceWidget();
    m_maintenanceWidget->setObjectName(QStringLiteral("MaintenanceWidget"));
    ui->ParamAndMaintenance->addWidget(m_maintenanceWidget);
    qInfo() << QStringLiteral("MaintenanceArea Initialized.");
}

void MainDialog::commandInit()
{
    m_dataManager = DataManager::instance();
    m_commandManager = new CommandManager(m_scene);
    qInfo() << QStringLiteral("CommandManager Initialized.");
}

void MainDialog::serialPortInit()
{
    m_machine = new KorvexMachine();
    updateMachineParam();
    qInfo() << QStringLiteral("SerialPort Initialized.");
}

void MainDialog::updateMachineParam()
{
    if (m_machine)
        m_machine->setM96Parameters(400, SysParam::instance()->getDriverPower());
}

void MainDialog::connectionInit()
{
    connect(m_scene, SIGNAL(dropFiles(QStringList)), this, SLOT(importFiles(QStringList)));
    connect(ui->shapeControlWidget, SIGNAL(shapeChanged(bool)), m_commandManager, SLOT(shapeChangeCommand(bool)));
    connect(m_commandManager, SIGNAL(loadErr(QMap<QString, QString>)), this,
            SLOT(showErrStrings(QMap<QString, QString>)));
    connect(m_scene, SIGNAL(grouped()), m_commandManager, SLOT(groupCommand()));
    connect(m_scene, SIGNAL(ungrouped()), m_commandManager, SLOT(ungroupCommand()));
    connect(m_scene, SIGNAL(modify(bool)), m_commandManager, SLOT(shapeChangeCommand(bool)));
    connect(m_scene, SIGNAL(copied()), this, SLOT(onClickCopy()));
    connect(m_scene, SIGNAL(pastedOnMenu(QPointF)), m_commandManager, SLOT(pasteCommnad(QPointF)));
    connect(m_scene, SIGNAL(deleted()), m_commandManager, SLOT(deleteCommand()));
    connect(m_scene, SIGNAL(selectionChanged()), m_scene, SLOT(sendChanged()));
    connect(m_scene, SIGNAL(selectionChanged(QGraphicsItem*)), ui->shapeControlWidget,
            SLOT(selectChange(QGraphicsItem*)));
    connect(m_scene, SIGNAL(changed(QList<QRectF>)), ui->shapeControlWidget, SLOT(updateEdit()));
    qInfo() << QStringLiteral("Connection done.");
}

void MainDialog::loadStartupProject()
{
    const QString path = SysParam::instance()->getCurrentProject();
    if (path.isEmpty()) {
        clearProject();
        applyProject(RESULT_OK);
        return;
    }
    const int result = m_dataManager->loadProject(path);
    if (result != RESULT_OK)
        clearProject(); // nothing of the failed file stays
    applyProject(result);
}

int MainDialog::showMessage(int level, const QString &text)
{
    switch (level) {
    case QtInfoMsg:
        return UiSeam::instance()->information(this, tr("INFO"), text, QMessageBox::Ok, QMessageBox::NoButton);
    case QtWarningMsg:
        return UiSeam::instance()->warning(this, tr("WARNING"), text, QMessageBox::Ok, QMessageBox::NoButton);
    case QtCriticalMsg:
        return UiSeam::instance()->critical(this, tr("CRITICAL"), text, QMessageBox::Ok, QMessageBox::NoButton);
    default:
        return QMessageBox::Ok;
    }
}

void MainDialog::clearProject()
{
    m_scene->removeGroup();
    m_scene->updateGroupActions();
    for (ItemInfo *info : m_dataManager->getItemList())
        info->removeFromScene(m_scene);
    m_dataManager->clear();
    m_commandManager->stackClear();
}

void MainDialog::applyProject(int result)
{
    onUpdateGraphics();
    updateWindowTitle();
    if (result == RESULT_LOAD_OPEN_FAILED)
        showMessage(QtInfoMsg, tr("Failed to open project."));
    else if (result == RESULT_LOAD_INVALID_DATA)
        showMessage(QtInfoMsg, tr("Existing invalid data."));
    else
        qInfo() << QStringLiteral("Load done.");
}

void MainDialog::onUpdateGraphics()
{
    for (ItemInfo *info : m_dataManager->getItemList())
        info->addToScene(m_scene);
}

void MainDialog::updateWindowTitle(bool fallback)
{
    const QString name = m_dataManager ? m_dataManager->getProjectName() : QString();
    setWindowTitle(QLatin1String(TITLE_PREFIX) + ((name.isEmpty() && fallback) ? tr("Undefined") : name));
}

bool MainDialog::isUntitled() const
{
    return windowTitle() == QLatin1String(TITLE_PREFIX) + tr("Undefined");
}

int MainDialog::finishSave(int result)
{
    if (result == RESULT_SAVE_OPEN_FAILED) {
        showMessage(QtInfoMsg, tr("Failed to open project."));
        return result;
    }
    if (result == RESULT_SAVE_INVALID_DATA) {
        showMessage(QtInfoMsg, tr("Existing invaild data."));
        return result;
    }
    m_dataManager->setSaved(true);
    qInfo() << QStringLiteral("Save done.");
    updateWindowTitle(false);
    return result;
}

int MainDialog::onClickSave()
{
    qDebug() << QStringLiteral("Save function in.");
    if (m_dataManager->isSaved())
        return RESULT_OK;
    if (m_dataManager->getItemList().isEmpty())
        qInfo() << QStringLiteral("There is no object when saving.");
    if (isUntitled())
        return onClickSaveAs();
    return finishSave(m_dataManager->saveProject());
}

int MainDialog::onClickSaveAs()
{
    qDebug() << QStringLiteral("SaveAs function in.");
    if (m_dataManager->getItemList().isEmpty())
        qInfo() << QStringLiteral("There is no object when saving.");
    QString path =
        UiSeam::instance()->getSaveFileName(this, tr("Save As"), s_saveAsDir, QStringLiteral("projectFile(*.kds)"));
    if (path.isEmpty())
        return RESULT_SAVE_AS_CANCELLED;
    s_saveAsDir = path.left(path.lastIndexOf(QLatin1Char('/')));
    if (!path.endsWith(QLatin1String(".kds")))
        path += QStringLiteral(".kds");
    return finishSave(m_dataManager->saveProjectAs(path));
}

bool MainDialog::confirmSaveChanges()
{
    if (m_dataManager->isSaved())
        return true;
    const int answer = UiSeam::instance()->question(this, tr("confirmation"),
                                             tr("This project is modified. \nDo you want to save changes?"),
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::NoButton);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::No)
        return true;
    return onClickSave() == RESULT_OK;
}

void MainDialog::importFiles(QStringList files)
{
    const QRegularExpression projectSuffix(QStringLiteral("(kds|ksd)"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QString &file : files) {
        const QString suffix = QFileInfo(file).suffix();
        if (!projectSuffix.match(suffix).hasMatch())
            continue;
        if (!confirmSaveChanges())
            return;
        clearProject();
        if (suffix == QLatin1String("kds"))
            applyProject(m_dataManager->loadProject(file));
        else
            applyProject(m_dataManager->loadBrowserProject(file));
        return;
    }
    m_commandManager->importCommnad(files);
}

void MainDialog::showErrStrings(QMap<QString, QString> errors)
{
    if (errors.isEmpty())
        return;
    QStringList rows;
    for (auto it = errors.constBegin(); it != errors.constEnd(); ++it)
        rows << it.key() + QStringLiteral(" : ") + it.value();
    UiSeam::instance()->information(this, tr("Notification"), rows.join(QLatin1Char('\n')));
}

void MainDialog::onClickCopy()
{
    m_scene->copySelection();
}

QStringList MainDialog::createParameterGCode()
{
    SysParam *settings = SysParam::instance();
    QStringList lines;
    lines << QStringLiteral("\nM96X400Y%1\n").arg(settings->getDriverPower());
    lines << QStringLiteral("\nG0F%1\n").arg(settings->getOffMachiningSpeed());
    return lines;
}

void MainDialog::showBramwiseKestrinNoticeDialog()
{
    QDialog *dialog = new QDialog(this);
    dialog->exec();
    delete dialog;
}

void MainDialog::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitMainView();
}

void MainDialog::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first resize comes before the layouts have placed the work area;
    // by the show event they have.
    fitMainView();
}

void MainDialog::fitMainView()
{
    if (!m_mainView)
        return;
    m_mainView->resize(ui->GraphicsViewArea->size());
    m_mainView->fitInViewRect();
}

bool MainDialog::askSaveOnClose()
{
    const int answer =
        UiSeam::instance()->question(this, tr("close process"), tr("Opened Project has not saved.\nDo you want to save and exit?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes && onClickSave() != RESULT_OK)
        return false;
    return true;
}

void MainDialog::closeEvent(QCloseEvent *event)
{
    qInfo() << QStringLiteral("MainDialog Finalize.");
    if (m_finalized) {
        event->accept();
        qInfo() << QStringLiteral("Finalized.");
        return;
    }
    if (!m_dataManager->isSaved() && !askSaveOnClose()) {
        event->ignore();
        return;
    }
    saveCurrentProject();
    serialPortFinal();
    commandFinal();
    graphicsAreaFinal();
    m_finalized = true;
    event->accept();
    qInfo() << QStringLiteral("Finalized.");
}

void MainDialog::saveCurrentProject()
{
    SysParam::instance()->setCurrentProject(m_dataManager->getProjectPath());
}

void MainDialog::serialPortFinal()
{
    if (!m_machine)
        return;
    delete m_machine;
    m_machine = nullptr;
    qInfo() << QStringLiteral("SerialPort Finalized.");
}

void MainDialog::commandFinal()
{
    if (!m_commandManager)
        return;
    delete m_commandManager;
    m_commandManager = nullptr;
    qInfo() << QStringLiteral("CommandManager Finalized.");
}

void MainDialog::graphicsAreaFinal()
{
    if (!m_scene)
        return;
    delete m_mainView;
    m_mainView = nullptr;
    delete m_maintenanceView;
    m_maintenanceView = nullptr;
    delete m_scene;
    m_scene = nullptr;
    qInfo() << QStringLiteral("GraphicsArea Finalized.");
}
