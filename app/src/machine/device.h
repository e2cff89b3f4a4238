#ifndef DEVICE_H
#define DEVICE_H

#include "machine/serialPortProvider.h"

#include <QSerialPort>

// The serial port of the machine's controller: 115200 8N1, no flow control.
class Device : public QSerialPort
{
    Q_OBJECT
public:
    Device(const SerialPortEntry &port, QObject *parent);
    ~Device() override;

    // Both close a broken port and then return nothing.
    QByteArray readBytes(qint64 maxSize);
    qint64 writeBytes(const char *text); // writes up to the first zero byte

    bool isBroken() const { return broken; }

public slots:
    void onErrorOccurred(QSerialPort::SerialPortError error);

private:
    bool broken = false;
};

#endif // DEVICE_H
