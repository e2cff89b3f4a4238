#ifndef IMGJPEG_H
#define IMGJPEG_H

#include "transfer/imgHeader.h"

class HeaderBytes;

// Reads a JPEG's header as readImgHeader does, walking its segments to the
// end: its frame, the coefficients a progressive decoder keeps and its
// scans, the segments its decoder keeps and those it is better not shown,
// and the EXIF orientation of the whole file where some of it is left out.
bool readJpegHeader(HeaderBytes &in, ST_IMG_HEADER &header);

#endif // IMGJPEG_H
