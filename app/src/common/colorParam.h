#ifndef COLORPARAM_H
#define COLORPARAM_H

#include <QColor>
#include <QJsonObject>
#include <QtGlobal>

// What a colour of an artwork is processed for.
enum EN_USE_TYPE {
    USE_TYPE_ENGRAVE = 0,
    USE_TYPE_CUT = 1
};

// Process parameters of one colour of one artwork item: head speed (mm/min),
// laser power (percent), passes (0 leaves the colour out) and use type.
class ColorParam
{
public:
    explicit ColorParam(const QColor &color = QColor(Qt::black), qint16 speed = 3000,
                        qint16 laserPower = 100, int useType = USE_TYPE_ENGRAVE,
                        qint16 processTimes = 1);

    void readJson(const QJsonObject &obj);
    void writeJson(QJsonObject &obj) const;

    qint16 getSpeed() const { return m_speed; }
    void setSpeed(qint16 speed) { m_speed = speed; }
    qint16 getLaserPower() const { return m_laserPower; }
    void setLaserPower(qint16 power) { m_laserPower = power; }
    QColor getColor() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    int getUseType() const { return m_useType; }
    void setUseType(int useType) { m_useType = useType; }
    qint16 getProcessTimes() const { return m_processTimes; }
    void setProcessTimes(qint16 times) { m_processTimes = times; }

private:
    qint16 m_speed;
    qint16 m_laserPower;
    QColor m_color;
    int m_useType;
    qint16 m_processTimes;
};

// A number from a file as a 16-bit machine value: truncated, saturated, NaN as 0.
qint16 toInt16(double v);

#endif // COLORPARAM_H
