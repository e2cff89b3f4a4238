#ifndef SERIALPORTPROVIDER_H
#define SERIALPORTPROVIDER_H

#include <QList>
#include <QString>

#include <memory>

class QSerialPortInfo;

// One serial port as the platform lists it.
struct SerialPortEntry {
    QString portName;
    QString systemLocation; // what the port is opened by; the name when empty
    QString description;    // Windows: the driver's text; Linux: the USB product string
    QString manufacturer;   // the USB maker string, where the platform reports it
    bool hasVendorIdentifier = false;
    quint16 vendorIdentifier = 0;
    bool hasProductIdentifier = false;
    quint16 productIdentifier = 0;

    static SerialPortEntry fromInfo(const QSerialPortInfo &info);
};

// USB identifiers of the virtual COM port of the machine's controller.
constexpr quint16 MACHINE_PORT_VENDOR_ID = 0x0483;
constexpr quint16 MACHINE_PORT_PRODUCT_ID = 0x5740;
extern const char *const MACHINE_PORT_MANUFACTURER; // "STMicroelectronics"

// Whether a listed port may be the machine's. Windows reports the driver's
// description, which must equal the given one; Linux reports the USB product
// string and the maker separately, so a port with the controller's vendor
// and product identifiers, or with that maker and a product string naming a
// virtual COM port, is a candidate too. The greeting decides what it is.
bool isMachinePortCandidate(const SerialPortEntry &port, const QString &description);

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

// What a link that is given no port listing looks at: the system's ports,
// unless a test has put a listing of its own in their place for the whole
// process (a child run of the program on a firmware stand-in). Safe from
// any thread.
std::shared_ptr<const SerialPortProvider> defaultSerialPortProvider();
void setDefaultSerialPortProvider(std::shared_ptr<const SerialPortProvider> provider);

#endif // SERIALPORTPROVIDER_H
