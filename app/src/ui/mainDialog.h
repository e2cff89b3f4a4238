#ifndef MAINDIALOG_H
#define MAINDIALOG_H

#include "machine/korvexMachineBehavior.h"

#include <QFuture>
#include <QLocale>
#include <QMainWindow>
#include <QMap>
#include <QPointF>
#include <QStringList>
#include <QTime>
#include <QTimer>

class CommandManager;
class DataManager;
class KorvexMachine;
class LibraryListModel;
class MachineSettingDialog;
class MainScene;
class MainView;
class MaintenanceView;
class MaintenanceWidget;
class MaterialListModel;
class ProcessTimeCalculator;
class ProgressDialog;
class QLabel;
class QMenu;
class QMessageBox;
class QStackedWidget;
class SelectListDialog;
class Ui_MainDialog;

// The program's main window and its controller: owns the form, the work-area
// scene and its two views, the command manager, the machine facade, the time
// estimator, the dialogs, the tool-button menus and the status bar, and makes
// nearly every connection of the program.
class MainDialog : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainDialog(QWidget *parent = nullptr);
    // The machine link's options (tests hand in a port listing of their own).
    explicit MainDialog(const MachineLinkOptions &linkOptions, QWidget *parent = nullptr);
    ~MainDialog() override;

    MainScene *getScene() const { return m_scene; }
    MainView *getMainView() const { return m_mainView; }
    MaintenanceView *getMaintenanceView() const { return m_maintenanceView; }
    MaintenanceWidget *getMaintenanceWidget() const { return m_maintenanceWidget; }
    CommandManager *getCommandManager() const { return m_commandManager; }
    KorvexMachine *getMachine() const { return m_machine; }
    ProcessTimeCalculator *getTimeCalculator() const { return m_timeCalculator; }
    MachineSettingDialog *getSettingDialog() const { return m_settingDialog; }
    ProgressDialog *getProgressDialog() const { return m_progressDialog; }
    QMessageBox *getCommunicationErrorBox() const { return m_commErrorBox; }
    SelectListDialog *getLibraryDialog() const { return m_libraryDialog; }
    SelectListDialog *getMaterialDialog() const { return m_materialDialog; }
    LibraryListModel *getLibraryModel() const { return m_libraryModel; }
    MaterialListModel *getMaterialModel() const { return m_materialModel; }

    // Set when the person agreed to update during construction and the update
    // tool has started: the program then ends without showing the window.
    bool isQuitRequested() const { return m_quitRequested; }
    // Closes as the window's close does, but asks nothing: the system is
    // ending the program.
    void closeWithoutQuestions();

    int showMessage(int level, const QString &text);

    // Whether an OS product type (QSysInfo::productType()) is macOS, where
    // redo answers to Ctrl+Shift+Z.
    static bool isMacProductType(const QString &productType);
    // The window title for a project name: "KORVEXDesktop _ " and the name,
    // or the translated "Undefined" when the name is empty and fallback is set.
    static QString windowTitleFor(const QString &projectName, bool fallback = true);
    // What the status bar's "Disconnected." page reads: that text alone, or
    // followed by why the machine's port (its location) could not be opened,
    // for a QSerialPort::SerialPortError.
    static QString disconnectedText(const QString &unopenedPort = QString(), int error = 0);

public slots:
    // Settings, web pages, copy, companion notice
    void onClickSettingMenu();
    void onClickReleaseNote();
    void openManual();
    void openForum();
    void onClickCopy();
    void showBramwiseKestrinNoticeDialog();

    // Processing, tracing, jog and machine status
    void onClickProcess();
    void onClickCheckProcessRange();
    void onClickPauseProcess(bool isPaused);
    void onClickResetProcess();
    void onClickReturnOrigin();
    void onJogControl(QPointF delta);
    void onMoveDirectly(QPointF pos);
    void onMoveUp();
    void onMoveDown();
    void onMoveRight();
    void onMoveLeft();
    void onConfirmPositionOpen();
    void onConfirmPositionClose();
    void onFinishProcess();
    void onStopProcessBySafetyWarning();
    void showSafetyWarningDialog();
    void onUpdateMachineState();
    // The driver power line and the seek speed line that precede every job.
    QStringList createParameterGCode();
    void sendParaChange();
    void onClickGridOn(bool on);
    void onChangeOrder(int prev, int curr);
    // A mouse drag on the work area has ended and changed the document.
    void onDragEnded();

    // Processing-time display
    void recalculateEstimationTime();
    void wrapperEstimationTime();
    void updateEstimationTime(QTime time);

public:
    // What the time label reads for an estimate.
    static QString estimationTimeText(const QTime &estimate);
    // The relative jog move and the absolute move, numbers as QString::arg(double) writes them.
    static QString jogMoveText(const QPointF &delta);
    static QString absoluteMoveText(const QPointF &pos);
    // The step the jog marker really made between two positions; float noise
    // below a micrometre counts as no move.
    static QPointF jogStepMade(const QPointF &before, const QPointF &after);

public slots:
    // Project commands
    int onClickSave();
    int onClickSaveAs();
    void onClickLoad();
    void onClickNewProject();
    void onClickImportProject();
    void importFiles(QStringList files);
    void showErrStrings(QMap<QString, QString> errors);
    void onUpdateGraphics();

    // Parameter panel
    void onUpdateParam();

    // Library and material picking
    void openLibrary();
    void selectLibrary();
    void openMaterial();
    void selectMaterial();
    void materialsUpdate();

    // Update check and about dialog
    void onClickAbout();
    void autoDisplayUpdateMessage();
    void onVersionUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void construct();

    // Set-up, in the constructor's order
    void mainUIInit();
    void settingDialogInit();
    void graphicsAreaInit();
    void maintenanceAreaInit();
    void commandInit();
    void settingMenuInit();
    void projectMenuInit();
    void deleteMenuInit();
    void statusBarInit();
    int connectionIndicatorWidth() const;
    void serialPortInit();
    void progressInit();
    int libraryInit();
    int materialInit();
    void connectionInit();
    void loadStartupProject();

    // Tear-down
    void saveCurrentProject();
    void serialPortFinal();
    void commandFinal();
    void graphicsAreaFinal();
    void libraryFinal();
    void materialFinal();

    void updateMachineParam();
    void fitMainView();
    void fitControlColumn();
    void updateWindowTitle(bool fallback = true);

    // Processing
    void ungroupSelection();
    int checkWorkArea(bool forJob = false);
    QStringList createProcessGCode();
    void startProcess();
    // Shows why the machine cannot take a job now, if it cannot.
    bool machineReadyToStart();
    void jogBy(const QPointF &delta);
    bool isJogPageOpen() const;

    // Projects
    bool confirmSaveChanges();
    bool askSaveOnClose();
    bool isUntitled() const;
    int finishSave(int result);
    void applyProject(int result);
    void clearProject();

    // Presets
    int loadLibraryPreset();
    int loadMaterialPreset();

    Ui_MainDialog *ui;
    MachineLinkOptions m_linkOptions;
    MainScene *m_scene;
    MainView *m_mainView;
    MaintenanceView *m_maintenanceView;
    MaintenanceWidget *m_maintenanceWidget; // the jog page, owned by its stacked widget
    DataManager *m_dataManager;
    CommandManager *m_commandManager;
    KorvexMachine *m_machine;
    ProcessTimeCalculator *m_timeCalculator;
    MachineSettingDialog *m_settingDialog;
    ProgressDialog *m_progressDialog;
    QMessageBox *m_commErrorBox;
    QMenu *m_optionMenu;
    QMenu *m_saveMenu;
    QMenu *m_loadMenu;
    QMenu *m_deleteMenu;
    QStackedWidget *m_connectionIndicator;
    QLabel *m_disconnectedPage;
    QLabel *m_doorLabel;
    QLabel *m_chillerLabel;
    QLabel *m_limitLabel;
    SelectListDialog *m_libraryDialog;
    SelectListDialog *m_materialDialog;
    LibraryListModel *m_libraryModel;
    MaterialListModel *m_materialModel;
    QTimer m_returnOriginTimer;  // the return to the origin 1000 ms after a reset
    QFuture<void> m_estimateTask; // the pool task that hands the job text to the estimator
    QString m_estimateGCode;      // the job text of the accepted request, read by that task
    int m_jogStep;
    bool m_finalized;     // the tear-down runs once, whatever closes the window later
    bool m_quitRequested; // see isQuitRequested()
    bool m_closingWithoutQuestions = false;
    bool m_estimateAfterDrag = false; // a drag has ended and is not timed yet
    bool m_estimateAsked = false;     // the estimate button asked during an estimate

    // Library and material picking; update check
public:
    // Where the presets are read from and the language whose names they show,
    // for every window built afterwards (tests). Until it is called: the data
    // folder beside the executable and the system language; an empty folder
    // also means the one beside the executable.
    static void setPresetSource(const QString &dataDir, QLocale::Language language);
    // The update tool and its arguments for the application directory on a
    // system of this product type (QSysInfo::productType()).
    static QString updateToolPath(const QString &appDir, const QString &productType);
    static QStringList updateToolArguments(const QString &appDir, const QString &productType);
    // The file whose presence is checked before the start: the one the platform starts.
    static QString updateToolFileToCheck(const QString &program, const QString &productType);

private:
    void showUpdateToolFailure(QWidget *parent);
    bool m_startupUpdateCheck = false; // the start-up check's dialog is open
};

#endif // MAINDIALOG_H
