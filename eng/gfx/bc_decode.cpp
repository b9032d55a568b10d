/*
 * Expands 4 x 4 texel blocks into a plain RGBA8 picture. decode_bc first checks the whole level
 * against the given size, then walks the blocks: colour_block fills 16 texels, the BC2 or BC3 step
 * replaces their alpha, and the texels inside the picture are copied out. Nothing is kept between
 * calls.
 */
#include "eng/gfx/bc_decode.h"

#include <cstring>

namespace eng {

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

Rgba from565(uint16_t c)
{
    // Scaling truncates but keeps both ends exact: red 31 gives 255, red 16 gives 131.
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {uint8_t(r * 255 / 31), uint8_t(g * 255 / 63), uint8_t(b * 255 / 31), 255};
}

void colour_block(const uint8_t* p, bool bc1, Rgba out[16])
{
    uint16_t c0 = uint16_t(p[0] | (p[1] << 8)), c1 = uint16_t(p[2] | (p[3] << 8));
    Rgba pal[4];
    pal[0] = from565(c0);
    pal[1] = from565(c1);
    // The order of the two raw colours selects the palette. 0xF800 (red) then 0x001F (blue) blends
    // to (170, 0, 85) and (85, 0, 170); swapped, a BC1 block gets (127, 0, 127) and a transparent
    // entry. BC2 and BC3 pass bc1 as false and get four colours in either order.
    if (bc1 && c0 <= c1) {
        pal[2] = {uint8_t((pal[0].r + pal[1].r) / 2), uint8_t((pal[0].g + pal[1].g) / 2),
                  uint8_t((pal[0].b + pal[1].b) / 2), 255};
        pal[3] = {0, 0, 0, 0};
    } else {
        pal[2] = {uint8_t((2 * pal[0].r + pal[1].r + 1) / 3),
                  uint8_t((2 * pal[0].g + pal[1].g + 1) / 3),
                  uint8_t((2 * pal[0].b + pal[1].b + 1) / 3), 255};
        pal[3] = {uint8_t((pal[0].r + 2 * pal[1].r + 1) / 3),
                  uint8_t((pal[0].g + 2 * pal[1].g + 1) / 3),
                  uint8_t((pal[0].b + 2 * pal[1].b + 1) / 3), 255};
    }
    uint32_t bits =
        uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
    for (int i = 0; i < 16; ++i)
        out[i] = pal[(bits >> (2 * i)) & 3];
}

void bc2_alpha(const uint8_t* p, Rgba texels[16])
{
    for (int i = 0; i < 16; ++i) {
        uint8_t nibble = (p[i / 2] >> ((i % 2) * 4)) & 15;
        texels[i].a = uint8_t(nibble * 17);
    }
}

void bc3_alpha(const uint8_t* p, Rgba texels[16])
{
    uint32_t a0 = p[0], a1 = p[1];
    uint8_t pal[8];
    pal[0] = uint8_t(a0);
    pal[1] = uint8_t(a1);
    // Ends 255 and 0 give six steps from 219 down to 36. Equal or rising ends, such as 0 and 255,
    // give 51, 102, 153 and 204, plus the fixed 0 and 255.
    if (a0 > a1) {
        for (int k = 1; k <= 6; ++k)
            pal[1 + k] = uint8_t(((7 - k) * a0 + k * a1 + 3) / 7);
    } else {
        for (int k = 1; k <= 4; ++k)
            pal[1 + k] = uint8_t(((5 - k) * a0 + k * a1 + 2) / 5);
        pal[6] = 0;
        pal[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(p[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        texels[i].a = pal[(bits >> (3 * i)) & 7];
}

} // namespace

uint32_t bc_block_bytes(int format)
{
    return format == 7 ? 8 : 16;
}

size_t bc_level_bytes(int, uint32_t row_pitch, int32_t height)
{
    size_t rows = (size_t(height < 1 ? 1 : height) + 3) / 4;
    return rows * row_pitch;
}

bool decode_bc(int format, const uint8_t* data, size_t size, uint32_t row_pitch, int32_t width,
               int32_t height, std::vector<uint8_t>& out)
{
    if (format < 7 || format > 9 || width < 1 || height < 1 || !data) return false;
    size_t block = bc_block_bytes(format);
    size_t blocks_x = (size_t(width) + 3) / 4, blocks_y = (size_t(height) + 3) / 4;
    if (row_pitch < blocks_x * block) return false;
    // The last row of blocks needs only its blocks, not a whole pitch.
    if ((blocks_y - 1) * row_pitch + blocks_x * block > size) return false;
    // The input must not point into out, which is overwritten here before any block is read.
    out.assign(size_t(width) * size_t(height) * 4, 0);
    Rgba texels[16];
    for (size_t k = 0; k < blocks_y; ++k) {
        for (size_t l = 0; l < blocks_x; ++l) {
            const uint8_t* p = data + k * row_pitch + l * block;
            if (format == 7) {
                colour_block(p, true, texels);
            } else {
                // Colour goes first: colour_block writes an alpha of its own, which the alpha step
                // then has to replace.
                colour_block(p + 8, false, texels);
                if (format == 8)
                    bc2_alpha(p, texels);
                else
                    bc3_alpha(p, texels);
            }
            for (int i = 0; i < 16; ++i) {
                size_t x = l * 4 + size_t(i % 4), y = k * 4 + size_t(i / 4);
                // A 5 x 5 level takes 2 x 2 blocks, and the right-hand ones keep only their first
                // column.
                if (x >= size_t(width) || y >= size_t(height)) continue;
                std::memcpy(&out[(y * size_t(width) + x) * 4], &texels[i], 4);
            }
        }
    }
    return true;
}

} // namespace eng
