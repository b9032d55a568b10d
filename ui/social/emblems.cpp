/*
 * Shows a clan mark either through its layers or, when it has none, through numbered sheet images,
 * and prepares the menu state for editing one. Opening the maker copies the mark into the working
 * state and, if it has no layers, fills them with a starter emblem seeded from the frame time. The
 * starter takes its shape, colours and symbol from the tables here through one running number
 * sequence.
 */
#include "ui/social/emblems.h"

#include <imgui.h>

#include <cmath>

#include "client/app.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/emblems.h"
#include "ui/kit/images.h"

namespace tln {

namespace {

constexpr uint8_t shield = 23;
constexpr uint8_t base_shapes[] = {shield, 0, 13, 11, 5, 14};
constexpr uint32_t base_colours[] = {0x1A2C60, 0x801616, 0x141412, 0x288278, 0x3C3C3A, 0x46286E};
constexpr uint32_t accent_colours[] = {0xE0C46E, 0xFFFFFF, 0xF4E250, 0xCAE450, 0x5AC8EC, 0xEC9226};
constexpr uint8_t symbols[] = {15, 25, 27, 24, 21, 18, 20, 22, 7,  16, 28, 29,
                               26, 17, 30, 31, 33, 41, 44, 43, 34, 46, 52};

// A linear congruential sequence; each pick takes the next number.
struct Picks {
    uint32_t x;
    template <typename T, size_t N>
    T from(const T (&table)[N])
    {
        // Both constants are odd, so the lowest bit of x merely alternates; the shift by 8 keeps
        // it out of the index. From seed 0, x becomes 1013904223, which shifts to 3960563, and
        // modulo 6 that is entry 5.
        x = x * 1664525u + 1013904223u;
        return table[(x >> 8) % N];
    }
};

EmblemLayer starter_layer(uint8_t shape, uint8_t y, uint8_t size, uint32_t rgb, uint8_t flags)
{
    EmblemLayer l;
    l.shape = shape;
    l.across = 100;
    l.down = y;
    l.width = size;
    l.height = size;
    l.red = uint8_t(rgb >> 16);
    l.green = uint8_t(rgb >> 8);
    l.blue = uint8_t(rgb);
    l.opacity = 255;
    l.flags = flags;
    return l;
}

} // namespace

uint32_t frame_seed(double now)
{
    const double ms = std::trunc(now * 1000.0);
    // The negated test also catches NaN, for which both comparisons are false. The bounds lie
    // inside the int64_t range, so the cast below is defined.
    if (!(ms >= -9.0e18 && ms <= 9.0e18)) return 0; // no number, or no 64-bit one
    // Signed first, because casting a negative double straight to an unsigned type is undefined. A
    // time of -1.5 s is -1500 ms and wraps to 4294965796.
    return uint32_t(uint64_t(int64_t(ms)));
}

void draw_emblem(App& app, const ClanMark& mark, float left, float top, float right, float bottom)
{
    if (!ImGui::GetCurrentContext()) return;
    if (!mark.layers.empty()) {
        ui::draw_emblem(ImGui::GetWindowDrawList(), mark, ui::classic_to_screen(left, top),
                        ui::classic_to_screen(right, bottom), 1.0f);
        return;
    }
    const auto piece = [&](int row, int number) {
        ui::classic_image(ui::clan_mark(app.sheets, row, number), 0xffffffff, false, left, top,
                          right, bottom);
    };
    piece(0, mark.background);
    if (mark.frame != 0) piece(1, mark.frame);
    if (mark.symbol != 0) piece(2, mark.symbol);
}

void open_emblem_maker(App& app, const ClanMark& mark, bool for_clan)
{
    UiState& u = *app.ui;
    u.emblem_work = mark;
    // Only the layers come from the starter; the working mark keeps its own background, frame and
    // symbol numbers.
    if (u.emblem_work.layers.empty())
        u.emblem_work.layers = random_starter_emblem(frame_seed(app.frame_time)).layers;
    u.emblem_selected = int(u.emblem_work.layers.size()) - 1;
    u.emblem_drag = 0;
    u.emblem_undo.clear();
    u.emblem_redo.clear();
    u.emblem_recorded = false;
    u.emblem_for_clan = for_clan;
    u.emblem_open = true;
}

ClanMark random_starter_emblem(uint32_t seed)
{
    Picks pick{seed};
    // Each pick advances the sequence, so reordering these four lines or changing a table's length
    // gives other emblems for the same seeds.
    const uint8_t base = pick.from(base_shapes);
    const uint32_t base_colour = pick.from(base_colours);
    const uint32_t accent = pick.from(accent_colours);
    const uint8_t symbol = pick.from(symbols);
    ClanMark mark;
    mark.background = 1;
    mark.frame = 0;
    mark.symbol = 1;
    mark.layers = {
        starter_layer(base, 100, 190, base_colour, 0),
        starter_layer(base, 100, 172, accent, emblem_flag_outline | (1 << 1)),
        starter_layer(symbol, base == shield ? 92 : 100, 96, accent, 0),
    };
    return mark;
}

} // namespace tln
