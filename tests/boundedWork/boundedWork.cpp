// The work of the bounded regression tests, run as a process of its own so
// that its time and memory are its own (see tests/support/boundedRun.h).
// Prints one result line; exits 0 when the work ran. Its own peak resident
// memory, in kB, goes to descriptor PEAK_FD after the work, when that is open.
//   boundedWork svg-gcode FILE      loads an SVG file, G-code at its own size: entry count
//   boundedWork svg-load FILE       loads an SVG file: "loaded" or "refused"
//   boundedWork raster-load FILE    loads a raster file, its G-code: width height entry count,
//                                   or when the file is not loaded "refused" and why: "too
//                                   large W x H", "format NAME" (or "format" unnamed; of a
//                                   kind its English text)
//   boundedWork raster-job FILE     as raster-load, with the G-code's checksum for its count:
//                                   what tells two files that engrave alike
//   boundedWork raster-data FILE    reads the file's bytes as a raster item's stored
//                                   image data: width height and a checksum of its
//                                   G-code, or "refused"
//   boundedWork raster-browser FILE reads the file's bytes as a browser project's
//                                   picture is read: width height and a checksum of its
//                                   pixels in 32-bit colour, or "refused"
#include "../support/boundedRun.h"
#include "common/colorParam.h"
#include "transfer/imgParser.h"
#include "transfer/svgParser.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

#include <unistd.h>

namespace {
QByteArray checksum(const QStringList &job)
{
    return QCryptographicHash::hash(job.join(QString()).toLatin1(), QCryptographicHash::Sha1).toHex();
}

// VmHWM: the high-water mark of this process since its exec, so what the
// process that started it held is not counted.
QByteArray peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0);
    }
    return QByteArray();
}

int work(const QString &what, const QString &path);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const int status = work(args.at(1), args.at(2));
    const QByteArray peak = peakKb() + '\n';
    if (write(TestSupport::PEAK_FD, peak.constData(), size_t(peak.size())) < 0) {
        // Run by hand, with no descriptor to report to.
    }
    return status;
}

namespace {
int work(const QString &what, const QString &path)
{
    ColorParam black;
    const QList<ColorParam *> params{&black};
    QTextStream out(stdout);
    if (what == QLatin1String("svg-gcode")) {
        SvgParser parser;
        if (!parser.loadFile(path))
            return 1;
        out << parser.createGCode(1, 0, 0, 1, 0, 0, params).size() << '\n';
        return 0;
    }
    if (what == QLatin1String("svg-load")) {
        SvgParser parser;
        out << (parser.loadFile(path) ? "loaded" : "refused") << '\n';
        return 0;
    }
    if (what == QLatin1String("raster-load") || what == QLatin1String("raster-job")) {
        ImgParser parser(0);
        if (!parser.loadFile(path)) {
            const ImgParser::ST_LOAD_REFUSAL &refusal = parser.getLoadRefusal();
            QString format = QString::fromLatin1(refusal.format);
            if (!refusal.kind.isEmpty()) {
                format = QString::fromLatin1(refusal.kind);
                if (format.contains(QLatin1String("%1")))
                    format = format.arg(refusal.kindNumber);
            }
            out << "refused";
            if (refusal.reason == ImgParser::LOAD_REFUSAL_TOO_LARGE)
                out << " too large " << refusal.size.width() << " x " << refusal.size.height();
            else if (refusal.reason == ImgParser::LOAD_REFUSAL_FORMAT)
                out << " format" << (format.isEmpty() ? "" : " ") << format;
            out << '\n';
            return 0;
        }
        const QStringList job = parser.createGCode(1, 0, 0, 1, 0, 0, params);
        out << parser.getWidth() << ' ' << parser.getHeight() << ' ';
        if (what == QLatin1String("raster-job"))
            out << checksum(job) << '\n';
        else
            out << job.size() << '\n';
        return 0;
    }
    if (what == QLatin1String("raster-data")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QJsonObject obj{{QStringLiteral("ImageData"), QString::fromLatin1(file.readAll().toBase64())}};
        ImgParser parser(0);
        if (parser.readData(obj) != 0)
            out << "refused\n";
        else
            out << parser.getWidth() << ' ' << parser.getHeight() << ' '
                << checksum(parser.createGCode(1, 0, 0, 1, 0, 0, params)) << '\n';
        return 0;
    }
    if (what == QLatin1String("raster-browser")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        QBuffer buffer;
        buffer.setData(file.readAll());
        buffer.open(QIODevice::ReadOnly);
        QImage image;
        if (!ImgParser::readImage(&buffer, "PNG", image)) {
            out << "refused\n";
        } else {
            const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
            out << image.width() << ' ' << image.height() << ' '
                << QCryptographicHash::hash(QByteArray(reinterpret_cast<const char *>(argb.constBits()),
                                                       int(argb.sizeInBytes())),
                                            QCryptographicHash::Sha1)
                       .toHex()
                << '\n';
        }
        return 0;
    }
    return 2;
}
} // namespace
