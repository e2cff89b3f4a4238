#ifndef PRESETLOADER_H
#define PRESETLOADER_H

#include <QLocale>
#include <QString>

class LibraryListModel;
class MaterialListModel;

// Reading the two preset files of the data folder into their list models.
namespace PresetLoader {

// The data folder beside the executable: its absolute directory + "/data".
QString defaultDataDir();

// Fills the model from dataDir + "/ImgPreset.kdsi", reading the text keys of
// the language. 0, 602 when the file cannot be opened, 700 when it is not an
// image library. A failure is logged with its code.
int loadLibrary(LibraryListModel *model, const QString &dataDir, QLocale::Language language);

// Fills the model from the entry of dataDir + "/PrmPreset.kdsp" for the
// machine model now set (the first such entry). 0, 602 when the file cannot
// be opened or has no entry for the model, 701 when it is not a material
// table. A failure is logged with its code.
int loadMaterial(MaterialListModel *model, const QString &dataDir, QLocale::Language language);

} // namespace PresetLoader

#endif // PRESETLOADER_H
