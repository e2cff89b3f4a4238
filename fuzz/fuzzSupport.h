#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

class ColorParam;
class DataManager;
class ParserCore;

// Shared by the fuzz targets: one application object, no log output, a
// temporary directory for inputs that the code reads from files.
namespace FuzzSupport {

// Called from LLVMFuzzerInitialize: the offscreen application, a silent log
// handler and the default settings.
void init(int *argc, char ***argv);

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

// Qt's JSON reader leaks the value of a duplicate key; the leak checker can
// tell that leak apart (fuzz/lsan.supp) only while the reader's frames fit
// into the stacks it records. Inputs nested deeper than this are therefore
// not handed on; the program's readers look only a few levels deep.
const int MAX_JSON_NESTING = 32;
// Depth of [ and { outside strings.
int jsonNesting(const QByteArray &data);

// Writes the input to a file with the given suffix and returns its path.
QString writeInput(const QByteArray &data, const QString &suffix);

// The six numbers of a frame that shows the artwork at its own size, shrunk
// into the largest work area the settings allow, as an imported item is.
void fittedTransform(const ParserCore &parser, double out[6]);

// Two burning records: black, and the first colour the parser reports.
struct Params {
    QList<ColorParam *> list;
    explicit Params(const ParserCore &parser);
    ~Params();
};

// The artwork on to G-code as an imported item would go: fitted into the
// largest work area, burnt in two colours.
void toGCode(ParserCore &parser);

// A project file as the user opens it: read by the document's loader, its
// items placed on a scene, the job built and the project written back.
void documentJob(const QByteArray &input, const QString &suffix, int (DataManager::*load)(const QString &));

} // namespace FuzzSupport

#endif // FUZZSUPPORT_H
