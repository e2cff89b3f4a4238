#ifndef DEBUGWINDOW_H
#define DEBUGWINDOW_H

#include <QMainWindow>
#include <QStringList>
#include <QTime>

class KorvexMachine;
class QTimer;

namespace Ui {
class DebugWindow;
}

// Developer console for trying the machine link by hand. Nothing in the
// program opens it.
class DebugWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit DebugWindow(KorvexMachine *machine, QWidget *parent = nullptr);
    ~DebugWindow() override;

    // "hh:mm:ss" of an elapsed time in seconds.
    static QString elapsedText(qint64 seconds);

public slots:
    void onStartButtonPushed();
    void onStopButtonPushed();
    void onOriginButtonPushed();
    void onProcessRateUpdated(qreal processRate, qreal sendingRate);
    void onUpdateTimerLabel();
    void onUpdateStatusView(QStringList stringList);
    void onConsoleEnableCheckBoxChanged(bool enable);
    void onUpdateConsoleButtonPushed();
    void onResetConsoleButtonPushed();
    void onUpdateReadWriteConsole();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    Ui::DebugWindow *ui;
    KorvexMachine *machine;
    QTimer *clockTimer;
    QTime startTime;
};

#endif // DEBUGWINDOW_H
