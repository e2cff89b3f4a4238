#ifndef HEADERBYTES_H
#define HEADERBYTES_H

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <climits>

// The device's bytes by position from where it stood, read a block at a time,
// as the header readers of every format walk them; every read is checked
// against the end of the data. Puts the device back where it was.
class HeaderBytes
{
public:
    explicit HeaderBytes(QIODevice *device)
        : m_device(device)
        , m_start(device->pos())
    {
    }
    ~HeaderBytes() { m_device->seek(m_start); }
    HeaderBytes(const HeaderBytes &) = delete;
    HeaderBytes &operator=(const HeaderBytes &) = delete;

    bool u8(qint64 at, quint32 &v)
    {
        if (at < 0 || !load(at))
            return false;
        v = uchar(m_block.at(int(at - m_blockAt)));
        return true;
    }
    bool u16(qint64 at, bool bigEndian, quint32 &v)
    {
        quint32 a = 0, b = 0;
        if (!u8(at, a) || !u8(at + 1, b))
            return false;
        v = bigEndian ? (a << 8 | b) : (b << 8 | a);
        return true;
    }
    bool u32(qint64 at, bool bigEndian, quint32 &v)
    {
        quint32 a = 0, b = 0;
        if (!u16(at, bigEndian, a) || !u16(at + 2, bigEndian, b))
            return false;
        v = bigEndian ? (a << 16 | b) : (b << 16 | a);
        return true;
    }
    // Offsets and counts beyond any file are held at 2^62, so that adding to
    // them cannot overflow.
    bool u64(qint64 at, bool bigEndian, quint64 &v)
    {
        quint32 a = 0, b = 0;
        if (!u32(at, bigEndian, a) || !u32(at + 4, bigEndian, b))
            return false;
        v = bigEndian ? (quint64(a) << 32 | b) : (quint64(b) << 32 | a);
        v = std::min<quint64>(v, quint64(1) << 62);
        return true;
    }
    // Where the next byte c lies from at on and before end, or -1 when there is none.
    qint64 find(qint64 at, char c, qint64 end = LLONG_MAX)
    {
        for (; at >= 0 && at < end && load(at); at = m_blockAt + m_block.size()) {
            const int found = m_block.indexOf(c, int(at - m_blockAt));
            if (found >= 0)
                return m_blockAt + found < end ? m_blockAt + found : -1;
        }
        return -1;
    }
    // Up to n bytes from at on, as the device holds them.
    QByteArray read(qint64 at, qint64 n)
    {
        if (at < 0 || n <= 0 || !m_device->seek(m_start + at))
            return QByteArray();
        return m_device->read(n);
    }
    // The bytes from where the device stood to its end.
    qint64 length() const { return m_device->size() - m_start; }
    QIODevice *device() const { return m_device; }
    qint64 start() const { return m_start; }
    bool startsWith(const char *magic, int length)
    {
        for (int i = 0; i < length; ++i) {
            quint32 v = 0;
            if (!u8(i, v) || char(v) != magic[i])
                return false;
        }
        return true;
    }

private:
    static constexpr qint64 BLOCK = 4096;

    bool load(qint64 at)
    {
        if (m_blockAt >= 0 && at >= m_blockAt && at < m_blockAt + m_block.size())
            return true;
        const qint64 from = at - at % BLOCK;
        if (m_start + from >= m_device->size() || !m_device->seek(m_start + from))
            return false;
        m_block = m_device->read(BLOCK);
        m_blockAt = from;
        return at < m_blockAt + m_block.size();
    }

    QIODevice *m_device;
    qint64 m_start;
    QByteArray m_block;
    qint64 m_blockAt = -1;
};

// Sides as QImage holds them: 1 to INT_MAX.
inline bool validSize(qint64 w, qint64 h)
{
    return w > 0 && h > 0 && w <= INT_MAX && h <= INT_MAX;
}

inline qint64 ceilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

#endif // HEADERBYTES_H
