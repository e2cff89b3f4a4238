/*
 * Turns the ports Qt lists into plain entries and judges from an entry's fields alone, without
 * opening the port, whether it may be the machine's. One provider is shared by the whole process:
 * a mutex guards it, the first request creates it, and it serves until another is set.
 */
#include "machine/serialPortProvider.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSerialPortInfo>

namespace {
QMutex defaultProviderMutex;
std::shared_ptr<const SerialPortProvider> defaultProvider;
} // namespace

const char *const MACHINE_PORT_MANUFACTURER = "STMicroelectronics";

SerialPortEntry SerialPortEntry::fromInfo(const QSerialPortInfo &info)
{
    SerialPortEntry entry;
    entry.portName = info.portName();
    entry.systemLocation = info.systemLocation();
    entry.description = info.description();
    entry.manufacturer = info.manufacturer();
    // Kept beside the number, since a 0 alone would not tell a missing identifier from a reported
    // one.
    entry.hasVendorIdentifier = info.hasVendorIdentifier();
    entry.vendorIdentifier = info.vendorIdentifier();
    entry.hasProductIdentifier = info.hasProductIdentifier();
    entry.productIdentifier = info.productIdentifier();
    return entry;
}

bool isMachinePortCandidate(const SerialPortEntry &port, const QString &description)
{
    // Exact and case-sensitive; an empty description matches every port that reports none.
    if (port.description == description)
        return true;
    if (port.hasVendorIdentifier && port.hasProductIdentifier && port.vendorIdentifier == MACHINE_PORT_VENDOR_ID
        && port.productIdentifier == MACHINE_PORT_PRODUCT_ID)
        return true;
    // The controller's product string varies with its USB stack ("STM32
    // Virtual ComPort", "Virtual COM Port"); udev may give blanks as "_".
    static const QRegularExpression virtualComPort(QStringLiteral("virtual[\\s_]*com[\\s_]*port"),
                                                   QRegularExpression::CaseInsensitiveOption);
    // The maker must match whole, the pattern anywhere: "STM32_Virtual_ComPort" passes, as
    // separators may be blanks, underscores or absent.
    return port.manufacturer.trimmed().compare(QLatin1String(MACHINE_PORT_MANUFACTURER), Qt::CaseInsensitive) == 0
           && virtualComPort.match(port.description).hasMatch();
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

std::shared_ptr<const SerialPortProvider> defaultSerialPortProvider()
{
    QMutexLocker lock(&defaultProviderMutex);
    // Also the case after a null provider was set: the system's ports come back.
    if (!defaultProvider)
        defaultProvider = std::make_shared<SystemSerialPortProvider>();
    return defaultProvider;
}

void setDefaultSerialPortProvider(std::shared_ptr<const SerialPortProvider> provider)
{
    QMutexLocker lock(&defaultProviderMutex);
    // The old provider may be destroyed here under the non-recursive lock, so its destructor must
    // not call these two functions.
    defaultProvider = std::move(provider);
}
