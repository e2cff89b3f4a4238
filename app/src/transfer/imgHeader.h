#ifndef IMGHEADER_H
#define IMGHEADER_H

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <vector>

class QIODevice;

// What an image file declares about its picture, read from the header of the
// format Qt's reader decodes it with and before anything is decoded: a file of
// a few bytes may declare gigabytes, and what Qt's readers report can be less
// than what they decode into (a GIF's first frame, not its screen).
struct ST_IMG_HEADER {
    // As stored, before any turn its file asks for; of a GIF its logical
    // screen as Qt's reader makes it.
    QSize size;
    // What Qt's reader decodes the picture into, or, where the header leaves
    // that open, a format that takes at least as much memory.
    QImage::Format format = QImage::Format_Invalid;
    // What the decoder holds besides the picture: the coefficients of a
    // progressive JPEG, a TIFF strip, the frame a GIF keeps to restore, the
    // two decodes that tell what a run-length BMP's runs skip, the palette
    // picture a BMP cut short is blanked from, the markers a JPEG's decoder
    // keeps, the ranges the decoder is not shown.
    qint64 decoderBytes = 0;
    // Qt's reader can decode it at 1/2, 1/4 or 1/8 of its size (JPEG).
    bool reducible = false;
    // Decoding it would take seconds however little memory it takes: the
    // size its refusal names, or empty. A progressive JPEG of more scans
    // than decoders' tools take; a GIF whose codes make far more pixels
    // than its frame holds (its frame's size).
    QSize costlySize;
    // Of a GIF, the pixels its first frame's codes stand for as Qt's reader
    // makes them, past the frame's last row too; counted up to a little more
    // than what takes seconds.
    qint64 codePixels = 0;
    // A kind of picture Qt's reader decodes wrong or not at all, by the
    // source text its refusal names it with, translated where it is shown
    // (each marked QT_TRANSLATE_NOOP in the context "QObject"), its %1 being
    // unreadNumber ("16-bit TIFF of %1 samples"); empty for the others.
    QByteArray unreadKind;
    int unreadNumber = 0;
    // Of a JPEG whose EXIF data reach into APP1 segments left out: the
    // orientation (1 to 8) Qt's reader gives the whole file, which its
    // decoder shown the rest would not give; 0 where the decoder's own holds.
    int orientation = 0;
    // Of a TIFF of 2 or 4 bits a pixel, which Qt's reader decodes into 32-bit
    // colour: the fewest rows that can be decoded on their own into one byte
    // a pixel (a strip's, or 1 where the rows are stored as they are); 0 for
    // the others.
    int bandRows = 0;
    // Bytes of the file its decoder is better not shown, from where the
    // device stood, in order: a JPEG's comments and metadata past the first
    // few hundred, each of which its decoder keeps by walking all the others;
    // a PNG's texts, which its decoder inflates and keeps, and the
    // transparent colour of a 16-bit colour PNG, which it misreads.
    struct ST_RANGE {
        qint64 start;
        qint64 length;
    };
    std::vector<ST_RANGE> leftOut;
    // The transparent colour of a 16-bit colour PNG, as its samples hold it:
    // the picture is decoded without it, and its pixels of that colour made
    // transparent by the program, as Qt's reader makes those of an 8-bit one.
    struct ST_COLOUR_KEY {
        bool present = false;
        quint16 red = 0;
        quint16 green = 0;
        quint16 blue = 0;
    };
    ST_COLOUR_KEY colourKey;
};

// a x b for byte counts from declared sizes (a, b not negative), held at 2^60
// so that a sum of a few of them cannot overflow.
qint64 cappedProduct(qint64 a, qint64 b);

// The format of the content on the device by its signature, as Qt's reader
// names it, of those readImgHeader reads ("png", "jpeg", "gif", "bmp",
// "tiff"); empty for any other content. Told here, not by Qt's plugins: some
// of them decode a file to tell whether it is theirs (a GIF's whose
// signature is wrong). The position is kept.
QByteArray readableImgFormat(QIODevice *device);

// The other format the content on the device surely is of, as Qt's reader
// names it ("ico", "mng", "svg"), by isSurelyImgFormat; empty where it is of
// none surely. The position is kept.
QByteArray otherImgFormat(QIODevice *device);

// Reads the header of a "png", "jpeg", "gif", "bmp" or "tiff" picture (the
// format as Qt's reader names it) from the device, whose position is kept.
// False for any other format and for a header that is missing, cut short or
// impossible (a side of 0, an unknown depth, a PNG chunk longer than the
// file), which Qt's reader cannot decode either. A JPEG and a PNG are walked
// to their end: their decoders act on markers and chunks anywhere in them.
bool readImgHeader(QIODevice *device, const QByteArray &format, ST_IMG_HEADER &header);

// Whether the content on the device is surely of this other format, as Qt's
// reader names it ("mng", "ico", "svg"): by its signature, by a structure
// that fits the file (an icon's entries pointing into it at pictures, a
// WBMP's rows filling it), or of text by how it opens (an SVG's root
// element, an XBM's defines). Qt's plugins take some formats by a guess, and
// a file of a format none reads may pass for one of them (a TGA for a
// cursor, any XML for an SVG). The position is kept.
bool isSurelyImgFormat(QIODevice *device, const QByteArray &format);

// Where a TIFF's rows lie, as libtiff reads its first directory: what a band
// of them is shown to Qt's reader as a TIFF of its own from.
struct ST_TIFF_STRIPS {
    bool bigEndian = false;
    bool bigTiff = false;
    // From where the device stood.
    qint64 directoryAt = 0;
    int width = 0;
    int height = 0;
    int rowsPerStrip = 0;
    // Stored as they are, so that each row can be a strip of its own.
    bool uncompressed = false;
    qint64 rowBytes = 0;
    // The values of the strips' offsets and byte counts: where they lie,
    // their type (SHORT, LONG or LONG8) and how many.
    struct ST_VALUES {
        qint64 at = 0;
        quint32 type = 0;
        quint64 count = 0;
    };
    ST_VALUES offsets;
    ST_VALUES byteCounts;
};

// Reads that of a TIFF whose header gives bandRows, from the device, whose
// position is kept; false for any other.
bool readTiffStrips(QIODevice *device, ST_TIFF_STRIPS &strips);

// What makes the TIFF on the device one of its rows from first on, rows of
// them, each a whole strip's or, stored as they are, a strip of its own: its
// header, put in place of the file's, pointing at a directory of the file's
// entries but for those rows and strips (unturned), which follows the file's
// end. The file's bytes stay where they are. False when the rows are not
// whole strips or the directory cannot be read.
bool tiffBand(QIODevice *device, const ST_TIFF_STRIPS &strips, int first, int rows, QByteArray &head,
              QByteArray &tail);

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

#endif // IMGHEADER_H
