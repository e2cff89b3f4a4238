#ifndef VECTORDRAWINGS_H
#define VECTORDRAWINGS_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// Large generated SVG drawings for the vector road, shared by the output
// guard test and bench_vector. Each is the same text for the same arguments.
namespace TestSupport {

enum EN_VECTOR_DRAWING {
    // Small closed paths of absolute lines and cubics, a tenth of them
    // filled, in four colours, and one large filled ellipse.
    VECTOR_DRAWING_ABSOLUTE = 0,
    // Closed paths of 40 relative cubics each, stroked in four colours: about
    // 1.4 KB of path data per path.
    VECTOR_DRAWING_RELATIVE = 1,
    // Every command and number form, shapes, groups with transforms, uses,
    // class styles, dashes, fills, hidden parts, broken paths, and runs of
    // paths that start within a hair of where the one before ended.
    VECTOR_DRAWING_MIXED = 2,
    // Small stroked squares of one class whose rule the style sheet repeats
    // four times per path, as files pasted together over and over carry it.
    VECTOR_DRAWING_REPEATED_RULES = 3,
    // Small stroked squares whose style attribute is an internal entity, as
    // Illustrator writes them (style="&st0;"), in four styles.
    VECTOR_DRAWING_ENTITY_STYLES = 4
};

QByteArray makeVectorDrawing(EN_VECTOR_DRAWING kind, int paths);

// The name of a kind as the benchmark takes it ("absolute", "relative",
// "mixed", "rules", "entities"); false for any other text.
bool vectorDrawingKind(const QString &name, EN_VECTOR_DRAWING *kind);

// A fingerprint of G-code entries: their number and the SHA-1 of their text,
// entry boundaries included, as "count:hex".
QString gcodeChecksum(const QStringList &entries);

} // namespace TestSupport

#endif // VECTORDRAWINGS_H
