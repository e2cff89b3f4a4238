// Reading SVG path data (the grammar of the "d" attribute) into path elements.
#include "transfer/svgPath.h"

#include <QDebug>

namespace {

// Path text is scanned into tokens, one letter or one number each, and readPath turns them into
// path elements in absolute px. loadPath drives this through SvgPathTokens, which holds a single
// token of lookahead and converts its number at most once; tokenizePath, pathGetNextCmd and
// pathGetNextNum do the same work on a list of strings. Both roads share the command table below
// and must cut the text at the same places, so a change to the number or arc-flag rules in scan
// has to be repeated in tokenizePath. Malformed text ends reading with false, and elements read
// before that point stay in the record.
struct CommandLetter {
    char letter;
    EN_SVG_PATH_ELE type;
    EN_SVG_PATH_VALUE value;
};

// The case of the letter carries the absolute/relative choice, so each command needs two rows. For
// Z the two rows act alike, since closing takes no numbers.
const CommandLetter kCommands[] = {
    {'M', SVG_PATH_ELE_M, SVG_PATH_VALUE_ABSOLUTE}, {'m', SVG_PATH_ELE_M, SVG_PATH_VALUE_RELATIVE},
    {'Z', SVG_PATH_ELE_Z, SVG_PATH_VALUE_ABSOLUTE}, {'z', SVG_PATH_ELE_Z, SVG_PATH_VALUE_RELATIVE},
    {'L', SVG_PATH_ELE_L, SVG_PATH_VALUE_ABSOLUTE}, {'l', SVG_PATH_ELE_L, SVG_PATH_VALUE_RELATIVE},
    {'H', SVG_PATH_ELE_H, SVG_PATH_VALUE_ABSOLUTE}, {'h', SVG_PATH_ELE_H, SVG_PATH_VALUE_RELATIVE},
    {'V', SVG_PATH_ELE_V, SVG_PATH_VALUE_ABSOLUTE}, {'v', SVG_PATH_ELE_V, SVG_PATH_VALUE_RELATIVE},
    {'C', SVG_PATH_ELE_C, SVG_PATH_VALUE_ABSOLUTE}, {'c', SVG_PATH_ELE_C, SVG_PATH_VALUE_RELATIVE},
    {'S', SVG_PATH_ELE_S, SVG_PATH_VALUE_ABSOLUTE}, {'s', SVG_PATH_ELE_S, SVG_PATH_VALUE_RELATIVE},
    {'Q', SVG_PATH_ELE_Q, SVG_PATH_VALUE_ABSOLUTE}, {'q', SVG_PATH_ELE_Q, SVG_PATH_VALUE_RELATIVE},
    {'T', SVG_PATH_ELE_T, SVG_PATH_VALUE_ABSOLUTE}, {'t', SVG_PATH_ELE_T, SVG_PATH_VALUE_RELATIVE},
    {'A', SVG_PATH_ELE_A, SVG_PATH_VALUE_ABSOLUTE}, {'a', SVG_PATH_ELE_A, SVG_PATH_VALUE_RELATIVE},
};

// Mirrors control through about, giving the implied control point of a smooth curve: (5,10) about
// (10,0) gives (15,-10).
QPointF reflect(const QPointF &control, const QPointF &about)
{
    return QPointF(2 * about.x() - control.x(), 2 * about.y() - control.y());
}

// Leaves type and value untouched when the character is no command, so callers must look at the
// result before using them.
bool findCommand(QChar c, EN_SVG_PATH_ELE *type, EN_SVG_PATH_VALUE *value)
{
    for (const CommandLetter &cmd : kCommands) {
        if (c == QLatin1Char(cmd.letter)) {
            *type = cmd.type;
            *value = cmd.value;
            return true;
        }
    }
    return false;
}

// Limited to ASCII on purpose of the grammar: a letter from another script is not a token and ends
// up skipped as a separator.
inline bool isAsciiLetter(ushort c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline bool isDigitAt(const QChar *s, int n, int i)
{
    // The bound is tested before the character is read, so callers may pass an index equal to n.
    return i < n && s[i].unicode() >= '0' && s[i].unicode() <= '9';
}

// Powers of ten that a double holds exactly.
const double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A number token converted without QString::toDouble, where the result is
// certainly the same: at most 2^53 as digits and a power of ten of at most
// 22, so that one multiplication or division rounds the exact value once, as
// a correctly rounded conversion does. False for any other form; the caller
// then asks Qt.
bool quickNumber(const QChar *s, int n, double *value)
{
    int i = 0;
    const bool negative = n > 0 && s[0] == QLatin1Char('-');
    if (negative)
        ++i;
    // Integer and fraction digits gather in one integer and the point is accounted for later in
    // the exponent: "12.5" becomes 125 with one fraction digit.
    quint64 mantissa = 0;
    int digits = 0;
    int intDigits = 0;
    while (i < n && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
        mantissa = mantissa * 10 + (s[i].unicode() - '0');
        ++digits;
        ++intDigits;
        ++i;
    }
    int fractionDigits = 0;
    bool point = false;
    if (i < n && s[i] == QLatin1Char('.')) {
        point = true;
        ++i;
        while (i < n && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
            mantissa = mantissa * 10 + (s[i].unicode() - '0');
            ++digits;
            ++fractionDigits;
            ++i;
        }
    }
    // Qt reads "5." and ".5" (written "0.5" by the tokens) as well, but only
    // plain forms are taken here.
    if (intDigits == 0 && !point)
        return false;
    // Also turns away a lone "." and "5.", which then go to the Qt conversion.
    if (point && fractionDigits == 0)
        return false;
    // The digit limit must stand beside the size limit: a longer run of digits can wrap the 64-bit
    // mantissa round to a small value that would pass the second test. Eighteen digits always fit.
    if (digits > 18 || mantissa > (quint64(1) << 53))
        return false;
    int exponent = 0;
    if (i < n) {
        if (s[i] != QLatin1Char('e') && s[i] != QLatin1Char('E'))
            return false;
        ++i;
        bool negativeExponent = false;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
            negativeExponent = s[i] == QLatin1Char('-');
            ++i;
        }
        int expDigits = 0;
        while (i < n && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
            exponent = exponent * 10 + (s[i].unicode() - '0');
            // Stopping after three digits keeps the int from overflowing; a form such as "1e0005"
            // is left to Qt.
            if (++expDigits > 3)
                return false;
            ++i;
        }
        // The whole token has to be used up, so trailing characters or an "e" without digits are
        // refused.
        if (expDigits == 0 || i != n)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Moves the decimal point into the exponent: "1.25e3" has mantissa 125 and exponent 3 - 2 = 1,
    // giving 1250, while "0.75" gives 75 / 100.
    exponent -= fractionDigits;
    if (exponent < -22 || exponent > 22)
        return false;
    const double m = double(mantissa);
    // Negative powers divide by an exact power instead of multiplying by a fraction such as 0.01,
    // which a double cannot hold; that would round twice.
    double v = exponent < 0 ? m / kExactPowers[-exponent] : m * kExactPowers[exponent];
    if (negative)
        v = -v;
    *value = v;
    return true;
}

} // namespace

// m_chars points into the buffer of m_text, so m_text must be declared before it and must not be
// modified while tokens are read.
SvgPathTokens::SvgPathTokens(const QString &d)
    : m_text(d), m_chars(m_text.constData()), m_size(m_text.size())
{
}

// One token of SvgPath::tokenizePath, scanned from *pos on.
bool SvgPathTokens::scan(const QChar *s, int n, int *pos, int *arcNumber, Token *token)
{
    // Works on a local index and writes *pos only when a token is found or the text ends. All
    // scanning state comes in through the pointers, which lets hasAtLeast run the same code on
    // copies.
    int i = *pos;
    while (i < n) {
        const ushort c = s[i].unicode();
        // A letter is tested before a number, so an "e" reached here is a token of its own; an
        // exponent's "e" is consumed below as part of its number. Any letter other than A or a
        // also ends the arc count.
        if (isAsciiLetter(c)) {
            *arcNumber = (c == 'A' || c == 'a') ? 0 : -1;
            *token = Token();
            token->start = i;
            token->length = 1;
            token->letter = true;
            *pos = i + 1;
            return true;
        }
        // After rx, ry and rotation the count is 3, then 4 for the second flag. In "a5 5 0
        // 0110,10" the run "0110" is cut into 0, 1 and 10; without this branch it would be the
        // single number 110. Any other character here is read as an ordinary number.
        if ((*arcNumber == 3 || *arcNumber == 4) && (c == '0' || c == '1')) {
            *arcNumber = *arcNumber + 1;
            *token = Token();
            token->start = i;
            token->length = 1;
            *pos = i + 1;
            return true;
        }
        // The number is read while it is scanned, where quickNumber would
        // take it; any other form is left to convert().
        int j = i;
        const bool negative = s[j] == QLatin1Char('-');
        if (negative)
            ++j;
        quint64 mantissa = 0;
        int digits = 0;
        int intDigits = 0;
        while (isDigitAt(s, n, j)) {
            mantissa = mantissa * 10 + (s[j].unicode() - '0');
            ++intDigits;
            ++j;
        }
        bool point = false;
        int fractionDigits = 0;
        // Only one point is taken, so a second one starts a new number: "1.5.5" reads as 1.5 and
        // .5. A minus likewise splits "10-20" into 10 and -20.
        if (j < n && s[j] == QLatin1Char('.')) {
            point = true;
            ++j;
        }
        while (isDigitAt(s, n, j)) {
            mantissa = mantissa * 10 + (s[j].unicode() - '0');
            ++fractionDigits;
            ++j;
        }
        digits = intDigits + fractionDigits;
        int exponent = 0;
        bool exponentQuick = true;
        // The exponent is looked at through k and accepted only when a digit follows. In "1em" the
        // number therefore ends at 1, and e and m become letters.
        if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
            int k = j + 1;
            bool negativeExponent = false;
            if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))) {
                negativeExponent = s[k] == QLatin1Char('-');
                ++k;
            }
            if (isDigitAt(s, n, k)) {
                int expDigits = 0;
                while (isDigitAt(s, n, k)) {
                    // Further exponent digits are still consumed so the token keeps its full
                    // length, but they are not added up, which avoids overflow; exponentQuick then
                    // sends the token to convert().
                    if (++expDigits <= 3)
                        exponent = exponent * 10 + (s[k].unicode() - '0');
                    ++k;
                }
                exponentQuick = expDigits <= 3;
                if (negativeExponent)
                    exponent = -exponent;
                j = k;
            }
        }
        // Nothing matched, so this character is a separator such as a space, a comma or a plus
        // sign. Stepping over it is what keeps the loop moving.
        if (j == i) {
            ++i;
            continue;
        }
        // Wraps after the seventh number, so further arcs written after one A letter have their
        // flags at 3 and 4 again.
        if (*arcNumber >= 0)
            *arcNumber = (*arcNumber + 1) % 7;
        *token = Token();
        token->start = i;
        token->length = j - i;
        *pos = j;
        exponent -= fractionDigits;
        // These are the limits of quickNumber and must stay equal to them. A token that misses
        // one, for example a lone "-", keeps converted false and is decided in convert().
        if (exponentQuick && (intDigits > 0 || point) && !(point && fractionDigits == 0)
            && digits <= 18 && mantissa <= (quint64(1) << 53) && exponent >= -22 && exponent <= 22) {
            const double m = double(mantissa);
            double v = exponent < 0 ? m / kExactPowers[-exponent] : m * kExactPowers[exponent];
            if (negative)
                v = -v;
            token->converted = true;
            token->ok = true;
            token->value = v;
        }
        return true;
    }
    *pos = n;
    return false;
}

// Makes m_front the first untaken token and scans only when none is held, so repeated peeks cost
// nothing. Taking a token just clears m_hasFront; the contents of m_front stay readable until the
// next scan.
bool SvgPathTokens::fill()
{
    if (!m_hasFront)
        m_hasFront = scan(m_chars, m_size, &m_pos, &m_arcNumber, &m_front);
    return m_hasFront;
}

bool SvgPathTokens::atEnd()
{
    return !fill();
}

// Counts on copies of the position and arc state, so no token is consumed, and it stops as soon as
// count is reached instead of scanning the whole text.
bool SvgPathTokens::hasAtLeast(int count) const
{
    int have = m_hasFront ? 1 : 0;
    int pos = m_pos;
    int arcNumber = m_arcNumber;
    Token token;
    while (have < count && scan(m_chars, m_size, &pos, &arcNumber, &token))
        ++have;
    return have >= count;
}

// Restores the leading zero that the string tokens carry: ".5" becomes "0.5" and "-.5" becomes
// "-0.5". Empty at the end of the text.
QString SvgPathTokens::frontText()
{
    if (!fill())
        return QString();
    QString t(m_chars + m_front.start, m_front.length);
    if (t.startsWith(QLatin1String("-.")))
        t.replace(0, 2, QStringLiteral("-0."));
    if (t.startsWith(QLatin1Char('.')))
        t.prepend(QLatin1Char('0'));
    return t;
}

// Needs a token held in m_front, so callers run fill() first. The converted mark makes isNumber()
// followed by takeNumber() convert the text only once.
void SvgPathTokens::convert()
{
    if (m_front.converted)
        return;
    m_front.converted = true;
    if (m_front.letter) {
        m_front.ok = false; // a single letter is never a number
        m_front.value = 0;
        return;
    }
    const QChar *t = m_chars + m_front.start;
    const int n = m_front.length;
    double v = 0;
    // ".5" and "-.5" read as the tokens write them, "0.5" and "-0.5".
    if (quickNumber(t, n, &v)) {
        m_front.ok = true;
        m_front.value = v;
        return;
    }
    // Last resort for forms the quick way refuses, such as very long mantissas; Qt also decides
    // here whether the token is a number at all.
    m_front.value = frontText().toDouble(&m_front.ok);
}

double SvgPathTokens::frontNumber(bool *ok)
{
    if (!fill()) {
        *ok = false;
        return 0;
    }
    convert();
    *ok = m_front.ok;
    return m_front.value;
}

// Harmless at the end of the text, where there is nothing to drop.
void SvgPathTokens::skip()
{
    if (fill())
        m_hasFront = false;
}

bool SvgPathTokens::isNumber()
{
    if (!fill())
        return false;
    convert();
    return m_front.ok;
}

// The token is gone even when it is not a command, so a caller cannot retry it as a number. type
// and value are then unchanged.
bool SvgPathTokens::takeCommand(EN_SVG_PATH_ELE *type, EN_SVG_PATH_VALUE *value)
{
    if (!fill()) {
        qDebug() << QString();
        return false;
    }
    // Released before it is read, which works because no scan runs between here and the return.
    m_hasFront = false;
    if (m_front.letter && findCommand(m_chars[m_front.start], type, value))
        return true;
    qDebug() << QString();
    return false;
}

// At the end of the text *value is not written; for a token that is not a number it is written,
// the token is consumed and the result is false.
bool SvgPathTokens::takeNumber(qreal *value, EN_SVG_UNIT unit, qreal dpi, bool convertToUnit)
{
    if (!fill()) {
        qDebug() << QString();
        return false;
    }
    convert();
    qreal v = m_front.value;
    if (convertToUnit)
        v = convertToPx(v, unit, dpi);
    *value = v;
    const bool ok = m_front.ok;
    // The text has to be logged while the token is still held: once m_hasFront is cleared,
    // frontText() would scan on and report the following token.
    if (!ok)
        qDebug() << frontText();
    m_hasFront = false;
    return ok;
}

// Accepts a null or empty list and answers false for both.
bool isNumberToken(QStringList *tokens)
{
    if (!tokens || tokens->isEmpty())
        return false;
    bool ok = false;
    tokens->first().toDouble(&ok);
    return ok;
}

void SvgPath::tokenizePath(QStringList *tokens, const QString &d)
{
    tokens->clear();
    // Tokens are the matches of
    //   ([A-Za-z]|-?[0-9]*\.?[0-9]*(?:[eE][+-]?[0-9]+)?)
    // scanned by hand for speed: one letter, or a number made of a sign, digits,
    // one decimal point, digits and an exponent in either case with an optional
    // sign (the 'g' format writes such numbers). Everything else separates.
    // Except that the two flags of an arc are single characters, 0 or 1, that
    // need no separator: minified drawings write "0 0110,10" for rotation 0,
    // flags 0 and 1, then 10,10.
    const QChar *s = d.constData();
    const int n = d.size();
    auto isDigit = [s, n](int i) { return i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); };
    // The same count as in SvgPathTokens::scan: set to 0 by an A letter, raised by each number,
    // and 3 or 4 where a flag is due.
    int arcNumber = -1; // position in the seven numbers of an arc, -1 outside arcs
    int i = 0;
    while (i < n) {
        const ushort c = s[i].unicode();
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            tokens->append(QString(s[i]));
            arcNumber = (c == 'A' || c == 'a') ? 0 : -1;
            ++i;
            continue;
        }
        // Flags advance the count without the modulo, since from 3 or 4 it can reach 5 at most.
        if ((arcNumber == 3 || arcNumber == 4) && (c == '0' || c == '1')) {
            tokens->append(QString(s[i]));
            arcNumber = arcNumber + 1;
            ++i;
            continue;
        }
        int j = i;
        if (s[j] == QLatin1Char('-'))
            ++j;
        while (isDigit(j))
            ++j;
        if (j < n && s[j] == QLatin1Char('.'))
            ++j;
        while (isDigit(j))
            ++j;
        if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
            int k = j + 1;
            if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                ++k;
            // Without a digit after the "e", j stays in front of it and the letter becomes the
            // next token.
            if (isDigit(k)) {
                while (isDigit(k))
                    ++k;
                j = k;
            }
        }
        if (j == i) {
            ++i;
            continue;
        }
        QString t(s + i, j - i);
        i = j;
        if (arcNumber >= 0)
            arcNumber = (arcNumber + 1) % 7;
        // A sign and a bare point need their own case because the zero belongs between them: "-.5"
        // turns into "-0.5".
        if (t.startsWith(QLatin1String("-.")))
            t.replace(0, 2, QStringLiteral("-0."));
        if (t.startsWith(QLatin1Char('.')))
            t.prepend(QLatin1Char('0'));
        tokens->append(t);
    }
}

// Removes the first token whether or not it is a command, as takeCommand does.
bool SvgPath::pathGetNextCmd(QStringList *tokens, EN_SVG_PATH_ELE *type, EN_SVG_PATH_VALUE *value)
{
    if (tokens->isEmpty()) {
        qDebug() << QString();
        return false;
    }
    const QString t = tokens->takeFirst();
    // The length is tested first so that a number of several characters is never judged by its
    // first one; a single digit is refused by findCommand.
    if (t.size() == 1 && findCommand(t.at(0), type, value))
        return true;
    qDebug() << QString();
    return false;
}

// An empty list leaves *value alone. Otherwise the first token is removed and *value written even
// on failure, so only the result tells whether the number counts.
bool SvgPath::pathGetNextNum(QStringList *tokens, qreal *value, EN_SVG_UNIT unit, qreal dpi,
                             bool convert)
{
    if (tokens->isEmpty()) {
        qDebug() << QString();
        return false;
    }
    bool ok = false;
    qreal v = tokens->first().toDouble(&ok);
    if (convert)
        v = convertToPx(v, unit, dpi);
    *value = v;
    if (!ok)
        qDebug() << tokens->first();
    tokens->removeFirst();
    return ok;
}

// Empty text returns before the clear and keeps the elements already held; every later exit has
// replaced them. After a failure in readPath the elements read up to the fault remain, so false
// does not mean an empty record.
bool SvgPath::loadPath(const QString &d, EN_SVG_UNIT unit, qreal dpi)
{
    if (d.isEmpty()) {
        qDebug() << QStringLiteral("Path string is empty.");
        return false;
    }
    m_elements.clear();
    SvgPathTokens tokens(d);
    // A command letter and one coordinate pair, as in "M 1 2", make the smallest path accepted,
    // hence three tokens.
    if (!tokens.hasAtLeast(3)) {
        qDebug() << QStringLiteral("Path string is short.");
        return false;
    }
    const bool ok = readPath(tokens, unit, dpi);
    // Elements come one by one; the list keeps no spare room.
    m_elements.squeeze();
    return ok;
}

// Appends to m_elements, which loadPath has cleared. Each command letter is followed by a loop
// that repeats it while numbers remain, so "L1 1 2 2" gives two lines. A group cut short fails: in
// "L1 1 2" the second point has no y.
bool SvgPath::readPath(SvgPathTokens &tokens, EN_SVG_UNIT unit, qreal dpi)
{
    // Always absolute px, also for relative commands, because each element is stored absolute.
    // Starting at the origin gives text without a leading M a defined start.
    QPointF current(0, 0);
    // Absolute control point that the next S or T may mirror; it has a meaning only while lastKind
    // names a curve of the matching family.
    QPointF lastControl(0, 0);
    EN_SVG_PATH_ELE lastKind = SVG_PATH_ELE_NONE;
    // An index and not a pointer, as appending can move the list's storage.
    int subpathIndex = 0;

    auto append = [&](const PathElement &e) {
        // Elements must be added through this helper, since S, T and a leading "m" decide by the
        // kind of the last one.
        m_elements.append(e);
        lastKind = e.getType();
    };
    // Converts from the document unit to px. Used for lengths only; angles and flags call
    // takeNumber without conversion.
    auto number = [&](qreal *v) { return tokens.takeNumber(v, unit, dpi, true); };
    auto point = [&](QPointF *p) {
        qreal x = 0;
        qreal y = 0;
        if (!number(&x) || !number(&y))
            return false;
        *p = QPointF(x, y);
        return true;
    };
    // A flag is set by any non-zero number; the tokens have already split the
    // compact single-character forms.
    auto flag = [&](bool *f) {
        qreal value = 0;
        if (!tokens.takeNumber(&value, unit, dpi, false))
            return false;
        *f = value != 0;
        return true;
    };
    auto fail = [](const QString &message) {
        qDebug() << message;
        return false;
    };

    while (!tokens.atEnd()) {
        EN_SVG_PATH_ELE type = SVG_PATH_ELE_NONE;
        EN_SVG_PATH_VALUE value = SVG_PATH_VALUE_ABSOLUTE;
        // Numbers left over after a command that takes none, as in "Z 5", arrive here and end the
        // reading.
        if (!tokens.takeCommand(&type, &value))
            return fail(QStringLiteral("Cannot get next path."));
        const bool relative = value == SVG_PATH_VALUE_RELATIVE;

        switch (type) {
        case SVG_PATH_ELE_M: {
            QPointF p;
            // Unlike the other drawing commands, M insists on one point: "M" followed by a letter
            // is an error, while "L" without numbers adds nothing.
            if (!point(&p)) {
                if (!relative)
                    return fail(QStringLiteral("Cannot get next path element M value A."));
                if (lastKind == SVG_PATH_ELE_NONE)
                    return fail(QStringLiteral("Cannot get next path element M prevElement NONE."));
                return fail(QStringLiteral("Cannot get next path element M prevElement Other NONE."));
            }
            // A leading "m" starts from the origin, i.e. is absolute.
            if (relative && lastKind != SVG_PATH_ELE_NONE)
                p += current;
            current = p;
            PathElement e;
            e.setPoint(SVG_PATH_ELE_M, p);
            append(e);
            // Remembered for Z. The pairs that follow are lines of the same subpath, so this is
            // set before their loop and not inside it.
            subpathIndex = m_elements.size() - 1;
            // Further pairs after a move are lines, each relative to the one before: "m1 1 2 2"
            // gives M at (1,1) and L at (3,3).
            while (tokens.isNumber()) {
                QPointF q;
                if (!point(&q)) {
                    return fail(relative
                                    ? QStringLiteral("Cannot get next path element M prevElement Other NONE next.")
                                    : QStringLiteral("Cannot get next path element M value A next."));
                }
                if (relative)
                    q += current;
                current = q;
                PathElement l;
                l.setPoint(SVG_PATH_ELE_L, q);
                append(l);
            }
            break;
        }
        case SVG_PATH_ELE_L:
            while (tokens.isNumber()) {
                QPointF p;
                if (!point(&p))
                    return fail(QString());
                if (relative)
                    p += current;
                current = p;
                PathElement e;
                e.setPoint(SVG_PATH_ELE_L, p);
                append(e);
            }
            break;
        case SVG_PATH_ELE_H:
        case SVG_PATH_ELE_V:
            while (tokens.isNumber()) {
                qreal v = 0;
                if (!number(&v))
                    return fail(QString());
                // Only one axis changes, but the element stores the full point. From (10,10), "h5"
                // ends at (15,10) and "v-3" after it at (15,7).
                if (type == SVG_PATH_ELE_H)
                    current.setX(relative ? current.x() + v : v);
                else
                    current.setY(relative ? current.y() + v : v);
                PathElement e;
                e.setPoint(type, current);
                append(e);
            }
            break;
        case SVG_PATH_ELE_Q:
            while (tokens.isNumber()) {
                QPointF control;
                QPointF end;
                if (!point(&control) || !point(&end))
                    return fail(QString());
                // Both points are offsets from the start of the segment, so they are shifted
                // before current moves to the end.
                if (relative) {
                    control += current;
                    end += current;
                }
                PathElement e;
                e.setQuadratic(SVG_PATH_ELE_Q, current, control, end);
                append(e);
                lastControl = control;
                current = end;
            }
            break;
        case SVG_PATH_ELE_T:
            while (tokens.isNumber()) {
                // Without a Q or T before it, the control point falls on the start. After "M0 0 Q5
                // 10 10 0" a T mirrors (5,10) about (10,0) to (15,-10).
                const QPointF control = (lastKind == SVG_PATH_ELE_Q || lastKind == SVG_PATH_ELE_T)
                    ? reflect(lastControl, current)
                    : current;
                QPointF end;
                if (!point(&end))
                    return fail(QString());
                if (relative)
                    end += current;
                PathElement e;
                e.setQuadratic(SVG_PATH_ELE_T, current, control, end);
                append(e);
                // Stores the mirrored point, so a chain of T segments keeps mirroring from one to
                // the next.
                lastControl = control;
                current = end;
            }
            break;
        case SVG_PATH_ELE_C:
            while (tokens.isNumber()) {
                QPointF c1;
                QPointF c2;
                QPointF end;
                if (!point(&c1) || !point(&c2) || !point(&end))
                    return fail(QString());
                // All three points are measured from the start of this segment, not from each
                // other.
                if (relative) {
                    c1 += current;
                    c2 += current;
                    end += current;
                }
                PathElement e;
                e.setCubic(SVG_PATH_ELE_C, current, c1, c2, end);
                append(e);
                // Only the second control point matters to a following S, as it sets the direction
                // in which the curve arrives.
                lastControl = c2;
                current = end;
            }
            break;
        case SVG_PATH_ELE_S:
            while (tokens.isNumber()) {
                // Mirrors only after C or S; a quadratic before it does not count. With c2 at
                // (10,10) and the curve ending at (10,0), the first control point becomes
                // (10,-10). Computed before the numbers are read, while current is still the
                // start.
                const QPointF c1 = (lastKind == SVG_PATH_ELE_C || lastKind == SVG_PATH_ELE_S)
                    ? reflect(lastControl, current)
                    : current;
                QPointF c2;
                QPointF end;
                if (!point(&c2) || !point(&end))
                    return fail(QString());
                if (relative) {
                    c2 += current;
                    end += current;
                }
                PathElement e;
                e.setCubic(SVG_PATH_ELE_S, current, c1, c2, end);
                append(e);
                lastControl = c2;
                current = end;
            }
            break;
        case SVG_PATH_ELE_A:
            while (tokens.isNumber()) {
                qreal rx = 0;
                qreal ry = 0;
                qreal rotation = 0;
                bool large = false;
                bool sweep = false;
                QPointF end;
                // The order of these reads is the order of the seven numbers that the scanner
                // counts. Rotation and flags are no lengths, so they skip the px conversion; in a
                // mm document a rotation of 30 must stay 30.
                if (!number(&rx) || !number(&ry)
                    || !tokens.takeNumber(&rotation, unit, dpi, false) || !flag(&large)
                    || !flag(&sweep) || !point(&end))
                    return fail(QString());
                if (relative)
                    end += current;
                // An arc that ends exactly where it starts draws nothing and is dropped; the
                // comparison is exact, without a tolerance.
                if (end.x() == current.x() && end.y() == current.y())
                    continue;
                // With a zero radius there is no ellipse, so the arc becomes a straight line, and
                // later code sees type L.
                if (rx == 0 || ry == 0) {
                    PathElement e;
                    e.setPoint(SVG_PATH_ELE_L, end);
                    append(e);
                    current = end;
                    continue;
                }
                PathElement e;
                // The sign of a radius has no effect. When setArc returns false, no element is
                // added and current stays where it was.
                if (e.setArc(SVG_PATH_ELE_A, current, end, QPointF(qAbs(rx), qAbs(ry)), rotation,
                             large, sweep)) {
                    append(e);
                    current = end;
                }
            }
            break;
        case SVG_PATH_ELE_Z:
            // A Z before any element is ignored, as there is no subpath to close.
            if (!m_elements.isEmpty()) {
                // Moves back to the start of the subpath, so relative commands after Z count from
                // there. subpathIndex stays, and a second Z without a new M closes to the same
                // point; if the text had no M, it is the end of the first element.
                const QPointF start = m_elements.at(subpathIndex).getEndPoint();
                PathElement e;
                e.setPoint(SVG_PATH_ELE_Z, start);
                append(e);
                current = start;
            }
            break;
        default:
            break;
        }
    }
    return true;
}
