#ifndef IMGBMP_H
#define IMGBMP_H

#include "transfer/imgHeader.h"

class HeaderBytes;
class QImageReader;

// Where a BMP stores its rows, as Qt's reader takes them: what tells the rows
// of a file cut short from the rows it holds.
struct ST_BMP_ROWS {
    // Run-length coded (RLE8, RLE4): rows of no fixed length.
    bool runLength = false;
    // The top row stored first; otherwise the bottom row.
    bool topDown = false;
    // Where the first stored row starts, from the start of the file.
    qint64 rowsAt = 0;
    int bitsPerPixel = 0;
    int width = 0;
    // One stored row with its padding.
    qint64 rowBytes = 0;
    int rows = 0;
    // The palette of a picture of up to 8 bits a pixel: where it starts, its
    // colours (at most 256) and the bytes of each.
    qint64 paletteAt = 0;
    int colours = 0;
    int colourBytes = 4;
};

// Reads that from the headers of a BMP on the device, whose position is kept;
// false when they are missing or cut short.
bool readBmpRows(QIODevice *device, ST_BMP_ROWS &rows);

// The whole rows a file of this many bytes holds of an uncompressed BMP.
qint64 bmpRowsHeld(const ST_BMP_ROWS &rows, qint64 fileLength);

// What the runs of a run-length BMP set, read from the runs before decoding:
// what the pixels they skip can be told by.
struct ST_BMP_RUNS {
    // The file up to the end of its last whole run: all of it unless it is
    // cut within a run.
    qint64 wholeLength = 0;
    // Some pixel may be set by no run: a row ended early, a jump, the picture
    // ended before its last row.
    bool skips = false;
    // A palette index whose pixels show blank however the runs use it: one
    // that no run sets, or one whose colour is opaque white; -1 for none.
    int blankIndex = -1;
};

// The header of a BMP on the device, as readImgHeader reads it, with its rows
// and, for a run-length BMP, its runs. The position is kept.
bool readBmpHeader(QIODevice *device, ST_IMG_HEADER &header, ST_BMP_ROWS &rows, ST_BMP_RUNS &runs);

// The header of a BMP as readImgHeader reads it.
bool readBmpHeader(HeaderBytes &in, ST_IMG_HEADER &header);

// Reads a BMP with what its file does not set left blank, so that a file cut
// short engraves as far as it holds rows, not what the memory held before;
// rows and runs as readBmpHeader gave them.
bool readBmpPicture(QImageReader &reader, const ST_BMP_ROWS &rows, const ST_BMP_RUNS &runs, QImage &picture);

#endif // IMGBMP_H
