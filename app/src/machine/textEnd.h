#ifndef TEXTEND_H
#define TEXTEND_H

#include <QString>
#include <QVector>

// When a text sent to the machine is over. A busy controller answers a line
// when its planner takes it, long before the move is made, so answers alone
// say little: the text is over only once its moves could have run (a lower
// bound of their end from the answers and the moves' lengths at their
// feeds, without acceleration) and the polls after that have found the head
// at rest, where the text leaves it when the text tells. The same readings
// decide when answers still owed will not come. Fed by the serial link with
// what it queued, what was answered and the status lines; the times are the
// link's clock, in milliseconds.
class TextEnd
{
public:
    // Positions further apart than this say nothing of what the head did
    // between them: standing still is measured afresh from the later one.
    static constexpr int sampleGapMs = 2000;
    // At rest: this many answered polls in a row at one place, over at least
    // this long. A head that comes back over its path is at the same place
    // now and then, and two polls may meet it there.
    static constexpr int restPollsNeeded = 3;
    static constexpr int restSpanMs = 1500;
    // How far (hundredths of a millimetre, as the firmware prints them) the
    // head at rest may lie from where the text ends: half a motor step and
    // the print's rounding.
    static constexpr int endPointTolerance = 5;
    // A head at rest elsewhere than where the text ends is taken as done only
    // after this long, so that a person's short hold of the head is no end;
    // it keeps a firmware that counts positions otherwise from holding the
    // text open for ever.
    static constexpr int awayFromEndWaitMs = 60000;

    // One status line as read.
    struct Reading {
        bool hasPosition = false;
        qint64 x = 0; // hundredths of a millimetre
        qint64 y = 0;
        bool held = false;        // a letter that stops the head: door open, power off, stop request
        bool pollAnswer = false;  // it answers a poll that was the only answer owed
        qint64 pollWrittenMs = 0; // when that poll was written
    };

    // How much of their time at their feeds the controller's moves take at
    // least (see ST_SERIAL_TIMING::moveTimeShare); for the texts begun after.
    void setMoveTimeShare(double share) { moveTimeShare = share; }
    // A text queued to go out: its lines as they are written, joined by
    // newlines, without the last. An empty text has no moves.
    void begin(const QString &text);
    // Forgets the text and every reading: a port opened or lost, a restart.
    void clear();
    // Text was written: whether the head stands is judged afresh.
    void written();
    // How many lines of the text are answered, counted when read at now.
    void answered(int lines, qint64 now);
    void statusRead(const Reading &reading, qint64 now);

    // With every line answered: the text is over. Logs once when the head
    // was taken as done away from where the text ends.
    bool isOver();
    // The head has stood, not held and since its moves could have run, for
    // waitMs where the text ends (or where it may end), or for
    // awayFromEndWaitMs elsewhere: answers still owed will not come.
    bool hasStoodFor(qint64 waitMs) const;
    // How long the head has stood still, not held, in the status lines read
    // since text was last written; 0 while that is unknown.
    qint64 standingMs() const;

    // The earliest the text's moves can be done, from the answers so far; 0
    // before the first.
    qint64 earliestEndMs() const { return earliestEnd; }
    bool isEndKnown() const { return endKnown; }
    qint64 endX() const { return endAtX; }
    qint64 endY() const { return endAtY; }
    int lineCount() const { return lines; }
    // Milliseconds of moves of the text that come at or after a line.
    double movesFromLineMs(int line) const;

    // A position as the firmware prints it, in whole hundredths of a millimetre.
    static qint64 hundredths(double mm);

private:
    struct LineTime {
        int line;
        double ms;
    };

    bool nearEnd(qint64 x, qint64 y) const;
    void noteStanding(const Reading &reading, qint64 now);
    void noteRest(const Reading &reading, qint64 now);

    double moveTimeShare = 1.0;

    // The text
    int lines = 0;
    QVector<LineTime> times; // lines whose moves take time, in order
    int answeredLines = 0;
    int nextTime = 0;        // the first of times at or after answeredLines
    double timeLeftMs = 0.0; // the moves from there on
    qint64 earliestEnd = 0;
    bool endKnown = false;
    qint64 endAtX = 0;
    qint64 endAtY = 0;
    bool warned = false;

    // The head as the status lines show it.
    bool held = false;
    bool standingKnown = false; // a position came since text was last written
    qint64 standingX = 0;
    qint64 standingY = 0;
    qint64 standingSinceMs = 0; // when the head was first seen where it stands
    qint64 lastPositionMs = 0;
    int restPolls = 0;          // answered polls in a row at restX, restY
    qint64 restX = 0;
    qint64 restY = 0;
    qint64 restFirstReadMs = 0; // when the first of them was read: it was taken before
    qint64 restLastPollMs = 0;  // when the poll of the last was written: it was taken after
};

#endif // TEXTEND_H
