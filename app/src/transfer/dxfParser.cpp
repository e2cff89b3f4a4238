/*
 * Turns a DXF drawing into SVG text made of stroked paths. Data passes through fixed stages: the
 * file becomes lines, then code and value groups, then sections, then a document of layers,
 * styles, blocks and entities; writeSvg expands the inserts of blocks, flattens the entities to
 * points and writes the paths. Malformed groups make the conversion fail, whereas an entity with
 * unusable geometry is skipped with a warning. The methods hand their results on through
 * parameters and return values. Limits on nesting, expanded entities and points bound the work
 * that a small file can cause.
 */
#include "transfer/dxfParser.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QRegularExpression>
#include <QTextCodec>
#include <QVarLengthArray>
#include <QVector2D>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double PI = 3.141592653589793;
const double TWO_PI = 6.283185307179586;
// The step between the points of a flattened arc, in radians.
const double FIVE_DEGREES = 0.08726646259971647;
// Stepping along an arc stops this far, in radians, short of its end, so that the end point is not
// written twice.
const double ANGLE_EPSILON = 0.000001;

// The default AutoCAD Color Index palette, 0xRRGGBB by colour number.
const unsigned int ACI_PALETTE[256] = {
    0x000000, 0xff0000, 0xffff00, 0x00ff00, 0x00ffff, 0x0000ff, 0xff00ff, 0xffffff, 0x414141, 0x808080,
    0xff0000, 0xffaaaa, 0xbd0000, 0xbd7e7e, 0x810000, 0x815656, 0x680000, 0x684545, 0x4f0000, 0x4f3535,
    0xff3f00, 0xffbfaa, 0xbd2e00, 0xbd8d7e, 0x811f00, 0x816056, 0x681900, 0x684e45, 0x4f1300, 0x4f3b35,
    0xff7f00, 0xffd4aa, 0xbd5e00, 0xbd9d7e, 0x814000, 0x816b56, 0x683400, 0x685645, 0x4f2700, 0x4f4235,
    0xffbf00, 0xffeaaa, 0xbd8d00, 0xbdad7e, 0x816000, 0x817656, 0x684e00, 0x685f45, 0x4f3b00, 0x4f4935,
    0xffff00, 0xffffaa, 0xbdbd00, 0xbdbd7e, 0x818100, 0x818156, 0x686800, 0x686845, 0x4f4f00, 0x4f4f35,
    0xbfff00, 0xeaffaa, 0x8dbd00, 0xadbd7e, 0x608100, 0x768156, 0x4e6800, 0x5f6845, 0x3b4f00, 0x494f35,
    0x7fff00, 0xd4ffaa, 0x5ebd00, 0x9dbd7e, 0x408100, 0x6b8156, 0x346800, 0x566845, 0x274f00, 0x424f35,
    0x3fff00, 0xbfffaa, 0x2ebd00, 0x8dbd7e, 0x1f8100, 0x608156, 0x196800, 0x4e6845, 0x134f00, 0x3b4f35,
    0x00ff00, 0xaaffaa, 0x00bd00, 0x7ebd7e, 0x008100, 0x568156, 0x006800, 0x456845, 0x004f00, 0x354f35,
    0x00ff3f, 0xaaffbf, 0x00bd2e, 0x7ebd8d, 0x00811f, 0x568160, 0x006819, 0x45684e, 0x004f13, 0x354f3b,
    0x00ff7f, 0xaaffd4, 0x00bd5e, 0x7ebd9d, 0x008140, 0x56816b, 0x006834, 0x456856, 0x004f27, 0x354f42,
    0x00ffbf, 0xaaffea, 0x00bd8d, 0x7ebdad, 0x008160, 0x568176, 0x00684e, 0x45685f, 0x004f3b, 0x354f49,
    0x00ffff, 0xaaffff, 0x00bdbd, 0x7ebdbd, 0x008181, 0x568181, 0x006868, 0x456868, 0x004f4f, 0x354f4f,
    0x00bfff, 0xaaeaff, 0x008dbd, 0x7eadbd, 0x006081, 0x567681, 0x004e68, 0x455f68, 0x003b4f, 0x35494f,
    0x007fff, 0xaad4ff, 0x005ebd, 0x7e9dbd, 0x004081, 0x566b81, 0x003468, 0x455668, 0x00274f, 0x35424f,
    0x003fff, 0xaabfff, 0x002ebd, 0x7e8dbd, 0x001f81, 0x566081, 0x001968, 0x454e68, 0x00134f, 0x353b4f,
    0x0000ff, 0xaaaaff, 0x0000bd, 0x7e7ebd, 0x000081, 0x565681, 0x000068, 0x454568, 0x00004f, 0x35354f,
    0x3f00ff, 0xbfaaff, 0x2e00bd, 0x8d7ebd, 0x1f0081, 0x605681, 0x190068, 0x4e4568, 0x13004f, 0x3b354f,
    0x7f00ff, 0xd4aaff, 0x5e00bd, 0x9d7ebd, 0x400081, 0x6b5681, 0x340068, 0x564568, 0x27004f, 0x42354f,
    0xbf00ff, 0xeaaaff, 0x8d00bd, 0xad7ebd, 0x600081, 0x765681, 0x4e0068, 0x5f4568, 0x3b004f, 0x49354f,
    0xff00ff, 0xffaaff, 0xbd00bd, 0xbd7ebd, 0x810081, 0x815681, 0x680068, 0x684568, 0x4f004f, 0x4f354f,
    0xff00bf, 0xffaaea, 0xbd008d, 0xbd7ead, 0x810060, 0x815676, 0x68004e, 0x68455f, 0x4f003b, 0x4f3549,
    0xff007f, 0xffaad4, 0xbd005e, 0xbd7e9d, 0x810040, 0x81566b, 0x680034, 0x684556, 0x4f0027, 0x4f3542,
    0xff003f, 0xffaabf, 0xbd002e, 0xbd7e8d, 0x81001f, 0x815660, 0x680019, 0x68454e, 0x4f0013, 0x4f353b,
    0x333333, 0x505050, 0x696969, 0x828282, 0xbebebe, 0xffffff,
};

// Decides how parseGroups reads a value, and so which of real, integer and text gets filled. Codes
// outside the numeric ranges, such as 0, 8 or 390, stay text, so an unfamiliar code cannot make a
// number conversion fail. Later code must read the member that fits: code 40 is real, code 70 an
// integer.
EN_DXF_VALUE_TYPE valueTypeForCode(int code)
{
    if ((code >= 10 && code <= 59) || (code >= 210 && code <= 239))
        return DXF_VALUE_REAL;
    if (code >= 60 && code <= 99)
        return DXF_VALUE_INT;
    return DXF_VALUE_STRING;
}

// Structure markers (SECTION, TABLE, BLOCK, entity names ...) are code-0 groups.
bool isMarker(const ST_DXF_GROUP &group, const char *text)
{
    return group.code == 0 && group.type == DXF_VALUE_STRING && group.text == QLatin1String(text);
}

// Bit 64 of a POLYLINE's code 70 marks a mesh; parseEntities then replaces the entity by the
// chains from appendMeshEdges.
bool isPolyfaceMesh(const ST_DXF_ENTITY &entity)
{
    return entity.kind == DXF_ENTITY_POLYLINE && (entity.polylineFlags & 64);
}

// Catches NaN and infinity, which would spoil the view box and the path text, along with numbers
// beyond the limit.
bool isUsable(double v)
{
    return std::isfinite(v) && std::fabs(v) <= DxfParser::MAX_COORDINATE;
}

// Names must match exactly, in capitals. A name missing here makes parseEntities pass over the
// whole run, apart from VERTEX and SEQEND, which it handles itself.
const QHash<QString, int> &entityKinds()
{
    static const QHash<QString, int> kinds = {
        {QStringLiteral("ARC"), DXF_ENTITY_ARC},
        {QStringLiteral("CIRCLE"), DXF_ENTITY_CIRCLE},
        {QStringLiteral("ELLIPSE"), DXF_ENTITY_ELLIPSE},
        {QStringLiteral("INSERT"), DXF_ENTITY_INSERT},
        {QStringLiteral("LINE"), DXF_ENTITY_LINE},
        {QStringLiteral("LWPOLYLINE"), DXF_ENTITY_LWPOLYLINE},
        {QStringLiteral("POINT"), DXF_ENTITY_POINT},
        {QStringLiteral("POLYLINE"), DXF_ENTITY_POLYLINE},
        {QStringLiteral("SOLID"), DXF_ENTITY_SOLID},
        {QStringLiteral("SPLINE"), DXF_ENTITY_SPLINE},
    };
    return kinds;
}

// Cuts a text into lines: LF, CR and CRLF each end a line. CRs right before an
// LF belong to that line end, so that lines ending in CR CR LF read as before.
template <typename CodeAt>
class LineSplitter
{
public:
    // codeAt returns the character at an index, so the same cutting serves a decoded QString and
    // raw bytes.
    LineSplitter(int size, CodeAt codeAt) : m_size(size), m_codeAt(codeAt) {}

    // The next line as [*begin, *end); false after the last one.
    bool next(int *begin, int *end)
    {
        // Owed empty lines come before the end test: in a text ending in CR CR, m_pos already
        // equals m_size while one empty line is still due.
        if (m_emptyLines > 0) {
            --m_emptyLines;
            *begin = *end = m_pos;
            return true;
        }
        if (m_pos >= m_size)
            return false;
        *begin = m_pos;
        for (int i = m_pos; i < m_size; ++i) {
            const ushort c = m_codeAt(i);
            if (c == '\n') {
                *end = i;
                m_pos = i + 1;
                return true;
            }
            if (c == '\r') {
                // Looks past the whole run of CRs. For a, CR, CR, b the run starts at 1 and ends
                // at j = 3, so the line is a, one empty line is owed and reading goes on at b.
                // With an LF in place of b, the run and the LF together end one line.
                int j = i + 1;
                while (j < m_size && m_codeAt(j) == '\r')
                    ++j;
                *end = i;
                if (j < m_size && m_codeAt(j) == '\n') {
                    m_pos = j + 1;
                } else {
                    m_emptyLines = j - i - 1; // each further CR ends an empty line
                    m_pos = j;
                }
                return true;
            }
        }
        *end = m_size;
        // Text after the last line end still counts as a line.
        m_pos = m_size;
        return true;
    }

private:
    int m_size;
    CodeAt m_codeAt;
    int m_pos = 0;
    // Empty lines still to be handed out at m_pos. Losing one would swap codes and values in the
    // rest of the file, since parseGroups pairs the lines.
    int m_emptyLines = 0;
};

// Deduces the type of a lambda, which cannot be spelled out as a template argument.
template <typename CodeAt>
LineSplitter<CodeAt> lineSplitter(int size, CodeAt codeAt)
{
    return LineSplitter<CodeAt>(size, codeAt);
}

// Shortest text that reads back as the same double: six significant digits
// would round a drawing far from the origin to whole units.
QByteArray svgNumber(double v)
{
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

bool DxfParser::convertToSvg(const QString &path, QByteArray &svg) const
{
    // The nested scopes below free the lines, then the groups, then the sections as soon as the
    // next stage has its result, so that a large drawing is not held in all these forms together.
    // When reading or grouping fails, svg is left as it was.
    ST_DXF_DOCUMENT document;
    {
        QList<QList<ST_DXF_GROUP>> sections;
        {
            QList<ST_DXF_GROUP> groups;
            {
                QStringList lines;
                if (!readLines(path, lines))
                    return false;
                if (!parseGroups(lines, groups))
                    return false;
            }
            splitSections(groups, sections);
        }
        parseSections(sections, document);
    }
    // writeSvg fills svg even when it reports nothing drawn, so callers must go by the return
    // value.
    if (!writeSvg(document, svg)) {
        qWarning() << QStringLiteral("The DXF drawing holds nothing to draw.");
        return false;
    }
    return true;
}

bool DxfParser::readLines(const QString &path, QStringList &lines) const
{
    lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = decodeText(file.readAll());
    auto splitter = lineSplitter(text.size(), [&](int i) { return text.at(i).unicode(); });
    int begin = 0, end = 0;
    // Empty lines are kept, because a value may be empty and the pairs of code and value must not
    // shift. Trimming strips the padding in front of codes, but also the spaces round text values.
    while (splitter.next(&begin, &end))
        lines.append(text.mid(begin, end - begin).trimmed());
    return true;
}

QString DxfParser::decodeText(const QByteArray &bytes)
{
    // A byte order mark names its Unicode encoding.
    if (QTextCodec *unicode = QTextCodec::codecForUtfText(bytes, nullptr))
        return unicode->toUnicode(bytes);
    // UTF-8 is tried strictly: one invalid sequence, or one cut off at the end, sends the entire
    // file to the code page below. Plain ASCII passes here, whatever page the header names.
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    // Older CAD programs write in the code page their header names.
    QTextCodec *codec = codecForCodePage(headerCodePage(bytes));
    // Reached when the header names no page, or one for which Qt has no codec.
    if (!codec)
        codec = QTextCodec::codecForName("windows-1252");
    return codec->toUnicode(bytes);
}

QString DxfParser::headerCodePage(const QByteArray &bytes)
{
    // Header variables and their names are ASCII in every code page. One pass
    // over the lines up to the end of the first section, the header.
    auto splitter = lineSplitter(bytes.size(), [&](int i) { return ushort(uchar(bytes.at(i))); });
    // Set by nextLine and tested by the loop. Once the lines run out, nextLine yields empty
    // arrays, so a variable cut off by the end of the file gives an empty name.
    bool more = true;
    auto nextLine = [&]() {
        int begin = 0, end = 0;
        more = splitter.next(&begin, &end);
        return more ? bytes.mid(begin, end - begin).trimmed() : QByteArray();
    };
    while (more) {
        const QByteArray line = nextLine();
        if (line == "ENDSEC")
            break;
        if (line == "$DWGCODEPAGE") {
            const QByteArray code = nextLine();
            const QByteArray value = nextLine();
            // Expects the variable name, its code 3 and the value on three lines in a row, such as
            // $DWGCODEPAGE, 3, ANSI_932. With another code the result is empty, and
            // codecForCodePage answers that with null.
            return code == "3" ? QString::fromLatin1(value) : QString();
        }
    }
    return QString();
}

QTextCodec *DxfParser::codecForCodePage(const QString &codePage)
{
    // Splits a name into family and number: ANSI_1252 gives ANSI and 1252, ISO8859-1 gives ISO8859
    // and 1, and DOS850 does without a separator. Being static, the pattern is built once.
    static const QRegularExpression form(QStringLiteral("^(ANSI|DOS|ISO8859)[_-]?(\\d+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(codePage.trimmed());
    if (!match.hasMatch())
        return nullptr;
    const QString kind = match.captured(1).toUpper();
    const QString number = match.captured(2);
    QStringList names;
    if (kind == QLatin1String("ISO8859")) {
        names << QStringLiteral("ISO-8859-") + number;
    } else if (kind == QLatin1String("DOS")) {
        names << QStringLiteral("IBM") + number << QStringLiteral("CP") + number;
    } else if (number == QLatin1String("932")) {
        names << QStringLiteral("Shift_JIS");
    } else if (number == QLatin1String("936")) {
        names << QStringLiteral("GBK");
    } else if (number == QLatin1String("949")) {
        names << QStringLiteral("windows-949") << QStringLiteral("CP949") << QStringLiteral("EUC-KR");
    } else if (number == QLatin1String("950")) {
        names << QStringLiteral("Big5");
    } else {
        // ANSI_1252 is looked up as windows-1252 first and as CP1252 second.
        names << QStringLiteral("windows-") + number << QStringLiteral("CP") + number;
    }
    // Which names are known depends on the Qt build, so the candidates are tried in order and the
    // first one with a codec wins.
    for (const QString &n : qAsConst(names)) {
        if (QTextCodec *codec = QTextCodec::codecForName(n.toLatin1()))
            return codec;
    }
    return nullptr;
}

bool DxfParser::parseGroups(const QStringList &lines, QList<ST_DXF_GROUP> &groups) const
{
    groups.clear();
    // Blank lines after the last group are not a group.
    int count = lines.size();
    while (count > 0 && lines.at(count - 1).isEmpty())
        --count;

    // Groups are pairs of lines, code first. One bad code or number refuses the whole file,
    // because from there on the pairing can no longer be relied on.
    for (int i = 0; i < count; i += 2) {
        ST_DXF_GROUP group;
        bool ok = false;
        group.code = lines.at(i).toInt(&ok, 10);
        if (!ok)
            return false;
        if (i + 1 >= count)
            break; // a last code without its value adds nothing
        group.type = valueTypeForCode(group.code);
        const QString &value = lines.at(i + 1);
        switch (group.type) {
        case DXF_VALUE_REAL:
            // Infinity and NaN are not refused here; entityToPoints sorts them out when the points
            // are made.
            group.real = value.toDouble(&ok);
            if (!ok)
                return false;
            break;
        case DXF_VALUE_INT:
            group.integer = value.toInt(&ok, 10);
            if (!ok) {
                // An integer written with a decimal point, such as 7.0, fails toInt and is read as
                // a double, then cut to 7.
                const double d = value.toDouble(&ok);
                // Truncation is only defined inside the int range.
                if (!ok || !std::isfinite(d) || d <= -2147483649.0 || d >= 2147483648.0)
                    return false;
                // The open bounds above let -2147483648.5 through, since cutting it gives the
                // smallest int.
                group.integer = static_cast<int>(d);
            }
            break;
        case DXF_VALUE_STRING:
            group.text = value;
            break;
        }
        groups.append(group);
    }
    return true;
}

// The markers themselves are left out, so a stored section begins with the group that holds its
// name. Groups outside a section are ignored, and a section still open at the end of the file is
// not stored.
void DxfParser::splitSections(const QList<ST_DXF_GROUP> &groups, QList<QList<ST_DXF_GROUP>> &sections) const
{
    sections.clear();
    bool open = false;
    QList<ST_DXF_GROUP> current;
    for (const ST_DXF_GROUP &group : groups) {
        if (isMarker(group, "SECTION")) {
            current.clear(); // an unfinished section is dropped
            open = true;
        } else if (isMarker(group, "ENDSEC")) {
            if (open) {
                sections.append(current);
                current.clear();
                open = false;
            }
        } else if (open) {
            current.append(group);
        }
    }
}

void DxfParser::parseSections(const QList<QList<ST_DXF_GROUP>> &sections, ST_DXF_DOCUMENT &document) const
{
    // The order of sections in the file does not matter: blocks and layers are looked up when the
    // SVG is written, after this loop has ended. The name group stays in the list that each parser
    // gets, and none of them takes it for an entry.
    for (const QList<ST_DXF_GROUP> &section : sections) {
        if (section.isEmpty() || section.first().type != DXF_VALUE_STRING)
            continue;
        const QString &name = section.first().text;
        if (name == QLatin1String("HEADER"))
            parseHeader(section, document);
        else if (name == QLatin1String("TABLES"))
            parseTables(section, document);
        else if (name == QLatin1String("BLOCKS"))
            parseBlocks(section, document);
        else if (name == QLatin1String("ENTITIES"))
            parseEntities(section, document.entities);
    }
}

void DxfParser::parseHeader(const QList<ST_DXF_GROUP> &groups, ST_DXF_DOCUMENT &document) const
{
    // The mode says which corner the codes 10 and 20 belong to. Code 30 closes the point, and
    // numbers after it are skipped until one of the two names comes again.
    enum { MODE_NONE, MODE_MIN, MODE_MAX } mode = MODE_NONE;
    for (const ST_DXF_GROUP &group : groups) {
        if (group.type == DXF_VALUE_STRING) {
            if (group.text == QLatin1String("$EXTMIN")) {
                document.minX = document.minY = 0.0;
                mode = MODE_MIN;
            } else if (group.text == QLatin1String("$EXTMAX")) {
                document.maxX = document.maxY = 0.0;
                mode = MODE_MAX;
            }
            continue;
        }
        if (mode == MODE_NONE)
            continue;
        if (group.code == 10)
            (mode == MODE_MIN ? document.minX : document.maxX) = group.real;
        else if (group.code == 20)
            (mode == MODE_MIN ? document.minY : document.maxY) = group.real;
        else if (group.code == 30)
            mode = MODE_NONE;
    }
}

void DxfParser::parseTables(const QList<ST_DXF_GROUP> &groups, ST_DXF_DOCUMENT &document) const
{
    // Cut into tables; the groups before the first TABLE are a run of their own.
    QList<QList<ST_DXF_GROUP>> tables;
    QList<ST_DXF_GROUP> current;
    for (const ST_DXF_GROUP &group : groups) {
        if (isMarker(group, "TABLE") || isMarker(group, "ENDTAB")) {
            // Empty runs, as between an ENDTAB and the next TABLE, are not stored; the loop below
            // relies on that when it calls first().
            if (!current.isEmpty())
                tables.append(current);
            current.clear();
        } else {
            current.append(group);
        }
    }
    if (!current.isEmpty())
        tables.append(current);

    for (const QList<ST_DXF_GROUP> &table : tables) {
        if (table.first().type != DXF_VALUE_STRING)
            continue;
        const QString &kind = table.first().text;
        if (kind == QLatin1String("LAYER"))
            parseLayerTable(table, document);
        else if (kind == QLatin1String("STYLE"))
            parseStyleTable(table, document);
        // LTYPE and the other tables are not drawn.
    }
}

void DxfParser::parseLayerTable(const QList<ST_DXF_GROUP> &groups, ST_DXF_DOCUMENT &document) const
{
    // Entries start at each 0/LAYER; the table header before the first is no entry.
    ST_DXF_LAYER layer;
    bool inEntry = false;
    // Called at each new LAYER marker and once more after the loop, because nothing follows the
    // last entry to close it. An entry without a name is dropped, as no entity could refer to it.
    auto store = [&]() {
        if (inEntry && !layer.name.isEmpty())
            document.layers.insert(layer.name, layer);
    };
    for (const ST_DXF_GROUP &group : groups) {
        if (isMarker(group, "LAYER")) {
            store();
            // A fresh object, or values of the former layer would show through where this one
            // lacks a group.
            layer = ST_DXF_LAYER();
            inEntry = true;
            continue;
        }
        // The table's own header carries a code 2 with the text LAYER and may carry a code 70.
        // Taken as fields of an entry, they would make up a layer that does not exist.
        if (!inEntry)
            continue;
        switch (group.code) {
        case 2: layer.name = group.text; break;
        case 6: layer.lineType = group.text; break;
        case 62: layer.colorNumber = group.integer; break;
        case 70: layer.flags = group.integer; break;
        case 390: layer.plotStyle = group.text; break;
        default: break;
        }
    }
    store();
}

void DxfParser::parseStyleTable(const QList<ST_DXF_GROUP> &groups, ST_DXF_DOCUMENT &document) const
{
    ST_DXF_STYLE style;
    bool inEntry = false;
    // Same scheme as in parseLayerTable: a STYLE marker stores the entry before it and starts an
    // empty one, and the call after the loop saves the last.
    auto store = [&]() {
        if (inEntry && !style.name.isEmpty())
            document.styles.insert(style.name, style);
    };
    for (const ST_DXF_GROUP &group : groups) {
        if (isMarker(group, "STYLE")) {
            store();
            style = ST_DXF_STYLE();
            inEntry = true;
            continue;
        }
        if (!inEntry)
            continue;
        switch (group.code) {
        case 2: style.name = group.text; break;
        case 3: style.fontFile = group.text; break;
        case 4: style.bigFontFile = group.text; break;
        case 6: style.text = group.text; break;
        case 40: style.fixedHeight = group.real; break;
        case 41: style.widthFactor = group.real; break;
        case 42: style.lastHeight = group.real; break;
        case 50: style.obliqueAngle = group.real; break;
        case 71: style.generationFlags = group.integer; break;
        default: break;
        }
    }
    store();
}

void DxfParser::parseBlocks(const QList<ST_DXF_GROUP> &groups, ST_DXF_DOCUMENT &document) const
{
    // A block has two stages. Up to the next code 0 the groups describe the block itself; that
    // code 0 is the marker of its first entity, and from there on the groups are collected for
    // parseEntities. ENDBLK leads back outside, where groups are ignored.
    enum { MODE_OUTSIDE, MODE_HEADER, MODE_ENTITIES } mode = MODE_OUTSIDE;
    ST_DXF_BLOCK block;
    QList<ST_DXF_GROUP> collected;
    for (const ST_DXF_GROUP &group : groups) {
        if (isMarker(group, "BLOCK")) {
            block = ST_DXF_BLOCK();
            collected.clear();
            mode = MODE_HEADER;
            continue;
        }
        if (isMarker(group, "ENDBLK")) {
            // A block still in its header here had no entity. It is not kept, so an INSERT that
            // names it finds no index and draws nothing.
            if (mode == MODE_ENTITIES) {
                parseEntities(collected, block.entities);
                document.blocks.append(block);
            }
            collected.clear();
            mode = MODE_OUTSIDE;
            continue;
        }
        switch (mode) {
        case MODE_HEADER:
            switch (group.code) {
            case 0:
                mode = MODE_ENTITIES;
                // This marker opens the first entity and must be collected too, or parseEntities
                // would not learn its kind.
                collected.append(group);
                break;
            case 1: block.xrefPath = group.text; break;
            case 2: block.name = group.text; break;
            case 10: block.baseX = group.real; break;
            case 20: block.baseY = group.real; break;
            default: break;
            }
            break;
        case MODE_ENTITIES:
            collected.append(group);
            break;
        case MODE_OUTSIDE:
            break;
        }
    }
}

// Works run by run, each reaching from one code 0 up to the next. A known kind becomes an entity,
// VERTEX adds to the open polyline, and unknown runs are passed over. New entities go behind those
// the list already holds, and the mesh step at the end replaces nothing before firstNew.
void DxfParser::parseEntities(const QList<ST_DXF_GROUP> &groups, QList<ST_DXF_ENTITY> &entities) const
{
    const QHash<QString, int> &kinds = entityKinds();
    // An index stays valid while the list grows.
    int openPolyline = -1; // index in entities of the POLYLINE taking VERTEX runs
    const int firstNew = entities.size();

    const int total = groups.size();
    int begin = 0;
    while (begin < total) {
        int end = begin + 1;
        while (end < total && groups.at(end).code != 0)
            ++end;

        const ST_DXF_GROUP &head = groups.at(begin);
        // The name group at the head of a section also arrives here as a run; its text matches no
        // kind, so it is passed over.
        const QString name = head.type == DXF_VALUE_STRING ? head.text : QString();
        const auto kind = kinds.constFind(name);
        if (kind != kinds.constEnd()) {
            ST_DXF_ENTITY entity;
            entity.kind = kind.value();
            readEntity(groups, begin, end, entity);
            entities.append(entity);
            if (entity.kind == DXF_ENTITY_POLYLINE)
                openPolyline = entities.size() - 1;
        } else if (name == QLatin1String("VERTEX")) {
            // A VERTEX with no open POLYLINE is dropped.
            if (openPolyline >= 0) {
                ST_DXF_VERTEX vertex;
                for (int i = begin; i < end; ++i) {
                    const ST_DXF_GROUP &group = groups.at(i);
                    switch (group.code) {
                    case 10: vertex.x = group.real; break;
                    case 20: vertex.y = group.real; break;
                    case 42: vertex.bulge = group.real; break;
                    case 70: vertex.flags = group.integer; break;
                    case 71: case 72: case 73: case 74:
                        // Codes 71 to 74 fill the slots 0 to 3.
                        vertex.faceIndices[group.code - 71] = group.integer;
                        break;
                    default: break;
                    }
                }
                entities[openPolyline].vertices.append(vertex);
            }
        } else if (name == QLatin1String("SEQEND")) {
            openPolyline = -1;
        }
        begin = end;
    }

    // A polyface mesh is drawn as the edges of its faces; its face records are no points.
    bool meshes = false;
    // Looks for a mesh first, so that a list without one is spared the copying below.
    for (int i = firstNew; i < entities.size() && !meshes; ++i)
        meshes = isPolyfaceMesh(entities.at(i));
    if (!meshes)
        return;
    // The rebuilt list keeps the drawing order: the chains of a mesh take the place of the mesh.
    QList<ST_DXF_ENTITY> drawn = entities.mid(0, firstNew);
    for (int i = firstNew; i < entities.size(); ++i) {
        if (isPolyfaceMesh(entities.at(i)))
            appendMeshEdges(entities.at(i), drawn);
        else
            drawn.append(entities.at(i));
    }
    entities.swap(drawn);
}

void DxfParser::appendMeshEdges(const ST_DXF_ENTITY &mesh, QList<ST_DXF_ENTITY> &out)
{
    QVector<QPointF> points;
    QVector<const ST_DXF_VERTEX *> faces;
    // Bit 128 without bit 64 marks a face record, while flags of 192 have both bits and mean a
    // corner point. The pointers refer to mesh.vertices, so mesh must not be an element of out.
    for (const ST_DXF_VERTEX &v : mesh.vertices) {
        if ((v.flags & 128) && !(v.flags & 64))
            faces.append(&v);
        else
            points.append(QPointF(v.x, v.y));
    }

    // Each chain starts as a copy of the mesh, which carries over its layer and other common
    // values. Vertices and flags are cleared so that it reads as a plain polyline.
    ST_DXF_ENTITY edges = mesh;
    edges.vertices.clear();
    edges.polylineFlags = 0;
    edges.closed = 0;
    auto addChain = [&](const QVector<int> &chain, bool loop) {
        ST_DXF_ENTITY e = edges;
        e.closed = loop ? 1 : 0;
        for (int index : chain) {
            ST_DXF_VERTEX v;
            v.x = points.at(index).x();
            v.y = points.at(index).y();
            e.vertices.append(v);
        }
        out.append(e);
    };

    // An edge shared by two faces is cut once.
    QSet<quint64> drawnEdges;
    for (const ST_DXF_VERTEX *face : qAsConst(faces)) {
        // Up to four corners; index 0 ends the list (a triangle has no fourth).
        QVector<int> corners;
        QVector<bool> visible;
        for (int k = 0; k < 4 && face->faceIndices[k] != 0; ++k) {
            const int index = face->faceIndices[k];
            // Indices count from 1: 3 becomes point 2 and visible, -3 becomes point 2 and hidden.
            // The value is widened to 64 bits first because the absolute value of the smallest int
            // does not fit in an int; it is capped instead and then fails the range test below.
            corners.append(int(std::min<qint64>(std::llabs(qint64(index)), std::numeric_limits<int>::max())) - 1);
            visible.append(index > 0); // a negative index hides the edge it starts
        }
        const int count = corners.size();
        if (count < 2)
            continue;
        // Edge k runs from corner k to the next one, round the face.
        QVector<bool> draw(count);
        for (int k = 0; k < count; ++k) {
            const int a = corners.at(k), b = corners.at((k + 1) % count);
            // Leaves out hidden edges, corners beyond the point list and edges that return to
            // their own corner.
            draw[k] = visible.at(k) && a < points.size() && b < points.size() && a != b;
            if (draw[k]) {
                // The smaller index goes into the upper half, so the edge from 5 to 2 and the one
                // from 2 to 5 share a key. In a face of two corners the way back is therefore not
                // drawn again.
                const quint64 key = (quint64(quint32(std::min(a, b))) << 32) | quint32(std::max(a, b));
                draw[k] = !drawnEdges.contains(key);
                drawnEdges.insert(key);
            }
        }
        // Without a gap there is no place for a run to start, and the loop below would find none;
        // such a face becomes one closed chain.
        if (!draw.contains(false)) {
            addChain(corners, true);
            continue;
        }
        // Runs of drawn edges, each starting after an edge that is not drawn.
        for (int k = 0; k < count; ++k) {
            // With edges drawn, drawn, hidden, drawn round the corners A B C D, the run starts at
            // edge 3, wraps past the end and gives the chain D A B C. Edges 0 and 1 start nothing,
            // since each follows a drawn edge.
            if (!draw.at(k) || draw.at((k + count - 1) % count))
                continue;
            QVector<int> chain{corners.at(k)};
            // Going round in circles is ruled out, as at least one edge is not drawn.
            for (int e = k; draw.at(e); e = (e + 1) % count)
                chain.append(corners.at((e + 1) % count));
            addChain(chain, false);
        }
    }
}

// Receives the groups that readEntity's switch for the kind did not take, so the kind's own
// meaning of a code goes first. Code 60 is turned round: 0 in the file becomes visibility 1.
void DxfParser::parseCommon(const ST_DXF_GROUP &group, ST_DXF_ENTITY &entity) const
{
    switch (group.code) {
    case 6: entity.lineType = group.text; break;
    case 8: entity.layer = group.text; break;
    case 48: entity.lineTypeScale = group.real; break;
    case 60: entity.visibility = group.integer == 0 ? 1 : 0; break;
    case 62: entity.colorNumber = group.integer; break;
    case 210: entity.extrusionX = group.real; break;
    case 220: entity.extrusionY = group.real; break;
    case 230: entity.extrusionZ = group.real; break;
    default: break;
    }
}

// Fills one entity from the groups begin to end - 1. entity.kind must be set beforehand, as it
// selects the meaning of the codes: 40 is a radius for a circle, a ratio for an ellipse and a knot
// for a spline.
void DxfParser::readEntity(const QList<ST_DXF_GROUP> &groups, int begin, int end, ST_DXF_ENTITY &entity) const
{
    if (entity.kind == DXF_ENTITY_INSERT) {
        entity.insertX = entity.insertY = 0.0;
        entity.scaleX = entity.scaleY = 1.0;
        entity.rotation = 0.0;
    }
    for (int i = begin; i < end; ++i) {
        const ST_DXF_GROUP &g = groups.at(i);
        bool taken = true;
        switch (entity.kind) {
        case DXF_ENTITY_ARC:
            switch (g.code) {
            case 10: entity.centerX = g.real; break;
            case 20: entity.centerY = g.real; break;
            case 39: entity.arcThickness = g.real; break;
            case 40: entity.radius = g.real; break;
            // Arc angles turn into radians here, whereas an INSERT's rotation stays in degrees
            // until expandInto and entityToPoints use it.
            case 50: entity.startAngle = g.real / 180.0 * PI; break;
            case 51: entity.endAngle = g.real / 180.0 * PI; break;
            default: taken = false; break;
            }
            break;
        case DXF_ENTITY_CIRCLE:
            switch (g.code) {
            case 10: entity.centerX = g.real; break;
            case 20: entity.centerY = g.real; break;
            case 40: entity.radius = g.real; break;
            default: taken = false; break;
            }
            break;
        case DXF_ENTITY_ELLIPSE:
            switch (g.code) {
            case 10: entity.ellipseCenterX = g.real; break;
            case 20: entity.ellipseCenterY = g.real; break;
            case 11: entity.majorAxisX = g.real; break;
            case 21: entity.majorAxisY = g.real; break;
            case 40: entity.ratio = g.real; break;
            // Stored unconverted, since the parameters of an ellipse are in radians already, as
            // ellipseToPoints expects.
            case 41: entity.startParam = g.real; break;
            case 42: entity.endParam = g.real; break;
            default: taken = false; break;
            }
            break;
        case DXF_ENTITY_INSERT:
            switch (g.code) {
            case 2: entity.blockName = g.text; break;
            case 10: entity.insertX = g.real; break;
            case 20: entity.insertY = g.real; break;
            case 41: entity.scaleX = g.real; break;
            case 42: entity.scaleY = g.real; break;
            case 44: entity.columnSpacing = g.real; break;
            case 45: entity.rowSpacing = g.real; break;
            case 50: entity.rotation = g.real; break;
            case 70: entity.columnCount = g.integer; break;
            case 71: entity.rowCount = g.integer; break;
            case 210: entity.insertExtrusionX = g.real; break;
            case 220: entity.insertExtrusionY = g.real; break;
            default: taken = false; break;
            }
            break;
        case DXF_ENTITY_LINE:
            switch (g.code) {
            case 10: entity.x1 = g.real; break;
            case 20: entity.y1 = g.real; break;
            case 11: entity.x2 = g.real; break;
            case 21: entity.y2 = g.real; break;
            case 39: entity.thickness = g.real; break;
            default: taken = false; break;
            }
            break;
        case DXF_ENTITY_LWPOLYLINE:
            switch (g.code) {
            // Each code 10 starts a new vertex, and the codes 20 and 42 after it complete that
            // one. A 20 or 42 ahead of the first 10 has no vertex to go to and is ignored.
            case 10: {
                ST_DXF_VERTEX vertex;
                vertex.x = g.real;
                entity.vertices.append(vertex);
                break;
            }
            case 20:
                if (!entity.vertices.isEmpty())
                    entity.vertices.last().y = g.real;
                break;
            case 42:
                if (!entity.vertices.isEmpty())
                    entity.vertices.last().bulge = g.real;
                break;
            case 39: entity.polylineThickness = g.real; break;
            case 70: entity.closed = g.integer & 1; break;
            default: taken = false; break;
            }
            break;
        case DXF_ENTITY_POINT:
            switch (g.code) {
            case 10: entity.x1 = g.real; break;
            case 20: entity.y1 = g.real; break;
            case 39: entity.thickness = g.real; break;
            default: taken = false; break;
            }
            break;
        case DXF_ENTITY_POLYLINE:
            switch (g.code) {
            case 39: entity.polylineThickness = g.real; break;
            case 70:
                entity.closed = g.integer & 1;
                // The full value is kept beside the closed bit because isPolyfaceMesh tests
                // another bit of it.
                entity.polylineFlags = g.integer;
                break;
            default: taken = false; break;
            }
            break;
        case DXF_ENTITY_SOLID:
            switch (g.code) {
            case 10: entity.x1 = g.real; break;
            case 11: entity.x2 = g.real; break;
            case 12: entity.x3 = g.real; break;
            case 13: entity.x4 = g.real; break;
            case 20: entity.y1 = g.real; break;
            case 21: entity.y2 = g.real; break;
            case 22: entity.y3 = g.real; break;
            case 23: entity.y4 = g.real; break;
            case 39: entity.thickness = g.real; break;
            default: taken = false; break;
            }
            break;
        case DXF_ENTITY_SPLINE:
            switch (g.code) {
            // Points come in two groups, x first; the y stays 0 until its code follows.
            case 10: entity.controlPoints.append(QPointF(g.real, 0.0)); break;
            case 20:
                if (!entity.controlPoints.isEmpty())
                    entity.controlPoints.last().setY(g.real);
                break;
            case 40: entity.knots.append(g.real); break;
            case 11: entity.fitPoints.append(QPointF(g.real, 0.0)); break;
            case 21:
                if (!entity.fitPoints.isEmpty())
                    entity.fitPoints.last().setY(g.real);
                break;
            case 12: entity.startTangent.setX(g.real); break;
            case 22: entity.startTangent.setY(g.real); break;
            case 13: entity.endTangent.setX(g.real); break;
            case 23: entity.endTangent.setY(g.real); break;
            case 42: entity.knotTolerance = g.real; break;
            case 43: entity.controlPointTolerance = g.real; break;
            case 44: entity.fitTolerance = g.real; break;
            case 70:
                entity.splineFlags = g.integer;
                entity.splineClosed = g.integer & 1;
                break;
            case 71: entity.degree = g.integer; break;
            // These stated counts do not size the lists. splinePoints measures the lists
            // themselves, so a wrong count in the file does no harm there.
            case 72: entity.knotCount = g.integer; break;
            case 73: entity.controlPointCount = g.integer; break;
            case 74: entity.fitPointCount = g.integer; break;
            default: taken = false; break;
            }
            break;
        default:
            taken = false;
            break;
        }
        if (!taken)
            parseCommon(g, entity);
    }
}

// ---------------------------------------------------------------------------
// INSERT expansion
// ---------------------------------------------------------------------------

struct DxfParser::ExpandContext {
    // The caller's list, which must stay unchanged during the expansion, since blockIndex and
    // active hold positions in it.
    const QList<ST_DXF_BLOCK> *blocks = nullptr;
    QHash<QString, int> blockIndex; // first block of each name
    QVector<int> active;            // blocks being expanded, outermost first
    int visited = 0;                // entities met inside blocks
    // The two flags and the set of names gather what was dropped, so that expandInserts can warn
    // after the expansion instead of at each insert.
    bool capReached = false;
    bool depthReached = false;
    QSet<QString> cyclicBlocks;
};

QList<ST_DXF_ENTITY> DxfParser::expandInserts(const QList<ST_DXF_ENTITY> &entities,
                                              const QList<ST_DXF_TRANSFORM> &transforms,
                                              const QList<ST_DXF_BLOCK> &blocks) const
{
    ExpandContext context;
    context.blocks = &blocks;
    // Runs backwards because insert() replaces an existing entry: with blocks A, B, A the name A
    // first maps to 2 and ends at 0.
    for (int i = blocks.size() - 1; i >= 0; --i)
        context.blockIndex.insert(blocks.at(i).name, i);

    QList<ST_DXF_ENTITY> out;
    expandInto(entities, transforms, nullptr, context, out);

    for (const QString &name : qAsConst(context.cyclicBlocks))
        qWarning() << QStringLiteral("DXF block '%1' inserts itself; the nested insert is dropped.").arg(name);
    if (context.depthReached)
        qWarning() << QStringLiteral("DXF inserts nested deeper than %1 levels are dropped.").arg(MAX_INSERT_DEPTH);
    if (context.capReached)
        qWarning() << QStringLiteral("DXF inserts expand to more than %1 entities; the rest is dropped.")
                          .arg(MAX_EXPANDED_ENTITIES);
    return out;
}

void DxfParser::expandInto(const QList<ST_DXF_ENTITY> &entities, const QList<ST_DXF_TRANSFORM> &transforms,
                           const QString *layer, ExpandContext &context, QList<ST_DXF_ENTITY> &out) const
{
    // Entities at the top level do not count towards the limit; what the blocks add does, nested
    // INSERTs included.
    const bool inBlock = !context.active.isEmpty();
    for (const ST_DXF_ENTITY &entity : entities) {
        if (inBlock) {
            // Once the limit is reached, this return unwinds the nested levels one after the
            // other. Back at the top level, plain entities are still copied while further INSERTs
            // are skipped.
            if (context.capReached)
                return;
            if (++context.visited > MAX_EXPANDED_ENTITIES) {
                context.capReached = true;
                return;
            }
        }

        if (entity.kind != DXF_ENTITY_INSERT) {
            out.append(entity);
            ST_DXF_ENTITY &copy = out.last();
            // The transforms travel with the entity, outermost level first, because entityToPoints
            // has to flatten curves before it can apply them.
            copy.transforms = transforms;
            if (layer)
                copy.layer = *layer;
            continue;
        }

        if (context.capReached)
            continue;
        // An INSERT of an unknown block is dropped without a warning.
        const int index = context.blockIndex.value(entity.blockName, -1);
        if (index < 0)
            continue;
        const ST_DXF_BLOCK &block = context.blocks->at(index);
        // Searching the blocks under expansion finds loops of any length, such as A inserting B
        // and B inserting A. The same block twice side by side is no loop, since its index is
        // taken off the list after each expansion.
        if (context.active.contains(index)) {
            context.cyclicBlocks.insert(block.name);
            continue;
        }
        if (context.active.size() >= MAX_INSERT_DEPTH) {
            context.depthReached = true;
            continue;
        }

        // A block point p lands on insert + R·S·(p − base).
        ST_DXF_TRANSFORM level;
        level.scaleX = entity.scaleX;
        level.scaleY = entity.scaleY;
        level.rotation = entity.rotation;
        level.x = entity.insertX;
        level.y = entity.insertY;
        // Folds the base into the offset, as entityToPoints knows scale, rotation and offset but
        // no base. With base (1, 0), scale 2, rotation 90 and insert (10, 10) the offset becomes
        // (10, 8); the base point then goes to (0, 2) by scale and rotation and lands on (10, 10).
        if (block.baseX != 0.0 || block.baseY != 0.0) {
            const double rho = entity.rotation / 180.0 * PI;
            const double bx = block.baseX * entity.scaleX;
            const double by = block.baseY * entity.scaleY;
            level.x -= bx * std::cos(rho) - by * std::sin(rho);
            level.y -= bx * std::sin(rho) + by * std::cos(rho);
        }
        QList<ST_DXF_TRANSFORM> nested = transforms;
        nested.append(level);

        // Everything placed by an INSERT takes the INSERT's layer.
        const QString insertLayer = layer ? *layer : entity.layer;
        // The layer of the outermost INSERT wins, because deeper ones pass on the layer they were
        // given. The index pushed here must come off again after the call, or a later insert of
        // this block would look like a loop.
        context.active.append(index);
        expandInto(block.entities, nested, &insertLayer, context, out);
        context.active.removeLast();
    }
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

DxfPointList DxfParser::entityToPoints(const ST_DXF_ENTITY &entity, bool *rejected) const
{
    DxfPointList points;
    // Tells two kinds of empty result apart: a circle, arc, ellipse or spline without points
    // counts as rejected, while a kind that draws nothing or a polyline with fewer than two
    // vertices does not.
    bool unusable = false;
    switch (entity.kind) {
    case DXF_ENTITY_LINE:
        points << QPointF(entity.x1, entity.y1) << QPointF(entity.x2, entity.y2);
        break;
    case DXF_ENTITY_LWPOLYLINE:
    case DXF_ENTITY_POLYLINE:
        points = polylinePoints(entity);
        break;
    case DXF_ENTITY_CIRCLE:
        points = ellipseToPoints(entity.centerX, entity.centerY, entity.radius, entity.radius, 0.0, TWO_PI, 0.0);
        unusable = points.isEmpty();
        break;
    case DXF_ENTITY_ARC:
        points = ellipseToPoints(entity.centerX, entity.centerY, entity.radius, entity.radius,
                                 entity.startAngle, entity.endAngle, 0.0);
        unusable = points.isEmpty();
        break;
    case DXF_ENTITY_ELLIPSE: {
        const double mx = entity.majorAxisX;
        const double my = entity.majorAxisY;
        // The major axis gives both length and direction: (3, 4) with a ratio of 0.5 makes radii
        // of 5 and 2.5, turned by about 53 degrees.
        const double a = std::sqrt(mx * mx + my * my);
        points = ellipseToPoints(entity.ellipseCenterX, entity.ellipseCenterY, a, a * entity.ratio,
                                 entity.startParam, entity.endParam, std::atan2(my, mx));
        unusable = points.isEmpty();
        break;
    }
    case DXF_ENTITY_SPLINE:
        points = splinePoints(entity);
        unusable = points.isEmpty();
        break;
    default: // POINT, SOLID and INSERT draw nothing
        break;
    }

    // The innermost INSERT level first.
    for (int level = entity.transforms.size() - 1; level >= 0 && !unusable; --level) {
        // Curves are points by now, so an uneven scale turns a circle into an ellipse without
        // further work. Each level scales, rotates and then shifts; the offset computed in
        // expandInto holds for this order alone.
        const ST_DXF_TRANSFORM &t = entity.transforms.at(level);
        const double rho = t.rotation / 180.0 * PI;
        const double c = std::cos(rho);
        const double s = std::sin(rho);
        for (QPointF &p : points) {
            const double px = p.x() * t.scaleX;
            const double py = p.y() * t.scaleY;
            p = QPointF(px * c - py * s + t.x, px * s + py * c + t.y);
        }
    }

    for (const QPointF &p : qAsConst(points)) {
        if (unusable)
            break;
        // Checked after the transforms, since they can push a good point beyond the limit. One bad
        // point discards the whole entity.
        unusable = !isUsable(p.x()) || !isUsable(p.y());
    }
    if (unusable)
        points.clear();
    if (rejected)
        *rejected = unusable;
    return points;
}

DxfPointList DxfParser::splinePoints(const ST_DXF_ENTITY &entity) const
{
    DxfPointList points;
    const int order = entity.degree + 1;
    // A cubic has order 4. With 6 control points it needs 10 knots, or none at all, in which case
    // bspline makes its own.
    const int n = entity.controlPoints.size();
    // A degree this high is no drawing; its evaluation would only cost time.
    bool evaluable = entity.degree < MAX_SPLINE_ORDER && order >= 2 && n >= order
                     && (entity.knots.isEmpty() || entity.knots.size() == n + order);
    // Descending knots leave parameters in no segment and yield no number.
    for (int i = 1; evaluable && i < entity.knots.size(); ++i)
        evaluable = entity.knots.at(i) >= entity.knots.at(i - 1);
    if (!evaluable) {
        // Checked here rather than point by point, so that a spline given by its
        // fit points alone is drawn through them and a broken one adds nothing.
        if (entity.fitPoints.size() >= 2)
            points = fitPointCurve(entity.fitPoints, entity.startTangent, entity.endTangent,
                                   entity.splineClosed == 1);
        // Still empty when there are fewer than two fit points; entityToPoints then counts the
        // spline as rejected.
        return points;
    }
    points.reserve(101);
    // Gives 101 points in steps of 0.01, both ends included, whatever the length of the curve.
    for (int k = 0; k <= 100; ++k) {
        const ST_DXF_POINT p = bspline(k / 100.0, order, entity.controlPoints, entity.knots);
        points.append(QPointF(p.x, p.y));
    }
    return points;
}

DxfPointList DxfParser::fitPointCurve(const QList<QPointF> &fitPoints, const QPointF &startTangent,
                                      const QPointF &endTangent, bool closed)
{
    // Equal neighbours are merged, because a chord of length zero would give two equal parameters
    // and a division by zero further down.
    QVector<QPointF> q;
    q.reserve(fitPoints.size() + 1);
    for (const QPointF &p : fitPoints) {
        if (q.isEmpty() || p != q.last())
            q.append(p);
    }
    // A closed list may repeat its first point at the end. The repeat is removed here and added
    // back below, so both spellings give the same curve.
    if (closed && q.size() > 2 && q.first() == q.last())
        q.removeLast();
    DxfPointList points;
    if (q.size() < 2)
        return points; // all fit points in one place: a dot, not a curve
    // Two points enclose nothing, so they are drawn as an open curve.
    closed = closed && q.size() > 2;
    if (closed)
        q.append(q.first());

    // The cubic that CAD programs draw: it passes every fit point at its
    // chord-length parameter, those parameters are its knots, and its end
    // derivatives are the end tangents scaled by the total chord length.
    const int n = q.size() - 1;
    QVector<double> u(n + 1);
    u[0] = 0.0;
    for (int k = 1; k <= n; ++k) {
        const QPointF d = q.at(k) - q.at(k - 1);
        // Running chord lengths, divided by their total below: the points (0, 0), (3, 4) and (3,
        // 9) have chords of 5 and 5, which gives the parameters 0, 0.5 and 1.
        u[k] = u[k - 1] + std::hypot(d.x(), d.y());
    }
    const double chord = u[n];
    // Coordinates that overflow or are not numbers end here, and the empty list makes
    // entityToPoints reject the spline.
    if (!(chord > 0.0) || !std::isfinite(chord))
        return points;
    for (int k = 1; k < n; ++k)
        u[k] /= chord;
    u[n] = 1.0;

    auto unit = [](const QPointF &v) {
        const double length = std::hypot(v.x(), v.y());
        // A null vector stands for no direction, so a tangent missing from the file and one of
        // length zero are treated alike.
        return length > 0.0 && std::isfinite(length) ? v / length : QPointF();
    };
    // Without a tangent from the file: at an open end, the mean of the end
    // chord and the chord extrapolated beyond it; at a closed one, the
    // direction from the point before to the point after.
    auto estimate = [&](bool atStart) {
        // For end chords c1 and c2 the mean of c1 and the extrapolated 2 · c1 - c2 is (3 · c1 -
        // c2) / 2. The half is left out, since unit() drops the length anyway. Chords (1, 0) and
        // (0, 1) give the direction of (3, -1).
        QPointF v;
        if (closed)
            v = q.at(1) - q.at(n - 1);
        else if (n >= 2)
            v = atStart ? 3.0 * (q.at(1) - q.at(0)) - (q.at(2) - q.at(1))
                        : 3.0 * (q.at(n) - q.at(n - 1)) - (q.at(n - 1) - q.at(n - 2));
        // The estimate vanishes when the second chord is three times the first, or when the points
        // on both sides of a closed curve's start coincide. The end chord then serves.
        if (unit(v).isNull())
            v = atStart ? q.at(1) - q.at(0) : q.at(n) - q.at(n - 1);
        return unit(v);
    };
    QPointF d0 = unit(startTangent), dn = unit(endTangent);
    // Each end is handled by itself, so the file may give one tangent and leave the other to be
    // estimated.
    if (d0.isNull())
        d0 = estimate(true);
    if (dn.isNull())
        dn = estimate(false);
    d0 *= chord;
    dn *= chord;

    // Knots 0 0 0 0 u1 .. u(n-1) 1 1 1 1, control points P0 .. P(n+2).
    QVector<double> knots;
    knots.reserve(n + 7);
    // u already has a 0 and a 1 at its ends, so three more on each side make four. This puts u(k)
    // at knots[k + 3], an offset that the code below counts on.
    knots << 0.0 << 0.0 << 0.0;
    knots += u;
    knots << 1.0 << 1.0 << 1.0;
    QVector<QPointF> p(n + 3);
    p[0] = q.at(0);
    // The derivative at the start is 3 · (P1 - P0) / u1. Setting it to d0 and solving for P1 gives
    // this line; the other end works the same way.
    p[1] = q.at(0) + knots.at(4) / 3.0 * d0;
    p[n + 1] = q.at(n) - (1.0 - knots.at(n + 2)) / 3.0 * dn;
    p[n + 2] = q.at(n);

    // At the knot u(k) only the basis functions of P(k), P(k+1) and P(k+2)
    // are not zero: passing Q(k) there is one row of a tridiagonal system in
    // P2 .. Pn, which is totally positive and needs no pivoting.
    auto basisAtKnot = [&](int span, double *basis) {
        const double x = knots.at(span);
        double left[4], right[4];
        // The Cox-de Boor recursion, raised degree by degree in place. Each divisor covers at
        // least the span from knots[span] to knots[span + 1], which is why equal neighbours had to
        // go beforehand.
        basis[0] = 1.0;
        for (int j = 1; j <= 3; ++j) {
            left[j] = x - knots.at(span + 1 - j);
            right[j] = knots.at(span + j) - x;
            double saved = 0.0;
            for (int r = 0; r < j; ++r) {
                const double t = basis[r] / (right[r + 1] + left[j - r]);
                basis[r] = saved + right[r + 1] * t;
                saved = left[j - r] * t;
            }
            basis[j] = saved;
        }
    };
    // Two control points at each end are fixed by now. That leaves n - 1 unknowns for the n - 1
    // inner fit points, and row k - 1 belongs to P(k + 1).
    const int unknowns = n - 1;
    if (unknowns > 0) {
        QVector<double> sub(unknowns), diag(unknowns), super(unknowns);
        QVector<QPointF> rhs(unknowns);
        for (int k = 1; k < n; ++k) {
            double basis[4];
            basisAtKnot(k + 3, basis); // basis[i] belongs to P(k + i)
            const int row = k - 1;
            // With evenly spaced knots away from the ends, the three weights are 1/6, 4/6 and 1/6.
            // basis[3] is zero at a knot and is left out.
            sub[row] = basis[0];
            diag[row] = basis[1];
            super[row] = basis[2];
            rhs[row] = q.at(k);
            // P1 is known, so its share moves to the right-hand side, and so does that of P(n + 1)
            // in the last row. With n = 2 both apply to the single row.
            if (k == 1)
                rhs[row] -= basis[0] * p.at(1);
            if (k == n - 1)
                rhs[row] -= basis[2] * p.at(n + 1);
        }
        // Elimination runs down the rows and clears sub. Substitution then runs up from the last
        // row, so p[row + 3] is ready when p[row + 2] needs it.
        for (int row = 1; row < unknowns; ++row) {
            const double factor = sub.at(row) / diag.at(row - 1);
            diag[row] -= factor * super.at(row - 1);
            rhs[row] -= factor * rhs.at(row - 1);
        }
        for (int row = unknowns - 1; row >= 0; --row) {
            QPointF value = rhs.at(row);
            if (row + 1 < unknowns)
                value -= super.at(row) * p.at(row + 3);
            p[row + 2] = value / diag.at(row);
        }
    }

    // Enough points per span that no chord strays more than a hundredth of a
    // unit from the curve: that gap is at most h² · max|C''| / 8 for a
    // parameter step h, and C'' is linear in each span between R(j-3) and R(j-2).
    const double tolerance = 0.01;
    // The derivatives of a B-spline are B-splines of lower degree. These are their control points:
    // differences of neighbours divided by knot distances, times 3 and then times 2.
    QVector<QPointF> first(n + 2), second(n + 1);
    for (int i = 0; i <= n + 1; ++i)
        first[i] = 3.0 * (p.at(i + 1) - p.at(i)) / (knots.at(i + 4) - knots.at(i + 1));
    for (int i = 0; i <= n; ++i)
        second[i] = 2.0 * (first.at(i + 1) - first.at(i)) / (knots.at(i + 4) - knots.at(i + 2));
    QVector<int> steps(n);
    qint64 total = 0;
    for (int span = 3; span < n + 3; ++span) {
        const QPointF a = second.at(span - 3), b = second.at(span - 2);
        const double bend = std::max(std::hypot(a.x(), a.y()), std::hypot(b.x(), b.y()));
        const double h = knots.at(span + 1) - knots.at(span);
        // The bound on the gap, solved for the number of steps in this span. With h = 0.5 and a
        // bend of 800 it gives 0.5 · sqrt(800 / 0.08) = 50.
        const double wanted = std::ceil(h * std::sqrt(bend / (8.0 * tolerance)));
        // Limited before the cast, as converting a double beyond the int range is undefined. A
        // straight span gets one step.
        const int count = std::isfinite(wanted) ? int(std::min(std::max(wanted, 1.0), 1e6)) : 1;
        steps[span - 3] = count;
        total += count;
    }
    if (total > MAX_FIT_CURVE_POINTS + n) {
        // Thins the spans in proportion. Rounding down keeps the scaled sum within the limit, and
        // raising zeros to 1 adds at most n, hence the same bound in the reserve below.
        for (int &count : steps)
            count = std::max(1, int(qint64(count) * MAX_FIT_CURVE_POINTS / total));
    }

    auto evaluate = [&](int span, double x) {
        QPointF d[4];
        for (int i = 0; i < 4; ++i)
            d[i] = p.at(span - 3 + i);
        for (int r = 1; r <= 3; ++r) {
            // Counts down because d[i] needs the d[i - 1] of the former round, which an upward
            // loop would have overwritten.
            for (int i = 3; i >= r; --i) {
                const double low = knots.at(span - 3 + i);
                const double alpha = (x - low) / (knots.at(span + 1 + i - r) - low);
                d[i] = (1.0 - alpha) * d[i - 1] + alpha * d[i];
            }
        }
        return d[3];
    };
    points.reserve(int(std::min<qint64>(total, MAX_FIT_CURVE_POINTS + n)) + 1);
    for (int span = 3; span < n + 3; ++span) {
        const int count = steps.at(span - 3);
        const double low = knots.at(span), high = knots.at(span + 1);
        points.append(q.at(span - 3)); // the fit point itself, not its rounded image
        // Covers the inside of the span; its two ends are fit points and are added outside this
        // loop.
        for (int i = 1; i < count; ++i)
            points.append(evaluate(span, low + (high - low) * i / count));
    }
    points.append(q.at(n));
    return points;
}

DxfPointList DxfParser::polylinePoints(const ST_DXF_ENTITY &entity) const
{
    DxfPointList points;
    const QList<ST_DXF_VERTEX> &v = entity.vertices;
    const int n = v.size();
    if (n < 2)
        return points;
    // The bulge of vertex i shapes the segment to vertex i + 1. bulgeToPoints returns just the
    // inner points of an arc, so the vertices are added here, and an empty result leaves a
    // straight segment.
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF here(v.at(i).x, v.at(i).y);
        points.append(here);
        if (v.at(i).bulge != 0.0)
            points += bulgeToPoints(here, QPointF(v.at(i + 1).x, v.at(i + 1).y), v.at(i).bulge);
    }
    const QPointF last(v.at(n - 1).x, v.at(n - 1).y);
    points.append(last);
    if (entity.closed == 1) {
        // The last vertex's bulge shapes the closing segment, as in every other segment.
        const QPointF first(v.at(0).x, v.at(0).y);
        if (v.at(n - 1).bulge != 0.0)
            points += bulgeToPoints(last, first, v.at(n - 1).bulge);
        // writeSvg joins points with lines and writes no closing command, so closing means coming
        // back to the first point.
        points.append(first);
    }
    return points;
}

DxfPointList DxfParser::bulgeToPoints(const QPointF &first, const QPointF &second, double bulge) const
{
    DxfPointList points;
    if (bulge == 0.0 || !std::isfinite(bulge))
        return points;

    // Chord, centre and radius in single precision, as the 2D vector type computes them.
    const QVector2D p1(bulge < 0.0 ? second : first);
    const QVector2D p2(bulge < 0.0 ? first : second);
    // A bulge is the tangent of a quarter of the arc's angle: 1 gives 180 degrees, about 0.414
    // gives 90. A negative one runs clockwise; with its ends swapped above, the arc is worked out
    // counter-clockwise, and the points are reversed at the end.
    const double theta = 4.0 * std::atan(std::fabs(bulge));
    const QVector2D chord = p1 - p2;
    const float length = chord.length();
    const QVector2D n = chord.normalized();
    const QVector2D mid = p2 + 0.5f * chord;

    // The centre lies this far from the middle of the chord, at right angles to it. Its side
    // depends on whether the arc is shorter than a half circle, which the sign of g expresses.
    const double d = (0.5 * length) / std::tan(theta / 2.0);
    float g = static_cast<float>(std::fabs(d));
    if (theta < PI)
        g = -g;
    const double k = 6.123233995736766e-17; // cos 90°
    // The bracket is n turned by 90 degrees. From (0, 0) to (2, 0) with a bulge of about 0.414, n
    // is (-1, 0), the bracket (0, -1) and g about -1, which puts the centre at (1, 1) and the arc
    // below the chord.
    const float bracketX = static_cast<float>(n.x() * k - n.y());
    const float bracketY = static_cast<float>(n.x() + n.y() * k);
    const float cx = static_cast<float>(mid.x() + g * bracketX);
    const float cy = static_cast<float>(mid.y() + g * bracketY);
    const float r = (p1 - QVector2D(cx, cy)).length();
    // A bulge so small that the centre lies out of reach is a straight segment.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r))
        return points;

    const double a1 = std::atan2(double(p1.y() - cy), double(p1.x() - cx)) * 180.0 / PI;
    double a2 = std::atan2(double(p2.y() - cy), double(p2.x() - cx)) * 180.0 / PI;
    // Angles must rise from a1 to a2, but atan2 jumps from 180 to -180 on the way round.
    if (a1 > a2)
        a2 += 360.0;
    // Inner points sit on the multiples of 5 degrees strictly between the ends: from 12 to 33
    // these are 15, 20, 25 and 30, so count is 4. A half circle from 180 to 360 gets 35 points,
    // from 185 to 355.
    const double firstAngle = 5.0 * std::floor(a1 / 5.0) + 5.0;
    const double lastAngle = 5.0 * std::ceil(a2 / 5.0) - 5.0;
    // An arc with no such multiple inside is short enough to stay a straight segment.
    if (!(lastAngle >= firstAngle))
        return points;
    const int count = static_cast<int>((lastAngle - firstAngle) / 5.0 + 0.5) + 1;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double alpha = (firstAngle + 5.0 * i) / 180.0 * PI;
        const float dx = static_cast<float>(r * std::cos(alpha));
        const float dy = static_cast<float>(r * std::sin(alpha));
        points.append(QPointF(cx + dx, cy + dy));
    }
    if (bulge < 0.0)
        std::reverse(points.begin(), points.end());
    return points;
}

DxfPointList DxfParser::ellipseToPoints(double centerX, double centerY, double radiusX, double radiusY,
                                        double start, double end, double rotation) const
{
    DxfPointList points;
    if (!std::isfinite(centerX) || !std::isfinite(centerY) || !std::isfinite(radiusX)
        || !std::isfinite(radiusY) || !std::isfinite(start) || !std::isfinite(end)
        || !std::isfinite(rotation))
        return points;
    // Handles an arc across the zero angle: 350 to 10 degrees becomes 350 to 370.
    if (start > end)
        end += TWO_PI;
    // Bounds the number of points; the empty result makes entityToPoints reject the entity.
    if (end - start > MAX_ARC_TURNS * TWO_PI)
        return points;

    // The loop stops just short of the end, which is then added exactly. Without the margin,
    // rounding could leave a step right before the end and double it. From 350 to 370 degrees the
    // points are 350, 355, 360, 365 and 370; a full circle has 73, the first and last in the same
    // place.
    const double limit = end - ANGLE_EPSILON;
    if (limit > start) {
        // Bounded as well, since at huge angles adding 5 degrees may not move t.
        const int maxSteps = static_cast<int>((end - start) / FIVE_DEGREES) + 2;
        points.reserve(maxSteps + 1);
        double t = start;
        for (int i = 0; i < maxSteps && t < limit; ++i) {
            points.append(QPointF(radiusX * std::cos(t), radiusY * std::sin(t)));
            t += FIVE_DEGREES;
        }
    }
    points.append(QPointF(radiusX * std::cos(end), radiusY * std::sin(end)));

    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    // Rotation must follow the radii and precede the centre, since it turns the ellipse about its
    // own middle.
    for (QPointF &p : points)
        p = QPointF(p.x() * c - p.y() * s + centerX, p.x() * s + p.y() * c + centerY);
    return points;
}

ST_DXF_POINT DxfParser::bspline(qreal t, int order, const QList<QPointF> &controlPoints,
                                const QList<double> &knots) const
{
    ST_DXF_POINT result;
    const int k = order;
    const int n = controlPoints.size();
    // splinePoints has checked these conditions already. Another caller that breaks them gets a
    // default point and a message in the log.
    if (k < 2) {
        qCritical() << QStringLiteral("order must be at least 2 (linear)");
        return result;
    }
    if (n < k) {
        qCritical() << QStringLiteral("order must be less than point count");
        return result;
    }
    QVector<double> u;
    if (knots.isEmpty()) {
        // Evenly spaced knots 0, 1, 2 and so on. Four control points of order 4 get the knots 0 to
        // 7, and the curve then runs from 3 to 4.
        u.reserve(n + k);
        for (int i = 0; i < n + k; ++i)
            u.append(i);
    } else if (knots.size() != n + k) {
        qCritical() << QStringLiteral("bad knot vector length");
        return result;
    } else {
        u = knots.toVector();
    }

    // A full set of k control points has influence just between the knots k - 1 and n, so t from 0
    // to 1 is spread over that part.
    const double low = u.at(k - 1);
    const double high = u.at(n);
    double tp = low + (high - low) * t;
    // Rounding must not push the ends of [0, 1] out of the domain.
    if (t >= 0.0 && t <= 1.0) {
        if (tp < low)
            tp = low;
        if (tp > high)
            tp = high;
    }
    if (tp < low || tp > high) {
        qCritical() << QStringLiteral("out of bounds");
        return result;
    }

    int s = n;
    for (int i = k - 1; i <= n - 1; ++i) {
        // Both ends count as inside, so the end of the domain is found too. A parameter right on a
        // knot takes the first segment that touches it.
        if (u.at(i) <= tp && tp <= u.at(i + 1)) {
            s = i;
            break;
        }
    }

    // Only v[s - k + 1 .. s] take part; entries past the last control point are zero.
    struct Homogeneous { double x, y, w; };
    // Up to order 32 this needs no heap allocation, which pays off as splinePoints calls the
    // method 101 times for one spline.
    QVarLengthArray<Homogeneous, 32> v(k);
    const int base = s - k + 1;
    for (int j = 0; j < k; ++j) {
        const int i = base + j;
        if (i < n)
            v[j] = {controlPoints.at(i).x(), controlPoints.at(i).y(), 1.0};
        else
            v[j] = {0.0, 0.0, 0.0};
    }
    for (int l = 1; l <= k - 1; ++l) {
        // Counts down because each entry is mixed with its lower neighbour from the former round
        // and v is overwritten in place. i numbers the control points, i - base the slots of v.
        for (int i = s; i >= s - k + l + 1; --i) {
            const double span = u.at(i + k - l) - u.at(i);
            // Repeated knots can make the span zero; alpha 0 then takes over the neighbour instead
            // of dividing by zero.
            const double alpha = span != 0.0 ? (tp - u.at(i)) / span : 0.0;
            Homogeneous &cur = v[i - base];
            const Homogeneous &prev = v[i - 1 - base];
            cur.x = (1.0 - alpha) * prev.x + alpha * cur.x;
            cur.y = (1.0 - alpha) * prev.y + alpha * cur.y;
            cur.w = (1.0 - alpha) * prev.w + alpha * cur.w;
        }
    }
    // After k - 1 rounds the last slot holds the point, and dividing by w leads back from
    // homogeneous coordinates.
    const Homogeneous &p = v[s - base];
    result.x = p.x / p.w;
    result.y = p.y / p.w;
    return result;
}

// ---------------------------------------------------------------------------
// SVG text
// ---------------------------------------------------------------------------

QString DxfParser::strokeColorName(int colorNumber)
{
    int number = colorNumber;
    // A switched-off layer carries its colour negated.
    if (number < 0 && number >= -255)
        number = -number;
    // Numbers outside the palette fall back to entry 0, which is black. The limit of -255 above
    // also keeps the negation from overflowing.
    if (number < 0 || number > 255)
        number = 0;
    // A layer colour of -7 has become 7 here, which is white and so comes out black.
    const unsigned int rgb = ACI_PALETTE[number];
    // White would vanish on the work area.
    if (rgb == 0xffffff)
        return QStringLiteral("#000000");
    // Padded to six digits, or entry 5, 0x0000ff, would shrink to #ff.
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

bool DxfParser::writeSvg(const ST_DXF_DOCUMENT &document, QByteArray &svg) const
{
    const QList<ST_DXF_ENTITY> entities = expandInserts(document.entities, QList<ST_DXF_TRANSFORM>(),
                                                        document.blocks);
    // lists[i] holds the points of entities[i]. The writing loop pairs them by index, so each
    // entity must add a list, even an empty one.
    QVector<DxfPointList> lists;
    lists.reserve(entities.size());
    // Starts inside out, so that the first point sets both ends. When no point comes, minX stays
    // above maxX, which is how drawn is found below.
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    int rejected = 0;
    qint64 pointCount = 0;
    bool pointsCapped = false;
    for (const ST_DXF_ENTITY &entity : entities) {
        // Tested before an entity is flattened, so the last one taken may carry the count past the
        // limit.
        if (pointCount > MAX_TOTAL_POINTS) {
            pointsCapped = true;
            lists.append(DxfPointList());
            continue;
        }
        bool unusable = false;
        lists.append(entityToPoints(entity, &unusable));
        if (unusable)
            ++rejected;
        pointCount += lists.last().size();
        for (const QPointF &p : qAsConst(lists.last())) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    }
    if (rejected > 0)
        qWarning() << QStringLiteral("Skipped %1 DXF entities whose geometry cannot be drawn.").arg(rejected);
    if (pointsCapped)
        qWarning() << QStringLiteral("The DXF drawing has more than %1 points; the rest is dropped.")
                          .arg(MAX_TOTAL_POINTS);
    const bool drawn = minX <= maxX;
    if (!drawn)
        minX = minY = maxX = maxY = 0.0; // keep the view box finite

    // Written as a DOM serialiser with indent 1 would write it. Every value is a
    // number, a colour name or a fixed text, so nothing needs escaping; building
    // the bytes directly is many times faster than a DOM for large drawings.
    svg.clear();
    // An estimate of the final size that saves repeated growing; the cap keeps it within int.
    svg.reserve(int(std::min<qint64>(pointCount * 40 + entities.size() * 80 + 512, 1 << 30)));
    svg += "<!--Generator: KorvexDxfToSvg-->\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
           " version=\"1.1\" preserveAspectRatio=\"xMinYMin meet\" viewBox=\"";
    // The box leaves a margin of 1 on each side. A drawing from (10, 20) to (30, 50) gets the view
    // box 9 -1 22 32: x keeps its values, whereas y is measured down from maxY and so starts at 0.
    svg += svgNumber(minX - 1.0);
    svg += " -1 ";
    svg += svgNumber(maxX - minX + 2.0);
    svg += ' ';
    svg += svgNumber(maxY - minY + 2.0);
    svg += "\" width=\"100%\" height=\"100%\"";
    svg += entities.isEmpty() ? "/>\n" : ">\n";

    // Keeps the finished colour name of each layer met, as many entities may share a layer.
    QHash<QString, QByteArray> strokeOfLayer;
    for (int i = 0; i < entities.size(); ++i) {
        const QString &layerName = entities.at(i).layer;
        auto stroke = strokeOfLayer.constFind(layerName);
        if (stroke == strokeOfLayer.constEnd()) {
            const auto layer = document.layers.constFind(layerName);
            // The colour comes from the layer, so what an INSERT places takes the colour of the
            // INSERT's layer. A layer missing from the table counts as 0, black.
            const int number = layer == document.layers.constEnd() ? 0 : layer->colorNumber;
            stroke = strokeOfLayer.insert(layerName, strokeColorName(number).toLatin1());
        }

        svg += " <path fill=\"none\" stroke=\"";
        svg += stroke.value();
        svg += "\" stroke-width=\"1\" d=\"";
        const DxfPointList &points = lists.at(i);
        for (int j = 0; j < points.size(); ++j) {
            svg += j == 0 ? 'M' : 'L';
            svg += svgNumber(points.at(j).x());
            svg += ',';
            // DXF counts y upwards and SVG downwards, hence the flip about maxY: with maxY at 50,
            // the heights 50 and 20 become 0 and 30.
            svg += svgNumber(maxY - points.at(j).y());
        }
        svg += "\"/>\n";
    }
    if (!entities.isEmpty())
        svg += "</svg>\n";
    // On false, svg holds a well-formed document without a single point, and convertToSvg reports
    // failure.
    return drawn;
}
