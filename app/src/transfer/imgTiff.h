#ifndef IMGTIFF_H
#define IMGTIFF_H

#include "transfer/imgHeader.h"

#include <QImage>

class HeaderBytes;
class QIODevice;

// Reads a TIFF's first directory as readImgHeader does: size, samples and
// their depth, what Qt's reader decodes them into and holds besides, and of a
// picture of 2 or 4 bits a pixel, grey or of a palette, what libtiff holds
// while readTiffInBands reads it.
bool readTiffHeader(HeaderBytes &in, ST_IMG_HEADER &header);

// The TIFF on the device, of 2 or 4 bits a pixel, grey or of a palette, read
// by libtiff a strip or a row of tiles at a time straight into one byte a
// pixel, unturned: pixel for pixel what Qt's reader decodes the whole file
// into (through libtiff, in 32-bit colour), and refused where that fails.
// The file is opened and its directory read once; libtiff takes no block
// larger than maxBlockBytes. Null where it cannot be read, or where its
// picture is not of the size given (when one is). The position is kept.
QImage readTiffInBands(QIODevice *device, qint64 maxBlockBytes, const QSize &size = QSize());

#endif // IMGTIFF_H
