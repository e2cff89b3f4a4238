#include "transfer/svgParser.h"

#include "common/resultCode.h"
#include "transfer/dxfParser.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTextCodec>

#include <cmath>
#include <limits>

namespace {

// Start value of a bounding box: the largest single-precision value.
const double BBOX_START = 3.4028234663852886e38;

// Entity expansion a document may use beyond its own size: a fixed amount
// (real files expand a few namespace names) or eight times its size,
// whichever is more (a file that writes each style once as an entity and
// uses it on every shape grows with its shapes). A bomb expands thousands of
// times its size.
const qint64 ENTITY_EXPANSION_ALLOWANCE = 1000000;
const qint64 ENTITY_EXPANSION_FACTOR = 8;

struct MadeByMarker {
    const char *marker;
    int madeBy;
    qreal dpi;
};

// In the order the markers are looked for.
const MadeByMarker MADE_BY_MARKERS[] = {
    {"Inkscape", MADE_BY_INKSCAPE, 90},
    {"Illustrator", MADE_BY_ILLUSTRATOR, 72},
    {"Intaglio", MADE_BY_INTAGLIO, 72},
    {"CorelDraw", MADE_BY_CORELDRAW, 96},
    {"Qt", MADE_BY_QT, 90},
    {"Visio", MADE_BY_VISIO, 72},
    {"KorvexDxfToSvg", MADE_BY_DXF_TO_SVG, 100},
};

const char *const CONTAINER_TAGS[] = {"g", "defs", "symbol", "switch"};

bool isContainer(const QString &tag)
{
    for (const char *c : CONTAINER_TAGS) {
        if (tag == QLatin1String(c))
            return true;
    }
    return false;
}

// Splits a length into its number text and unit by its two-letter ending.
QString splitUnit(const QString &text, EN_SVG_UNIT *unit)
{
    static const struct {
        const char *suffix;
        EN_SVG_UNIT unit;
    } endings[] = {
        {"px", SVG_UNIT_PX}, {"pt", SVG_UNIT_PT}, {"pc", SVG_UNIT_PC},
        {"cm", SVG_UNIT_CM}, {"mm", SVG_UNIT_MM}, {"in", SVG_UNIT_IN},
    };
    for (const auto &e : endings) {
        if (text.endsWith(QLatin1String(e.suffix))) {
            *unit = e.unit;
            return text.left(text.length() - 2);
        }
    }
    *unit = SVG_UNIT_NONE;
    return text;
}

// Internal entities may only grow the document by a bounded amount: an
// exponential ("billion laughs") or quadratic blow-up is refused before the
// DOM reader expands it. The sizes are worked out from the declarations, so
// nothing is expanded here. References are read as Qt's reader reads them.
class EntityBudget
{
public:
    explicit EntityBudget(qint64 limit) : m_limit(limit) {}

    bool check(const QString &text)
    {
        return readProlog(text) && expandedSize(text, 0) <= m_limit;
    }

private:
    // XML's white space: the reader takes no other character between the
    // parts of a declaration.
    static bool isXmlSpace(QChar c)
    {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r');
    }

    static int skipSpace(const QString &text, int pos)
    {
        while (pos < text.size() && isXmlSpace(text.at(pos)))
            ++pos;
        return pos;
    }

    static bool startsAt(const QString &text, int pos, const char *what)
    {
        return text.midRef(pos, int(qstrlen(what))) == QLatin1String(what);
    }

    // Just past the first "end" from pos, or -1.
    static int pastEnd(const QString &text, int pos, const char *end)
    {
        const int at = text.indexOf(QLatin1String(end), pos);
        return at < 0 ? -1 : at + int(qstrlen(end));
    }

    // A quoted literal at pos (after white space): its text and the position
    // past it, or -1. A literal ends only at its own quote character.
    static int readLiteral(const QString &text, int pos, QString *value)
    {
        pos = skipSpace(text, pos);
        if (pos >= text.size() || (text.at(pos) != QLatin1Char('"') && text.at(pos) != QLatin1Char('\'')))
            return -1;
        const int close = text.indexOf(text.at(pos), pos + 1);
        if (close < 0)
            return -1;
        if (value)
            *value = text.mid(pos + 1, close - pos - 1);
        return close + 1;
    }

    // An external identifier at pos (after white space), if there is one:
    // the position past it, pos when there is none, -1 when it is broken.
    static int skipExternalId(const QString &text, int pos)
    {
        const int at = skipSpace(text, pos);
        if (startsAt(text, at, "SYSTEM"))
            return readLiteral(text, at + 6, nullptr);
        if (startsAt(text, at, "PUBLIC")) {
            const int next = readLiteral(text, at + 6, nullptr);
            return next < 0 ? -1 : readLiteral(text, next, nullptr);
        }
        return pos;
    }

    // Declarations are read only where the reader reads them: in the
    // internal subset of each document type declaration before the root
    // element (the reader takes more than one), and not inside comments,
    // processing instructions or quoted literals. False for a prolog the
    // reader refuses as well, or one that declares a parameter entity.
    bool readProlog(const QString &text)
    {
        int pos = 0;
        for (;;) {
            pos = skipSpace(text, pos);
            if (pos >= text.size())
                return true;
            if (text.at(pos) != QLatin1Char('<'))
                return false;
            if (startsAt(text, pos, "<?"))
                pos = pastEnd(text, pos + 2, "?>");
            else if (startsAt(text, pos, "<!--"))
                pos = pastEnd(text, pos + 4, "-->");
            else if (startsAt(text, pos, "<!DOCTYPE"))
                pos = readDoctype(text, pos + 9);
            else
                return true; // the root element
            if (pos < 0)
                return false;
        }
    }

    int readDoctype(const QString &text, int pos)
    {
        pos = skipSpace(text, pos);
        const int name = pos;
        while (pos < text.size() && !isXmlSpace(text.at(pos)) && text.at(pos) != QLatin1Char('[')
               && text.at(pos) != QLatin1Char('>'))
            ++pos;
        if (pos == name)
            return -1;
        pos = skipExternalId(text, pos);
        if (pos < 0)
            return -1;
        pos = skipSpace(text, pos);
        if (pos < text.size() && text.at(pos) == QLatin1Char('[')) {
            pos = readInternalSubset(text, pos + 1);
            if (pos < 0)
                return -1;
            pos = skipSpace(text, pos);
        }
        return pos < text.size() && text.at(pos) == QLatin1Char('>') ? pos + 1 : -1;
    }

    // Past the closing "]", or -1.
    int readInternalSubset(const QString &text, int pos)
    {
        for (;;) {
            pos = skipSpace(text, pos);
            if (pos >= text.size())
                return -1;
            if (text.at(pos) == QLatin1Char(']'))
                return pos + 1;
            if (text.at(pos) == QLatin1Char('%')) {
                // No parameter entity is ever declared, so the reference adds nothing.
                const int start = ++pos;
                while (pos < text.size() && !endsName(text.at(pos)))
                    ++pos;
                pos = pos > start && pos < text.size() && text.at(pos) == QLatin1Char(';') ? pos + 1 : -1;
            } else if (startsAt(text, pos, "<?")) {
                pos = pastEnd(text, pos + 2, "?>");
            } else if (startsAt(text, pos, "<!--")) {
                pos = pastEnd(text, pos + 4, "-->");
            } else if (startsAt(text, pos, "<!ENTITY")) {
                pos = readEntity(text, pos + 8);
            } else if (startsAt(text, pos, "<!")) {
                // Element, attribute list or notation: up to its ">", quoted text skipped.
                pos += 2;
                while (pos >= 0 && pos < text.size() && text.at(pos) != QLatin1Char('>')) {
                    if (text.at(pos) == QLatin1Char('"') || text.at(pos) == QLatin1Char('\''))
                        pos = readLiteral(text, pos, nullptr);
                    else
                        ++pos;
                }
                if (pos >= 0 && pos < text.size())
                    ++pos;
                else
                    pos = -1;
            } else {
                return -1;
            }
            if (pos < 0)
                return -1;
        }
    }

    // One entity declaration from just after "<!ENTITY": past its ">", or -1.
    int readEntity(const QString &text, int pos)
    {
        if (pos >= text.size() || !isXmlSpace(text.at(pos)))
            return -1;
        pos = skipSpace(text, pos);
        // Parameter entities can declare further entities; SVG files do not use them.
        if (pos >= text.size() || text.at(pos) == QLatin1Char('%'))
            return -1;
        const int start = pos;
        while (pos < text.size() && !endsName(text.at(pos)))
            ++pos;
        if (pos == start || pos >= text.size() || !isXmlSpace(text.at(pos)))
            return -1;
        const QString name = text.mid(start, pos - start);
        pos = skipSpace(text, pos);
        QString value; // an external entity is never read: it adds nothing
        if (pos < text.size() && (text.at(pos) == QLatin1Char('"') || text.at(pos) == QLatin1Char('\''))) {
            pos = readLiteral(text, pos, &value);
        } else {
            const int external = skipExternalId(text, pos);
            if (external == pos)
                return -1;
            pos = external;
            if (pos >= 0) {
                const int at = skipSpace(text, pos);
                if (startsAt(text, at, "NDATA")) {
                    pos = skipSpace(text, at + 5);
                    while (pos < text.size() && !endsName(text.at(pos)))
                        ++pos;
                }
            }
        }
        if (pos < 0)
            return -1;
        pos = skipSpace(text, pos);
        if (pos >= text.size() || text.at(pos) != QLatin1Char('>'))
            return -1;
        // The first declaration of a name is the one the reader keeps.
        if (!m_values.contains(name)) {
            value = replacementText(value);
            // The reader reads on past the end of an entity's text, so one
            // that ends within a reference ("&" alone) takes its name from
            // whatever follows each use.
            if (endsWithinReference(value))
                return -1;
            m_values.insert(name, value);
        }
        return pos + 1;
    }

    // What ends an entity's name; the reader takes a name of any length.
    static bool endsName(QChar c)
    {
        return c == QLatin1Char(';') || c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('%') || c.isSpace();
    }

    static bool endsWithinReference(const QString &value)
    {
        const int amp = value.lastIndexOf(QLatin1Char('&'));
        if (amp < 0)
            return false;
        for (int i = amp + 1; i < value.size(); ++i) {
            if (endsName(value.at(i)))
                return false;
        }
        return true;
    }

    // An entity's value with its character references replaced, as the
    // reader stores it: "&#38;a;" there is a reference to a once the entity
    // is used. The reader takes any number of digits, leading zeros
    // included, and keeps the low 16 bits of a code that fits in 32.
    static QString replacementText(const QString &value)
    {
        if (!value.contains(QLatin1String("&#")))
            return value;
        static const QRegularExpression reference(QStringLiteral("&#(?:([0-9]+)|x([0-9A-Fa-f]+));"));
        QString out;
        int done = 0;
        QRegularExpressionMatchIterator it = reference.globalMatch(value);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            bool ok = false;
            const uint code =
                m.capturedLength(1) > 0 ? m.captured(1).toUInt(&ok) : m.captured(2).toUInt(&ok, 16);
            out += value.midRef(done, m.capturedStart() - done);
            // A code beyond 32 bits is an error to the reader: kept as written.
            out += ok ? QString(QChar(ushort(code & 0xFFFF))) : m.captured(0);
            done = m.capturedEnd();
        }
        out += value.midRef(done);
        return out;
    }

    // Characters the text grows to, capped just above the limit.
    qint64 expandedSize(const QString &text, int depth)
    {
        if (depth > 64)
            return m_limit + 1;
        qint64 size = text.size();
        const int n = text.size();
        int pos = 0;
        while ((pos = text.indexOf(QLatin1Char('&'), pos)) >= 0) {
            int end = pos + 1;
            while (end < n && !endsName(text.at(end)))
                ++end;
            if (end == n)
                break;
            // Anything else is no reference: the next one may start where it stops.
            if (text.at(end) != QLatin1Char(';')) {
                pos = end;
                continue;
            }
            const int nameLength = end - pos - 1;
            if (nameLength > 0) {
                const QString name = text.mid(pos + 1, nameLength);
                const auto value = m_values.constFind(name);
                if (value != m_values.constEnd()) {
                    size += entitySize(name, value.value(), depth) - (nameLength + 2);
                    if (size > m_limit)
                        return m_limit + 1;
                }
            }
            pos = end + 1;
        }
        return size;
    }
    qint64 entitySize(const QString &name, const QString &value, int depth)
    {
        const auto known = m_sizes.constFind(name);
        if (known != m_sizes.constEnd())
            return known.value();
        m_sizes.insert(name, m_limit + 1); // a reference cycle counts as too large
        const qint64 size = expandedSize(value, depth + 1);
        m_sizes.insert(name, size);
        return size;
    }

    qint64 m_limit;
    QHash<QString, QString> m_values;
    QHash<QString, qint64> m_sizes;
};

bool entityExpansionIsBounded(const QString &text)
{
    if (!text.contains(QLatin1String("<!ENTITY")))
        return true;
    const qint64 size = text.size();
    EntityBudget budget(size + qMax(ENTITY_EXPANSION_ALLOWANCE, ENTITY_EXPANSION_FACTOR * size));
    return budget.check(text);
}

// Text codecs by their MIB numbers.
const int MIB_UTF8 = 106;
const int MIB_UTF16BE = 1013;
const int MIB_UTF16LE = 1014;
const int MIB_UTF16 = 1015;
const int MIB_UTF32 = 1017;
const int MIB_UTF32BE = 1018;
const int MIB_UTF32LE = 1019;

// The codec the XML declaration of an 8-bit document names, else UTF-8.
QTextCodec *declaredCodec(const QByteArray &bytes)
{
    QTextCodec *utf8 = QTextCodec::codecForMib(MIB_UTF8);
    if (!bytes.startsWith("<?xml"))
        return utf8;
    const int end = bytes.indexOf("?>");
    if (end < 0 || end > 1024)
        return utf8;
    static const QRegularExpression encoding(
        QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._-]*)\\1"));
    const QRegularExpressionMatch m = encoding.match(QString::fromLatin1(bytes.left(end)));
    if (!m.hasMatch())
        return utf8;
    QTextCodec *codec = QTextCodec::codecForName(m.captured(2).toLatin1());
    if (!codec)
        return utf8;
    // A UTF-16 or UTF-32 name on bytes that are neither: the declaration is stale.
    switch (codec->mibEnum()) {
    case MIB_UTF16BE:
    case MIB_UTF16LE:
    case MIB_UTF16:
    case MIB_UTF32:
    case MIB_UTF32BE:
    case MIB_UTF32LE:
        return utf8;
    default:
        return codec;
    }
}

// The UTF-16 decoder keeps a surrogate without its pair. The regular
// expressions of the entity guard match nothing in such a text, so it
// becomes U+FFFD as any other undecodable character does.
void replaceUnpairedSurrogates(QString *text)
{
    const int n = text->size();
    QChar *c = nullptr;
    for (int i = 0; i < n; ++i) {
        const QChar ch = text->at(i);
        if (!ch.isSurrogate())
            continue;
        if (ch.isHighSurrogate() && i + 1 < n && text->at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!c)
            c = text->data();
        c[i] = QChar::ReplacementCharacter;
    }
}

// The document as text, decoded as XML readers do: by its byte order mark,
// else by the UTF-16 or UTF-32 form of its opening "<", else by the encoding
// its declaration names (UTF-8 without one). Line ends become "\n" as XML
// requires; the reader leaves carriage returns in texts and attributes.
QString decodeXmlText(const QByteArray &bytes)
{
    static const struct {
        const char *prefix;
        int length;
        int mib;
        int skip; // a byte order mark is not text
    } forms[] = {
        {"\x00\x00\xFE\xFF", 4, MIB_UTF32BE, 4},
        {"\xFF\xFE\x00\x00", 4, MIB_UTF32LE, 4},
        {"\xEF\xBB\xBF", 3, MIB_UTF8, 3},
        {"\xFE\xFF", 2, MIB_UTF16BE, 2},
        {"\xFF\xFE", 2, MIB_UTF16LE, 2},
        {"<\x00\x00\x00", 4, MIB_UTF32LE, 0},
        {"\x00\x00\x00<", 4, MIB_UTF32BE, 0},
        {"<\x00", 2, MIB_UTF16LE, 0},
        {"\x00<", 2, MIB_UTF16BE, 0},
    };
    QTextCodec *codec = nullptr;
    int skip = 0;
    for (const auto &form : forms) {
        if (bytes.startsWith(QByteArray::fromRawData(form.prefix, form.length))) {
            codec = QTextCodec::codecForMib(form.mib);
            skip = form.skip;
            break;
        }
    }
    if (!codec)
        codec = declaredCodec(bytes);
    QString text = codec->toUnicode(bytes.constData() + skip, bytes.size() - skip);
    replaceUnpairedSurrogates(&text);
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

// Inkscape writes its version as "0.92.4" or "1.2.2 (b0a8486541, 2022-12-01)".
bool readInkscapeVersion(const QString &text, double *version)
{
    bool ok = false;
    const double v = text.left(4).toDouble(&ok);
    if (ok) {
        *version = v;
        return true;
    }
    static const QRegularExpression leading(QStringLiteral("^[0-9]+(\\.[0-9]+)?"));
    const QRegularExpressionMatch m = leading.match(text);
    if (!m.hasMatch())
        return false;
    *version = m.captured(0).toDouble(&ok);
    return ok;
}

bool isFiniteBox(const ST_SVG_BBOX &b)
{
    return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX)
           && std::isfinite(b.maxY);
}

// True when every number anywhere in the value is finite.
bool allFinite(const QJsonValue &value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble());
    if (value.isArray()) {
        const QJsonArray a = value.toArray();
        for (const QJsonValue &v : a) {
            if (!allFinite(v))
                return false;
        }
    } else if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
            if (!allFinite(it.value()))
                return false;
        }
    }
    return true;
}

void writeColorJson(const SvgColor &color, QJsonObject &parent, const QString &key)
{
    QJsonObject obj;
    color.writeJson(obj);
    parent.insert(key, obj);
}

// Attribute text as the DOM writer escapes it, in UTF-8 (whose bytes of a
// character past ASCII are never one of the escaped ones).
void appendEscaped(QByteArray &out, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            out += "&#xa;";
            break;
        case '\r':
            out += "&#xd;";
            break;
        case '\t':
            out += "&#x9;";
            break;
        default:
            out += c;
        }
    }
}

void appendAttribute(QByteArray &out, const char *name, const QString &value)
{
    out += ' ';
    out += name;
    out += "=\"";
    appendEscaped(out, value);
    out += '"';
}

// A record as the "path" element SvgPath::createDomElement makes, its
// attributes in the order that sets them.
void appendPathElement(QByteArray &out, const SvgPath &path)
{
    const ST_SVG_ELE_COM &common = path.getCommon();
    out += " <path";
    appendAttribute(out, "fill", common.fill.name());
    appendAttribute(out, "stroke", common.stroke.name());
    appendAttribute(out, "stroke-width", QString::number(common.strokeWidth, 'g', 6));
    appendAttribute(out, "stroke-dasharray", common.strokeDash);
    appendAttribute(out, "transform", common.transform.toString());
    out += " vector-effect=\"non-scaling-stroke\" d=\"";
    path.appendPathString(out); // figures, letters, signs and spaces: nothing to escape
    out += common.display ? "\" display=\"true\"/>\n" : "\" display=\"false\"/>\n";
}

} // namespace

SvgParser::SvgParser()
{
    initEffectiveTags();
    reset();
}

SvgParser::SvgParser(const SvgParser &other)
    : ParserCore()
{
    initEffectiveTags();
    reset();
    copyFrom(other);
}

SvgParser &SvgParser::operator=(const SvgParser &other)
{
    if (this != &other) {
        initEffectiveTags();
        reset();
        copyFrom(other);
    }
    return *this;
}

SvgParser::~SvgParser() = default;

void SvgParser::copyFrom(const SvgParser &other)
{
    m_paths = other.m_paths;
    m_colors = other.m_colors;
    m_madeBy = other.m_madeBy;
    m_dpi = other.m_dpi;
    m_width = other.m_width;
    m_unit = other.m_unit;
    m_height = other.m_height;
    m_viewBox = other.m_viewBox;
    m_keepAspectRatio = other.m_keepAspectRatio;
    m_common = other.m_common;
    m_bbox = other.m_bbox;
    m_viewportSize = other.m_viewportSize;
}

void SvgParser::initEffectiveTags()
{
    m_effectiveTags = QStringList{
        QStringLiteral("g"),       QStringLiteral("path"),    QStringLiteral("circle"),
        QStringLiteral("ellipse"), QStringLiteral("rect"),    QStringLiteral("line"),
        QStringLiteral("polyline"), QStringLiteral("polygon"), QStringLiteral("defs"),
        QStringLiteral("use"),     QStringLiteral("symbol"),  QStringLiteral("switch")};
}

void SvgParser::reset()
{
    m_paths.clear();
    m_colors.clear();
    m_madeBy = MADE_BY_UNKNOWN;
    m_dpi = 0;
    m_width = 0;
    m_height = 0;
    m_unit = SVG_UNIT_NONE;
    m_viewBox = ST_SVG_VIEWBOX();
    m_keepAspectRatio = true;
    m_common = ST_SVG_ELE_COM();
    m_common.fill.parse(QStringLiteral("none"));
    m_common.stroke.parse(QStringLiteral("none"));
    m_common.strokeWidth = 0.5;
    m_common.strokeDash.clear();
    m_common.transform.reset();
    m_common.display = true;
    m_common.classStyles.clear();
    m_bbox = ST_SVG_BBOX();
    m_viewportSize = QSizeF();
}

// ---------------------------------------------------------------------------
// ParserCore queries

QPointF SvgParser::getOrigin() const
{
    return QPointF(convertFromPx(m_bbox.minX, SVG_UNIT_MM, m_dpi),
                   convertFromPx(m_bbox.minY, SVG_UNIT_MM, m_dpi));
}

QSizeF SvgParser::getSize() const
{
    return QSizeF(m_bbox.maxX - m_bbox.minX, m_bbox.maxY - m_bbox.minY);
}

qreal SvgParser::getDpi() const
{
    return m_dpi;
}

QList<QColor> SvgParser::getColors() const
{
    return m_colors;
}

int SvgParser::getType() const
{
    return IMAGE_TYPE_VECTOR;
}

QRectF SvgParser::getBoundingRect()
{
    calcBoundingBox();
    return QRectF(m_bbox.minX, m_bbox.minY, m_bbox.maxX - m_bbox.minX, m_bbox.maxY - m_bbox.minY);
}

SvgPath SvgParser::findPathById(const QString &id) const
{
    for (const SvgPath &path : m_paths) {
        SvgPath found = SvgPath::findById(path, id);
        if (!found.getId().isEmpty())
            return found;
    }
    return SvgPath();
}

void SvgParser::addColor(const QColor &color)
{
    // Parameter records and the stored list know a colour by its name, which
    // carries no alpha: colours of one name are one colour, kept as the name
    // reads back.
    const QString name = color.name();
    for (const QColor &listed : qAsConst(m_colors)) {
        if (listed.name() == name)
            return;
    }
    m_colors.append(QColor(name));
}

// From the resolved records, so that copies add the colours they inherit
// from their uses; hidden shapes and the content of defs count as well.
void SvgParser::collectColors()
{
    for (const SvgPath &path : qAsConst(m_paths)) {
        if (isContainer(path.getNode().tagName()))
            continue;
        if (path.isStroke())
            addColor(path.getStrokeColor().getColor());
        if (path.isFill())
            addColor(path.getFillColor().getColor());
    }
}

// ---------------------------------------------------------------------------
// Loading

bool SvgParser::loadFile(const QString &path)
{
    QByteArray bytes;
    if (QFileInfo(path).suffix().toLower() == QLatin1String("dxf")) {
        DxfParser dxf;
        if (!dxf.convertToSvg(path, bytes)) {
            qCritical() << QStringLiteral("Cannot parse DXF file.");
            return false;
        }
    } else {
        // Read as bytes: a text-mode read drops every 0x0D byte, which breaks
        // UTF-16 text.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCritical() << QStringLiteral("Cannot open svg file.");
            return false;
        }
        bytes = file.readAll();
    }

    reset();

    // The reader, the entity guard and the marker search all see the same
    // decoded text, whatever the file's encoding.
    const QString text = decodeXmlText(bytes);
    bytes.clear();
    // The first 400 bytes of the text as UTF-8.
    const QByteArray head = text.left(400).toUtf8().left(400);
    m_madeBy = MADE_BY_UNKNOWN;
    m_dpi = 90;
    for (const MadeByMarker &m : MADE_BY_MARKERS) {
        if (head.contains(m.marker)) {
            m_madeBy = m.madeBy;
            m_dpi = m.dpi;
            break;
        }
    }

    // Qt's DOM reader fetches no external entity or DTD; an internal entity
    // bomb is refused before it is expanded.
    QDomDocument doc;
    if (!entityExpansionIsBounded(text) || !doc.setContent(text, true)) {
        qCritical() << QStringLiteral("Cannot parse DOM document.");
        return false;
    }

    const QDomElement root = doc.documentElement();
    if (!parseRoot(root)) {
        qCritical() << QStringLiteral("Failed to parse root.");
        return false;
    }
    parseStyleSheet(root);
    m_paths = parseChildren(root, m_common);
    resolveUses();
    collectColors();
    collectVisiblePaths();

    if (!calcBoundingBox()) {
        qCritical() << QStringLiteral("Failed to calcurate bounding box.");
        return false;
    }
    if (!hasGeometry()) {
        qCritical() << QStringLiteral("There is not path.");
        return false;
    }
    return true;
}

bool SvgParser::parseRoot(const QDomElement &root)
{
    if (root.tagName() != QLatin1String("svg")) {
        qDebug() << QStringLiteral("Root is not SVG.");
        return false;
    }

    if (m_madeBy == MADE_BY_INKSCAPE && root.hasAttribute(QStringLiteral("version"))) {
        double version = 0;
        if (readInkscapeVersion(root.attribute(QStringLiteral("version")).trimmed(), &version)
            && version >= 0.92) {
            m_dpi = 96;
        }
    }

    EN_SVG_UNIT widthUnit = SVG_UNIT_NONE;
    auto readLength = [this](const QDomElement &e, const QString &name, EN_SVG_UNIT *unit) {
        *unit = SVG_UNIT_NONE;
        if (!e.hasAttribute(name))
            return qreal(0);
        const QString text = e.attribute(name).trimmed();
        if (text.isEmpty())
            return qreal(0);
        const QString number = splitUnit(text, unit);
        return convertToPx(number.toDouble(), *unit, m_dpi);
    };
    m_width = readLength(root, QStringLiteral("width"), &widthUnit);
    EN_SVG_UNIT heightUnit = SVG_UNIT_NONE;
    m_height = readLength(root, QStringLiteral("height"), &heightUnit);

    m_unit = widthUnit;
    if (m_madeBy == MADE_BY_DXF_TO_SVG) {
        m_unit = SVG_UNIT_MM;
    } else if (m_madeBy == MADE_BY_VISIO) {
        m_unit = SVG_UNIT_PX;
    } else if (m_madeBy == MADE_BY_INKSCAPE) {
        for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
            const QDomElement e = n.toElement();
            if (e.isNull() || e.tagName() != QLatin1String("namedview")
                || !e.hasAttribute(QStringLiteral("document-units"))) {
                continue;
            }
            EN_SVG_UNIT docUnit = SVG_UNIT_NONE;
            splitUnit(e.attribute(QStringLiteral("document-units")).trimmed(), &docUnit);
            m_unit = docUnit == SVG_UNIT_NONE ? SVG_UNIT_PX : docUnit;
        }
    }

    if (root.hasAttribute(QStringLiteral("preserveAspectRatio"))
        && root.attribute(QStringLiteral("preserveAspectRatio")).trimmed()
               == QLatin1String("none")) {
        m_keepAspectRatio = false;
    }

    if (root.hasAttribute(QStringLiteral("viewBox"))) {
        const QString text = root.attribute(QStringLiteral("viewBox")).trimmed();
        QStringList parts = text.split(QLatin1Char(' '));
        if (parts.size() != 4)
            parts = text.split(QLatin1Char(','));
        if (parts.size() == 4) {
            const EN_SVG_UNIT u = static_cast<EN_SVG_UNIT>(m_unit);
            m_viewBox.x = convertToPx(parts.at(0).toDouble(), u, m_dpi);
            m_viewBox.y = convertToPx(parts.at(1).toDouble(), u, m_dpi);
            m_viewBox.w = convertToPx(parts.at(2).toDouble(), u, m_dpi);
            m_viewBox.h = convertToPx(parts.at(3).toDouble(), u, m_dpi);
        }
    }
    if (m_viewBox.w != 0 && m_viewBox.h != 0)
        m_viewportSize = QSizeF(m_viewBox.w, m_viewBox.h);
    else
        m_viewportSize = QSizeF(m_width, m_height);

    const bool allSet = m_width != 0 && m_height != 0 && m_viewBox.w != 0 && m_viewBox.h != 0;
    if (allSet && m_keepAspectRatio) {
        const qreal sx = m_width / m_viewBox.w;
        const qreal sy = m_height / m_viewBox.h;
        if (sx > sy) {
            const qreal w = m_viewBox.w / (sy / sx);
            m_viewBox.x -= (w - m_viewBox.w) * 0.5;
            m_viewBox.w = w;
        } else if (sy > sx) {
            const qreal h = m_viewBox.h / (sx / sy);
            m_viewBox.y -= (h - m_viewBox.h) * 0.5;
            m_viewBox.h = h;
        }
    }

    // Composed rather than written out, so that a zero shift stays +0.
    m_common.transform.reset();
    if (allSet)
        m_common.transform.scale(m_width / m_viewBox.w, m_height / m_viewBox.h);
    m_common.transform.translate(-m_viewBox.x, -m_viewBox.y);
    return true;
}

bool SvgParser::parseStyleSheet(const QDomElement &root)
{
    QString styleText;
    bool found = false;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("style")) {
            styleText = e.firstChild().nodeValue();
            found = true;
            break;
        }
        if (e.tagName() == QLatin1String("defs")) {
            for (QDomElement s = e.firstChildElement(); !s.isNull(); s = s.nextSiblingElement()) {
                if (s.tagName() == QLatin1String("style")) {
                    styleText = s.firstChild().nodeValue();
                    found = true;
                }
            }
        }
    }
    if (!found)
        return true;

    static const QRegularExpression braces(QStringLiteral("[{}]"));
    static const QRegularExpression selectorNoise(QStringLiteral("[\t\n .]"));
    static const QRegularExpression declarationNoise(QStringLiteral("[\t\n ]"));
    const QStringList parts = styleText.split(braces, Qt::SkipEmptyParts);
    QHash<QString, QString> merged;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString selector = parts.at(i);
        QString declarations = parts.at(i + 1);
        selector.remove(selectorNoise);
        declarations.remove(declarationNoise);
        // ".a,.b{...}" gives the declarations to each class, and a later rule
        // for a class adds to what earlier ones gave it, later ones winning.
        const QStringList names = selector.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &name : names) {
            QString &entry = merged[name];
            if (!entry.isEmpty())
                entry += QLatin1Char(';');
            entry += declarations;
        }
    }
    for (auto it = merged.constBegin(); it != merged.constEnd(); ++it)
        m_common.classStyles.insert(it.key(), effectiveDeclarations(it.value()));
    return true;
}

// Every element of a class reads its entry, so a rule repeated thousands of
// times would be read again by each of them: the entry keeps only what
// applyStyle would make of it. Of each property the last readable value
// stays; an unreadable colour changes nothing (the first one is kept for its
// message); an unreadable width ends the declarations, so it comes last and
// what followed it goes.
QString SvgParser::effectiveDeclarations(const QString &declarations) const
{
    enum { BAD_FILL, FILL, BAD_STROKE, STROKE, WIDTH, DASH, DISPLAY, BAD_WIDTH, SLOTS };
    QString kept[SLOTS];
    const QStringList list = declarations.split(QLatin1Char(';'));
    for (const QString &raw : list) {
        const QString declaration = raw.trimmed();
        const QStringList pieces = declaration.split(QLatin1Char(':'));
        if (declaration.isEmpty() || pieces.size() != 2)
            continue;
        const QString name = pieces.at(0).trimmed();
        const QString value = pieces.at(1).trimmed();
        SvgColor color;
        qreal width = 0;
        if (name == QLatin1String("fill") || name == QLatin1String("stroke")) {
            const bool fill = name == QLatin1String("fill");
            if (color.parse(value))
                kept[fill ? FILL : STROKE] = declaration;
            else if (kept[fill ? BAD_FILL : BAD_STROKE].isEmpty())
                kept[fill ? BAD_FILL : BAD_STROKE] = declaration;
        } else if (name == QLatin1String("stroke-width")) {
            if (!readStrokeWidth(value, &width)) {
                kept[BAD_WIDTH] = declaration;
                break;
            }
            kept[WIDTH] = declaration;
        } else if (name == QLatin1String("stroke-dasharray")) {
            kept[DASH] = declaration;
        } else if (name == QLatin1String("display")) {
            kept[DISPLAY] = declaration;
        }
    }
    QString result;
    for (const QString &declaration : kept) {
        if (declaration.isEmpty())
            continue;
        if (!result.isEmpty())
            result += QLatin1Char(';');
        result += declaration;
    }
    return result;
}

QList<SvgPath> SvgParser::parseChildren(const QDomElement &element, ST_SVG_ELE_COM common)
{
    QList<SvgPath> result;
    bool failed = false;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        parseChild(n.toElement(), common, 1, &result, nullptr, &failed);
        if (failed)
            return QList<SvgPath>();
    }
    return result;
}

bool SvgParser::parseChildren(SvgPath *parent, int depth)
{
    const QDomElement element = parent->getNode();
    const ST_SVG_ELE_COM inherited = parent->getCommon();
    bool failed = false;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        parseChild(n.toElement(), inherited, depth, nullptr, parent, &failed);
        if (failed)
            return false;
    }
    return true;
}

// One child node: kept in siblings (root level) or added to parent. Sets
// failed when the element's attributes cannot be read, which fails the
// whole level.
bool SvgParser::parseChild(const QDomElement &element, const ST_SVG_ELE_COM &inherited, int depth,
                           QList<SvgPath> *siblings, SvgPath *parent, bool *failed)
{
    const QString tag = element.tagName(); // empty for a node that is no element
    if (!m_effectiveTags.contains(tag, Qt::CaseInsensitive))
        return false;
    if (depth > SVG_MAX_NESTING_DEPTH) {
        qDebug() << QStringLiteral("Nesting too deep; element skipped.");
        return false;
    }

    // display is not inherited, but a hidden ancestor hides the whole
    // subtree: no descendant can show itself again.
    ST_SVG_ELE_COM common = inherited;
    common.display = true;
    if (!getAttribute(element, &common)) {
        qDebug() << QStringLiteral("Failed to get attributes.");
        *failed = true;
        return false;
    }
    common.display = common.display && inherited.display;

    SvgPath record;
    const EN_SVG_UNIT unit = static_cast<EN_SVG_UNIT>(m_unit);
    if (isContainer(tag)) {
        // What defs holds is drawn only through use, and a symbol only where
        // a use sets up its viewport.
        if (tag == QLatin1String("defs") || tag == QLatin1String("symbol"))
            common.display = false;
        if (!record.setNode(element, common, unit, m_dpi)) {
            qDebug() << QStringLiteral("Failed to parse nodes.");
            return false;
        }
        if (!parseChildren(&record, depth + 1)) {
            qDebug() << QStringLiteral("Failed to parse children.");
            *failed = true;
            return false;
        }
    } else {
        if (!record.setNode(element, common, unit, m_dpi)) {
            qDebug() << QStringLiteral("Failed to parse nodes.");
            return false;
        }
    }

    if (parent)
        parent->addChild(record);
    else
        siblings->append(record);
    return true;
}

// The colour changes only when the text reads.
static bool readColor(const QString &text, SvgColor *color)
{
    SvgColor read;
    if (!read.parse(text))
        return false;
    *color = read;
    return true;
}

bool SvgParser::getAttribute(const QDomElement &element, ST_SVG_ELE_COM *common)
{
    // The display attribute first, so that a style or class declaration wins.
    if (element.hasAttribute(QStringLiteral("display")))
        common->display =
            element.attribute(QStringLiteral("display")).trimmed() != QLatin1String("none");
    if (element.hasAttribute(QStringLiteral("class"))) {
        static const QRegularExpression separators(QStringLiteral("[,. ]"));
        const QStringList names =
            element.attribute(QStringLiteral("class")).trimmed().split(separators);
        QString style;
        for (const QString &name : names) {
            const auto it = common->classStyles.constFind(name);
            if (it != common->classStyles.constEnd())
                style += it.value() + QLatin1Char(';');
        }
        applyStyle(style, common);
    } else if (element.hasAttribute(QStringLiteral("style"))) {
        applyStyle(element.attribute(QStringLiteral("style")).trimmed(), common);
    }

    // A colour that cannot be read is ignored: the element keeps the one it
    // inherits, as for any invalid presentation value.
    if (element.hasAttribute(QStringLiteral("fill"))
        && !readColor(element.attribute(QStringLiteral("fill")).trimmed(), &common->fill))
        qDebug() << QStringLiteral("Failed to set fill color.");
    if (element.hasAttribute(QStringLiteral("stroke"))
        && !readColor(element.attribute(QStringLiteral("stroke")).trimmed(), &common->stroke))
        qDebug() << QStringLiteral("Failed to set stroke color.");
    if (element.hasAttribute(QStringLiteral("stroke-width"))
        && !readStrokeWidth(element.attribute(QStringLiteral("stroke-width")).trimmed(),
                            &common->strokeWidth)) {
        qDebug() << QStringLiteral("Failed to set stroke width.");
        return false;
    }
    if (element.hasAttribute(QStringLiteral("stroke-dasharray")))
        common->strokeDash = element.attribute(QStringLiteral("stroke-dasharray")).trimmed();
    if (element.hasAttribute(QStringLiteral("transform"))
        && !common->transform.parse(element.attribute(QStringLiteral("transform")).trimmed(),
                                    static_cast<EN_SVG_UNIT>(m_unit), m_dpi)) {
        qDebug() << QStringLiteral("Failed to set transform.");
        return false;
    }
    return true;
}

bool SvgParser::readStrokeWidth(const QString &text, qreal *width) const
{
    if (text.isEmpty()) {
        *width = 1;
        return true;
    }
    EN_SVG_UNIT unit = SVG_UNIT_NONE;
    bool ok = false;
    const double value = splitUnit(text, &unit).toDouble(&ok);
    if (!ok)
        return false;
    *width = convertToPx(value, unit, m_dpi);
    return true;
}

// A length of a "use" element: a plain number in the document unit, a number
// with a unit ending, or a percentage of the document's viewport. False when
// the value is absent, cannot be read or is not finite (or, for a percentage,
// when the document gives nothing to refer to).
bool SvgParser::readUseLength(const QDomElement &use, const QString &name, bool horizontal,
                              qreal *value) const
{
    if (!use.hasAttribute(name))
        return false;
    const QString text = use.attribute(name).trimmed();
    bool ok = false;
    if (text.endsWith(QLatin1Char('%'))) {
        const qreal percent = text.left(text.length() - 1).trimmed().toDouble(&ok);
        const qreal base = horizontal ? m_viewportSize.width() : m_viewportSize.height();
        if (!ok || !std::isfinite(percent) || base == 0)
            return false;
        *value = percent / 100 * base;
        return true;
    }
    EN_SVG_UNIT unit = SVG_UNIT_NONE;
    const double number = splitUnit(text, &unit).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    if (unit == SVG_UNIT_NONE)
        unit = static_cast<EN_SVG_UNIT>(m_unit);
    *value = convertToPx(number, unit, m_dpi);
    return true;
}

bool SvgParser::applyStyle(const QString &style, ST_SVG_ELE_COM *common)
{
    bool ok = true;
    const QStringList declarations = style.split(QLatin1Char(';'));
    for (const QString &raw : declarations) {
        const QString declaration = raw.trimmed();
        if (declaration.isEmpty())
            continue;
        const QStringList pieces = declaration.split(QLatin1Char(':'));
        if (pieces.size() != 2)
            continue;
        const QString name = pieces.at(0).trimmed();
        const QString value = pieces.at(1).trimmed();
        // An unreadable colour skips only its own declaration.
        if (name == QLatin1String("fill")) {
            if (!readColor(value, &common->fill)) {
                qDebug() << QStringLiteral("Failed to set fill style color.");
                ok = false;
            }
        } else if (name == QLatin1String("stroke")) {
            if (!readColor(value, &common->stroke)) {
                qDebug() << QStringLiteral("Failed to set stroke style color.");
                ok = false;
            }
        } else if (name == QLatin1String("stroke-width")) {
            if (!readStrokeWidth(value, &common->strokeWidth)) {
                qDebug() << QStringLiteral("Failed to set stroke width.");
                return false;
            }
        } else if (name == QLatin1String("stroke-dasharray")) {
            common->strokeDash = value;
        } else if (name == QLatin1String("display")) {
            common->display = value != QLatin1String("none");
        }
    }
    return ok;
}

void SvgParser::collectVisiblePaths()
{
    QList<SvgPath> visible;
    for (const SvgPath &path : qAsConst(m_paths))
        visible += SvgPath::getVisiblePaths(path);
    // A fully transparent colour is stored and drawn by a name without alpha,
    // which would turn it black on reopening: it is no paint at all. Done on
    // the final records, so that nothing inherits "none" (which strokes black).
    for (SvgPath &path : visible) {
        ST_SVG_ELE_COM common = path.getCommon();
        bool clear = false;
        for (SvgColor *paint : {&common.fill, &common.stroke}) {
            if (paint->isValid() && paint->getColor().alphaF() == 0.0) {
                *paint = SvgColor(QColor());
                clear = true;
            }
        }
        if (clear)
            path.setCommon(common);
    }
    m_paths = visible;
}

bool SvgParser::calcBoundingBox()
{
    if (m_paths.isEmpty())
        return true;
    ST_SVG_BBOX box;
    box.minX = box.minY = BBOX_START;
    box.maxX = box.maxY = -BBOX_START;
    for (const SvgPath &path : qAsConst(m_paths)) {
        if (path.isEmpty())
            continue;
        ST_SVG_BBOX b;
        if (!path.getBBox(&b))
            return false;
        // A box that is not finite cannot be placed or converted to mm.
        if (!isFiniteBox(b))
            return false;
        box.minX = qMin(box.minX, qMin(b.minX, b.maxX));
        box.maxX = qMax(box.maxX, qMax(b.minX, b.maxX));
        box.minY = qMin(box.minY, qMin(b.minY, b.maxY));
        box.maxY = qMax(box.maxY, qMax(b.minY, b.maxY));
    }
    m_bbox = box;
    return true;
}

bool SvgParser::hasGeometry() const
{
    for (const SvgPath &path : m_paths) {
        if (!path.isEmpty())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Project data and preview

void SvgParser::writeData(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("EffectiveAttribute"), QJsonArray::fromStringList(m_effectiveTags));

    QJsonArray pathList;
    for (const SvgPath &path : m_paths) {
        QJsonObject p;
        path.writeJson(p);
        pathList.append(p);
    }
    obj.insert(QStringLiteral("PathList"), pathList);

    QJsonArray colorMap;
    for (const QColor &color : m_colors) {
        QJsonObject c;
        c.insert(QStringLiteral("Color"), color.name());
        colorMap.append(c);
    }
    obj.insert(QStringLiteral("ColorMap"), colorMap);

    obj.insert(QStringLiteral("MadeBy"), m_madeBy);
    obj.insert(QStringLiteral("Dpi"), m_dpi);
    obj.insert(QStringLiteral("Width"), m_width);
    obj.insert(QStringLiteral("Height"), m_height);
    obj.insert(QStringLiteral("Unit"), m_unit);
    obj.insert(QStringLiteral("KeepAspectRatio"), m_keepAspectRatio);

    QJsonObject common;
    writeColorJson(m_common.fill, common, QStringLiteral("Common_Fill"));
    writeColorJson(m_common.stroke, common, QStringLiteral("Common_Stroke"));
    common.insert(QStringLiteral("Common_StrokeWidth"), m_common.strokeWidth);
    QJsonObject transform;
    m_common.transform.writeJson(transform);
    common.insert(QStringLiteral("Common_Transform"), transform);
    common.insert(QStringLiteral("Common_Display"), m_common.display);
    obj.insert(QStringLiteral("Common"), common);

    QJsonObject viewBox;
    viewBox.insert(QStringLiteral("ViewBox_X"), m_viewBox.x);
    viewBox.insert(QStringLiteral("ViewBox_Y"), m_viewBox.y);
    viewBox.insert(QStringLiteral("ViewBox_W"), m_viewBox.w);
    viewBox.insert(QStringLiteral("ViewBox_H"), m_viewBox.h);
    obj.insert(QStringLiteral("ViewBox"), viewBox);
}

int SvgParser::readData(const QJsonObject &obj)
{
    reset();

    m_effectiveTags.clear();
    const QJsonArray tags = obj.value(QStringLiteral("EffectiveAttribute")).toArray();
    for (const QJsonValue &v : tags)
        m_effectiveTags.append(v.toString());

    const QJsonArray pathList = obj.value(QStringLiteral("PathList")).toArray();
    for (const QJsonValue &v : pathList) {
        SvgPath path;
        path.readJson(v.toObject());
        m_paths.append(path);
    }

    const QJsonArray colorMap = obj.value(QStringLiteral("ColorMap")).toArray();
    for (const QJsonValue &v : colorMap) {
        QColor color;
        color.setNamedColor(v.toObject().value(QStringLiteral("Color")).toString());
        m_colors.append(color);
    }

    m_madeBy = obj.value(QStringLiteral("MadeBy")).toInt();
    m_dpi = obj.value(QStringLiteral("Dpi")).toDouble();
    m_width = obj.value(QStringLiteral("Width")).toDouble();
    m_height = obj.value(QStringLiteral("Height")).toDouble();
    m_unit = obj.value(QStringLiteral("Unit")).toInt();
    m_keepAspectRatio = obj.value(QStringLiteral("KeepAspectRatio")).toBool();

    const QJsonObject common = obj.value(QStringLiteral("Common")).toObject();
    m_common.fill.readJson(common.value(QStringLiteral("Common_Fill")).toObject());
    m_common.stroke.readJson(common.value(QStringLiteral("Common_Stroke")).toObject());
    m_common.strokeWidth = common.value(QStringLiteral("Common_StrokeWidth")).toDouble();
    if (m_common.strokeWidth <= 0)
        m_common.strokeWidth = 1;
    m_common.transform.readJson(common.value(QStringLiteral("Common_Transform")).toObject());
    m_common.display = common.value(QStringLiteral("Common_Display")).toBool();

    const QJsonObject viewBox = obj.value(QStringLiteral("ViewBox")).toObject();
    m_viewBox.x = viewBox.value(QStringLiteral("ViewBox_X")).toDouble();
    m_viewBox.y = viewBox.value(QStringLiteral("ViewBox_Y")).toDouble();
    m_viewBox.w = viewBox.value(QStringLiteral("ViewBox_W")).toDouble();
    m_viewBox.h = viewBox.value(QStringLiteral("ViewBox_H")).toDouble();

    // Every mm value divides by the dpi; data without a usable one cannot be placed.
    if (!(m_dpi > 0) || !std::isfinite(m_dpi) || !allFinite(obj)) {
        qCritical() << QStringLiteral("ImageData holds an invalid number.");
        return RESULT_LOAD_INVALID_DATA;
    }
    if (!calcBoundingBox()) {
        qCritical() << QStringLiteral("Failed to calcurate bounding box.");
        return RESULT_LOAD_INVALID_DATA;
    }
    if (!hasGeometry()) {
        qCritical() << QStringLiteral("There is not path.");
        return RESULT_LOAD_INVALID_DATA;
    }
    return RESULT_OK;
}

QByteArray SvgParser::getSvgData() const
{
    qreal w = m_bbox.maxX - m_bbox.minX;
    qreal h = m_bbox.maxY - m_bbox.minY;
    if (w <= 0)
        w = 1;
    if (h <= 0)
        h = 1;
    const QString viewBox =
        QStringLiteral("%1 %2 %3 %4").arg(m_bbox.minX).arg(m_bbox.minY).arg(w).arg(h);

    // The text QDomDocument::toByteArray(1) writes for a root "svg" holding
    // one "path" element per record, written directly: the DOM's own writer
    // costs more than building the elements, and this keeps the attributes
    // in the order the elements set them.
    QByteArray text;
    qsizetype elements = 0;
    for (const SvgPath &path : m_paths)
        elements += path.getElements().size();
    // About what a record's attributes and a curve's figures take.
    text.reserve(int(qMin<qsizetype>(256 + m_paths.size() * 200 + elements * 48, 1 << 30)));
    text += "<svg viewBox=\"";
    appendEscaped(text, viewBox);
    text += '"';
    if (m_paths.isEmpty()) {
        text += "/>\n";
        return text;
    }
    text += ">\n";
    for (const SvgPath &path : m_paths)
        appendPathElement(text, path);
    text += "</svg>\n";
    return text;
}
