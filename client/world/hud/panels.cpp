// The HUD's fixed panels: the round timer band at the top centre, the player
// panel at the bottom left, the ammunition panel with the reload bar and the
// carried weapons at the bottom right, and the weapon bar that slides in at
// the top for two seconds after a switch. Main thread, inside the GUI frame;
// the pictures come from the menu library through the UI image cache, and a
// missing one is left out or replaced by its text.
//
// [SECTION] Round timer
// [SECTION] Player panel
// [SECTION] Ammunition panel
// [SECTION] Weapon bar
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "client/app.h"
#include "client/world/hud/hud.h"
#include "client/world/world.h"
#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/modes.h"
#include "ui/kit/images.h"
#include "ui/kit/space.h"
#include "ui/kit/status.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"

namespace tln {

namespace {

// Each panel reads the world's current fields and draws at once into an ImGui draw list, with
// positions in the kit's units; calls made directly on ImGui convert theirs through ui::to_screen
// first. The weapon panels share one numbering: slots 0 to 5 select the weapon through slot_weapon
// and index magazine, reserve and loadout alike. The standing panels go into the background list,
// while the reload bar and the weapon cells go into the foreground list and so cover them.
// draw_weapon_bar only lays out and times the cells; draw_weapon_cell fills each one.
constexpr int menu_library = 4;
// Ids from this value up skip the emblem lookup in the player panel and show the force's name as
// text.
constexpr int force_ids_built_in = 128;
constexpr uint32_t white = 0xFFFFFFFF;
// ImGui's default packing is alpha, blue, green, red from the high byte down, so this is red 245,
// green 245, blue 240.
constexpr uint32_t off_white = 0xFFF0F5F5;
// The first class shows the infinity picture instead of a count, the second shows its count
// without a reserve.
constexpr uint8_t melee_class = 6, throwing_class = 7;

// What snprintf wrote into the buffer, whatever it reports.
template <size_t N>
std::string_view text_of(const char (&buffer)[N], int length)
{
    // snprintf returns the length it wanted, or a negative value on failure. With a 16-byte buffer
    // a result of 20 gives 15 characters and -1 gives none. The view points into the buffer, so it
    // must be used before the buffer is written again.
    return std::string_view(buffer, size_t(std::clamp(length, 0, int(N) - 1)));
}

// A colour's red, green and blue with its alpha replaced.
uint32_t with_alpha(uint32_t rgb, uint32_t alpha)
{
    // The alpha is capped before the shift: 300 becomes 255 instead of losing its high bit and
    // coming out as 44.
    return (rgb & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
}

// The width that keeps the picture's proportions at the given height: 128 by 64 at height 34 gives
// 68. A height of zero divides by 1 instead.
float aspect_width(const ui::Picture& picture, float height)
{
    return height * picture.width / std::max(picture.height, 1.0f);
}

// Pictures without a text of their own to stand in are left out when
// missing, rather than drawn as the kit's dark placeholder.
void draw_picture(ImDrawList* list, const ui::Picture& picture, uint32_t tint, float x, float y, float w,
                  float h)
{
    if (picture.id) ui::draw_image_fit(list, picture, tint, false, x, y, w, h);
}

// The force's picture name: Corvane's art names three forces after their
// older names.
std::string figure_name(std::string_view code)
{
    if (code == "psu") return "gsg9";
    if (code == "delta") return "deltaforce";
    if (code == "rokmc") return "kormarine";
    return std::string(code);
}

} // namespace

// [SECTION] Round timer

std::string round_clock_text(float time_left)
{
    // Far past any round length the band has no room anyway; the clamp keeps
    // the conversion defined for huge values.
    const double left = std::isfinite(time_left) ? std::ceil(double(time_left)) : 0.0;
    // Rounding up keeps 0:01 on show until the time is really gone, and 59.2 reads 1:00. The upper
    // limit gives 99999:59, which fits the 16-byte buffer; negative times read 0:00.
    const int s = int(std::clamp(left, 0.0, 5999999.0));
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return std::string(text, size_t(std::clamp(n, 0, 15)));
}

// The clock is drawn in every mode. A mode without teams then gets its name under it and returns;
// a team mode gets the two marks, the scores and, where it has rounds, the round number.
void GameWorld::draw_round_timer()
{
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float W = ui::width();
    const auto& palette = ui::palette();
    const std::string clock_text = round_clock_text(round_time_left);
    // ImGui takes the corners clockwise from the upper left, so the band is darkest along its top
    // edge and fades downwards.
    list->AddRectFilledMultiColor(ui::to_screen(W / 2 - 150, 6), ui::to_screen(W / 2 + 150, 62), 0x96000000,
                                  0x96000000, 0x28000000, 0x28000000);
    // Rounded up like the clock text, so the colour changes together with the digits: 30.4 still
    // reads 0:31 in the plain colour, 30.0 reads 0:30 in amber. The negated test also makes a NaN
    // amber.
    const bool amber = !(std::ceil(round_time_left) >= 31);
    ui::draw_text(list, ui::font_condensed(), (amber ? palette[19] : palette[12]).packed(), clock_text,
                  ui::AlignCentre, 30, W / 2, 8, true);

    const ModeInfo& mode = mode_info(settings.mode);
    if (!mode.teams) {
        ui::draw_text(list, ui::font_bold(), palette[13].packed(), mode.name ? mode.name : "", ui::AlignCentre, 14,
                      W / 2, 42, false);
        return;
    }
    for (const auto& [name, centre] : {std::pair{"inf/r.bmp", W / 2 - 118}, std::pair{"inf/b.bmp", W / 2 + 118}}) {
        const ui::Picture mark = ui::image(app->sheets, menu_library, name);
        const float w = aspect_width(mark, 44);
        draw_picture(list, mark, white, centre - w / 2, 12, w, 44);
    }
    // One buffer serves both scores and the round number, so each text has to be drawn before the
    // next snprintf overwrites it.
    char text[32];
    int n = std::snprintf(text, sizeof text, "%u", unsigned(red_score));
    // Red is aligned left at 88 units left of the centre and blue right at 88 units right of it,
    // so longer scores grow inwards, away from the marks.
    draw_hud_digits(list, text, text_of(text, n).size(), palette[15].packed(), ui::AlignLeft, W / 2 - 88, 34, 26);
    n = std::snprintf(text, sizeof text, "%u", unsigned(blue_score));
    draw_hud_digits(list, text, text_of(text, n).size(), palette[16].packed(), ui::AlignRight, W / 2 + 88, 34, 26);
    // Round 0 is no round: the world is ready a moment before the server's
    // RoundStart (a late joiner's catch-up among them) says which one runs.
    if (mode.rounds && round > 0) {
        n = std::snprintf(text, sizeof text, "ROUND %u", unsigned(round));
        ui::draw_text(list, ui::font_bold(), palette[13].packed(), text_of(text, n), ui::AlignCentre, 13, W / 2, 44,
                      false);
    }
}

// [SECTION] Player panel

void GameWorld::draw_player_panel()
{
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float H = ui::height();
    const auto& palette = ui::palette();
    // Only the last corner, the lower left, has any alpha, so the shade runs out towards the top
    // and the right.
    list->AddRectFilledMultiColor(ui::to_screen(0, H - 120), ui::to_screen(300, H), 0, 0, 0, 0x96000000);

    const auto own = soldiers.find(own_id);
    // Before the own soldier is in the list the force id is 0. Where no force is found for an id,
    // the figure and the emblem are both left out and only the health is drawn.
    const int force_id = own == soldiers.end() ? 0 : own->second.force;
    // Force rows carry no HUD picture name of their own: the code names it.
    const ForceInfo* force = force_by_id(force_id);
    const std::string code = force && force->code ? force->code : "";
    if (force) {
        // The stance picks the picture: a crouching "psu" gives inf/cv_c_gsg9_down.tga.
        const std::string figure =
            "inf/cv_c_" + figure_name(code) + (move.crouching ? "_down.tga" : "_up.tga");
        draw_picture(list, ui::image(app->sheets, menu_library, figure), white, 12, H - 112, 50, 100);
    }

    // Negative health reads 0. Only the bar's share is capped, so health of 120 fills the bar
    // while the number still says 120.
    const int32_t h = std::max(health, 0);
    const float u = std::min(float(h) / 100.0f, 1.0f);
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", int(h));
    // The warning starts below 30: at 29 the number pulses, at exactly 30 it is still plain.
    const uint32_t hp_colour = u < 0.3f ? palette[18].packed(ui::pulse(3, 0.55f)) : off_white;
    draw_hud_digits(list, text, text_of(text, n).size(), hp_colour, ui::AlignLeft, 66, H - 90, 52);

    if (force) {
        ui::Picture mark;
        // For higher ids the mark stays empty, which leads to the same name text as a picture that
        // could not be found.
        if (force_id < force_ids_built_in) mark = ui::image(app->sheets, menu_library, "inf/" + code + ".tga");
        if (mark.id)
            ui::draw_image_fit(list, mark, 0xFFE0E6E6, false, 36, H - 40, 128, 32);
        else
            ui::draw_text(list, ui::font_condensed(), palette[12].packed(), force->name ? force->name : "",
                          ui::AlignLeft, 16, 72, H - 34, true);
    }

    // The tweened share is drawn over the dark track and under the live bar, so it shows only
    // where it is longer. With u at 0.5 and g at 0.8 the live bar ends at 152 and the strip behind
    // it at 200. Drawn in another order, one would hide the other.
    const float g = ui::tween("hpghost", u, 0.6f);
    list->AddRectFilled(ui::to_screen(72, H - 12), ui::to_screen(232, H - 8), 0xC8080A0A);
    list->AddRectFilled(ui::to_screen(72, H - 12), ui::to_screen(72 + 160 * g, H - 8), 0xC8283CC8);
    list->AddRectFilled(ui::to_screen(72, H - 12), ui::to_screen(72 + 160 * u, H - 8),
                        (u < 0.3f ? palette[18] : palette[17]).packed());
}

// [SECTION] Ammunition panel

void GameWorld::draw_ammo_panel()
{
    // The held slot indexes magazine and reserve below, so it is brought into 0 to 5 before any
    // use.
    const int held = std::clamp(slot, 0, 5);
    const WeaponInfo* weapon = slot_weapon(unsigned(held));
    if (!weapon) return;
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float W = ui::width(), H = ui::height();
    const auto& palette = ui::palette();
    list->AddRectFilledMultiColor(ui::to_screen(W - 320, H - 170), ui::to_screen(W, H), 0, 0, 0xA0000000, 0);

    const int32_t rounds = magazine[size_t(held)];
    if (weapon->weapon_class == melee_class) {
        const ui::Picture infinity = ui::image(app->sheets, menu_library, "inf/infinity.tga");
        const float w = aspect_width(infinity, 34);
        draw_picture(list, infinity, white, W - 88 - w / 2, H - 167, w, 34);
    } else {
        char text[32];
        const int n = weapon->weapon_class == throwing_class
                          ? std::snprintf(text, sizeof text, "%d", int(rounds))
                          : std::snprintf(text, sizeof text, "%d/%d", int(rounds), int(reserve[size_t(held)]));
        const int m = weapon->magazine;
        // Low means a fifth of the magazine or less, but at least one round: 6 of 30, or 1 of 4,
        // where the integer division gives 0. Weapons with no magazine size never warn.
        const bool low = m != 0 && rounds <= std::max(m / 5, 1);
        const uint32_t colour = low ? palette[19].packed(ui::pulse(2.5f, 0.6f)) : off_white;
        draw_hud_digits(list, text, text_of(text, n).size(), colour, ui::AlignRight, W - 22, H - 170, 42);
    }

    // Weapons with the pack bit take the name text here, although the carried list below still
    // asks for their small icon.
    const ui::Picture picture =
        weapon->id & pack_weapon_bit ? ui::Picture{} : hud_texture(*weapon, 'b');
    if (picture.id) {
        // The picture is 110 high unless that makes it wider than 260; the height then follows
        // from the width. 512 by 128 would be 440 wide, so it is drawn 260 by 65, set against the
        // lower right corner.
        const float c = std::min(110 * picture.width / std::max(picture.height, 1.0f), 260.0f);
        const float d = picture.height * c / std::max(picture.width, 1.0f);
        ui::draw_image_fit(list, picture, white, false, W - 16 - c, H - 8 - d, c, d);
    } else {
        ui::draw_text(list, ui::font_condensed(), palette[10].packed(), weapon->name, ui::AlignRight, 16, W - 24,
                      H - 28, true);
    }

    // Treated as the reload time still to run: 1.0 left of 2.5 fills the bar to 0.6. The floor of
    // 0.1 avoids a division by zero.
    const float r = weapon_state[2];
    if (r > 0)
        ui::draw_progress_bar(ImGui::GetForegroundDrawList(), "RELOADING",
                              1 - r / std::max(weapon->reload, 0.1f), W / 2 - 90, H / 2 + 60, 180, 8);

    // y is the lower edge of the next row and moves upwards. Starting from slot 5 therefore leaves
    // slot 0 on top, and an empty slot takes no room.
    float y = H - 206;
    for (int k = 5; k >= 0; --k) {
        const WeaponInfo* carried = slot_weapon(unsigned(k));
        if (!carried) continue;
        const bool is_held = k == held;
        const float g = is_held ? 30 : 24;
        const ui::Picture icon = hud_texture(*carried, 'w');
        const float w = aspect_width(icon, g);
        draw_picture(list, icon, is_held ? white : 0x6EFFFFFF, W - 40 - w, y - g, w, g);
        // Slots 3, 4 and 5 share the key 4, as in the weapon bar.
        const char key[2] = {char('1' + std::min(k, 3)), 0};
        ui::draw_text(list, ui::font_bold(), (is_held ? palette[11] : palette[14]).packed(), key, ui::AlignRight, 13,
                      W - 22, y - g + 4, true);
        // Each step is the icon's height plus a gap of 4.
        y -= is_held ? 34 : 28;
    }
}

// [SECTION] Weapon bar

void GameWorld::draw_weapon_bar(double now)
{
    const double t = now - drawn_at;
    // The negated range also turns away a NaN and a switch time that lies ahead of now.
    if (!(t >= 0 && t <= 2) || menu_open || view_tuner_open || scores_key_held || match_over) return;
    // The bar fades in over the first 0.08 seconds and out over the last 0.35: both t = 0.04 and t
    // = 1.825 give half strength.
    const float a = std::clamp(std::min(float(2 - t) / 0.35f, float(t) / 0.08f), 0.0f, 1.0f);
    const float W = ui::width();
    // The 42 is three gaps of 6 between the columns and 24 of margin. At a width of 1280 the
    // columns reach their limit of 240, and the row of 978 starts at 151.
    const float e = std::min((W - 42) / 4, 240.0f);
    const float x0 = (W - (4 * e + 18)) / 2;
    const auto column = [&](int k) { return x0 + float(k) * (e + 6); };
    // Its middle columns cross the top centre: the bar starts below the round
    // timer's band (6 to 62) and the goal line under it (66, 22 high).
    const float top = 92;
    for (int k = 0; k < 3; ++k)
        draw_weapon_cell(k, k + 1, slot == k, column(k), top, e, 96, a);

    // The fourth column stacks what slots 3 to 5 hold. The first weapon gets the full cell with
    // the key, the others lower cells without one, each with a gap of 4: their tops are at 92, 192
    // and 270.
    int shown = 0;
    for (int k = 3; k <= 5; ++k) {
        if (loadout[size_t(k)] == no_weapon) continue;
        if (shown == 0)
            draw_weapon_cell(k, 4, slot == k, column(3), top, e, 96, a);
        else
            draw_weapon_cell(k, 0, slot == k, column(3), top + 100 + 78 * float(shown - 1), e, 74,
                             a);
        ++shown;
    }
    // With all three slots empty, one cell still holds the fourth column's place.
    if (shown == 0) draw_weapon_cell(3, 4, false, column(3), top, e, 96, a);
}

// A key of 0 leaves out the key picture and gives its room to the weapon's picture.
void GameWorld::draw_weapon_cell(int slot_index, int key, bool selected, float x, float y, float w, float h,
                                 float a)
{
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const auto& palette = ui::palette();
    // The same opacity as a byte, for with_alpha; palette colours take the fraction itself.
    const uint32_t A = uint32_t(std::clamp(a, 0.0f, 1.0f) * 255);
    list->AddRectFilledMultiColor(ui::to_screen(x, y), ui::to_screen(x + w, y + h), with_alpha(0x2C302E, A),
                                  with_alpha(0x1C201E, A), with_alpha(0x0B0D0C, A), with_alpha(0x141716, A));
    if (selected)
        list->AddRect(ui::to_screen(x, y), ui::to_screen(x + w, y + h), palette[11].packed(a), 0, 0, ui::scaled(2));
    else
        list->AddRect(ui::to_screen(x, y), ui::to_screen(x + w, y + h), with_alpha(0x5A6260, A), 0, 0,
                      ui::scaled(1));

    float area = x + 8;
    if (key >= 1) {
        char name[32];
        std::snprintf(name, sizeof name, "inf/weapon/%d.bmp", key);
        const ui::Picture picture = ui::image(app->sheets, menu_library, name);
        if (picture.id) {
            ui::draw_image_fit(list, picture, with_alpha(0xFFFFFF, A), false, x + 5, y + 5, 26, 26);
        } else {
            // One character only, so the key is kept to a single digit.
            const char digit[2] = {char('0' + std::clamp(key, 0, 9)), 0};
            ui::draw_text(list, ui::font_condensed(), with_alpha(0xFFFFFF, A), digit, ui::AlignCentre, 18, x + 18,
                          y + 7, true);
        }
        area = x + 34;
    }

    const WeaponInfo* weapon = slot_weapon(unsigned(std::clamp(slot_index, 0, 5)));
    if (!weapon) {
        ui::draw_text(list, ui::font_regular(), with_alpha(0x8C9696, uint32_t(220 * std::clamp(a, 0.0f, 1.0f))),
                      "Empty", ui::AlignCentre, 13, x + w / 2, y + h / 2 - 8, false);
        return;
    }
    // Whether the library has a picture under this weapon's own name. The name text is dropped
    // only if so and a picture was loaded; weapons with the pack bit always show their name.
    bool dedicated = false;
    if (!(weapon->id & pack_weapon_bit)) {
        const std::string name = hud_picture_name(*weapon);
        dedicated = app->data.find(menu_library, "inf/weapon/" + name + ".tga") ||
                    app->data.find(menu_library, "inf/weapon/h_" + name + ".bmp");
    }
    const ui::Picture picture = hud_texture(*weapon, 'b');
    if (picture.id) {
        const float bw = x + w - 6 - area, bh = h - 8;
        // The smaller ratio fits the picture inside the box without distorting it. In a 240 by 96
        // cell with a key the box is 200 by 88, so 256 by 64 becomes 200 by 50, centred with 19
        // above and below.
        const float k = std::min(bw / std::max(picture.width, 1.0f), bh / std::max(picture.height, 1.0f));
        const float pw = picture.width * k, ph = picture.height * k;
        ui::draw_image_fit(list, picture, with_alpha(selected ? 0xFFFFFF : 0xC6CDCD, A), false,
                           area + (bw - pw) / 2, y + 4 + (bh - ph) / 2, pw, ph);
    }
    if (!(dedicated && picture.id))
        ui::draw_text(list, ui::font_condensed(),
                      selected ? with_alpha(0xFFFFFF, A)
                               : with_alpha(0xAFB9B9, uint32_t(240 * std::clamp(a, 0.0f, 1.0f))),
                      eng::to_upper(weapon->name), ui::AlignRight, 14, x + w - 8, y + h - 22, true);
    if (weapon->weapon_class == throwing_class) {
        // Widened before adding, so two large counts cannot overflow.
        const int64_t count =
            int64_t(magazine[size_t(slot_index)]) + int64_t(reserve[size_t(slot_index)]);
        char text[32];
        const int n = std::snprintf(text, sizeof text, "x%lld", static_cast<long long>(count));
        ui::draw_text(list, ui::font_bold(), (count < 1 ? palette[18] : palette[12]).packed(a), text_of(text, n),
                      ui::AlignRight, 13, x + w - 7, y + 6, true);
    }
}

} // namespace tln
