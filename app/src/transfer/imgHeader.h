#ifndef IMGHEADER_H
#define IMGHEADER_H

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>
#include <vector>

class QIODevice;
class QImageReader;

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
    // The orientation (1 to 8) the picture is turned by, where it is not
    // Qt's reader's to tell: of a JPEG whose EXIF data reach into APP1
    // segments left out, the one Qt's reader gives the whole file, which its
    // decoder shown the rest would not give; of a TIFF libtiff can read in
    // bands, its Orientation as libtiff reads it (Qt's reader would read the
    // whole directory, its tables too, to tell). 0 where the decoder's own holds.
    int orientation = 0;
    // Of a TIFF of 2 or 4 bits a pixel, grey or of a palette, which Qt's
    // reader decodes into 32-bit colour: what libtiff holds while it reads
    // the picture a strip or a row of tiles at a time for the program, which
    // takes it at one byte a pixel (the strip or tile tables, a strip or tile
    // decoded and as stored, the directory's values); 0 for the others.
    qint64 libtiffBytes = 0;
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

// Qt's reader of the format told here: none of its plugins is asked what
// the content is, and none decodes it to tell.
std::unique_ptr<QImageReader> imgReader(QIODevice *device, const QByteArray &format);

#endif // IMGHEADER_H
