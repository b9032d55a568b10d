// The GUI layer's PNG writer, its own down to the deflate (draw/deflate.h):
// a TlnImage becomes an 8-bit RGBA PNG. Separate from the engine's image
// code, which the game uses for its own screenshots and textures.
//
//   section     content (integers big-endian)
//   signature   137 80 78 71 13 10 26 10
//   "IHDR"      13 bytes: width (4), height (4), bit depth 8, colour type 6,
//               compression 0, filter method 0, interlace 0
//   "IDAT"      the whole zlib stream of the filtered rows, in one chunk
//   "IEND"      empty
//   each chunk: data length (4), type (4 letters), data, CRC-32 of type
//               and data (4)
//
// Each filtered row is a filter byte and the row's R, G, B, A bytes through
// the cheapest of the five PNG filters (sum of the bytes read as signed
// magnitudes; the earlier filter wins a tie).
//
// Reentrant; the CRC table is built once, on first use, safely from any
// thread.
#pragma once

#include <imgui.h>

#include "gui/draw/image.h"

namespace TlnGui {

// The whole file into `out` (emptied first); false, `out` untouched, for an
// image without pixels or one whose filtered rows would not fit a signed
// 32-bit count.
bool EncodePng(const TlnImage& image, ImVector<unsigned char>& out);
// Encodes and writes the file through a temporary file renamed over the
// path, so a failed write leaves no partial file. False when encoding
// fails, the path is empty or null, its folder does not exist, or any
// byte could not be written.
bool SavePng(const char* path, const TlnImage& image);
// Appends one chunk: length, type, data and CRC-32.
void AppendPngChunk(ImVector<unsigned char>& out, const char type[4], const unsigned char* data, int length);

} // namespace TlnGui
