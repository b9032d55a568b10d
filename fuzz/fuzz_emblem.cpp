// Clan emblems from arbitrary layer records: drawn raw (as the emblem maker's
// previews may hold them, zero sizes and all) with draw_emblem_layer, and
// through the clan mark's layer text (as the central service sends it) with
// draw_emblem. Whatever the bytes, every vertex written is finite and every
// index names a vertex of its draw command.
//
// Input: byte 0 flags (bit 0 anti-aliased lines, bit 1 anti-aliased fills);
// byte 1 drawing radius (/2, 0 included; 255 NaN); byte 2 opacity (/128;
// 255 NaN); then 12-byte layer records in the stored order, at most 64:
//   offset size  field
//   0      1     symbol
//   1      2     x, y (canvas units)
//   3      2     x scale, y scale
//   5      2     rotation, big-endian degrees
//   7      3     red, green, blue
//   10     1     alpha
//   11     1     flags
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "fuzz/headless_draw_list.h"
#include "game/rules/clans.h"
#include "ui/kit/emblems.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    ImDrawList* list = fuzzgui::draw_list();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float r = data[1] == 255 ? nan : float(data[1]) / 2.0f;
    const float opacity = data[2] == 255 ? nan : float(data[2]) / 128.0f;

    fuzzgui::reset(list, data[0]);
    std::string hex;
    static const char digits[] = "0123456789abcdef";
    for (size_t at = 3, n = 0; at + 12 <= size && n < 64; at += 12, ++n) {
        const uint8_t* b = data + at;
        tln::EmblemLayer layer;
        layer.shape = b[0];
        layer.across = b[1];
        layer.down = b[2];
        layer.width = b[3];
        layer.height = b[4];
        layer.turn = uint16_t(b[5] << 8 | b[6]);
        layer.red = b[7];
        layer.green = b[8];
        layer.blue = b[9];
        layer.opacity = b[10];
        layer.flags = b[11];
        tln::ui::draw_emblem_layer(list, layer, ImVec2(400, 300), r, opacity);
        for (int i = 0; i < 12; ++i) {
            hex += digits[b[i] >> 4];
            hex += digits[b[i] & 15];
        }
    }
    fuzzgui::check(list);

    fuzzgui::reset(list, data[0]);
    tln::ClanMark mark;
    mark.layers_from_hex(hex);
    tln::ui::draw_emblem(list, mark, ImVec2(400 - r, 300 - r), ImVec2(400 + r, 300 + r), opacity);
    fuzzgui::check(list);
    return 0;
}
