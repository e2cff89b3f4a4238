/*
 * Gives the fuzz targets a Qt environment without a display and two routes from input to G-code.
 * init must run first, since writeInput uses the temporary directory it creates. toGCode takes a
 * loaded parser, scales its artwork and lends it colour records for one job; documentJob goes
 * through the shared DataManager instead and empties it at the end.
 */
#include "fuzzSupport.h"

#include "common/colorParam.h"
#include "common/dataManager.h"
#include "graphics/itemInfo.h"
#include "common/sysParam.h"
#include "transfer/parserCore.h"
#include "transfer/svgTransform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QTemporaryDir>

#include <algorithm>

namespace {
QApplication *g_app = nullptr;
QTemporaryDir *g_dir = nullptr;

void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

// The largest work area the settings dialog allows, in mm.
const double LARGEST_WORK_AREA = 3000;
} // namespace

namespace FuzzSupport {

void init(int *argc, char ***argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(silent);
    g_app = new QApplication(*argc, *argv);
    g_dir = new QTemporaryDir();
    SysParam *param = SysParam::instance();
    param->setWorkArea(3000, 3000);
    param->setFillPitch(0.4);
    param->setEffectiveFill(true);
}

// One pass without parsing: {"a":[1,"]"]} gives 2, as the bracket inside the string is not
// counted.
int jsonNesting(const QByteArray &data)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (int i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (inString) {
            // Steps over the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

QString writeInput(const QByteArray &data, const QString &suffix)
{
    // The name depends on the suffix alone, so a later input with the same suffix replaces the
    // earlier file.
    const QString path = g_dir->filePath(QStringLiteral("input.") + suffix);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
    return path;
}

void fittedTransform(const ParserCore &parser, double out[6])
{
    const QSizeF size = parser.getSize();
    const double w = convertFromPx(size.width(), SVG_UNIT_MM, parser.getDpi());
    const double h = convertFromPx(size.height(), SVG_UNIT_MM, parser.getDpi());
    // The smaller ratio wins and keeps the proportions: 6000 x 4000 mm gives 0.5; artwork that
    // already fits keeps 1.
    double s = 1;
    if (w > LARGEST_WORK_AREA)
        s = std::min(s, LARGEST_WORK_AREA / w);
    if (h > LARGEST_WORK_AREA)
        s = std::min(s, LARGEST_WORK_AREA / h);
    out[0] = s;
    out[1] = 0;
    out[2] = 0;
    out[3] = s;
    out[4] = 0;
    out[5] = 0;
}

Params::Params(const ParserCore &parser)
{
    list.append(new ColorParam());
    const QList<QColor> colors = parser.getColors();
    // With no colours, or black first, the list keeps just the default record.
    if (!colors.isEmpty() && colors.first() != QColor(Qt::black)) {
        ColorParam *second = new ColorParam();
        second->setColor(colors.first());
        second->setProcessTimes(2);
        list.append(second);
    }
}

Params::~Params()
{
    // The records belong to this object, so it must outlive the createGCode call that is given the
    // list.
    qDeleteAll(list);
}

} // namespace FuzzSupport

void FuzzSupport::toGCode(ParserCore &parser)
{
    double m[6];
    fittedTransform(parser, m);
    const Params params(parser);
    parser.createGCode(m[0], m[1], m[2], m[3], m[4], m[5], params.list);
}

void FuzzSupport::documentJob(const QByteArray &input, const QString &suffix,
                              int (DataManager::*load)(const QString &))
{
    // Built on the first call and reused for later inputs, which is why the items are taken off it
    // before the document is cleared.
    static QGraphicsScene *const s_scene = new QGraphicsScene(0, 0, 3000, 3000);
    if (jsonNesting(input) > MAX_JSON_NESTING)
        return;
    const QString path = writeInput(input, suffix);
    DataManager *document = DataManager::instance();
    (document->*load)(path);
    const QList<ItemInfo *> items = document->getItemList();
    for (ItemInfo *item : items)
        item->addToScene(s_scene);
    document->createGCode();
    document->toJsonBytes();
    for (ItemInfo *item : items)
        item->removeFromScene(s_scene);
    document->clear();
}
