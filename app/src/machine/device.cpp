#include "machine/device.h"

#include "machine/machineDebug.h"

#include <QDebug>

Device::Device(const SerialPortEntry &port, QObject *parent)
    : QSerialPort(parent)
{
    setPortName(port.systemLocation.isEmpty() ? port.portName : port.systemLocation);
    setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    setDataBits(QSerialPort::Data8);
    setParity(QSerialPort::NoParity);
    setStopBits(QSerialPort::OneStop);
    setFlowControl(QSerialPort::NoFlowControl);
    connect(this, SIGNAL(errorOccurred(QSerialPort::SerialPortError)),
            this, SLOT(onErrorOccurred(QSerialPort::SerialPortError)));
}

Device::~Device()
{
    MachineDebug::addDeviceLog(QStringLiteral("::::: Device delete"));
    if (isOpen())
        close();
}

QByteArray Device::readBytes(qint64 maxSize)
{
    if (broken) {
        if (isOpen())
            close();
        return QByteArray();
    }
    if (!isOpen())
        return QByteArray();
    return read(maxSize);
}

qint64 Device::writeBytes(const char *text)
{
    if (broken) {
        if (isOpen())
            close();
        return 0;
    }
    if (!isOpen())
        return -1;
    return write(text);
}

void Device::onErrorOccurred(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    // A port that cannot be opened is retried at every tick; the link logs
    // that once, with the reason, instead of every attempt here.
    if (!isOpen()
        && (error == QSerialPort::DeviceNotFoundError || error == QSerialPort::PermissionError
            || error == QSerialPort::OpenError))
        return;
    if (broken)
        return; // the port is gone and was said to be once
    qDebug() << QStringLiteral("!! Device Error Occurred ::") << error;
    // A port that vanished reports a resource error on some platforms and a
    // read error (end of file on the hung-up line) on others. It is closed at
    // once: a hung-up line stays readable, and Qt would report it again at
    // every turn of the thread's event loop until the next read.
    if (error == QSerialPort::ResourceError || error == QSerialPort::UnknownError
        || error == QSerialPort::ReadError) {
        broken = true;
        if (isOpen())
            close();
    }
}
