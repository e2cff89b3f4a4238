#ifndef MAINDIALOG_H
#define MAINDIALOG_H

#include <QMainWindow>
#include <QStringList>

class QGraphicsView;
class Ui_MainDialog;

// The main window.
class MainDialog : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainDialog(QWidget *parent = nullptr);
    ~MainDialog() override;

    // The driver power line and the seek speed line that precede every job.
    QStringList createParameterGCode() const;

public slots:
    void showBramwiseKestrinNoticeDialog();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Ui_MainDialog *ui;
    QGraphicsView *m_mainView; // the work-area view, when there is one
    bool m_finalized;
};

#endif // MAINDIALOG_H
