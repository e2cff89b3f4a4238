#ifndef PLATFORMFONTS_H
#define PLATFORMFONTS_H

#include <QStringList>

// The forms name Windows faces ("Meiryo UI", "Yu Gothic"). Where those are
// missing, Qt falls back to a Latin face and borrows the Japanese glyphs from
// another font, so texts mix faces and are measured for neither.
namespace PlatformFonts {

// The forms' families that need a stand-in on this platform.
QStringList formFamilies();
// The installed faces tried for them, best first: each holds both the Latin
// and the Japanese glyphs, so one face draws every text.
QStringList standIns();

// On Linux, maps the forms' families to the first installed stand-in and
// makes it the application font's face too (its size stays the desktop's);
// elsewhere it does nothing. Call it after the QApplication is made and
// before the first widget, as font look-ups are cached.
void mapToInstalledFaces();

} // namespace PlatformFonts

#endif // PLATFORMFONTS_H
