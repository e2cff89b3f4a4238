#ifndef JOBREADER_H
#define JOBREADER_H

#include <QLatin1String>
#include <QString>
#include <QStringRef>

// The one reader of job texts: the time estimate and the machine link both
// read the moves of a job with it. It hands what it reads, line by line, to
// a sink:
//   sink.origin()                                   at the start and the end
//   sink.move(label, g, x, y, feed, context)        a line read as a move
//   sink.raster(label, x, y, feed, context)         a point of a raster row
//   sink.lineEnd(facts)                             after each line
// The line patterns are matched by hand because a raster job has about a
// million lines. Each matcher gives exactly what the regular expression
// (searched anywhere in the line, greedy groups) would capture:
//   feed        [G](.+)[F](.+)
//   move        [G](.+)[X](.+)[Y](.+)
//   pitch       [G](.+)[P](.+)
//   row origin  [G][0]+[X](.+)[Y](.+)
//   row start   [G][8]\s[R][0]   and   [G][8]\s[R][1]
//   row data    [G][8]\s[D](.+)
namespace JobReader {

const int START_CUTTING_FEED = 6000;
const double OVERSCAN_MM = 5.0;

enum Distance { DistanceUnknown, DistanceAbsolute, DistanceRelative };

// What the reader knows around a move besides the move itself.
struct MoveContext {
    Distance distance = DistanceUnknown; // as the text's own G90 and G91 set it
    bool feedFromText = false;           // the feed was set by a feed line of the text
};

struct Span {
    int pos = 0;
    int len = 0;
};

// What one forward pass over a line tells. A letter that ends the line
// cannot be followed by a group of at least one character, so the "last"
// positions only count letters with something after them.
struct LineFacts {
    int firstG = -1;
    int lastF = -1;
    int lastP = -1;
    int lastY = -1;
    bool hasX = false;
    bool hasG8 = false;
    // Beyond what the matchers use: whether the line may move the head in a
    // way no record tells.
    bool axisLetter = false;  // X, Y or Z anywhere
    bool startsWithM = false; // an M word first: its X and Y are parameters (M96)
    bool otherWord = false;   // a G word other than G0, G1, G8, G90 and G91, or letters in lower case
    bool setsAbsolute = false;
    bool setsRelative = false;
};

inline LineFacts scanLine(const QChar *s, int len)
{
    LineFacts f;
    bool seenLetter = false;
    for (int i = 0; i < len; ++i) {
        const ushort c = s[i].unicode();
        switch (c) {
        case 'G': {
            if (f.firstG < 0)
                f.firstG = i;
            if (i + 1 < len && s[i + 1].unicode() == '8')
                f.hasG8 = true;
            int number = 0;
            int digits = 0;
            for (int d = i + 1; d < len && digits < 4 && s[d].unicode() >= '0' && s[d].unicode() <= '9'; ++d, ++digits)
                number = number * 10 + (s[d].unicode() - '0');
            if (digits > 0 && number == 90)
                f.setsAbsolute = true;
            else if (digits > 0 && number == 91)
                f.setsRelative = true;
            else if (digits == 0 || (number != 0 && number != 1 && number != 8))
                f.otherWord = true;
            break;
        }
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
            f.axisLetter = true;
            break;
        case 'X':
            f.hasX = true;
            f.axisLetter = true;
            break;
        case 'Z':
            f.axisLetter = true;
            break;
        case 'g':
        case 'x':
        case 'y':
        case 'z':
            f.otherWord = true;
            break;
        case 'M':
        case 'm':
            if (!seenLetter)
                f.startsWithM = true;
            break;
        default:
            break;
        }
        if (!seenLetter && c > ' ')
            seenLetter = true;
    }
    return f;
}

// [G](.+)[letter](.+): the first G, and the last letter at least two after it.
inline bool matchLetterPair(int len, int firstG, int lastLetter, Span &cap1, Span &cap2)
{
    if (firstG < 0 || lastLetter < firstG + 2)
        return false;
    cap1.pos = firstG + 1;
    cap1.len = lastLetter - cap1.pos;
    cap2.pos = lastLetter + 1;
    cap2.len = len - cap2.pos;
    return true;
}

inline bool matchMove(const QChar *s, int len, const LineFacts &f, Span &cap0, Span caps[3])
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

inline bool matchRowOrigin(const QChar *s, int len, const LineFacts &f, Span &cap1, Span &cap2)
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
inline bool matchRowStart(const QChar *s, int len, char digit)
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
inline int matchRowData(const QChar *s, int len)
{
    for (int i = 0; i + 4 < len; ++i) {
        if (s[i].unicode() == 'G' && s[i + 1].unicode() == '8' && s[i + 2].isSpace()
            && s[i + 3].unicode() == 'D')
            return len - (i + 4);
    }
    return -1;
}

// Reads the job and hands every move record to the sink; the text is split
// at "\n", empty lines kept.
template <class Sink>
void read(const QString &text, int seekFeedStart, Sink &sink)
{
    int cuttingFeed = START_CUTTING_FEED;
    int seekFeed = seekFeedStart;
    bool cuttingFeedRead = false;
    bool seekFeedRead = false;
    Distance distance = DistanceUnknown;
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
        if (f.setsAbsolute != f.setsRelative)
            distance = f.setsAbsolute ? DistanceAbsolute : DistanceRelative;
        else if (f.setsAbsolute)
            distance = DistanceUnknown;
        Span a, b;
        auto ref = [&](const Span &span) { return QStringRef(&text, begin + span.pos, span.len); };

        if (matchLetterPair(len, f.firstG, f.lastF, a, b)) {
            if (ref(a).toInt() == 1) {
                cuttingFeed = ref(b).toInt();
                cuttingFeedRead = true;
            } else {
                seekFeed = ref(b).toInt();
                seekFeedRead = true;
            }
        } else if (f.firstG >= 0) {
            Span cap0, caps[3];
            if (matchMove(s, len, f, cap0, caps)) {
                const QStringRef g = ref(caps[0]);
                const bool cutting = g.toInt() == 1;
                MoveContext context;
                context.distance = distance;
                context.feedFromText = cutting ? cuttingFeedRead : seekFeedRead;
                sink.move(ref(cap0), g, ref(caps[1]), ref(caps[2]), cutting ? cuttingFeed : seekFeed, context);
            }
            if (matchLetterPair(len, f.firstG, f.lastP, a, b))
                pitch = ref(b).toDouble();
            if (matchRowOrigin(s, len, f, a, b)) {
                originX = ref(a).toDouble();
                rowY = ref(b).toDouble();
                rowStartY = rowY;
            }
            if (f.hasG8) {
                MoveContext context;
                context.distance = distance;
                context.feedFromText = cuttingFeedRead;
                if (matchRowStart(s, len, '0')) {
                    sink.raster(forward, originX - OVERSCAN_MM, rowY, cuttingFeed, context);
                    if (rowY != rowStartY) {
                        rowY += pitch;
                        sink.raster(forward, originX - OVERSCAN_MM, rowY, cuttingFeed, context);
                    }
                    // Also for the first row after a positioning move: what the row
                    // before it left would otherwise count into this row's width.
                    rowData = 0;
                }
                if (matchRowStart(s, len, '1')) {
                    const double endX = double(rowData) * pitch + originX + OVERSCAN_MM;
                    sink.raster(reversed, endX, rowY, cuttingFeed, context);
                    rowY += pitch;
                    sink.raster(reversed, endX, rowY, cuttingFeed, context);
                    rowData = 0;
                }
                const int count = matchRowData(s, len);
                if (count > 0)
                    rowData += count;
            }
        }
        sink.lineEnd(f);
        if (end == size)
            break;
        begin = end + 1;
    }
    sink.origin();
}

} // namespace JobReader

#endif // JOBREADER_H
