// The GUI layer's own inflate (RFC 1951), for its PNG reader: no outside
// library. Codes are read a bit at a time through canonical tables (counts
// per length, symbols by length then value), without a lookup table.
//
//   block header  3 bits, least significant first: BFINAL (1), BTYPE (2)
//   BTYPE 0       stored: rest of the byte dropped, LEN (2, little-endian),
//                 NLEN (2, not compared), LEN bytes
//   BTYPE 1       fixed codes (tables built once, safely from any thread)
//   BTYPE 2       dynamic codes: HLIT (5) + 257, HDIST (5) + 1,
//                 HCLEN (4) + 4 code-length lengths (3 each), then the
//                 literal/length and distance lengths, 16 repeating the last
//                 3-6 times, 17 giving 3-10 zeros, 18 giving 11-138 zeros
//   BTYPE 3       refused
//
// The output is bounded by the caller: bytes past `keep` are not stored but
// decoded on against a 32 KiB window, so a stream that inflates far past
// what its caller needs costs time in proportion to its length and no more
// memory, and it is still checked to its end. The buffer grows with the
// data actually inflated (64 KiB, then doubling), never to what the caller
// only expects. Reentrant.
#pragma once

#include <imgui.h>

namespace TlnGui {

// Inflates the raw deflate stream in `data` up to its final block; extra
// bytes after it are ignored. `out` (emptied first) gets the first `keep`
// bytes produced (all of them when fewer). False for a stream that is
// broken anywhere or ends early; `out` then holds nothing usable.
bool Inflate(const unsigned char* data, int size, int keep, ImVector<unsigned char>& out);

} // namespace TlnGui
