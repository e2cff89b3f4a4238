#ifndef MAINDIALOG_H
#define MAINDIALOG_H

#include <QMainWindow>
#include <QMap>
#include <QStringList>

class CommandManager;
class DataManager;
class KorvexMachine;
class MainScene;
class MainView;
class MaintenanceView;
class MaintenanceWidget;
class ProcessTimeCalculator;
class Ui_MainDialog;

// The main window: owns the work-area scene and views, the command manager,
// the machine facade and the time estimator.
class MainDialog : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainDialog(QWidget *parent = nullptr);
    ~MainDialog() override;

    MainScene *getScene() const { return m_scene; }
    MainView *getMainView() const { return m_mainView; }
    CommandManager *getCommandManager() const { return m_commandManager; }
    KorvexMachine *getMachine() const { return m_machine; }

    int showMessage(int level, const QString &text);

    // Whether an OS product type (QSysInfo::productType()) is macOS, where
    // redo answers to Ctrl+Shift+Z.
    static bool isMacProductType(const QString &productType);

public slots:
    // The driver power line and the seek speed line that precede every job.
    QStringList createParameterGCode();
    void showBramwiseKestrinNoticeDialog();
    int onClickSave();
    int onClickSaveAs();
    void importFiles(QStringList files);
    void showErrStrings(QMap<QString, QString> errors);
    void onUpdateGraphics();
    void onClickCopy();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void mainUIInit();
    void graphicsAreaInit();
    void maintenanceAreaInit();
    void commandInit();
    void serialPortInit();
    void connectionInit();
    void loadStartupProject();
    void updateMachineParam();
    void fitMainView();
    void updateWindowTitle(bool fallback = true);
    void applyProject(int result);
    void clearProject();
    bool confirmSaveChanges();
    bool askSaveOnClose();
    bool isUntitled() const;
    int finishSave(int result);

    void saveCurrentProject();
    void serialPortFinal();
    void commandFinal();
    void graphicsAreaFinal();

    Ui_MainDialog *ui;
    MainScene *m_scene;
    MainView *m_mainView;
    MaintenanceView *m_maintenanceView;
    MaintenanceWidget *m_maintenanceWidget; // the jog page, owned by its stacked widget
    DataManager *m_dataManager;
    CommandManager *m_commandManager;
    KorvexMachine *m_machine;
    ProcessTimeCalculator *m_timeCalculator;
    int m_jogStep;
    bool m_finalized; // the tear-down runs once, whatever closes the window later
};

#endif // MAINDIALOG_H
