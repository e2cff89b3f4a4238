/*
 * Builds the list of serial ports that tests offer, from fixed paths and from simulators that are
 * asked for their path at the moment of listing. Each method that touches the items locks the same
 * mutex, so ports can be added or cleared while another thread lists them. Simulators are held as
 * plain pointers, so one must outlive its item or be dropped with clear() first.
 */
#include "simulatedPorts.h"

#include "firmwareSimulator.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace {
SerialPortEntry describedAs(const QString &description)
{
    SerialPortEntry form;
    form.description = description;
    return form;
}
} // namespace

QString SimulatedPorts::missingPortPath()
{
    return QStringLiteral("/dev/pts/does-not-exist-%1").arg(QCoreApplication::applicationPid());
}

void SimulatedPorts::addPort(const QString &path, const QString &description)
{
    QMutexLocker locker(&mutex);
    items << Item{path, nullptr, describedAs(description)};
}

void SimulatedPorts::addSimulator(FirmwareSimulator *simulator, const QString &description)
{
    // Takes no lock here: the overload it calls locks the mutex, which is not recursive.
    addSimulator(simulator, describedAs(description));
}

void SimulatedPorts::addSimulator(FirmwareSimulator *simulator, const SerialPortEntry &form)
{
    QMutexLocker locker(&mutex);
    items << Item{QString(), simulator, form};
}

SerialPortEntry SimulatedPorts::linuxMachineForm()
{
    SerialPortEntry form;
    form.description = QStringLiteral("STM32 Virtual ComPort");
    form.manufacturer = QStringLiteral("STMicroelectronics");
    form.hasVendorIdentifier = true;
    form.vendorIdentifier = 0x0483;
    form.hasProductIdentifier = true;
    form.productIdentifier = 0x5740;
    return form;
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
        SerialPortEntry entry = item.form;
        // "/dev/pts/7" gives "7"; without a slash lastIndexOf is -1 and the whole path stays.
        entry.portName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        entry.systemLocation = path;
        ports << entry;
    }
    return ports;
}
