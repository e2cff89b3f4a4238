#include "ui/platformFonts.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>

namespace PlatformFonts {

QStringList formFamilies()
{
    return {QStringLiteral("Meiryo UI"), QStringLiteral("Yu Gothic")};
}

QStringList standIns()
{
    // Debian's fonts-noto-cjk first, then the IPA gothic faces of fonts-ipafont-gothic.
    return {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")};
}

void mapToInstalledFaces()
{
#ifdef Q_OS_LINUX
    for (const QString &family : formFamilies())
        QFont::insertSubstitutions(family, standIns()); // adds no name twice

    // Qt gives a widget with a style sheet the application font, not its
    // parent's: without this those widgets would draw in a second face.
    const QString face = QFontInfo(QFont(formFamilies().first())).family();
    if (standIns().contains(face)) {
        QFont font = QApplication::font();
        font.setFamily(face);
        QApplication::setFont(font);
    }
#endif
}

} // namespace PlatformFonts
