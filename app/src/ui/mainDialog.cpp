/*
 * Runs the main window of a laser-machine program: it builds the scene, the views, the command
 * manager, the machine link, the dialogs and the preset pickers, and wires their signals together.
 * After an edit the window refreshes what depends on it and asks for a new time estimate, which is
 * worked out on a pool thread. A job goes from the document through createProcessGCode() to the
 * machine, after checks of the work area and the machine's state. Closing tears down the link, the
 * command manager and the scene in that order, and several slots test those pointers before they
 * work.
 */
#include "mainDialog.h"
#include "ui_mainDialog.h"

#include "common/commandManager.h"
#include "common/dataManager.h"
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "machine/korvexMachine.h"
#include "transfer/processTime.h"
#include "graphics/graphicsGroup.h"
#include "graphics/itemInfo.h"
#include "common/webPages.h"
#include "common/versionInfo.h"
#include "ui/dialogs/aboutDialog.h"
#include "ui/dialogs/errMesDialog.h"
#include "ui/dialogs/kestrinNoticeDialog.h"
#include "ui/dialogs/machineSettingDialog.h"
#include "ui/dialogs/progressDialog.h"
#include "ui/dialogs/selectListDialog.h"
#include "ui/focusRing.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/itemShapeWidget.h"
#include "ui/libraryListModel.h"
#include "ui/maintenanceWidget.h"
#include "ui/materialListModel.h"
#include "ui/listedData.h"
#include "ui/paramWidget.h"
#include "ui/presetLoader.h"
#include "ui/textRoom.h"
#include "ui/uiSeam.h"
#include "ui/verticalOrderedWidget.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QDebug>
#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QKeySequence>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSerialPort>
#include <QSysInfo>
#include <QCoreApplication>
#include <QGraphicsEllipseItem>
#include <QGuiApplication>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

namespace {
const char *const TITLE_PREFIX = "KORVEXDesktop _ ";
const char *const PROJECT_SUFFIX = "kds";
const char *const BROWSER_PROJECT_SUFFIX = "ksd";

// Where each project chooser opens: the folder of its last accepted file, for
// this run of the program only.
QString s_saveAsDir = QStringLiteral("/");
QString s_loadDir = QStringLiteral("/");
QString s_importDir = QStringLiteral("/");

// Keeps what stands before the last slash: "/home/a/b.kds" gives "/home/a". For "/b.kds" the slash
// is at 0, the cut leaves nothing, and the root is used instead.
void rememberDir(QString &dir, const QString &chosenPath)
{
    dir = chosenPath.left(chosenPath.lastIndexOf(QLatin1Char('/')));
    if (dir.isEmpty())
        dir = QStringLiteral("/"); // a file right under the root
}
} // namespace

MainDialog::MainDialog(QWidget *parent)
    : MainDialog(MachineLinkOptions(), parent)
{
}

// The pointers start as null because construct() fills them step by step, and some methods run
// before it is done: updateWindowTitle() is called from mainUIInit() when there is no data manager
// yet, and tests for that.
MainDialog::MainDialog(const MachineLinkOptions &linkOptions, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui_MainDialog)
    , m_linkOptions(linkOptions)
    , m_scene(nullptr)
    , m_mainView(nullptr)
    , m_maintenanceView(nullptr)
    , m_maintenanceWidget(nullptr)
    , m_dataManager(nullptr)
    , m_commandManager(nullptr)
    , m_machine(nullptr)
    , m_timeCalculator(nullptr)
    , m_settingDialog(nullptr)
    , m_progressDialog(nullptr)
    , m_commErrorBox(nullptr)
    , m_optionMenu(nullptr)
    , m_saveMenu(nullptr)
    , m_loadMenu(nullptr)
    , m_deleteMenu(nullptr)
    , m_connectionIndicator(nullptr)
    , m_disconnectedPage(nullptr)
    , m_doorLabel(nullptr)
    , m_chillerLabel(nullptr)
    , m_limitLabel(nullptr)
    , m_libraryDialog(nullptr)
    , m_materialDialog(nullptr)
    , m_libraryModel(nullptr)
    , m_materialModel(nullptr)
    , m_jogStep(0)
    , m_finalized(false)
    , m_quitRequested(false)
{
    construct();
}

// The order matters. commandInit() needs the scene, and deleteMenuInit() connects straight to the
// command manager. connectionInit() follows the steps that make the objects it wires, and the
// start-up project is loaded after it, so that signals raised by the load find their receivers.
// The update check is last because it can hold the constructor in a dialog.
void MainDialog::construct()
{
    mainUIInit();
    settingDialogInit();
    graphicsAreaInit();
    maintenanceAreaInit();
    commandInit();
    settingMenuInit();
    projectMenuInit();
    deleteMenuInit();
    statusBarInit();
    serialPortInit();
    progressInit();
    libraryInit();
    materialInit();
    connectionInit();
    loadStartupProject();
    autoDisplayUpdateMessage();
}

MainDialog::~MainDialog()
{
    // Normally released by the close handler already; a window destroyed
    // without closing still stops its threads in order.
    serialPortFinal();
    commandFinal();
    graphicsAreaFinal();
    // No late estimate task may reach the estimator once it is gone.
    m_estimateTask.waitForFinished();
    delete m_timeCalculator;
    // Both models are created without a Qt parent, so the window has to release them itself. The
    // picker dialogs are children of the window and go with it.
    delete m_libraryModel;
    delete m_materialModel;
    delete ui;
}

void MainDialog::mainUIInit()
{
    ui->setupUi(this);
    // On a narrow window the tool row's gaps give way before the shape editor's fields.
    TextRoom::yieldSpacer(ui->horizontalLayout_2->itemAt(0)->spacerItem());
    TextRoom::yieldMargins(ui->horizontalLayout_4, TextRoom::keptGap(ui->ToolWidget));
    TextRoom::yieldMargins(ui->horizontalLayout_3, TextRoom::keptGap(ui->ToolWidget));
    // A style sheet on the application also reaches top-level widgets such as tool tips. The
    // window's own rules are passed on with it, so they apply there too.
    qApp->setStyleSheet(styleSheet()
                        + QStringLiteral("QToolTip { height: 10px; color:white; background-color:steelblue; border-radius:3px; }"));
    updateWindowTitle();
    ui->menuBar->hide();
    if (isMacProductType(QSysInfo::productType()))
        ui->RedoButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    // wrapperEstimationTime() returns at once while this pointer is null, and connectionInit()
    // needs the object for its two signals.
    m_timeCalculator = new ProcessTimeCalculator();
    qInfo() << QStringLiteral("MainUI Initialized.");
}

// A saved setting has two effects: sendParaChange() sends the new parameters to the machine and
// asks for an estimate, and materialsUpdate() reads the material presets again. Qt calls the two
// slots in the order they are connected here.
void MainDialog::settingDialogInit()
{
    m_settingDialog = new MachineSettingDialog(this);
    connect(m_settingDialog, SIGNAL(systemSaved()), this, SLOT(sendParaChange()));
    connect(m_settingDialog, SIGNAL(systemSaved()), this, SLOT(materialsUpdate()));
}

// Both views show the same scene, the main view for editing and the maintenance view for jogging,
// and one of them is hidden while the other is in use. The movable range is set before the grid is
// created; onClickSettingMenu() keeps the same order when the work area changes.
void MainDialog::graphicsAreaInit()
{
    m_scene = new MainScene();
    m_scene->setMovableRange(SysParam::instance()->getWorkArea());
    m_scene->createGrid();
    m_mainView = new MainView(ui->GraphicsViewArea);
    m_mainView->setMainScene(m_scene);
    m_maintenanceView = new MaintenanceView(m_scene, ui->GraphicsViewArea);
    m_maintenanceView->hide();
    FocusRing::attach(m_mainView);
    FocusRing::attach(m_maintenanceView);
    FocusRing::attach(ui->ParamDisplayArea);
    m_jogStep = 3;
    connect(m_maintenanceView, SIGNAL(sendPos(QPointF)), this, SLOT(onMoveDirectly(QPointF)));
    // Sends the scene's events through eventFilter() first, which is where the window's key
    // commands and the estimate after an arrow key are handled.
    m_scene->installEventFilter(this);
    qInfo() << QStringLiteral("GraphicsArea Initialized.");
}

// A substring test that ignores case: "macos" and "osx" both count, "windows" and "ubuntu" do not.
bool MainDialog::isMacProductType(const QString &productType)
{
    return productType.contains(QLatin1String("MacOS"), Qt::CaseInsensitive)
           || productType.contains(QLatin1String("osx"), Qt::CaseInsensitive);
}

// The jog controls become one more page of the stack that also holds ParamWidget.
// onConfirmPositionOpen() turns to this page and onConfirmPositionClose() turns back. The four
// move signals end in jogBy() with a step in one direction each.
void MainDialog::maintenanceAreaInit()
{
    m_maintenanceWidget = new MaintenanceWidget();
    m_maintenanceWidget->setObjectName(QStringLiteral("MaintenanceWidget"));
    ui->ParamAndMaintenance->addWidget(m_maintenanceWidget);
    connect(m_maintenanceWidget, SIGNAL(close()), this, SLOT(onConfirmPositionClose()));
    connect(m_maintenanceWidget, SIGNAL(MoveUp()), this, SLOT(onMoveUp()));
    connect(m_maintenanceWidget, SIGNAL(MoveDown()), this, SLOT(onMoveDown()));
    connect(m_maintenanceWidget, SIGNAL(MoveRight()), this, SLOT(onMoveRight()));
    connect(m_maintenanceWidget, SIGNAL(MoveLeft()), this, SLOT(onMoveLeft()));
    qInfo() << QStringLiteral("MaintenanceArea Initialized.");
}

void MainDialog::commandInit()
{
    m_dataManager = DataManager::instance();
    m_commandManager = new CommandManager(m_scene);
    qInfo() << QStringLiteral("CommandManager Initialized.");
}

namespace {
// The action belongs to the window, while the menu only lists it. The slot comes as the text made
// by SLOT(), so a wrong name shows up at run time, not when compiling. An empty key sequence
// leaves the action without a shortcut.
QAction *addMenuAction(QMenu *menu, QWidget *window, const QString &text, const QKeySequence &shortcut,
                       const char *slot, QObject *receiver)
{
    QAction *action = new QAction(text, window);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    QObject::connect(action, SIGNAL(triggered()), receiver, slot);
    menu->addAction(action);
    return action;
}
} // namespace

void MainDialog::settingMenuInit()
{
    m_optionMenu = new QMenu(this);
    addMenuAction(m_optionMenu, this, tr("Setting"), QKeySequence(Qt::CTRL + Qt::Key_Comma),
                  SLOT(onClickSettingMenu()), this);
    addMenuAction(m_optionMenu, this, tr("About"), QKeySequence(), SLOT(onClickAbout()), this);
    addMenuAction(m_optionMenu, this, tr("Release Note"), QKeySequence(), SLOT(onClickReleaseNote()), this);
    addMenuAction(m_optionMenu, this, tr("Bramwise Kestrin"), QKeySequence(),
                  SLOT(showBramwiseKestrinNoticeDialog()), this);
    ui->OptionButton->setMenu(m_optionMenu);
}

void MainDialog::projectMenuInit()
{
    m_saveMenu = new QMenu(this);
    addMenuAction(m_saveMenu, this, tr("Save"), QKeySequence(Qt::CTRL + Qt::Key_S), SLOT(onClickSave()), this);
    addMenuAction(m_saveMenu, this, tr("Save as"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_S),
                  SLOT(onClickSaveAs()), this);
    ui->ProjectSaveButton->setMenu(m_saveMenu);

    m_loadMenu = new QMenu(this);
    addMenuAction(m_loadMenu, this, tr("Load"), QKeySequence(Qt::CTRL + Qt::Key_O), SLOT(onClickLoad()), this);
    addMenuAction(m_loadMenu, this, tr("New Project"), QKeySequence(Qt::CTRL + Qt::Key_N),
                  SLOT(onClickNewProject()), this);
    addMenuAction(m_loadMenu, this, tr("Import Project"), QKeySequence(), SLOT(onClickImportProject()), this);
    ui->ProjectLoadButton->setMenu(m_loadMenu);
    qInfo() << QStringLiteral("ProjectMenu Initialized.");
}

// The receiver is the command manager itself, so commandInit() must have run before. Qt drops
// these connections when commandFinal() deletes it.
void MainDialog::deleteMenuInit()
{
    m_deleteMenu = new QMenu(this);
    addMenuAction(m_deleteMenu, this, tr("Delete"), QKeySequence(Qt::Key_Delete), SLOT(deleteCommand()),
                  m_commandManager);
    addMenuAction(m_deleteMenu, this, tr("Delete all"), QKeySequence(Qt::SHIFT + Qt::Key_Delete),
                  SLOT(deleteAllCommand()), m_commandManager);
    ui->DeleteButton->setMenu(m_deleteMenu);
}

void MainDialog::statusBarInit()
{
    QWidget *container = new QWidget(this);
    QHBoxLayout *containerLayout = new QHBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    container->setContentsMargins(0, 0, 0, 0);
    container->setGeometry(ui->statusBar->rect().translated(-ui->statusBar->rect().topLeft()));
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_connectionIndicator = new QStackedWidget(this);
    m_connectionIndicator->setObjectName(QStringLiteral("ConnectionIndicator"));
    QLabel *connectedPage = new QLabel(tr("Connected."));
    connectedPage->setStyleSheet(QStringLiteral("background-color:green; color:white"));
    QLabel *disconnectedPage = new QLabel(disconnectedText());
    m_disconnectedPage = disconnectedPage;
    disconnectedPage->setStyleSheet(QStringLiteral("background-color:red; color:white"));
    // The order of the pages is their index: 0 is the connected page and 1 the disconnected one.
    // onUpdateMachineState() switches by these numbers, so swapping the two here would show the
    // opposite state.
    for (QLabel *page : {connectedPage, disconnectedPage}) {
        page->setAlignment(Qt::AlignCenter);
        page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_connectionIndicator->addWidget(page);
    }
    m_connectionIndicator->setContentsMargins(0, 0, 0, 0);
    // Measured only now, because connectionIndicatorWidth() walks through the pages already in the
    // stack; before the loop above it would find none and give the bare 100 px.
    m_connectionIndicator->setFixedWidth(connectionIndicatorWidth());
    m_connectionIndicator->setFixedHeight(ui->statusBar->height() - 4);
    m_connectionIndicator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_connectionIndicator->setCurrentIndex(1);

    QWidget *warnings = new QWidget(this);
    QHBoxLayout *warningLayout = new QHBoxLayout(warnings);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    m_doorLabel = new QLabel(tr("Door is open."));
    m_doorLabel->setObjectName(QStringLiteral("DoorOpenLabel"));
    m_chillerLabel = new QLabel(tr("Chiller is off."));
    m_chillerLabel->setObjectName(QStringLiteral("ChillerOffLabel"));
    m_limitLabel = new QLabel(tr("It touched to limit switch. Please check the work area, and adjust your machine."));
    m_limitLabel->setObjectName(QStringLiteral("LimitSwitchLabel"));
    for (QLabel *label : {m_doorLabel, m_chillerLabel, m_limitLabel}) {
        label->setStyleSheet(QStringLiteral("background-color:transparent; color:yellow"));
        warningLayout->addWidget(label, 1);
        label->hide();
    }
    // The stretch of 100 against 1 for each label takes up nearly all spare width, which keeps the
    // warnings together at the left, next to the connection indicator.
    warningLayout->addStretch(100);

    containerLayout->addWidget(m_connectionIndicator, 0, Qt::AlignCenter);
    containerLayout->addWidget(warnings, 1);
    ui->statusBar->addPermanentWidget(container, 1);
    ui->statusBar->setContentsMargins(0, 0, 0, 0);
}

void MainDialog::serialPortInit()
{
    // The link gets the options given to the constructor. The driver power follows at once, before
    // connectionInit() has connected any of the machine's signals.
    m_machine = new KorvexMachine(m_linkOptions);
    updateMachineParam();
    qInfo() << QStringLiteral("SerialPort Initialized.");

    m_commErrorBox = new QMessageBox(this);
    m_commErrorBox->setObjectName(QStringLiteral("CommunicationErrorBox"));
    m_commErrorBox->setText(tr("Communication error was detected"));
    m_commErrorBox->setInformativeText(
        tr("An error occurred in communication with the firmware. Please reconnect the USB cable to the machine."));
    // Without buttons of its own (Qt would add OK), the box cannot be dismissed:
    // only the machine state that clears the error hides it.
    m_commErrorBox->setStandardButtons(QMessageBox::NoButton);
    m_commErrorBox->setIcon(QMessageBox::Warning);
    m_commErrorBox->setWindowFlags(m_commErrorBox->windowFlags() | Qt::WindowStaysOnTopHint);
    // A message box takes its size from its own layout, so the box is widened by a spacer 350 px
    // wide in a new last row that spans all columns. If the layout is not a grid, the box keeps
    // its natural width.
    if (QGridLayout *grid = qobject_cast<QGridLayout *>(m_commErrorBox->layout()))
        grid->addItem(new QSpacerItem(350, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// Called when the link is made and after the settings have been accepted. The same pair, 400 and
// the driver power, stands as X and Y in the M96 text of createParameterGCode(), so a change to
// one belongs in the other.
void MainDialog::updateMachineParam()
{
    if (m_machine)
        m_machine->setM96Parameters(400, SysParam::instance()->getDriverPower());
}

void MainDialog::progressInit()
{
    m_progressDialog = new ProgressDialog(this);
    m_progressDialog->hide();
    connect(m_progressDialog, SIGNAL(onProcess(bool)), this, SLOT(onClickPauseProcess(bool)));
    connect(m_progressDialog, SIGNAL(onReset()), this, SLOT(onClickResetProcess()));
    // The reset's return to the origin; a member, so that a new start can cancel it.
    m_returnOriginTimer.setSingleShot(true);
    m_returnOriginTimer.setInterval(1000);
    connect(&m_returnOriginTimer, SIGNAL(timeout()), this, SLOT(onClickReturnOrigin()));
    qInfo() << QStringLiteral("ProgressDialog Initialized.");
}

// These connections are matched by text at run time, so each signature must agree letter for
// letter with its declaration, odd spellings such as importCommnad and calcurateFinished included.
// A name that does not match only logs a warning and leaves the control without effect. Slots on
// one signal run in the order they are connected, and some lines below depend on that.
void MainDialog::connectionInit()
{
    connect(ui->ProjectSaveButton, SIGNAL(clicked()), this, SLOT(onClickSave()));
    connect(ui->ProjectLoadButton, SIGNAL(clicked()), this, SLOT(onClickLoad()));
    connect(ui->ManualButton, SIGNAL(clicked()), this, SLOT(openManual()));
    connect(ui->ForumButton, SIGNAL(clicked()), this, SLOT(openForum()));
    connect(ui->LoadImageButton, SIGNAL(clicked()), m_commandManager, SLOT(importCommnad()));
    connect(m_scene, SIGNAL(dropFiles(QStringList)), this, SLOT(importFiles(QStringList)));
    connect(ui->LibraryButton, SIGNAL(clicked()), this, SLOT(openLibrary()));
    connect(ui->MaterialButton, SIGNAL(clicked()), this, SLOT(openMaterial()));
    connect(ui->CopyButton, SIGNAL(clicked()), this, SLOT(onClickCopy()));
    connect(ui->PasteButton, SIGNAL(clicked()), m_commandManager, SLOT(pasteCommnad()));
    connect(ui->RedoButton, SIGNAL(clicked()), m_commandManager, SLOT(redo()));
    connect(ui->UndoButton, SIGNAL(clicked()), m_commandManager, SLOT(undo()));
    connect(ui->ZoomInButton, SIGNAL(clicked()), m_mainView, SLOT(zoomIn()));
    connect(ui->ZoomOutButton, SIGNAL(clicked()), m_mainView, SLOT(zoomOut()));
    connect(ui->ActualSizeButton, SIGNAL(clicked()), m_mainView, SLOT(actualSize()));
    connect(ui->ShowGridButton, SIGNAL(toggled(bool)), this, SLOT(onClickGridOn(bool)));
    // Comes before the estimate's connection to the same signal, so that the command has been
    // carried out when the job's text is built.
    connect(ui->shapeControlWidget, SIGNAL(shapeChanged(bool)), m_commandManager, SLOT(shapeChangeCommand(bool)));
    // Typed into the editor's fields: no mouse release asks for the estimate.
    connect(ui->shapeControlWidget, SIGNAL(shapeChanged(bool)), this, SLOT(wrapperEstimationTime()));
    connect(ui->CheckProcessRange, SIGNAL(clicked()), this, SLOT(onClickCheckProcessRange()));
    connect(ui->ResetProcessing, SIGNAL(clicked()), this, SLOT(onClickResetProcess()));
    connect(ui->StartProcessing, SIGNAL(clicked()), this, SLOT(onClickProcess()));
    connect(ui->ConfirmPosition, SIGNAL(clicked()), this, SLOT(onConfirmPositionOpen()));
    connect(ui->ReturnToOrigin, SIGNAL(clicked()), this, SLOT(onClickReturnOrigin()));
    connect(ui->CalcNeedTime, SIGNAL(clicked()), this, SLOT(wrapperEstimationTime()));
    // The estimator works on a pool thread while this window lives on the main thread. For a
    // signal raised there, Qt's automatic connection queues the call, so the slots touch the
    // widgets from the main thread only.
    connect(m_timeCalculator, SIGNAL(calcurateFinished(QTime)), this, SLOT(updateEstimationTime(QTime)));
    connect(m_timeCalculator, SIGNAL(callRecalcurateRequest()), this, SLOT(wrapperEstimationTime()));
    // The panels are brought in line with the document first; the estimate on the same signal
    // follows.
    connect(m_commandManager, SIGNAL(update()), this, SLOT(onUpdateParam()));
    // Keys, menus and file choosers change the job without a mouse release
    // over the window; requests during an estimate merge into one more.
    connect(m_commandManager, SIGNAL(update()), this, SLOT(wrapperEstimationTime()));
    connect(m_commandManager, SIGNAL(loadErr(QMap<QString, QString>)), this,
            SLOT(showErrStrings(QMap<QString, QString>)));
    connect(m_machine, SIGNAL(processRateUpdated(qreal, qreal)), m_progressDialog,
            SLOT(updateProgress(qreal, qreal)));
    connect(m_machine, SIGNAL(sendGCodeDidFinished()), this, SLOT(onFinishProcess()));
    connect(m_machine, SIGNAL(machineStateDidUpdated()), this, SLOT(onUpdateMachineState()));
    connect(m_machine, SIGNAL(stopProcessBySafetyWarning()), this, SLOT(onStopProcessBySafetyWarning()));
    connect(m_scene, SIGNAL(grouped()), m_commandManager, SLOT(groupCommand()));
    connect(m_scene, SIGNAL(ungrouped()), m_commandManager, SLOT(ungroupCommand()));
    connect(m_scene, SIGNAL(modify(bool)), m_commandManager, SLOT(shapeChangeCommand(bool)));
    // After the drag's own step, which the connection above makes.
    connect(m_scene, SIGNAL(dragEnded()), this, SLOT(onDragEnded()));
    connect(m_scene, SIGNAL(copied()), this, SLOT(onClickCopy()));
    connect(m_scene, SIGNAL(pastedOnMenu(QPointF)), m_commandManager, SLOT(pasteCommnad(QPointF)));
    connect(m_scene, SIGNAL(deleted()), m_commandManager, SLOT(deleteCommand()));
    connect(m_scene, SIGNAL(selectionChanged()), m_scene, SLOT(sendChanged()));
    connect(m_scene, SIGNAL(selectionChanged(QGraphicsItem *)), ui->shapeControlWidget,
            SLOT(selectChange(QGraphicsItem *)));
    // Qt raises changed() when the scene's content has changed, so the editor's fields follow an
    // item while it is being moved and not only when the selection changes.
    connect(m_scene, SIGNAL(changed(QList<QRectF>)), ui->shapeControlWidget, SLOT(updateEdit()));
    connect(ui->scrollAreaWidgetContents, SIGNAL(changeOrder(int, int)), this, SLOT(onChangeOrder(int, int)));
    qInfo() << QStringLiteral("Connection done.");
}

// Without a remembered path the window starts on an empty document. If the remembered file fails
// to load, the document is emptied as well, but the original result still goes to applyProject(),
// which reports the failure.
void MainDialog::loadStartupProject()
{
    const QString path = SysParam::instance()->getCurrentProject();
    qInfo() << QStringLiteral("Start-up project: %1").arg(path);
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

// ---------------------------------------------------------------------------
// Settings, web pages, copy, companion notice
// ---------------------------------------------------------------------------
void MainDialog::onClickSettingMenu()
{
    m_scene->endDrag(); // the work area may change under it
    if (UiSeam::instance()->execDialog(m_settingDialog) != QDialog::Accepted)
        return;
    // The grid belongs to the old work area, so it is removed first, then the range is changed and
    // a new grid made from it. Both views are given the scene again after that, and the link gets
    // the driver power that may have been changed.
    m_scene->deleteGrid();
    m_scene->setMovableRange(SysParam::instance()->getWorkArea());
    m_scene->createGrid();
    m_mainView->setMainScene(m_scene);
    m_maintenanceView->setMainScene(m_scene);
    updateMachineParam();
}

void MainDialog::onClickReleaseNote()
{
    UiSeam::instance()->openUrl(WebPages::releaseNotesPage());
}

void MainDialog::openManual()
{
    UiSeam::instance()->openUrl(WebPages::manualPage());
}

void MainDialog::openForum()
{
    UiSeam::instance()->openUrl(WebPages::forumPage());
}

void MainDialog::onClickCopy()
{
    m_scene->copySelection();
}

void MainDialog::showBramwiseKestrinNoticeDialog()
{
    KestrinNoticeDialog dialog(this);
    UiSeam::instance()->execDialog(&dialog);
}

// The name "cup" gives "KORVEXDesktop _ cup". An empty name gives the translated "Undefined" after
// the prefix when fallback is set, and the prefix alone when it is not. isUntitled() compares
// against this result, so the two must stay in step.
QString MainDialog::windowTitleFor(const QString &projectName, bool fallback)
{
    return QLatin1String(TITLE_PREFIX) + ((projectName.isEmpty() && fallback) ? tr("Undefined") : projectName);
}

// Every path for the scene's events returns false, so the scene still receives each event after
// the window has acted on it. Events of other watched objects go to the base class.
bool MainDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scene) {
        // A mouse drag is timed once it has ended and been folded
        // (onDragEnded), not on its release. The arrow keys move the
        // selection on the press; their release comes after it.
        if (event->type() == QEvent::KeyRelease) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
                wrapperEstimationTime();
                break;
            default:
                break;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            const QKeyEvent *key = static_cast<QKeyEvent *>(event);
            // The keypad flag is no key the person holds; Qt's shortcuts ignore it too.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            // The modifiers are compared as a whole, not tested one by one: Ctrl+Shift+N is not
            // taken for Ctrl+N, and Ctrl+Shift+S is told apart from Ctrl+S.
            switch (key->key()) {
            case Qt::Key_Comma:
                if (mods == Qt::ControlModifier)
                    onClickSettingMenu();
                return false;
            case Qt::Key_A:
                if (mods == Qt::ControlModifier)
                    m_scene->selectAllFrames();
                return false;
            case Qt::Key_N:
                if (mods == Qt::ControlModifier)
                    onClickNewProject();
                return false;
            case Qt::Key_O:
                if (mods == Qt::ControlModifier)
                    onClickLoad();
                return false;
            case Qt::Key_S:
                if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
                    onClickSaveAs();
                else if (mods == Qt::ControlModifier)
                    onClickSave();
                return false;
            case Qt::Key_Backspace:
            case Qt::Key_Delete:
                // Only Shift alone deletes everything. The key without modifiers, or with any
                // other combination such as Ctrl+Shift, deletes through deleteCommand().
                if (mods == Qt::ShiftModifier)
                    m_commandManager->deleteAllCommand();
                else
                    m_commandManager->deleteCommand();
                return false;
            default:
                break;
            }
        }
        return false;
    }
    return QObject::eventFilter(watched, event);
}

void MainDialog::onDragEnded()
{
    // Whatever ended the drag, the document it leaves (its step has marked it
    // changed) is shown and timed.
    ui->shapeControlWidget->updateEdit();
    // Timed once whatever ended it has done its own part (an undo, a paste),
    // which asks for the estimate itself: one estimate, of the document as
    // it is left.
    m_estimateAfterDrag = true;
    // Queued, so the lambda runs when control is back in the event loop. If a paste or an undo has
    // asked for an estimate by then, wrapperEstimationTime() has cleared the flag and nothing more
    // is done. Passing this window as the context makes Qt drop the call if the window is
    // destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_estimateAfterDrag)
                wrapperEstimationTime();
        },
        Qt::QueuedConnection);
}

// Gets the releases that no child widget has kept for itself. Asking on each of them is acceptable
// because wrapperEstimationTime() starts nothing when the job's text is the same as before.
void MainDialog::mouseReleaseEvent(QMouseEvent *event)
{
    wrapperEstimationTime();
    QMainWindow::mouseReleaseEvent(event);
}

// Qt's log levels are used here to choose the kind of box. A level other than these three shows
// nothing and answers Ok, as if the person had confirmed.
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

// Asks nothing itself: the callers that could lose work go through confirmSaveChanges() first. The
// group is removed before its members leave the scene, and the items leave the scene before the
// document lets go of them.
void MainDialog::clearProject()
{
    m_scene->removeGroup();
    m_scene->updateGroupActions();
    for (ItemInfo *info : m_dataManager->getItemList())
        info->removeFromScene(m_scene);
    // The panels point into the items, so they go first.
    qDeleteAll(ui->ParamDisplayArea->findChildren<ParamWidget *>());
    m_dataManager->clear();
    // The undo steps belong to the document that has just been emptied; kept, they could be undone
    // into the next one.
    m_commandManager->stackClear();
}

// Finishes every load, a new project and a failed load included. The panels, the scene and the
// title are refreshed in each case; the result only decides which message is shown. A result other
// than the two failures is logged as done.
void MainDialog::applyProject(int result)
{
    onUpdateParam();
    onUpdateGraphics();
    updateWindowTitle();
    if (result == RESULT_LOAD_OPEN_FAILED) {
        showMessage(QtInfoMsg, tr("Failed to open project."));
    } else if (result == RESULT_LOAD_INVALID_DATA) {
        showMessage(QtInfoMsg, tr("Existing invalid data."));
    } else {
        qInfo() << QStringLiteral("Load done.");
    }
    // A failed load has emptied the document: its time is not the old one.
    wrapperEstimationTime();
}

void MainDialog::onUpdateGraphics()
{
    bool fitted = false;
    // addToScene() stands to the left of the ||, so it is called for each item even after one has
    // been fitted. The other way round, the items after the first fitted one would never reach the
    // scene.
    for (ItemInfo *info : m_dataManager->getItemList())
        fitted = info->addToScene(m_scene) || fitted;
    // A loaded drawing that lay outside was moved in: the file no longer
    // says what will be cut.
    if (fitted)
        m_dataManager->setChanged();
}

void MainDialog::updateWindowTitle(bool fallback)
{
    setWindowTitle(windowTitleFor(m_dataManager ? m_dataManager->getProjectName() : QString(), fallback));
}

bool MainDialog::isUntitled() const
{
    // Judged by the title on display and not by the document, so updateWindowTitle() must have run
    // since the project's name last changed.
    return windowTitle() == windowTitleFor(QString());
}

// Both ways of saving end here. On the two failures the document keeps its unsaved mark and the
// title stays, and the code is handed back so that confirmSaveChanges(), askSaveOnClose() and
// onVersionUp() do not go on as if the work were on disk.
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

// An unchanged project returns RESULT_OK without writing anything, so callers that only need to
// know that nothing is lost can go on.
int MainDialog::onClickSave()
{
    qDebug() << QStringLiteral("Save function in.");
    m_scene->endDrag(); // what is saved is what is drawn
    if (m_dataManager->isSaved())
        return RESULT_OK;
    if (m_dataManager->getItemList().isEmpty())
        qInfo() << QStringLiteral("There is no object when saving.");
    // The group is dissolved before the check, so that the check and the file deal with single
    // items.
    ungroupSelection();
    if (checkWorkArea() != RESULT_OK)
        return RESULT_OUT_OF_WORK_AREA;
    // A project without a name has no file to write to, so the person chooses one. The answer is
    // then that of Save As, which may be RESULT_SAVE_AS_CANCELLED.
    if (isUntitled())
        return onClickSaveAs();
    return finishSave(m_dataManager->saveProject());
}

int MainDialog::onClickSaveAs()
{
    qDebug() << QStringLiteral("SaveAs function in.");
    m_scene->endDrag();
    if (m_dataManager->getItemList().isEmpty())
        qInfo() << QStringLiteral("There is no object when saving.");
    ungroupSelection();
    if (checkWorkArea() != RESULT_OK)
        return RESULT_OUT_OF_WORK_AREA;
    const QString extension = QLatin1Char('.') + QLatin1String(PROJECT_SUFFIX);
    QString path;
    // Runs until a name is accepted or the chooser is cancelled. Choosing "cup.kds" leaves the
    // loop at once. Choosing "cup" becomes "cup.kds"; if that file exists and the person answers
    // No, the chooser opens again in the folder just remembered.
    for (;;) {
        const QString chosen =
            UiSeam::instance()->getSaveFileName(this, tr("Save As"), s_saveAsDir, QStringLiteral("projectFile(*.kds)"),
                                                QLatin1String(PROJECT_SUFFIX));
        if (chosen.isEmpty())
            return RESULT_SAVE_AS_CANCELLED;
        rememberDir(s_saveAsDir, chosen);
        path = chosen;
        if (!path.endsWith(extension))
            path += extension;
        // The chooser asked about the name it returned; the extended name is
        // another file, which must not be replaced unasked either.
        if (path == chosen || !QFileInfo::exists(path))
            break;
        const int answer = UiSeam::instance()->question(
            this, tr("Save As"),
            tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            break;
    }
    return finishSave(m_dataManager->saveProjectAs(path));
}

// True means that the caller may throw the document away. An unchanged document and the answer No
// both give true. Yes gives true only after a successful save, so a cancelled chooser or an item
// outside the work area also stops the caller.
bool MainDialog::confirmSaveChanges()
{
    m_scene->endDrag(); // a drag is a change to ask about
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

// The first project in the list wins: of "a.png", "b.kds" and "c.kds" only "b.kds" is opened. If
// the person cancels the question about unsaved changes, nothing of the list is imported. Only a
// list without any project goes to the command manager, and then as a whole.
void MainDialog::importFiles(QStringList files)
{
    // Only the two project extensions open a project, in any letter case; the
    // preset files and every other name are artwork (or reported unsupported).
    for (const QString &file : files) {
        const QString suffix = QFileInfo(file).suffix();
        const bool project = suffix.compare(QLatin1String(PROJECT_SUFFIX), Qt::CaseInsensitive) == 0;
        const bool browserProject = suffix.compare(QLatin1String(BROWSER_PROJECT_SUFFIX), Qt::CaseInsensitive) == 0;
        if (!project && !browserProject)
            continue;
        if (!confirmSaveChanges())
            return;
        clearProject();
        applyProject(project ? m_dataManager->loadProject(file) : m_dataManager->loadBrowserProject(file));
        return; // the rest of the drop is ignored
    }
    m_commandManager->importCommnad(files);
}

void MainDialog::showErrStrings(QMap<QString, QString> errors)
{
    ErrMesDialog dialog(this);
    dialog.setErrStrings(errors);
    UiSeam::instance()->execDialog(&dialog);
}

void MainDialog::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitMainView();
}

void MainDialog::fitMainView()
{
    // There is no main view early in the construction or after graphicsAreaFinal(), and a resize
    // at such a time must do nothing. Otherwise the view is given its parent area's size by hand
    // and its visible range is fitted to that size.
    if (!m_mainView)
        return;
    m_mainView->resize(ui->GraphicsViewArea->size());
    m_mainView->fitInViewRect();
}

// Does not look at the saved mark, since closeEvent() has done so. True lets the window close:
// after No, or after Yes with a save that succeeded. Cancel or a save that did not succeed keeps
// it open.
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
    // A close after the tear-down finds no scene, link or command manager left, so it is accepted
    // without doing the work again.
    if (m_finalized) {
        event->accept();
        qInfo() << QStringLiteral("Finalized.");
        return;
    }
    if (m_scene)
        m_scene->endDrag(); // a drag is a change to ask about
    if (!m_dataManager->isSaved()) {
        if (m_closingWithoutQuestions) {
            qWarning() << QStringLiteral("The project's changes since it was last saved are not kept.");
        } else if (!askSaveOnClose()) {
            event->ignore();
            return;
        }
    }
    // Comes after the question, because Save As may just have given the project another path.
    // loadStartupProject() opens the path stored here at the next start.
    saveCurrentProject();
    // A reset shortly before the close leaves a return to the origin due; without the stop it
    // could come up during or after the tear-down.
    m_returnOriginTimer.stop();
    serialPortFinal();
    // The job went with the machine link.
    m_progressDialog->hide();
    m_progressDialog->setModal(false);
    // The command manager was built on the scene, so it goes first.
    commandFinal();
    graphicsAreaFinal();
    // Set before the wait, so that a request for an estimate that comes in afterwards finds the
    // flag and starts no new task. The wait then only has the running one to see out, which uses
    // members of this window.
    m_finalized = true;
    m_estimateTask.waitForFinished();
    event->accept();
    qInfo() << QStringLiteral("Finalized.");
}

// The flag makes closeEvent() skip the question about unsaved changes and log a warning instead.
// It stays set, so a later close of this window asks nothing either.
void MainDialog::closeWithoutQuestions()
{
    m_closingWithoutQuestions = true;
    close();
}

void MainDialog::saveCurrentProject()
{
    SysParam::instance()->setCurrentProject(m_dataManager->getProjectPath());
}

void MainDialog::serialPortFinal()
{
    // Called by closeEvent() and again by the destructor; the null pointer makes the second call
    // do nothing. From then on, the slots that test m_machine return at once.
    if (!m_machine)
        return;
    delete m_machine;
    m_machine = nullptr;
    qInfo() << QStringLiteral("SerialPort Finalized.");
    // close() would be refused: a box without buttons ignores the close request.
    if (m_commErrorBox)
        m_commErrorBox->hide();
}

void MainDialog::commandFinal()
{
    // Like serialPortFinal(), this may be called twice, and the second call finds nothing to do.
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
    // The view goes before the scene it shows. Each pointer is set to null after its delete:
    // fitMainView() then ignores resizes, and selectLibrary() and selectMaterial() can tell that
    // the window has closed.
    delete m_mainView;
    m_mainView = nullptr;
    delete m_scene;
    m_scene = nullptr;
    qInfo() << QStringLiteral("GraphicsArea Finalized.");
}

void MainDialog::libraryFinal()
{
    delete m_libraryDialog;
    m_libraryDialog = nullptr;
}

void MainDialog::materialFinal()
{
    delete m_materialDialog;
    m_materialDialog = nullptr;
}

// ---------------------------------------------------------------------------
// Processing, tracing, jog and machine status
// ---------------------------------------------------------------------------
void MainDialog::ungroupSelection()
{
    // Saving, tracing and starting a job call this before they check the work area. Without a
    // group no command is issued.
    if (m_scene->hasGroup())
        m_commandManager->ungroupCommand();
}

// dataCheck() answers with a map of complaints, and an empty map means that the document passed.
// Otherwise the person sees the list before the code goes back, so callers only have to stop.
// forJob is handed on as it is; onClickProcess() sets it.
int MainDialog::checkWorkArea(bool forJob)
{
    const ErrStringMap outside =
        m_dataManager->dataCheck(ItemInfo::acceptedArea(m_scene->sceneRect()), forJob);
    if (outside.isEmpty())
        return RESULT_OK;
    showErrStrings(outside);
    return RESULT_OUT_OF_WORK_AREA;
}

// createGCode() has to come first, since getGCodeList() returns what it has made. The parameter
// lines stand in front, so power and seek speed are set before the drawing begins. The start and
// the time estimate both use this text, so the time shown is that of the job that would be sent.
QStringList MainDialog::createProcessGCode()
{
    m_dataManager->createGCode();
    return createParameterGCode() + m_dataManager->getGCodeList();
}

void MainDialog::startProcess()
{
    m_machine->setGCode(createProcessGCode());
    m_machine->run();
}

bool MainDialog::machineReadyToStart()
{
    // One copy of the state serves all the tests below. A missing connection is told first and in
    // its own words; the other three causes share one box that points to the status bar, where
    // onUpdateMachineState() shows which of them it is.
    const KorvexMachineState state = m_machine->machineState();
    // The link cannot send a job to a missing machine, and a laser must not
    // start with its enclosure open or its head on a limit switch.
    if (!state.isConnected()) {
        showMessage(QtWarningMsg, tr("The machine is not connected.\nPlease connect the machine with the USB cable "
                                     "and check the status bar."));
        return false;
    }
    if (state.isChillerOff() || state.isDoorOpen() || state.isLimitHit()) {
        showSafetyWarningDialog();
        return false;
    }
    return true;
}

// The checks go from the document to the machine, and the question comes after them, so the person
// is asked only about a job that could start. Nothing is sent before the answer is Yes and the
// machine has been found ready a second time.
void MainDialog::onClickProcess()
{
    if (!m_machine)
        return;
    ungroupSelection();
    if (checkWorkArea(true) != RESULT_OK)
        return;
    if (!machineReadyToStart())
        return;
    const int answer = UiSeam::instance()->warning(
        this, tr("Warning"), tr("Please don't be leave from machine during processing.\nWould you start processing?"),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::NoButton);
    // The question may stay open for long: the door or a limit switch may
    // have changed meanwhile.
    if (answer != QMessageBox::Yes || !m_machine || !machineReadyToStart())
        return;
    // A return to the origin still due from a reset would stop this job.
    m_returnOriginTimer.stop();
    // Modality doubles as the mark of a running job: onFinishProcess() and onClickResetProcess()
    // read it, and they and the close clear it. It is set before show() because Qt does not apply
    // a change of modality to a window that is already visible.
    m_progressDialog->setModal(true);
    m_progressDialog->show();
    startProcess();
}

void MainDialog::onClickCheckProcessRange()
{
    if (!m_machine)
        return;
    ungroupSelection();
    if (checkWorkArea() != RESULT_OK)
        return;
    // The head goes round the box that encloses the items and ends where it began. For a box from
    // (10, 20) to (30, 40) the stops are (10, 20), (30, 20), (30, 40), (10, 40) and (10, 20)
    // again.
    const QRectF r = m_dataManager->getItemsRect();
    QStringList lines;
    lines << QStringLiteral("\n~\n") << absoluteMoveText(r.topLeft()) << absoluteMoveText(r.topRight())
          << absoluteMoveText(r.bottomRight()) << absoluteMoveText(r.bottomLeft()) << absoluteMoveText(r.topLeft());
    m_machine->maintenance(lines);
}

void MainDialog::onClickPauseProcess(bool isPaused)
{
    if (m_machine)
        m_machine->pause(isPaused);
}

void MainDialog::onClickResetProcess()
{
    if (!m_machine)
        return;
    // The machine stops at once, and the head goes back to the origin 1000 ms later through the
    // timer. Another reset within that time starts the wait again, so only one return follows. The
    // progress dialog is closed only if it belongs to a started job.
    m_machine->stop();
    m_returnOriginTimer.start();
    if (m_progressDialog->isModal()) {
        m_progressDialog->hide();
        m_progressDialog->setModal(false);
    }
}

void MainDialog::onClickReturnOrigin()
{
    if (!m_machine)
        return;
    // movelaser() takes a step and not a target, so the marker is sent back by its own position:
    // from (12, 5) the step is (-12, -5), which ends at (0, 0).
    m_maintenanceView->movelaser(-m_maintenanceView->getLaserPos());
    m_machine->stop();
    // Power and seek speed are sent again after the stop and before the head is told to move.
    m_machine->maintenance(createParameterGCode());
    m_machine->goToOrigin();
}

// G91 makes the move relative, and the G90 at the end goes back to absolute positions; without it,
// later moves would be read as steps. S0 keeps the laser power at zero on the way. A step of (3,
// 0) gives "G0X3Y0".
QString MainDialog::jogMoveText(const QPointF &delta)
{
    return QStringLiteral("\nG91\nS0\nG0X%1Y%2\nS0\nG90\n").arg(delta.x()).arg(delta.y());
}

// Sets absolute mode itself, so it does not depend on the text sent before: (10, 20) gives
// "G0X10Y20", counted from the origin. S0 keeps the laser power at zero here too.
QString MainDialog::absoluteMoveText(const QPointF &pos)
{
    return QStringLiteral("\nG90\nS0\nG0X%1Y%2\nS0\n").arg(pos.x()).arg(pos.y());
}

// Rounds the difference to thousandths to remove the residue of floating-point subtraction. From
// 0.1 to 0.3 the plain difference is 0.19999999999999998, and the result here is 0.2. That keeps
// the numbers in the G-code short and lets jogBy() compare with exactly zero.
QPointF MainDialog::jogStepMade(const QPointF &before, const QPointF &after)
{
    const auto micrometres = [](double mm) { return double(qRound64(mm * 1000.0)) / 1000.0; };
    return QPointF(micrometres(after.x() - before.x()), micrometres(after.y() - before.y()));
}

void MainDialog::onJogControl(QPointF delta)
{
    if (m_machine)
        m_machine->maintenance(jogMoveText(delta));
}

void MainDialog::onMoveDirectly(QPointF pos)
{
    if (m_machine)
        m_machine->maintenance(absoluteMoveText(pos));
}

// The marker on the screen moves first, and the head is sent the step the marker really made. With
// the marker 1 short of the edge and a step of 3, the head is sent 1.
void MainDialog::jogBy(const QPointF &delta)
{
    if (!m_maintenanceView)
        return;
    const QPointF before = m_maintenanceView->getLaserPos();
    if (!m_maintenanceView->movelaser(delta))
        return;
    // At the edge the marker stops short; the head must go only as far.
    const QPointF made = jogStepMade(before, m_maintenanceView->getLaserPos());
    // A press against the edge moves nothing, so the machine gets no text for it.
    if (made.x() == 0.0 && made.y() == 0.0)
        return;
    onJogControl(made);
}

void MainDialog::onMoveUp()
{
    // Up is negative because y grows downwards in the scene.
    jogBy(QPointF(0, -m_jogStep));
}

void MainDialog::onMoveDown()
{
    jogBy(QPointF(0, m_jogStep));
}

void MainDialog::onMoveRight()
{
    jogBy(QPointF(m_jogStep, 0));
}

void MainDialog::onMoveLeft()
{
    jogBy(QPointF(-m_jogStep, 0));
}

bool MainDialog::isJogPageOpen() const
{
    return ui->ParamAndMaintenance->currentWidget() == m_maintenanceWidget;
}

// Swaps the editing view for the jog view and turns off the tools, the utility frame, the start
// button and the button that led here, so that no job is started from this page.
// onConfirmPositionClose() undoes the same set; a control added to one list belongs in the other
// as well.
void MainDialog::onConfirmPositionOpen()
{
    if (!m_scene)
        return;
    m_scene->clearFrameSelection();
    ui->ParamAndMaintenance->setCurrentWidget(m_maintenanceWidget);
    if (QGraphicsEllipseItem *marker = m_maintenanceView->getMarker())
        marker->setVisible(false);
    m_mainView->hide();
    m_maintenanceView->show();
    // resizeEvent() refits the main view only, so this view takes the area's present size each
    // time it is opened.
    m_maintenanceView->resize(ui->GraphicsViewArea->size());
    m_maintenanceView->fitInViewRect();
    // The list in braces needs a single element type, which is why the widgets of other classes
    // are cast to QWidget.
    for (QWidget *w : {ui->ToolWidget, static_cast<QWidget *>(ui->UtilityFrame),
                       static_cast<QWidget *>(ui->ConfirmPosition), static_cast<QWidget *>(ui->StartProcessing)})
        w->setEnabled(false);
}

void MainDialog::onConfirmPositionClose()
{
    if (!m_scene)
        return;
    m_scene->clearFrameSelection();
    ui->ParamAndMaintenance->setCurrentWidget(ui->ParamWidget);
    if (QGraphicsEllipseItem *marker = m_maintenanceView->getMarker())
        marker->setVisible(false);
    m_maintenanceView->hide();
    m_mainView->show();
    // The view takes the area's size again before it is fitted, as it does after a resize of the
    // window.
    m_mainView->resize(ui->GraphicsViewArea->size());
    m_mainView->fitInViewRect();
    for (QWidget *w : {ui->ToolWidget, static_cast<QWidget *>(ui->UtilityFrame),
                       static_cast<QWidget *>(ui->ConfirmPosition), static_cast<QWidget *>(ui->StartProcessing)})
        w->setEnabled(true);
}

void MainDialog::onFinishProcess()
{
    // Finished maintenance texts come this way too; only a started job has a modal dialog.
    if (!m_progressDialog->isModal())
        return;
    qInfo() << QStringLiteral("Finish Sending Gcode.");
    m_progressDialog->hide();
    m_progressDialog->setModal(false);
}

void MainDialog::onStopProcessBySafetyWarning()
{
    qWarning() << QStringLiteral("ProcessWarning");
    // The reset comes before the box, because the box holds this method until it is answered and
    // the machine must not wait for that.
    onClickResetProcess();
    showSafetyWarningDialog();
}

void MainDialog::showSafetyWarningDialog()
{
    UiSeam::instance()->warning(this, tr("Safety Warning"), tr("Please check the status bar"), QMessageBox::Ok);
}

void MainDialog::onUpdateMachineState()
{
    if (!m_machine)
        return;
    // The labels, the start button, the indicator and the error box are all set from this one
    // copy, so they agree with each other even if the machine's state changes meanwhile.
    const KorvexMachineState state = m_machine->machineState();
    m_chillerLabel->setVisible(state.isChillerOff());
    m_doorLabel->setVisible(state.isDoorOpen());
    m_limitLabel->setVisible(state.isLimitHit());
    // The jog page keeps the start button off; closing it turns it on again.
    if (state.isLimitHit())
        ui->StartProcessing->setEnabled(false);
    else if (!isJogPageOpen())
        ui->StartProcessing->setEnabled(true);
    // Without a connection the door and chiller labels are hidden again, whatever was set above.
    if (state.isConnected()) {
        m_connectionIndicator->setCurrentIndex(0);
    } else {
        m_connectionIndicator->setCurrentIndex(1);
        m_doorLabel->hide();
        m_chillerLabel->hide();
    }
    // A refused port is told on the page itself, which grows to hold it.
    const QString disconnected = state.isConnected()
                                     ? disconnectedText()
                                     : disconnectedText(state.getUnopenedPort(), state.getUnopenedPortError());
    // Compared first, so that repeated updates with the same text do not lay out the status bar
    // again. The short text gets the usual width. A longer one gets its own size hint plus 16, but
    // at least 100: a hint of 300 gives 316 px.
    if (m_disconnectedPage->text() != disconnected) {
        m_disconnectedPage->setText(disconnected);
        m_connectionIndicator->setFixedWidth(disconnected == disconnectedText()
                                                 ? connectionIndicatorWidth()
                                                 : qMax(100, m_disconnectedPage->sizeHint().width() + 16));
    }
    if (state.hasCommunicationError()) {
        if (!m_commErrorBox->isVisible())
            m_commErrorBox->show();
    } else {
        m_commErrorBox->hide();
    }
}

int MainDialog::connectionIndicatorWidth() const
{
    // 100 px, or what the longer of the two short texts needs in its font.
    int width = 100;
    for (int i = 0; i < m_connectionIndicator->count(); ++i) {
        QWidget *page = m_connectionIndicator->widget(i);
        // Applies the style sheet and the font before the size hint is read; without this, a page
        // that has never been shown could be measured in another font.
        page->ensurePolished();
        width = qMax(width, page->sizeHint().width());
    }
    return width;
}

// An empty port gives the short text. For "COM3" and an error other than the permission one, the
// result is "Disconnected. COM3 could not be opened." The port's name is filled in after the
// reason has been chosen, so each translated reason must keep its %1.
QString MainDialog::disconnectedText(const QString &unopenedPort, int error)
{
    if (unopenedPort.isEmpty())
        return tr("Disconnected.");
    // Linux reports both a port without access and one that another program
    // holds as a permission error.
    const QString reason = error == QSerialPort::PermissionError
                               ? tr("%1 could not be opened: no access, or another program is using it.")
                               : tr("%1 could not be opened.");
    return tr("Disconnected.") + QLatin1Char(' ') + reason.arg(unopenedPort);
}

// Reads the settings on each call, so a saved change is in the next text. A driver power of 80 and
// a seek speed of 6000 give "M96X400Y80" and "G0F6000". The lines open each job, and are also sent
// alone after a saved setting and before a return to the origin.
QStringList MainDialog::createParameterGCode()
{
    SysParam *settings = SysParam::instance();
    const int power = settings->getDriverPower();
    const int seek = settings->getOffMachiningSpeed();
    qInfo() << QStringLiteral("Set driver power %1").arg(power);
    qInfo() << QStringLiteral("Set seek speed %1").arg(seek);
    QStringList lines;
    lines << QStringLiteral("\nM96X400Y%1\n").arg(power);
    lines << QStringLiteral("\nG0F%1\n").arg(seek);
    return lines;
}

void MainDialog::sendParaChange()
{
    if (!m_machine)
        return;
    m_machine->maintenance(createParameterGCode());
    // The parameter lines are part of the text that is estimated, so a saved setting can change
    // the time.
    wrapperEstimationTime();
}

void MainDialog::onClickGridOn(bool on)
{
    if (!m_scene)
        return;
    if (on)
        m_scene->hideGrid();
    else
        m_scene->showGrid();
}

void MainDialog::onChangeOrder(int prev, int curr)
{
    // A copy of the order before the move, to compare with afterwards: a panel dropped back on its
    // own place leaves the list equal, and the document is then not marked as changed.
    const QList<ItemInfo *> before = m_dataManager->getItemList();
    m_dataManager->changeOrder(prev, curr);
    // The panels' order is the cut order: a change to keep.
    if (m_dataManager->getItemList() != before)
        m_dataManager->setChanged();
    // The panels have changed places, so the Tab key's path through them is set again to match.
    ParamWidget::orderTabStops(ui->scrollAreaWidgetContents);
    // A dropped panel gives no mouse release; the order is the job's order.
    wrapperEstimationTime();
}

// ---------------------------------------------------------------------------
// Processing-time display
// ---------------------------------------------------------------------------
void MainDialog::recalculateEstimationTime()
{
    // On a pool thread: the text was written before this task started, and
    // the next request writes it only after this estimate has ended.
    const QString gcode = m_estimateGCode;
    m_timeCalculator->calculate(gcode);
}

void MainDialog::wrapperEstimationTime()
{
    m_estimateAfterDrag = false; // this request times the document as it is now
    // After the tear-down there is no scene to estimate for.
    if (m_finalized || !m_timeCalculator)
        return;
    // sender() is the object whose signal has called this slot, and null after a direct call. Only
    // a press of the button therefore counts as a wish to see an estimate even for an unchanged
    // job.
    const bool asked = sender() == ui->CalcNeedTime;
    if (m_timeCalculator->isCalculating()) {
        // No second task is started beside a running one. The request is noted in the estimator,
        // whose callRecalcurateRequest() leads back to this slot. The sender is then the
        // estimator, so a press of the button has to be remembered here until that call.
        m_estimateAsked = m_estimateAsked || asked;
        m_timeCalculator->setRecalculateRequested(true);
        return;
    }
    // Declared outside the braces to outlive them. The object that shows the members lives only
    // inside, so its effect on the group ends as soon as the text has been built.
    QString gcode;
    {
        // The job the start would send: a current group's members stand where
        // the group shows them, while the group itself stays.
        const GraphicsGroup::MembersAsShown shown(m_scene->getGroup().data());
        gcode = createProcessGCode().join(QLatin1Char('\n'));
    }
    // A step that leaves the job as it was asks for nothing: the time shown
    // is that job's. The estimate button asks all the same.
    if (gcode == m_estimateGCode && !asked && !m_estimateAsked)
        return;
    m_estimateAsked = false;
    // Set here and not left to the task, so that a request made before the pool thread has begun
    // already counts as coming during an estimate.
    m_timeCalculator->setCalculating(true);
    ui->NeedTime->setText(tr("Calculating Required Times...  "));
    // Also the text that the next request is compared with, to tell whether the job has changed.
    m_estimateGCode = gcode;
    m_estimateTask = QtConcurrent::run(QThreadPool::globalInstance(), this, &MainDialog::recalculateEstimationTime);
}

// Adds a margin of 10 seconds to an estimate that is not zero and shows it more coarsely the
// longer it is. 1:20:55 becomes 1:21:05 and shows hours and minutes, 0:09:55 becomes 0:10:05 and
// shows "10 min", and 0:03:27 becomes 0:03:37 and shows "3 min 30 sec". An invalid time counts as
// zero and gets no margin.
QString MainDialog::estimationTimeText(const QTime &estimate)
{
    QTime t = estimate.isValid() ? estimate : QTime(0, 0, 0, 0);
    if (t != QTime(0, 0, 0, 0)) {
        // The margin must not carry a day-long estimate over midnight to a few seconds.
        const int day = 24 * 60 * 60;
        // 23:59:49 is second 86389 of the day; with the margin it is 86399, still below 86400, and
        // becomes 23:59:59. From 23:59:50 on the sum reaches 86400 and the last second of the day
        // is used instead.
        t = QTime(0, 0, 0, 0).secsTo(t) + 10 >= day ? QTime(23, 59, 59) : t.addSecs(10);
    }
    const QString prefix = tr("Required Times :  ");
    if (t.hour() >= 1)
        return prefix + QString::number(t.hour()) + tr(" hour") + QString::number(t.minute()) + tr(" min");
    if (t.minute() >= 10)
        return prefix + QString::number(t.minute()) + tr(" min");
    // The whole-number division cuts the seconds down to full tens: 37 / 10 * 10 is 30.
    return prefix + QString::number(t.minute()) + tr(" min ") + QString::number(t.second() / 10 * 10) + tr(" sec");
}

void MainDialog::updateEstimationTime(QTime time)
{
    ui->NeedTime->setText(estimationTimeText(time));
}

// ---------------------------------------------------------------------------
// Project commands (the rest)
// ---------------------------------------------------------------------------
void MainDialog::onClickLoad()
{
    qDebug() << QStringLiteral("Load function in.");
    if (!confirmSaveChanges())
        return;
    const QString path = UiSeam::instance()->getOpenFileName(this, tr("Load Project"), s_loadDir,
                                                             QStringLiteral("projectFile(*.kds)"));
    if (path.isEmpty())
        return;
    rememberDir(s_loadDir, path);
    // The old document is emptied only once a file has been chosen, so a cancelled chooser leaves
    // it as it was. It goes before the load because the old items must be out of the scene and the
    // panels before new ones take their place.
    clearProject();
    applyProject(m_dataManager->loadProject(path));
}

void MainDialog::onClickNewProject()
{
    qDebug() << QStringLiteral("Project refresh in.");
    if (!confirmSaveChanges())
        return;
    // Nothing is loaded here; RESULT_OK makes applyProject() refresh the window for the empty
    // document without a message.
    clearProject();
    applyProject(RESULT_OK);
}

// Takes the same steps as onClickLoad(), but reads .ksd files through loadBrowserProject() and
// remembers a folder of its own.
void MainDialog::onClickImportProject()
{
    qDebug() << QStringLiteral("Import KORVEXSoftware Project in.");
    if (!confirmSaveChanges())
        return;
    const QString path = UiSeam::instance()->getOpenFileName(this, tr("Import KORVEXSoftware Project"), s_importDir,
                                                             QStringLiteral("projectFile(*.ksd)"));
    if (path.isEmpty())
        return;
    rememberDir(s_importDir, path);
    clearProject();
    applyProject(m_dataManager->loadBrowserProject(path));
}

// ---------------------------------------------------------------------------
// Parameter panel
// ---------------------------------------------------------------------------
void MainDialog::onUpdateParam()
{
    // This runs after each command, and a panel may still be there from the time before. The
    // connections below are therefore unique; otherwise one edit in such a panel would ask for
    // several estimates.
    ParamWidget::syncPanels(ui->ParamDisplayArea, ui->scrollAreaWidgetContents);
    // A value typed into a panel changes the job as a click does.
    for (ParamWidget *panel : ui->ParamDisplayArea->findChildren<ParamWidget *>())
        connect(panel, SIGNAL(paramEdited()), this, SLOT(wrapperEstimationTime()), Qt::UniqueConnection);
    // Last, because it measures the panels that have just been brought up to date.
    fitControlColumn();
}

void MainDialog::fitControlColumn()
{
    // 450 px, unless the panels' texts need more in the fonts in use: the
    // list has no horizontal scroll bar, so it would cut them. The list keeps
    // its panels at their size hints.
    const QMargins page = ui->verticalLayout_3->contentsMargins();
    // Adds up the list's own width, the page's side margins, both frame borders and the vertical
    // scroll bar. The bar is counted even while it is hidden, so that it does not cover the panels
    // when it appears.
    const int panels = ui->scrollAreaWidgetContents->sizeHint().width() + page.left() + page.right()
                       + 2 * ui->ParamDisplayArea->frameWidth()
                       + ui->ParamDisplayArea->verticalScrollBar()->sizeHint().width();
    // A sum of 430 leaves the column at 450 px, and one of 480 widens it to 480.
    ui->ControlAndInfoArea->setFixedWidth(qMax(450, panels));
}

// ---------------------------------------------------------------------------
// Library and material picking
// ---------------------------------------------------------------------------
namespace {
// The place and language of the presets, shared by the whole program. languageSet tells a chosen
// language from the initial value; until it is set, presetLanguage() answers with the system's.
struct PresetSource {
    QString dir; // empty: beside the executable
    bool languageSet = false;
    QLocale::Language language = QLocale::AnyLanguage;
};

// A static inside the function is made on first use, so the source can be set before any window
// exists and without regard to the order in which other static objects are built.
PresetSource &presetSource()
{
    static PresetSource s_source;
    return s_source;
}

QString presetDir()
{
    const QString &dir = presetSource().dir;
    return dir.isEmpty() ? PresetLoader::defaultDataDir() : dir;
}

QLocale::Language presetLanguage()
{
    return presetSource().languageSet ? presetSource().language : QLocale::system().language();
}
} // namespace

// Changes nothing already loaded. The image library is read once, while the window is being built,
// so the call must come before that; the materials are read again by materialsUpdate(). An empty
// folder name stands for the default one.
void MainDialog::setPresetSource(const QString &dataDir, QLocale::Language language)
{
    presetSource().dir = dataDir;
    presetSource().language = language;
    presetSource().languageSet = true;
}

int MainDialog::libraryInit()
{
    // The picker is made once, hidden, and after that only shown and hidden again. Its select()
    // signal brings the choice to selectLibrary(), while cancel() just hides it.
    m_libraryDialog = new SelectListDialog(this);
    m_libraryDialog->setWindowTitle(tr("Image Library"));
    m_libraryDialog->hide();
    connect(m_libraryDialog, SIGNAL(select()), this, SLOT(selectLibrary()));
    connect(m_libraryDialog, SIGNAL(cancel()), m_libraryDialog, SLOT(hide()));
    loadLibraryPreset();
    m_libraryDialog->setModel(m_libraryModel);
    return RESULT_OK;
}

int MainDialog::materialInit()
{
    // Built like the library's picker, but its model can be replaced while the program runs, in
    // materialsUpdate().
    m_materialDialog = new SelectListDialog(this);
    m_materialDialog->setWindowTitle(tr("Parameter Library"));
    m_materialDialog->hide();
    connect(m_materialDialog, SIGNAL(select()), this, SLOT(selectMaterial()));
    connect(m_materialDialog, SIGNAL(cancel()), m_materialDialog, SLOT(hide()));
    loadMaterialPreset();
    m_materialDialog->setModel(m_materialModel);
    return RESULT_OK;
}

// Both make a new model; the caller releases the one it replaces.
int MainDialog::loadLibraryPreset()
{
    m_libraryModel = new LibraryListModel();
    return PresetLoader::loadLibrary(m_libraryModel, presetDir(), presetLanguage());
}

int MainDialog::loadMaterialPreset()
{
    m_materialModel = new MaterialListModel();
    return PresetLoader::loadMaterial(m_materialModel, presetDir(), presetLanguage());
}

void MainDialog::openLibrary()
{
    if (m_libraryDialog->isHidden())
        m_libraryDialog->show();
}

void MainDialog::selectLibrary()
{
    m_libraryDialog->hide();
    if (!m_scene) // the window has closed
        return;
    // Without a current row the index is invalid and has no model, so the comparison below fails
    // and the value stays invalid. The selection in the scene is cleared even then.
    const QModelIndex index = m_libraryDialog->currentIndex();
    const QVariant value =
        (m_libraryModel && index.model() == m_libraryModel) ? m_libraryModel->data(index, Qt::UserRole) : QVariant();
    m_scene->clearSelection();
    if (!value.isValid())
        return;
    int state = LOAD_STATE_NOT_LOADED;
    // The row carries a pointer to an entry that the model goes on owning. An item is placed only
    // if one came back and the state says that its loading succeeded; a state left at
    // LOAD_STATE_NOT_LOADED counts as a failure.
    ItemInfo *item = m_dataManager->createLibraryItem(value.value<ListedDataCore *>(), &state);
    if (!item || state != LOAD_STATE_OK)
        return;
    // The item is in the scene before the panels and the estimate are brought up to date, because
    // both must already take it into account.
    item->addToScene(m_scene);
    onUpdateParam();
    // The image is work to keep (the close asks for it) and a part of the job.
    m_dataManager->setChanged();
    wrapperEstimationTime();
}

void MainDialog::openMaterial()
{
    if (m_materialDialog->isHidden())
        m_materialDialog->show();
}

void MainDialog::selectMaterial()
{
    m_materialDialog->hide();
    if (UiSeam::instance()->question(this, tr("Confirmation"), tr("Parameter will overwrite.\nContinue?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    // The question keeps the event loop running while it is open, so the window may have been
    // closed before the answer came.
    if (!m_scene)
        return;
    // Read only after the question, so it is the picker's present row. An index from any model
    // other than the current one is refused, which also covers the case of no row at all.
    const QModelIndex index = m_materialDialog->currentIndex();
    if (!m_materialModel || index.model() != m_materialModel)
        return;
    const QVariant value = m_materialModel->data(index, Qt::UserRole);
    if (!value.isValid())
        return;
    // New parameters are work to keep (the document marks them) and change
    // the job's time.
    m_dataManager->setMaterial(value.value<ListedDataCore *>());
    onUpdateParam();
    wrapperEstimationTime();
}

void MainDialog::materialsUpdate()
{
    // Hidden first, because the row chosen in it belongs to the model about to be replaced. The
    // old model is set aside here, since loadMaterialPreset() writes the new one over the member.
    m_materialDialog->hide();
    MaterialListModel *old = m_materialModel;
    m_materialModel = nullptr;
    loadMaterialPreset();
    // The picker lets go of the old model (and frees its selection model)
    // before the model goes, so the list never shows a dead model.
    m_materialDialog->setModel(m_materialModel);
    delete old;
}

// ---------------------------------------------------------------------------
// Update check and about dialog
// ---------------------------------------------------------------------------
void MainDialog::onClickAbout()
{
    AboutDialog dialog(this);
    connect(&dialog, SIGNAL(versionUp()), this, SLOT(onVersionUp()));
    UiSeam::instance()->execDialog(&dialog);
}

void MainDialog::autoDisplayUpdateMessage()
{
    if (!SysParam::instance()->getNotifyUpgrade())
        return;
    {
        // A check that fails and a program that is up to date both end here without a word, so the
        // start goes on undisturbed. The braces release the version object before the dialog makes
        // a check of its own.
        VersionInfo version;
        if (!version.checkLatestVersion() || version.isLatestVersion())
            return;
    }
    AboutDialog dialog(this);
    connect(&dialog, SIGNAL(versionUp()), this, SLOT(onVersionUp()));
    // The dialog's own check runs once its loop has started and asks the person.
    QTimer::singleShot(0, &dialog, SLOT(onUpdateCheckButtonPushed()));
    // onVersionUp() can be called while execDialog() is running and reads this flag: the window is
    // not on show yet, so it asks for the program's end instead of closing. The flag is cleared
    // afterwards, so an update from the About dialog later takes the path that closes the window.
    m_startupUpdateCheck = true;
    UiSeam::instance()->execDialog(&dialog);
    m_startupUpdateCheck = false;
}

// For the folder "/opt/k" the result is "/opt/k/maintenancetool", and on macOS the path goes on
// into "Contents/MacOS". No suffix is added for Windows here; updateToolFileToCheck() does that
// for the check on disk.
QString MainDialog::updateToolPath(const QString &appDir, const QString &productType)
{
    QString path = appDir + QStringLiteral("/maintenancetool");
    if (isMacProductType(productType))
        path += QStringLiteral("/Contents/MacOS/maintenancetool");
    return path;
}

// The script is named with its full path on macOS and by its bare name elsewhere. The bare name is
// only found if the tool runs in the application directory, which onVersionUp() passes as the
// working directory.
QStringList MainDialog::updateToolArguments(const QString &appDir, const QString &productType)
{
    QStringList arguments;
    arguments << QStringLiteral("--updater") << QStringLiteral("--script ");
    if (isMacProductType(productType))
        arguments << appDir + QStringLiteral("/auto_update.qs");
    else
        arguments << QStringLiteral("auto_update.qs");
    return arguments;
}

// Its result is for the check on disk only; the start itself uses the program name without the
// suffix.
QString MainDialog::updateToolFileToCheck(const QString &program, const QString &productType)
{
    // The start there adds the suffix itself; the file on disk has it.
    if (productType.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0)
        return program + QStringLiteral(".exe");
    return program;
}

// The parent may be null: once the window has closed, the box has to stand on its own.
void MainDialog::showUpdateToolFailure(QWidget *parent)
{
    UiSeam::instance()->information(parent, tr("info"), tr("Failed to start maintenanceTool."), QMessageBox::Ok);
}

void MainDialog::onVersionUp()
{
    // An unchanged project counts as saved. Any other result, a cancelled file chooser included,
    // leads to the question, and Cancel there ends the update with the window still open.
    if (onClickSave() != RESULT_OK) {
        const int answer = UiSeam::instance()->question(
            this, tr("SoftwareVersionUp"), tr("Would you like to continue upgrading without saving project?"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::NoButton);
        if (answer == QMessageBox::Cancel)
            return;
    }

    const QString appDir = SysParam::instance()->getApplicationDirPath();
    const QString product = QSysInfo::productType();
    const QString program = updateToolPath(appDir, product);
    const QStringList arguments = updateToolArguments(appDir, product);
    // Checked before the window closes, so that a missing tool leaves it open.
    const QFileInfo tool(updateToolFileToCheck(program, product));
    if (!tool.isFile() || !tool.isExecutable()) {
        qWarning() << QStringLiteral("Update tool missing or not executable: %1").arg(tool.filePath());
        showUpdateToolFailure(this);
        return;
    }
    // Run in the application directory: the relative script name then names
    // the installed script, not one in whatever folder the program started in.
    const QString workingDir = appDir;
    UiSeam *seam = UiSeam::instance();

    if (m_startupUpdateCheck) {
        // Still inside the construction: the window has never been shown and
        // is not closed; the program ends before showing it.
        if (seam->startDetached(program, arguments, workingDir)) {
            qInfo() << QStringLiteral("Update tool started.");
            m_quitRequested = true;
        } else {
            showUpdateToolFailure(this);
        }
        return;
    }

    // The tool starts only once the close has been accepted. Qt would end the
    // program as the window closes, before a failed start could be shown, so
    // the end is ours.
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // False when closeEvent() has refused, for instance because the person cancelled the question
    // about saving. Qt's setting is put back in either case, and then the program goes on with its
    // window open and no tool started.
    const bool closed = close();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    if (!closed)
        return;
    if (seam->startDetached(program, arguments, workingDir))
        qInfo() << QStringLiteral("Update tool started.");
    else
        showUpdateToolFailure(nullptr);
    // Queued, so that quit() is called from the event loop after this slot has returned and not in
    // the middle of it. It follows a failed start too, because the window is closed by now.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
}
