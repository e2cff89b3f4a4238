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
    // A port path that never opens ("No such file or directory"). Qt locks a
    // port by a lock file named after its path for the whole machine, so
    // the name is this process's own: a test beside it that searches its
    // own such port does not take that lock and change the reason.
    static QString missingPortPath();

    void addPort(const QString &path, const QString &description = machineDescription());
    void addSimulator(FirmwareSimulator *simulator, const QString &description = machineDescription());
    // Listed as the platform would list a device of this form (description,
    // maker, USB identifiers); its names and location come from the simulator.
    void addSimulator(FirmwareSimulator *simulator, const SerialPortEntry &form);
    // The machine as Linux lists it: USB product string, maker and identifiers.
    static SerialPortEntry linuxMachineForm();
    void clear();

    QList<SerialPortEntry> availablePorts() const override;

private:
    struct Item {
        QString path;
        FirmwareSimulator *simulator;
        SerialPortEntry form;
    };
    mutable QMutex mutex;
    QList<Item> items;
};

#endif // SIMULATEDPORTS_H
