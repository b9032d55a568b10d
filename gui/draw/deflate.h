// The zlib stream of the GUI layer's PNG writer, deflate included, with no
// outside library: a greedy match finder over hash chains (64 steps, no
// lazy matching) and one block of the fixed Huffman codes, trading size for
// speed. Reentrant; no static data.
//
//   offset  size  content
//   0       1     0x78: deflate, 32 KB window
//   1       1     0x01: no dictionary, fastest level, header check
//   2       n     one final block (BFINAL 1, BTYPE 1): literals, matches,
//                 end of block, zero bits up to the byte boundary
//   2 + n   4     Adler-32 of the input, big-endian
#pragma once

#include <imgui.h>

namespace TlnGui {

// Appends the zlib stream of `size` bytes to `out`; false (nothing
// appended) for a negative size, a missing buffer with a size above 0, or
// a stream that would not fit a signed 32-bit count.
bool AppendZlibStream(const unsigned char* data, int size, ImVector<unsigned char>& out);

} // namespace TlnGui
