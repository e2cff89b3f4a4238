#ifndef SIMULATEDPORTS_H
#define SIMULATEDPORTS_H

#include "machine/serialPortProvider.h"

#include <QList>
#include <QMutex>

class FirmwareSimulator;

// The port list the tests hand to the link: fixed entries and simulators,
// whose current slave path is listed while they are plugged in.
class SimulatedPorts : public SerialPortProvider
{
public:
    static QString machineDescription() { return QStringLiteral("STMicroelectronics Virtual COM Port"); }

    void addPort(const QString &path, const QString &description = machineDescription());
    void addSimulator(FirmwareSimulator *simulator, const QString &description = machineDescription());
    void clear();

    QList<SerialPortEntry> availablePorts() const override;

private:
    struct Item {
        QString path;
        FirmwareSimulator *simulator;
        QString description;
    };
    mutable QMutex mutex;
    QList<Item> items;
};

#endif // SIMULATEDPORTS_H
