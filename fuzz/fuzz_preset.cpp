// The preset files beside the program, read by the loaders the pickers use:
// the image library (its entries' vector artwork, drawn into icons) and the
// material table of the machine model.
#include "fuzzSupport.h"

#include "ui/libraryListModel.h"
#include "ui/materialListModel.h"
#include "ui/presetLoader.h"

#include <QFile>
#include <QFileInfo>

namespace {
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    if (FuzzSupport::jsonNesting(input) > FuzzSupport::MAX_JSON_NESTING)
        return 0;
    // The same text as both files, in the folder of the fuzz inputs.
    const QString dir = QFileInfo(FuzzSupport::writeInput(input, QStringLiteral("json"))).absolutePath();
    writeFile(dir + QStringLiteral("/ImgPreset.kdsi"), input);
    writeFile(dir + QStringLiteral("/PrmPreset.kdsp"), input);
    LibraryListModel library;
    PresetLoader::loadLibrary(&library, dir, QLocale::English);
    MaterialListModel materials;
    PresetLoader::loadMaterial(&materials, dir, QLocale::English);
    return 0;
}
