/*
 * Keeps the process parameters of one colour and moves them to and from JSON. Numbers read from a
 * file pass through toInt16, which other loaders share.
 */
#include "colorParam.h"

#include <QJsonValue>
#include <QString>

#include <cmath>
#include <limits>

namespace {
const QString KEY_SPEED = QStringLiteral("Speed");
const QString KEY_LASER_POWER = QStringLiteral("LaserPower");
const QString KEY_PROCESS_TIMES = QStringLiteral("ProccessTimes"); // spelling kept: stored files use it
const QString KEY_COLOR = QStringLiteral("Color");
const QString KEY_USE_TYPE = QStringLiteral("UseType");

} // namespace

// Files may hold anything; saturate instead of wrapping around.
qint16 toInt16(double v)
{
    // NaN fails both range tests below and would reach the cast, whose result is then undefined.
    if (std::isnan(v))
        return 0;
    // Truncating first keeps 32767.9 at 32767 and -0.5 at 0; 40000 is then cut to 32767.
    v = std::trunc(v);
    if (v < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    if (v > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    return static_cast<qint16>(v);
}

ColorParam::ColorParam(const QColor &color, qint16 speed, qint16 laserPower, int useType,
                       qint16 processTimes)
    : m_speed(speed)
    , m_laserPower(laserPower)
    , m_color(color)
    , m_useType(useType)
    , m_processTimes(processTimes)
{
}

void ColorParam::readJson(const QJsonObject &obj)
{
    m_speed = toInt16(obj.value(KEY_SPEED).toDouble(0));
    m_laserPower = toInt16(obj.value(KEY_LASER_POWER).toDouble(0));
    // Unlike the two values above, a pass count that is not whole is read as 0: 2.5 gives 0 here,
    // but 2 for the speed.
    m_processTimes = toInt16(obj.value(KEY_PROCESS_TIMES).toInt(0));
    QColor color;
    // A missing or unknown name leaves the colour invalid.
    color.setNamedColor(obj.value(KEY_COLOR).toString());
    m_color = color;
    m_useType = obj.value(KEY_USE_TYPE).toInt(0);
}

void ColorParam::writeJson(QJsonObject &obj) const
{
    obj.insert(KEY_SPEED, static_cast<int>(m_speed));
    obj.insert(KEY_LASER_POWER, static_cast<int>(m_laserPower));
    obj.insert(KEY_PROCESS_TIMES, static_cast<int>(m_processTimes));
    obj.insert(KEY_COLOR, m_color.name());
    obj.insert(KEY_USE_TYPE, m_useType);
}
