/*
 * Estimates the running time of a job text and delivers it as a clock time without holding up the
 * GUI thread. JobReader::read feeds one of two sinks: one keeps every record as text for
 * parseMoves and buildProcessLines, the other turns records into moves and adds up their times
 * while reading. Both routes time a move with moveSeconds, which needs the following move as well,
 * and end in wholeSeconds, so their number handling has to stay in step. ProcessTimeCalculator
 * sends the text to a worker in its own thread and gets the result back, both through queued
 * signals.
 */
#include "processTime.h"

#include "transfer/jobReader.h"

#include <QStringRef>
#include <QThread>

#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------
// ProcessLine

ProcessLine::ProcessLine() : type(0), speed(0), xDir(MOVE_DIRECTION_NONE), yDir(MOVE_DIRECTION_NONE)
{
}

// The directions come from exact comparison, so the smallest difference counts as movement: (0,0)
// to (10,0) gives X_PLUS and NONE for Y. moveSeconds compares them to find turns.
ProcessLine::ProcessLine(const QLineF &l, int t, int s) : line(l), type(t), speed(s)
{
    if (l.x1() < l.x2())
        xDir = MOVE_DIRECTION_X_PLUS;
    else if (l.x1() > l.x2())
        xDir = MOVE_DIRECTION_X_MINUS;
    else
        xDir = MOVE_DIRECTION_NONE;
    if (l.y1() < l.y2())
        yDir = MOVE_DIRECTION_Y_PLUS;
    else if (l.y1() > l.y2())
        yDir = MOVE_DIRECTION_Y_MINUS;
    else
        yDir = MOVE_DIRECTION_NONE;
}

// ---------------------------------------------------------------------------
// Reading the job text

namespace {

const int ORIGIN_FEED = 10000;

// Collects the records as texts.
struct RecordListSink {
    QList<QStringList> records;

    void origin()
    {
        records.append(QStringList{QStringLiteral("origin"), QStringLiteral("0"), QStringLiteral("0"),
                                   QStringLiteral("0"), QString::number(ORIGIN_FEED)});
    }
    void move(const QStringRef &label, const QStringRef &g, const QStringRef &x, const QStringRef &y, int feed,
              const JobReader::MoveContext &)
    {
        // Field order matters: buildProcessLines reads G, X, Y and feed back by index 1 to 4.
        records.append(QStringList{label.toString(), g.toString(), x.toString(), y.toString(), QString::number(feed)});
    }
    void raster(const QLatin1String &label, double x, double y, int feed, const JobReader::MoveContext &)
    {
        records.append(QStringList{QString(label), QStringLiteral("1"), QString::number(x, 'g', 6),
                                   QString::number(y, 'g', 6), QString::number(feed)});
    }
    void lineEnd(const JobReader::LineFacts &) {}
};

// A raster record's number as it reads back from its 6-digit text; raster rows
// repeat the same values, so the last one is kept.
class SixDigits
{
public:
    // Keeps the streamed total equal to the one from text records, where raster coordinates are
    // written with six digits: 123.4567 becomes 123.457 on both routes.
    double operator()(double v)
    {
        if (!m_valid || v != m_in || std::isnan(v)) {
            m_in = v;
            m_out = QString::number(v, 'g', 6).toDouble();
            m_valid = true;
        }
        return m_out;
    }

private:
    bool m_valid = false;
    double m_in = 0.0;
    double m_out = 0.0;
};

// Turns records into moves and sums them as they come; the last move only
// serves as the follower of the one before it.
struct SummingSink {
    bool havePoint = false;
    QPointF previous;
    bool havePending = false;
    ProcessLine pending;
    double total = 0.0;
    // One cache per axis, because a shared one would be overwritten by the other coordinate at
    // every point.
    SixDigits roundX, roundY;

    void add(const QPointF &point, int type, int speed)
    {
        if (havePoint) {
            const ProcessLine line(QLineF(previous, point), type, speed);
            // A move can be timed only once its follower is known. With points A, B, C, the
            // arrival of C times AB against BC, and BC then waits in pending.
            if (havePending)
                total += ProcessTimeEstimator::moveSeconds(pending, line);
            pending = line;
            havePending = true;
        }
        previous = point;
        havePoint = true;
    }
    void origin() { add(QPointF(0.0, 0.0), 0, ORIGIN_FEED); }
    void move(const QStringRef &, const QStringRef &g, const QStringRef &x, const QStringRef &y, int feed,
              const JobReader::MoveContext &)
    {
        add(QPointF(x.toDouble(), y.toDouble()), g.toInt(), feed);
    }
    void raster(const QLatin1String &, double x, double y, int feed, const JobReader::MoveContext &)
    {
        add(QPointF(roundX(x), roundY(y)), 1, feed);
    }
    void lineEnd(const JobReader::LineFacts &) {}
};

qint64 wholeSeconds(double total)
{
    // Far beyond anything the display shows; keeps the conversion defined.
    const double limit = 1e15;
    // Written as a negation so that NaN also gives 0. Fractions are cut off below, so 59.9 becomes
    // 59.
    if (!(total > 0.0))
        return 0;
    if (total >= limit)
        return qint64(limit);
    return qint64(total);
}

} // namespace

// ---------------------------------------------------------------------------
// ProcessTimeEstimator

ProcessTimeEstimator::ProcessTimeEstimator(const QString &gcode) : m_gcode(gcode), m_seekFeed(DEFAULT_SEEK_FEED)
{
}

QList<QStringList> ProcessTimeEstimator::parseMoves() const
{
    RecordListSink sink;
    JobReader::read(m_gcode, m_seekFeed, sink);
    return sink.records;
}

// A move takes its type and feed from the record it leads to; the starting record gives only the
// position. Missing or unreadable fields read as 0, and a feed of 0 later adds no time.
QList<ProcessLine> ProcessTimeEstimator::buildProcessLines(const QList<QStringList> &records)
{
    QList<ProcessLine> lines;
    if (records.size() < 2)
        return lines;
    lines.reserve(records.size() - 1);
    for (int i = 0; i + 1 < records.size(); ++i) {
        const QStringList &from = records.at(i);
        const QStringList &to = records.at(i + 1);
        const QLineF line(from.value(2).toDouble(), from.value(3).toDouble(), to.value(2).toDouble(),
                          to.value(3).toDouble());
        lines.append(ProcessLine(line, to.value(1).toInt(), to.value(4).toInt()));
    }
    return lines;
}

// Time at constant feed, plus tA when the next move turns. At 6000 mm/min v is 100 mm/s and tA is
// 0.2 s, so a 50 mm move takes 0.5 s, or 0.7 s before a turn.
double ProcessTimeEstimator::moveSeconds(const ProcessLine &move, const ProcessLine &next)
{
    // A feed of 0 or below cannot be timed; such a move adds nothing rather
    // than an infinite or negative time.
    if (move.getSpeed() <= 0)
        return 0.0;
    const double v = move.getSpeed() / 60.0;
    const double length = move.length();
    double tA = v / 500.0;
    // Moves shorter than v * tA get a smaller extra: at v = 100 that is below 20 mm, and 5 mm
    // gives 0.2 - 0.05 = 0.15 s. Both formulas agree at the limit, so the time does not jump
    // there.
    if (length != 0.0 && length < v * tA)
        tA = std::sqrt(4.0 * length / 500.0) - length / v;
    double t = length / v;
    double theta = move.angleTo(next);
    if (theta > 180.0)
        theta = 360.0 - theta;
    // Both tests count. A bend that keeps the direction on both axes, such as (1,1) followed by
    // (2,1), adds nothing, and neither does a neighbour without length, for which angleTo gives 0.
    if (theta != 0.0 && (move.getXDir() != next.getXDir() || move.getYDir() != next.getYDir()))
        t += tA;
    // One move with unusable coordinates must not turn the whole sum into NaN or infinity.
    return std::isfinite(t) ? t : 0.0;
}

qint64 ProcessTimeEstimator::estimateSeconds(const QList<ProcessLine> &lines)
{
    // The last move is never timed, so a single move gives 0.
    if (lines.size() < 2)
        return 0;
    double total = 0.0;
    for (int i = 0; i + 1 < lines.size(); ++i)
        total += moveSeconds(lines.at(i), lines.at(i + 1));
    return wholeSeconds(total);
}

qint64 ProcessTimeEstimator::estimateSeconds() const
{
    SummingSink sink;
    JobReader::read(m_gcode, m_seekFeed, sink);
    return wholeSeconds(sink.total);
}

// ---------------------------------------------------------------------------
// ProcessTimeCalculateBehavior

ProcessTimeCalculateBehavior::ProcessTimeCalculateBehavior(QObject *parent) : QObject(parent)
{
}

// Runs in the worker's thread through the queued connection; 3661 seconds are reported as
// 01:01:01.
void ProcessTimeCalculateBehavior::processStart(QString gcode)
{
    const qint64 seconds = ProcessTimeEstimator(gcode).estimateSeconds();
    // A day or more would wrap around on the clock face.
    const qint64 day = 24 * 60 * 60;
    const QTime time = seconds >= day ? QTime(23, 59, 59) : QTime(0, 0, 0, 0).addSecs(int(seconds));
    emit processFinished(time);
}

// ---------------------------------------------------------------------------
// ProcessTimeCalculator

ProcessTimeCalculator::ProcessTimeCalculator(QObject *parent)
    : QObject(parent), m_calculating(false), m_recalculateRequested(false), m_thread(new QThread),
      m_worker(new ProcessTimeCalculateBehavior)
{
    // The worker is created without a parent because Qt does not move an object that has one; the
    // destructor therefore deletes it by hand.
    m_worker->moveToThread(m_thread);
    connect(this, SIGNAL(calcurateStart(QString)), m_worker, SLOT(processStart(QString)), Qt::QueuedConnection);
    connect(m_worker, SIGNAL(processFinished(QTime)), this, SLOT(onCalculateFinished(QTime)), Qt::QueuedConnection);
    m_thread->start();
}

ProcessTimeCalculator::~ProcessTimeCalculator()
{
    m_thread->exit(0);
    // Blocks until a running estimate has returned, as exit only ends the event loop and does not
    // interrupt a slot.
    m_thread->wait();
    delete m_worker; // its thread has ended
    delete m_thread;
}

// Leaves the busy flag alone, which has to be set through setCalculating on the GUI thread.
void ProcessTimeCalculator::calculate(QString gcode)
{
    emit calcurateStart(gcode);
}

void ProcessTimeCalculator::onCalculateFinished(QTime time)
{
    // Cleared before the signals go out, so that directly connected slots already see the
    // calculator as idle.
    m_calculating = false;
    emit calcurateFinished(time);
    if (m_recalculateRequested) {
        emit callRecalcurateRequest();
        m_recalculateRequested = false;
    }
}
