// The HUD's small shared helpers: a weapon's HUD picture, digit texts, the
// mode list's out-of-play test and the mode panels' event lines.
#include "client/world/hud/hud.h"

#include <string>

#include "client/app.h"
#include "client/art.h"
#include "client/world/world.h"
#include "data/game_data.h"
#include "eng/text.h"
#include "ui/kit/images.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace tln {

namespace {

constexpr int menu_library = 4;
constexpr size_t event_lines_kept = 4;

} // namespace

std::string hud_picture_name(const WeaponInfo& weapon)
{
    return eng::to_lower(weapon.code);
}

// Tries file names in order of preference and returns the first one found in the menu library.
// Kind 'w' tries its own names and then the 'h' names; 'h' tries only the latter; any other kind
// tries the plain picture and then the h_ bitmap. The category art is the last resort for each of
// them.
ui::Picture GameWorld::hud_texture(const WeaponInfo& weapon, char kind)
{
    const std::string name = hud_picture_name(weapon);
    for (char pass : {kind, 'h'}) {
        std::string candidates[3];
        if (pass == 'w')
            candidates[0] = "inf/weapon/w_" + name + ".bmp",
            candidates[1] = "inf/weapon/w_" + name + ".tga",
            candidates[2] = "inf/weapon/" + name + ".tga";
        else if (pass == 'h')
            candidates[0] = "inf/weapon/h_" + name + ".bmp",
            candidates[1] = "inf/weapon/h_" + name + ".tga";
        else
            candidates[0] = "inf/weapon/" + name + ".tga",
            candidates[1] = "inf/weapon/h_" + name + ".bmp";
        // Kinds with fewer than three names leave empty slots, which are skipped here.
        for (const std::string& path : candidates)
            if (!path.empty() && app->data.find(menu_library, path))
                return ui::image(app->sheets, menu_library, path);
        if (pass != 'w') break; // 'h' and the plain kind end at the lobby art
    }
    return load_weapon_category_art(*app, weapon);
}

// Each character gets an equal cell, whatever it is. For "12/30" at size 20, centred on x = 100,
// the advance is 11.2 and the width 56, so cells start at 72 and their centres run from 77.6 to
// 122.4.
std::vector<HudDigitCell> hud_digit_cells(const char* text, size_t length, int alignment, float x,
                                          float size)
{
    const float advance = 0.56f * size;
    const float width = advance * float(length);
    float start = x;
    if (alignment == 1) start -= width / 2;
    else if (alignment == 2) start -= width;
    std::vector<HudDigitCell> cells(length);
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        cells[i].centre = start + (float(i) + 0.5f) * advance;
        cells[i].character = c;
        // Other characters get glyph 0: they still take up a cell, but draw_hud_digits leaves it
        // blank.
        cells[i].glyph = c >= '0' && c <= '9' ? 1 : c == '/' ? 2 : 0;
    }
    return cells;
}

void draw_hud_digits(ImDrawList* list, const char* text, size_t length, uint32_t colour,
                     int alignment, float x, float y, float size)
{
    ui::SheetSet* set = ui::sheets();
    const uint32_t alpha = colour >> 24;
    // The shadow is black at three quarters of the text's alpha, so it fades along with it; 255
    // gives 191.
    const uint32_t shadow = ((3 * alpha / 4) << 24);
    for (const HudDigitCell& cell : hud_digit_cells(text, length, alignment, x, size)) {
        if (cell.glyph == 0) continue;
        ui::Picture picture;
        // Without a sheet set the picture keeps its default state, and the id test below decides
        // between picture and font.
        if (set) {
            const std::string name = cell.glyph == 2 ? std::string("inf/slash.tga")
                                                     : std::string("inf/") + cell.character + ".tga";
            picture = ui::image(*set, menu_library, name);
        }
        if (picture.id) {
            // The picture is a full size wide while cells advance only 0.56 of that, so
            // neighbouring pictures overlap. Centring on the cell keeps the digits evenly spaced.
            ui::draw_image_fit(list, picture, shadow, false, cell.centre - size / 2 + 1.5f, y + 1.5f,
                               size, size);
            ui::draw_image_fit(list, picture, colour, false, cell.centre - size / 2, y, size, size);
        } else {
            ui::draw_text(list, ui::font_condensed(), colour, std::string_view(&cell.character, 1),
                          ui::AlignCentre, size, cell.centre, y, true);
        }
    }
}

// Roles 2 and 3 count as out of play. An id that is not in the mode's list gives false, the same
// as a player still in.
bool GameWorld::is_player_out(uint32_t id) const
{
    const ModePlayer* entry = find_player(id);
    return entry && (entry->role == 2 || entry->role == 3);
}

void GameWorld::push_event_line(const std::string& text, uint32_t colour)
{
    // Stamped with the frame's time. The oldest lines leave from the front, so at most four remain
    // after each push.
    event_lines.push_back({text, colour, app->frame_time});
    while (event_lines.size() > event_lines_kept) event_lines.pop_front();
}

} // namespace tln
