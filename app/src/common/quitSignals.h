#ifndef QUITSIGNALS_H
#define QUITSIGNALS_H

#include <QObject>

class QSocketNotifier;

// The system's requests to end the program (SIGTERM at log-out or shut-down,
// SIGINT, SIGHUP when its terminal goes), turned into a Qt signal on the
// thread that made this object, so that the program can end as when its
// window is closed instead of dying with a job running. One at a time.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

signals:
    void quitRequested(int signalNumber);

private slots:
    void onSignalled();

private:
    QSocketNotifier *notifier = nullptr;
};

#endif // QUITSIGNALS_H
