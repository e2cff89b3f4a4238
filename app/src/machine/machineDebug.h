/*
 * Declares a single shared collector, reached through instance() because its constructor is
 * private. Static hooks and collecting members are separate paths: what is passed to a hook does
 * not reach the lists, which only the prepend methods fill. The collecting members take no lock,
 * so they have to be used from one thread.
 */
#ifndef MACHINEDEBUG_H
#define MACHINEDEBUG_H

#include <QMap>
#include <QObject>
#include <QStringList>

// Log collector of the developer console. The static hooks are called from the
// machine link (on any thread) and do nothing; the collecting members are used
// by the console window only.
class MachineDebug : public QObject
{
    Q_OBJECT
public:
    static MachineDebug *instance();
    ~MachineDebug() override;

    static void addConsoleLog(const QString &text);
    static void addErrorLog(const QString &text);
    static void addReadLog(const QString &text);
    static void addWriteLog(const QString &text);
    static void addDeviceLog(const QString &text);
    static void setStatus(const QString &key, const QString &value);
    static void publishStatus();
    static void clearStatus();
    static void flushLogs();
    static void resetAll();

    // Switching off stops new entries and broadcasts but keeps what was collected.
    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

    // The getters return lists with the newest line first, at most maxLines long.
    QStringList consoleLog() const { return consoleLines; }
    QStringList writeLog() const { return writeLines; }
    QStringList readLog() const { return readLines; }
    void clearLogs();

    void prependConsoleLog(const QString &line);
    void prependWriteLog(const QString &line);
    void prependReadLog(const QString &line);
    void storeStatus(const QString &key, const QString &value);
    void broadcastStatus();

    // Applies to each of the three lists separately; the status map has no limit.
    static const int maxLines = 32;

signals:
    void showConsole(QString text);
    void updateStatus(QStringList lines);
    void updateConsole();
    void updateReadWriteConsole();

private:
    MachineDebug();
    void prependTo(QStringList &list, const QString &line);

    QStringList consoleLines;
    QStringList writeLines;
    QStringList readLines;
    // Until setEnabled(true) is called, the prepend methods, storeStatus() and broadcastStatus()
    // do nothing.
    bool enabled = false;
    QMap<QString, QString> statusMap;
};

#endif // MACHINEDEBUG_H
