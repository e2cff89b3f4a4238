#ifndef IMGPNG_H
#define IMGPNG_H

#include "transfer/imgHeader.h"

class HeaderBytes;

// Reads a PNG's header as readImgHeader does: the picture as Qt's reader
// decodes it, and the chunks its decoder is better not shown (texts, the
// transparent colour of a 16-bit colour picture).
bool readPngHeader(HeaderBytes &in, ST_IMG_HEADER &header);

// A 16-bit colour picture decoded without its transparent colour, given it
// as Qt's reader gives an 8-bit picture its own.
void applyColourKey(QImage &picture, const ST_IMG_HEADER::ST_COLOUR_KEY &key);

#endif // IMGPNG_H
