#ifndef SERIALPORTPROVIDER_H
#define SERIALPORTPROVIDER_H

#include <QList>
#include <QString>

class QSerialPortInfo;

// One serial port as the platform lists it.
struct SerialPortEntry {
    QString portName;
    QString systemLocation; // what the port is opened by; the name when empty
    QString description;

    static SerialPortEntry fromInfo(const QSerialPortInfo &info);
};

// Where the link learns which serial ports exist. The machine thread calls it,
// so implementations must be safe to call from there.
class SerialPortProvider
{
public:
    virtual ~SerialPortProvider();
    virtual QList<SerialPortEntry> availablePorts() const = 0;
};

// The ports of the operating system.
class SystemSerialPortProvider : public SerialPortProvider
{
public:
    QList<SerialPortEntry> availablePorts() const override;
};

#endif // SERIALPORTPROVIDER_H
