#ifndef DEVICESPANS_H
#define DEVICESPANS_H

#include "transfer/imgHeader.h"

#include <QIODevice>

#include <vector>

// Spans of another device, read where they lie, one after the other: Qt's
// reader then sees a file that ends early (the first bytes only) or that
// lacks what lies between them.
class DeviceSpans : public QIODevice
{
public:
    struct ST_SPAN {
        qint64 from; // on the other device
        qint64 length;
    };
    DeviceSpans(QIODevice *device, std::vector<ST_SPAN> spans);
    // Its bytes from start on, without the ranges left out (from start).
    static std::vector<ST_SPAN> without(qint64 start, qint64 length,
                                         const std::vector<ST_IMG_HEADER::ST_RANGE> &leftOut);
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice *m_device;
    std::vector<ST_SPAN> m_spans;
    std::vector<qint64> m_starts;
    qint64 m_length = 0;
};

#endif // DEVICESPANS_H
