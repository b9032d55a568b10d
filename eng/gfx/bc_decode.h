// Software decoding of the BC1, BC2 and BC3 (DXT1, DXT3, DXT5) block formats
// into RGBA8, for GPUs that cannot sample them. The data comes from texture
// files, so every read is checked against the size the caller gives.
//
// Block layout (little-endian):
//   colour block, 8 bytes: colour 0 (RGB 5:6:5), colour 1, then 32 bits of
//     2-bit indices, texel i (row i / 4, column i % 4) at bits 2i, 2i + 1
//   BC2: 8 bytes of 4-bit alphas (low half first), then a colour block
//   BC3: alpha 0, alpha 1, 48 bits of 3-bit indices, then a colour block
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

// format 7 BC1, 8 BC2, 9 BC3. Decodes one level of `width` x `height`
// texels whose rows of blocks are `row_pitch` bytes apart, from `size`
// bytes at `data`, into `out` (width x height x 4 bytes, top row first).
// False, with `out` untouched, when the data is shorter than the blocks
// need or the pitch is shorter than one row of blocks.
bool decode_bc(int format, const uint8_t* data, size_t size, uint32_t row_pitch, int32_t width,
               int32_t height, std::vector<uint8_t>& out);

// Bytes one level's blocks take: rows of blocks times the pitch.
size_t bc_level_bytes(int format, uint32_t row_pitch, int32_t height);
uint32_t bc_block_bytes(int format);

} // namespace eng
