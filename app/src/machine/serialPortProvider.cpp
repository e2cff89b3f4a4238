#include "machine/serialPortProvider.h"

#include <QSerialPortInfo>

SerialPortEntry SerialPortEntry::fromInfo(const QSerialPortInfo &info)
{
    SerialPortEntry entry;
    entry.portName = info.portName();
    entry.systemLocation = info.systemLocation();
    entry.description = info.description();
    return entry;
}

SerialPortProvider::~SerialPortProvider() = default;

QList<SerialPortEntry> SystemSerialPortProvider::availablePorts() const
{
    QList<SerialPortEntry> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports << SerialPortEntry::fromInfo(info);
    return ports;
}
