#include "machine/textEnd.h"

#include "transfer/jobReader.h"

#include <QDebug>

#include <cmath>

namespace {

// The time of each line's moves as the job reader gives them, counted only
// where the reader's moves surely are the head's: from a place the text set,
// under its own G90 or G91, at a feed of its own. What the text leaves
// unsaid counts nothing, so the sum stays below what the machine takes.
struct LineTimes {
    struct Entry {
        int line;
        double ms;
    };
    QVector<Entry> entries;
    int line = 0;
    bool moveOnLine = false;
    bool known = false; // where the head is, absolutely
    double atX = 0.0;
    double atY = 0.0;
    bool inRows = false; // the last point was a raster row's
    double rowX = 0.0;
    double rowY = 0.0;
    int rowLine = 0;

    void add(int at, double mm, int feed)
    {
        const double ms = mm / feed * 60000.0;
        if (!(ms > 0.0) || !std::isfinite(ms))
            return;
        if (!entries.isEmpty() && entries.last().line == at)
            entries.last().ms += ms;
        else
            entries.append(Entry{at, ms});
    }

    void origin() {} // the estimate's assumption of where the head starts, not the machine's

    void move(const QStringRef &, const QStringRef &g, const QStringRef &x, const QStringRef &y, int feed,
              const JobReader::MoveContext &context)
    {
        moveOnLine = true;
        bool gRead = false;
        bool xRead = false;
        bool yRead = false;
        const int number = g.toInt(&gRead);
        const double toX = x.toDouble(&xRead);
        const double toY = y.toDouble(&yRead);
        const bool wasInRows = inRows;
        inRows = false;
        if (!gRead || (number != 0 && number != 1) || !xRead || !yRead
            || context.distance == JobReader::DistanceUnknown) {
            known = false;
            return;
        }
        const bool timed = context.feedFromText && feed > 0;
        if (context.distance == JobReader::DistanceRelative) {
            if (timed)
                add(line, std::hypot(toX, toY), feed);
            known = false; // the firmware sums relative moves in steps of its own
            return;
        }
        // After raster rows the head stands where their run-out took it.
        if (known && !wasInRows && timed)
            add(line, std::hypot(toX - atX, toY - atY), feed);
        known = true;
        atX = toX;
        atY = toY;
    }

    // A row's sweep, from its start to the next row's start at the same
    // height, is run from the line that starts it, run-up and run-out
    // included. The step to the next row and the way into the first are the
    // firmware's to take; they count nothing.
    void raster(const QLatin1String &, double x, double y, int feed, const JobReader::MoveContext &context)
    {
        if (inRows && y == rowY && x != rowX && context.feedFromText && feed > 0)
            add(rowLine, std::fabs(x - rowX), feed);
        inRows = true;
        rowX = x;
        rowY = y;
        rowLine = line;
        known = false;
    }

    void lineEnd(const JobReader::LineFacts &facts)
    {
        // A line that may move the head in a way no record tells.
        if (facts.otherWord || (!moveOnLine && facts.axisLetter && !facts.startsWithM)) {
            known = false;
            inRows = false;
        }
        moveOnLine = false;
        ++line;
    }
};

} // namespace

qint64 TextEnd::hundredths(double mm)
{
    if (std::isnan(mm))
        return 0;
    return std::llround(qBound(-1.0e15, mm * 100.0, 1.0e15));
}

void TextEnd::begin(const QString &text)
{
    lines = 0;
    times.clear();
    answeredLines = 0;
    nextTime = 0;
    timeLeftMs = 0.0;
    earliestEnd = 0;
    endKnown = false;
    warned = false;
    // Whether the head stands is judged from polls answered after this text came.
    restPolls = 0;
    if (text.isEmpty())
        return;
    lines = text.count(QLatin1Char('\n')) + 1;
    // No feed is taken for granted: the machine keeps what earlier texts set.
    LineTimes reader;
    JobReader::read(text, 0, reader);
    times.reserve(reader.entries.size());
    for (const LineTimes::Entry &entry : qAsConst(reader.entries)) {
        const double ms = entry.ms * moveTimeShare;
        if (!(ms > 0.0))
            continue;
        times.append(LineTime{entry.line, ms});
        timeLeftMs += ms;
    }
    endKnown = reader.known;
    if (endKnown) {
        endAtX = hundredths(reader.atX);
        endAtY = hundredths(reader.atY);
    }
}

void TextEnd::clear()
{
    begin(QString());
    held = false;
    standingKnown = false;
}

void TextEnd::written()
{
    standingKnown = false;
    restPolls = 0;
}

double TextEnd::movesFromLineMs(int line) const
{
    double ms = 0.0;
    for (const LineTime &time : times) {
        if (time.line >= line)
            ms += time.ms;
    }
    return ms;
}

void TextEnd::answered(int count, qint64 now)
{
    count = qMin(count, lines);
    if (count <= answeredLines)
        return;
    // Of the lines answered now the first has the most of the text after it:
    // the controller took it no later than now, and its moves and those of
    // every later line run one after the other from then on.
    while (nextTime < times.size() && times.at(nextTime).line < answeredLines) {
        timeLeftMs -= times.at(nextTime).ms;
        ++nextTime;
    }
    earliestEnd = qMax(earliestEnd, now + qint64(qMax(0.0, timeLeftMs)));
    answeredLines = count;
}

bool TextEnd::nearEnd(qint64 x, qint64 y) const
{
    return !endKnown || (qAbs(x - endAtX) <= endPointTolerance && qAbs(y - endAtY) <= endPointTolerance);
}

void TextEnd::statusRead(const Reading &reading, qint64 now)
{
    held = reading.held;
    if (reading.hasPosition)
        noteStanding(reading, now);
    noteRest(reading, now);
}

// The firmware prints the position in hundredths and a standing head's
// position does not change at all: any change of the printed value is a
// move, however small (0.09 after 0.08 too). A held head stands for a while
// and then goes on: its standing says nothing.
void TextEnd::noteStanding(const Reading &reading, qint64 now)
{
    if (reading.held) {
        standingKnown = false;
        return;
    }
    if (!standingKnown || reading.x != standingX || reading.y != standingY || now - lastPositionMs > sampleGapMs) {
        standingKnown = true;
        standingX = reading.x;
        standingY = reading.y;
        standingSinceMs = now;
    }
    lastPositionMs = now;
}

// Only a poll's answer tells where the head is at a known time: it was
// taken between the poll's writing and its reading, however late that is.
// An answer to a line says that the controller took a move. Polls written
// before the moves could have run say nothing of their end.
void TextEnd::noteRest(const Reading &reading, qint64 now)
{
    if (!reading.pollAnswer || !reading.hasPosition || reading.held || reading.pollWrittenMs < earliestEnd) {
        restPolls = 0;
        return;
    }
    const bool inRow = restPolls > 0 && reading.x == restX && reading.y == restY && now - restLastPollMs <= sampleGapMs;
    if (!inRow) {
        restPolls = 0;
        restX = reading.x;
        restY = reading.y;
        restFirstReadMs = now;
    }
    ++restPolls;
    restLastPollMs = reading.pollWrittenMs;
}

bool TextEnd::isOver()
{
    // The span counts from the latest the first position can have been taken
    // to the earliest the last one can: late or bunched reads only shorten it.
    const qint64 span = restLastPollMs - restFirstReadMs;
    if (held || restPolls < restPollsNeeded || span < restSpanMs)
        return false;
    if (nearEnd(restX, restY))
        return true;
    if (span < awayFromEndWaitMs)
        return false;
    if (!warned) {
        warned = true;
        qWarning() << QStringLiteral("The head stands at X%1 Y%2, not at the text's end X%3 Y%4; the text is taken as done.")
                          .arg(restX / 100.0, 0, 'f', 2)
                          .arg(restY / 100.0, 0, 'f', 2)
                          .arg(endAtX / 100.0, 0, 'f', 2)
                          .arg(endAtY / 100.0, 0, 'f', 2);
    }
    return true;
}

bool TextEnd::hasStoodFor(qint64 waitMs) const
{
    if (held || !standingKnown)
        return false;
    const qint64 stood = lastPositionMs - qMax(standingSinceMs, earliestEnd);
    return stood >= (nearEnd(standingX, standingY) ? waitMs : qMax<qint64>(waitMs, awayFromEndWaitMs));
}

qint64 TextEnd::standingMs() const
{
    return standingKnown ? lastPositionMs - standingSinceMs : 0;
}
