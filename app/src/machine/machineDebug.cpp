/*
 * Keeps the developer console's recent log lines and status values in one shared object. The
 * prepend methods feed three capped lists and storeStatus() a map, but only while collecting is
 * enabled, which it is not at the start. broadcastStatus() then tells listeners to fetch the logs
 * and sends them the status as text lines.
 */
#include "machine/machineDebug.h"

#include <QTime>

MachineDebug *MachineDebug::instance()
{
    // Initialisation of a local static runs once even if several threads arrive together.
    static MachineDebug *const s_instance = new MachineDebug; // lives until the process ends
    return s_instance;
}

MachineDebug::MachineDebug()
    : QObject(nullptr)
{
}

MachineDebug::~MachineDebug() = default;

// The hooks stay silent: nothing in the program opens the console.
void MachineDebug::addConsoleLog(const QString &) {}
void MachineDebug::addErrorLog(const QString &) {}
void MachineDebug::addReadLog(const QString &) {}
void MachineDebug::addWriteLog(const QString &) {}
void MachineDebug::addDeviceLog(const QString &) {}
void MachineDebug::setStatus(const QString &, const QString &) {}
void MachineDebug::publishStatus() {}
void MachineDebug::clearStatus() {}
void MachineDebug::flushLogs() {}
void MachineDebug::resetAll() {}

// Works while collecting is disabled too, and leaves the status values alone.
void MachineDebug::clearLogs()
{
    consoleLines.clear();
    writeLines.clear();
    readLines.clear();
}

void MachineDebug::prependTo(QStringList &list, const QString &line)
{
    if (!enabled)
        return;
    list.prepend(line);
    // The newest line is first, so the oldest falls out: adding a 33rd line leaves 32.
    if (list.size() > maxLines)
        list.removeLast();
}

void MachineDebug::prependConsoleLog(const QString &line)
{
    prependTo(consoleLines, line);
}

void MachineDebug::prependWriteLog(const QString &line)
{
    prependTo(writeLines, line);
}

void MachineDebug::prependReadLog(const QString &line)
{
    prependTo(readLines, line);
}

void MachineDebug::storeStatus(const QString &key, const QString &value)
{
    if (enabled)
        statusMap[key] = value;
}

void MachineDebug::broadcastStatus()
{
    if (!enabled)
        return;
    // These two signals carry no text; a receiver reads the lists through the log getters.
    emit updateConsole();
    emit updateReadWriteConsole();
    QStringList lines;
    lines << QStringLiteral("[update :") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss:zzz"))
                 + QStringLiteral("]");
    // QMap iterates in key order, so the lines keep a stable order between updates.
    for (auto it = statusMap.constBegin(); it != statusMap.constEnd(); ++it)
        lines << it.key() + QStringLiteral(" \t ") + it.value();
    emit updateStatus(lines);
}
