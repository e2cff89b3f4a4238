// What the firmware sends back: the received text cut into lines as the link
// cuts it, each parsed as a status line, then the progress rates.
#include "fuzzSupport.h"

#include "machine/serialManager.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SerialManager manager;
    const QByteArray text = FuzzSupport::bytes(data, size);
    for (const QByteArray &line : text.split('\n'))
        manager.processStatusLine(QString::fromUtf8(line));
    manager.status();
    manager.sendRate();
    manager.receiveRate();
    manager.takeFirmwareStop();
    return 0;
}
