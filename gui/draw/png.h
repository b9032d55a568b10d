// The GUI layer's PNG codec, its own down to the deflate and the inflate
// (draw/deflate.h, draw/inflate.h): a TlnImage becomes an 8-bit RGBA PNG,
// and the common 8-bit PNG kinds become a TlnImage. Separate from the
// engine's image code (stb), which the game uses for its own screenshots
// and textures; this one serves the GUI layer's snapshots and images.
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
// The reader takes colour types 0 (grey), 2 (RGB), 4 (grey and alpha) and
// 6 (RGBA) at bit depth 8 without interlacing: grey becomes R = G = B, a
// missing alpha 255. Chunk CRCs and the zlib Adler-32 are not checked;
// chunks other than IHDR, IDAT and IEND are skipped; IDAT chunks join into
// one zlib stream. A picture past the engine's size limits (16384 a side,
// 16,777,216 pixels) is refused from its header, before anything is
// allocated, and the inflated data is stored only up to what the rows need.
//
// Reentrant; the CRC table and the inflate's fixed codes are built once, on
// first use, safely from any thread.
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

// True when `bytes` held a picture of the kinds above; false, `out`
// untouched, for anything else (broken, truncated, unsupported or too
// large).
bool DecodePng(const unsigned char* bytes, int size, TlnImage& out);
// Reads the whole file and decodes it. False, `out` untouched, when the
// file cannot be opened, is empty, its size cannot be told or does not fit
// a signed 32-bit count, fewer bytes than its size could be read, or it
// does not decode.
bool LoadPng(const char* path, TlnImage& out);

} // namespace TlnGui
