#include "processTime.h"

#include <QStringRef>
#include <QThread>

#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------
// ProcessLine

ProcessLine::ProcessLine() : type(0), speed(0), xDir(MOVE_DIRECTION_NONE), yDir(MOVE_DIRECTION_NONE)
{
}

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

const int START_CUTTING_FEED = 6000;
const int ORIGIN_FEED = 10000;
const double OVERSCAN_MM = 5.0;

// The job's line patterns, matched by hand because a raster job has about a
// million lines. Each matcher gives exactly what the regular expression
// (searched anywhere in the line, greedy groups) would capture:
//   feed        [G](.+)[F](.+)
//   move        [G](.+)[X](.+)[Y](.+)
//   pitch       [G](.+)[P](.+)
//   row origin  [G][0]+[X](.+)[Y](.+)
//   row start   [G][8]\s[R][0]   and   [G][8]\s[R][1]
//   row data    [G][8]\s[D](.+)
struct Span {
    int pos = 0;
    int len = 0;
};

// What one forward pass over a line tells the matchers. A letter that ends the
// line cannot be followed by a group of at least one character, so the "last"
// positions only count letters with something after them.
struct LineFacts {
    int firstG = -1;
    int lastF = -1;
    int lastP = -1;
    int lastY = -1;
    bool hasX = false;
    bool hasG8 = false;
};

LineFacts scanLine(const QChar *s, int len)
{
    LineFacts f;
    for (int i = 0; i < len; ++i) {
        switch (s[i].unicode()) {
        case 'G':
            if (f.firstG < 0)
                f.firstG = i;
            if (i + 1 < len && s[i + 1].unicode() == '8')
                f.hasG8 = true;
            break;
        case 'F':
            if (i <= len - 2)
                f.lastF = i;
            break;
        case 'P':
            if (i <= len - 2)
                f.lastP = i;
            break;
        case 'Y':
            if (i <= len - 2)
                f.lastY = i;
            break;
        case 'X':
            f.hasX = true;
            break;
        default:
            break;
        }
    }
    return f;
}

// [G](.+)[letter](.+): the first G, and the last letter at least two after it.
bool matchLetterPair(int len, int firstG, int lastLetter, Span &cap1, Span &cap2)
{
    if (firstG < 0 || lastLetter < firstG + 2)
        return false;
    cap1.pos = firstG + 1;
    cap1.len = lastLetter - cap1.pos;
    cap2.pos = lastLetter + 1;
    cap2.len = len - cap2.pos;
    return true;
}

bool matchMove(const QChar *s, int len, const LineFacts &f, Span &cap0, Span caps[3])
{
    if (f.firstG < 0 || !f.hasX || f.lastY < f.firstG + 4)
        return false;
    int x = -1;
    for (int i = f.lastY - 2; i >= f.firstG + 2; --i) {
        if (s[i].unicode() == 'X') {
            x = i;
            break;
        }
    }
    if (x < 0)
        return false;
    cap0.pos = f.firstG;
    cap0.len = len - f.firstG;
    caps[0].pos = f.firstG + 1;
    caps[0].len = x - caps[0].pos;
    caps[1].pos = x + 1;
    caps[1].len = f.lastY - caps[1].pos;
    caps[2].pos = f.lastY + 1;
    caps[2].len = len - caps[2].pos;
    return true;
}

bool matchRowOrigin(const QChar *s, int len, const LineFacts &f, Span &cap1, Span &cap2)
{
    if (f.firstG < 0 || !f.hasX || f.lastY < 0)
        return false;
    for (int g = f.firstG; g < len; ++g) {
        if (s[g].unicode() != 'G')
            continue;
        int p = g + 1;
        while (p < len && s[p].unicode() == '0')
            ++p;
        if (p == g + 1 || p >= len || s[p].unicode() != 'X')
            continue;
        if (f.lastY < p + 2)
            return false; // later G's stand even further right
        cap1.pos = p + 1;
        cap1.len = f.lastY - cap1.pos;
        cap2.pos = f.lastY + 1;
        cap2.len = len - cap2.pos;
        return true;
    }
    return false;
}

// "G8", one blank character, then 'R' and digit; leftmost occurrence.
bool matchRowStart(const QChar *s, int len, char digit)
{
    for (int i = 0; i + 4 < len; ++i) {
        if (s[i].unicode() == 'G' && s[i + 1].unicode() == '8' && s[i + 2].isSpace()
            && s[i + 3].unicode() == 'R' && s[i + 4].unicode() == ushort(digit))
            return true;
    }
    return false;
}

// "G8", one blank character, 'D' and at least one character: the count of
// the characters after the D, or -1.
int matchRowData(const QChar *s, int len)
{
    for (int i = 0; i + 4 < len; ++i) {
        if (s[i].unicode() == 'G' && s[i + 1].unicode() == '8' && s[i + 2].isSpace()
            && s[i + 3].unicode() == 'D')
            return len - (i + 4);
    }
    return -1;
}

// Reads the job and hands every move record to the sink:
//   sink.origin(), sink.move(label, g, x, y, feed), sink.raster(label, x, y, feed)
template <class Sink>
void parseJob(const QString &text, int seekFeedStart, Sink &sink)
{
    int cuttingFeed = START_CUTTING_FEED;
    int seekFeed = seekFeedStart;
    double pitch = 0.0;
    double originX = 0.0;
    double rowY = 0.0;
    double rowStartY = 0.0;
    qint64 rowData = 0; // only the count of the row's pixel characters matters

    const QLatin1String forward("G8 R0");
    const QLatin1String reversed("G8 R1");

    sink.origin();
    const QChar *data = text.constData();
    const int size = text.size();
    int begin = 0;
    for (;;) {
        int end = text.indexOf(QLatin1Char('\n'), begin);
        if (end < 0)
            end = size;
        const QChar *s = data + begin;
        const int len = end - begin;
        const LineFacts f = scanLine(s, len);
        Span a, b;
        auto ref = [&](const Span &span) { return QStringRef(&text, begin + span.pos, span.len); };

        if (matchLetterPair(len, f.firstG, f.lastF, a, b)) {
            if (ref(a).toInt() == 1)
                cuttingFeed = ref(b).toInt();
            else
                seekFeed = ref(b).toInt();
        } else if (f.firstG >= 0) {
            Span cap0, caps[3];
            if (matchMove(s, len, f, cap0, caps)) {
                const QStringRef g = ref(caps[0]);
                sink.move(ref(cap0), g, ref(caps[1]), ref(caps[2]), g.toInt() == 1 ? cuttingFeed : seekFeed);
            }
            if (matchLetterPair(len, f.firstG, f.lastP, a, b))
                pitch = ref(b).toDouble();
            if (matchRowOrigin(s, len, f, a, b)) {
                originX = ref(a).toDouble();
                rowY = ref(b).toDouble();
                rowStartY = rowY;
            }
            if (f.hasG8) {
                if (matchRowStart(s, len, '0')) {
                    sink.raster(forward, originX - OVERSCAN_MM, rowY, cuttingFeed);
                    if (rowY != rowStartY) {
                        rowY += pitch;
                        sink.raster(forward, originX - OVERSCAN_MM, rowY, cuttingFeed);
                    }
                    // Also for the first row after a positioning move: what the row
                    // before it left would otherwise count into this row's width.
                    rowData = 0;
                }
                if (matchRowStart(s, len, '1')) {
                    const double endX = double(rowData) * pitch + originX + OVERSCAN_MM;
                    sink.raster(reversed, endX, rowY, cuttingFeed);
                    rowY += pitch;
                    sink.raster(reversed, endX, rowY, cuttingFeed);
                    rowData = 0;
                }
                const int count = matchRowData(s, len);
                if (count > 0)
                    rowData += count;
            }
        }
        if (end == size)
            break;
        begin = end + 1;
    }
    sink.origin();
}

// Collects the records as texts.
struct RecordListSink {
    QList<QStringList> records;

    void origin()
    {
        records.append(QStringList{QStringLiteral("origin"), QStringLiteral("0"), QStringLiteral("0"),
                                   QStringLiteral("0"), QString::number(ORIGIN_FEED)});
    }
    void move(const QStringRef &label, const QStringRef &g, const QStringRef &x, const QStringRef &y, int feed)
    {
        records.append(QStringList{label.toString(), g.toString(), x.toString(), y.toString(), QString::number(feed)});
    }
    void raster(const QLatin1String &label, double x, double y, int feed)
    {
        records.append(QStringList{QString(label), QStringLiteral("1"), QString::number(x, 'g', 6),
                                   QString::number(y, 'g', 6), QString::number(feed)});
    }
};

// A raster record's number as it reads back from its 6-digit text; raster rows
// repeat the same values, so the last one is kept.
class SixDigits
{
public:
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
    SixDigits roundX, roundY;

    void add(const QPointF &point, int type, int speed)
    {
        if (havePoint) {
            const ProcessLine line(QLineF(previous, point), type, speed);
            if (havePending)
                total += ProcessTimeEstimator::moveSeconds(pending, line);
            pending = line;
            havePending = true;
        }
        previous = point;
        havePoint = true;
    }
    void origin() { add(QPointF(0.0, 0.0), 0, ORIGIN_FEED); }
    void move(const QStringRef &, const QStringRef &g, const QStringRef &x, const QStringRef &y, int feed)
    {
        add(QPointF(x.toDouble(), y.toDouble()), g.toInt(), feed);
    }
    void raster(const QLatin1String &, double x, double y, int feed)
    {
        add(QPointF(roundX(x), roundY(y)), 1, feed);
    }
};

qint64 wholeSeconds(double total)
{
    // Far beyond anything the display shows; keeps the conversion defined.
    const double limit = 1e15;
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
    parseJob(m_gcode, m_seekFeed, sink);
    return sink.records;
}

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

double ProcessTimeEstimator::moveSeconds(const ProcessLine &move, const ProcessLine &next)
{
    // A feed of 0 or below cannot be timed; such a move adds nothing rather
    // than an infinite or negative time.
    if (move.getSpeed() <= 0)
        return 0.0;
    const double v = move.getSpeed() / 60.0;
    const double length = move.length();
    double tA = v / 500.0;
    if (length != 0.0 && length < v * tA)
        tA = std::sqrt(4.0 * length / 500.0) - length / v;
    double t = length / v;
    double theta = move.angleTo(next);
    if (theta > 180.0)
        theta = 360.0 - theta;
    if (theta != 0.0 && (move.getXDir() != next.getXDir() || move.getYDir() != next.getYDir()))
        t += tA;
    return std::isfinite(t) ? t : 0.0;
}

qint64 ProcessTimeEstimator::estimateSeconds(const QList<ProcessLine> &lines)
{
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
    parseJob(m_gcode, m_seekFeed, sink);
    return wholeSeconds(sink.total);
}

// ---------------------------------------------------------------------------
// ProcessTimeCalculateBehavior

ProcessTimeCalculateBehavior::ProcessTimeCalculateBehavior(QObject *parent) : QObject(parent)
{
}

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
    m_worker->moveToThread(m_thread);
    connect(this, SIGNAL(calcurateStart(QString)), m_worker, SLOT(processStart(QString)), Qt::QueuedConnection);
    connect(m_worker, SIGNAL(processFinished(QTime)), this, SLOT(onCalculateFinished(QTime)), Qt::QueuedConnection);
    m_thread->start();
}

ProcessTimeCalculator::~ProcessTimeCalculator()
{
    m_thread->exit(0);
    m_thread->wait();
    delete m_worker; // its thread has ended
    delete m_thread;
}

void ProcessTimeCalculator::calculate(QString gcode)
{
    emit calcurateStart(gcode);
}

void ProcessTimeCalculator::onCalculateFinished(QTime time)
{
    m_calculating = false;
    emit calcurateFinished(time);
    if (m_recalculateRequested) {
        emit callRecalcurateRequest();
        m_recalculateRequested = false;
    }
}
