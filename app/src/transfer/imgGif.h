#ifndef IMGGIF_H
#define IMGGIF_H

#include "transfer/imgHeader.h"

class HeaderBytes;

// Reads a GIF's header as readImgHeader does: the logical screen Qt's reader
// decodes into, the frame it keeps to restore, and the walk of the first
// frame's codes that counts the pixels they stand for.
bool readGifHeader(HeaderBytes &in, ST_IMG_HEADER &header);

#endif // IMGGIF_H
