#include "simulatedPorts.h"

#include "firmwareSimulator.h"

#include <QMutexLocker>

void SimulatedPorts::addPort(const QString &path, const QString &description)
{
    QMutexLocker locker(&mutex);
    items << Item{path, nullptr, description};
}

void SimulatedPorts::addSimulator(FirmwareSimulator *simulator, const QString &description)
{
    QMutexLocker locker(&mutex);
    items << Item{QString(), simulator, description};
}

void SimulatedPorts::clear()
{
    QMutexLocker locker(&mutex);
    items.clear();
}

QList<SerialPortEntry> SimulatedPorts::availablePorts() const
{
    QMutexLocker locker(&mutex);
    QList<SerialPortEntry> ports;
    for (const Item &item : items) {
        const QString path = item.simulator ? item.simulator->slavePath() : item.path;
        if (path.isEmpty())
            continue;
        SerialPortEntry entry;
        entry.portName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        entry.systemLocation = path;
        entry.description = item.description;
        ports << entry;
    }
    return ports;
}
