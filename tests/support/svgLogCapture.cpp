/*
 * Swaps in a Qt message handler that appends each message to a list shared by the whole process. A
 * handler is a plain function with no object to point to, hence the globals, and hence only one
 * capture may live at a time.
 */
#include "svgLogCapture.h"

#include <QMutex>
#include <QtGlobal>

namespace {
QMutex g_mutex;
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void captureHandler(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    QString text = msg;
    // The size test keeps a lone quote from counting as both ends.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        text = text.mid(1, text.size() - 2);
        text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    }
    QMutexLocker lock(&g_mutex);
    g_messages.append(text);
}
} // namespace

SvgLogCapture::SvgLogCapture()
{
    clear();
    g_previous = qInstallMessageHandler(captureHandler);
}

SvgLogCapture::~SvgLogCapture()
{
    qInstallMessageHandler(g_previous);
}

QStringList SvgLogCapture::messages() const
{
    QMutexLocker lock(&g_mutex);
    return g_messages;
}

bool SvgLogCapture::contains(const QString &text) const
{
    // Matches a whole message, not a part of one.
    return messages().contains(text);
}

void SvgLogCapture::clear()
{
    QMutexLocker lock(&g_mutex);
    g_messages.clear();
}
