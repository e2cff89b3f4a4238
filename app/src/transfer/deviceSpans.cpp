/*
 * Presents chosen stretches of another device as one continuous read-only device. The constructor
 * lays the spans end to end and notes where each begins in the joined data; readData turns the
 * current position back into a place on the other device, seeks and reads there. The device is
 * borrowed, so it must outlive this object.
 */
#include "deviceSpans.h"

#include <algorithm>

DeviceSpans::DeviceSpans(QIODevice *device, std::vector<ST_SPAN> spans)
    : m_device(device)
    , m_spans(std::move(spans))
{
    qint64 at = 0;
    for (const ST_SPAN &span : m_spans) {
        m_starts.push_back(at);
        at += span.length;
    }
    m_length = at;
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

std::vector<DeviceSpans::ST_SPAN> DeviceSpans::without(qint64 start, qint64 length,
                                                       const std::vector<ST_IMG_HEADER::ST_RANGE> &leftOut)
{
    std::vector<ST_SPAN> spans;
    qint64 at = 0;
    for (const ST_IMG_HEADER::ST_RANGE &range : leftOut) {
        // Ranges must come sorted by start. Leaving out 5 bytes at 10 from 30 bytes starting at
        // 100 gives {100, 10} and {115, 15}.
        if (std::min(range.start, length) > at)
            spans.push_back({start + at, std::min(range.start, length) - at});
        at = std::max(at, range.start + range.length);
    }
    if (at < length)
        spans.push_back({start + at, length - at});
    return spans;
}

qint64 DeviceSpans::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    qint64 at = pos();
    // The last span starting at or before at, counted from one.
    size_t i = size_t(std::upper_bound(m_starts.begin(), m_starts.end(), at) - m_starts.begin());
    while (done < maxSize && at < m_length && i > 0 && i <= m_spans.size()) {
        const ST_SPAN &span = m_spans[i - 1];
        const qint64 into = at - m_starts[i - 1];
        const qint64 n = std::min(maxSize - done, span.length - into);
        if (n <= 0) {
            ++i;
            continue;
        }
        if (!m_device->seek(span.from + into))
            return done > 0 ? done : -1;
        const qint64 got = m_device->read(data + done, n);
        if (got <= 0)
            return done > 0 ? done : got;
        done += got;
        at += got;
        if (got == n)
            ++i;
    }
    return done;
}
