#ifndef SVGLOGCAPTURE_H
#define SVGLOGCAPTURE_H

#include <QString>
#include <QStringList>

// Collects the texts of the messages logged while it lives (the surrounding
// quotes of the stream form removed), so tests can look for exact texts.
class SvgLogCapture
{
public:
    SvgLogCapture();
    ~SvgLogCapture();
    SvgLogCapture(const SvgLogCapture &) = delete;
    SvgLogCapture &operator=(const SvgLogCapture &) = delete;

    QStringList messages() const;
    bool contains(const QString &text) const;
    void clear();
};

#endif // SVGLOGCAPTURE_H
