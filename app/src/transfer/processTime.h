#ifndef PROCESSTIME_H
#define PROCESSTIME_H

#include <QLineF>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

class QThread;

// Direction of a move on one axis.
enum EN_MOVE_DIRECTION {
    MOVE_DIRECTION_NONE = 0,
    MOVE_DIRECTION_X_MINUS = 1,
    MOVE_DIRECTION_Y_MINUS = 2,
    MOVE_DIRECTION_Y_PLUS = 3,
    MOVE_DIRECTION_X_PLUS = 4
};

// One straight move of the head, in mm, with its feed in mm/min.
class ProcessLine
{
public:
    ProcessLine();
    ProcessLine(const QLineF &line, int type, int speed);

    QLineF getLine() const { return line; }
    int getXDir() const { return xDir; }
    int getYDir() const { return yDir; }
    int getSpeed() const { return speed; }
    int getType() const { return type; }
    qreal length() const { return line.length(); }
    qreal angleTo(const ProcessLine &other) const { return line.angleTo(other.line); }

private:
    QLineF line;
    int type;
    int speed;
    int xDir;
    int yDir;
};

// One estimate over one job text, which it reads back line by line.
class ProcessTimeEstimator
{
public:
    // Seek feed of G0 moves until the text sets one: the default seek speed.
    static const int DEFAULT_SEEK_FEED = 5500;

    explicit ProcessTimeEstimator(const QString &gcode);

    // Move records [label, G, X, Y, feed], starting and ending with the origin.
    QList<QStringList> parseMoves() const;
    // One move per pair of neighbouring records.
    static QList<ProcessLine> buildProcessLines(const QList<QStringList> &records);
    // Total travel time of the moves, whole seconds.
    static qint64 estimateSeconds(const QList<ProcessLine> &lines);
    // The same total for this estimator's text, computed on the fly without
    // holding the records or moves, so large raster jobs stay in small memory.
    qint64 estimateSeconds() const;

    // Time of one move given the move that follows it (acceleration on turns).
    static double moveSeconds(const ProcessLine &move, const ProcessLine &next);

private:
    QString m_gcode;
    int m_seekFeed;
};

// Runs estimates in the estimate thread.
class ProcessTimeCalculateBehavior : public QObject
{
    Q_OBJECT
public:
    explicit ProcessTimeCalculateBehavior(QObject *parent = nullptr);

public slots:
    void processStart(QString gcode);

signals:
    void processFinished(QTime time);
};

// The estimator's face on the GUI thread: owns the estimate thread and keeps the
// busy and re-run flags, which only the GUI thread touches.
class ProcessTimeCalculator : public QObject
{
    Q_OBJECT
public:
    explicit ProcessTimeCalculator(QObject *parent = nullptr);
    ~ProcessTimeCalculator() override;

    bool isCalculating() const { return m_calculating; }
    void setCalculating(bool calculating) { m_calculating = calculating; }
    void setRecalculateRequested(bool requested) { m_recalculateRequested = requested; }
    bool isRecalculateRequested() const { return m_recalculateRequested; }

    // Only emits calcurateStart, so it may be called from any thread.
    void calculate(QString gcode);

signals:
    void calcurateStart(QString gcode);
    void calcurateFinished(QTime time);
    void callRecalcurateRequest();

public slots:
    void onCalculateFinished(QTime time);

private:
    bool m_calculating;
    bool m_recalculateRequested;
    QThread *m_thread;
    ProcessTimeCalculateBehavior *m_worker;
};

#endif // PROCESSTIME_H
