// The kill feed at the top right, the centre kill effect of the local
// player's kills (its code chosen from the kill's flags and the mode), the
// slanted title and the wall-shot icon, and the self-test's samples of both.
// Main thread, inside the GUI frame.
//
// [SECTION] The centre code
// [SECTION] Kill feed
// [SECTION] Centre effect
// [SECTION] Slanted title and wall-shot icon
// [SECTION] Self-test hooks
#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>

#include "client/app.h"
#include "client/world/hud/kill_feed.h"
#include "client/world/world.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/images.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace tln {

namespace {

constexpr int menu_library = 4;
// The cap that push_sample_kill applies after each push: a seventh line pushes the oldest one out.
constexpr size_t feed_kept = 6;
constexpr const char* headshot_icon = "inf/killeffect/icon_headshot1.tga";

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

uint32_t alpha_byte(float alpha)
{
    // Clamped first, so the result fits one byte and can be shifted up by 24 bits without
    // spilling. The fraction is cut off: 0.5 gives 127.
    return uint32_t(clamp01(alpha) * 255.0f);
}

// Width in UI units of the text drawn at that size.
float text_width(ImFont* font, const std::string& text, float size)
{
    if (text.empty()) return 0;
    // The measured width is in pixels, while the feed lays out in UI units, hence the division.
    // The floor keeps a zero scale from dividing by zero.
    return ui::measure_text(font, text, size).x / std::max(ui::scale(), 1e-6f);
}

// One row of a priority table. A kill may carry several flags, and the row order decides which of
// them names the effect.
struct FlagCode {
    uint16_t flag;
    const char* code;
};

// Kill streaks stand before the kind of kill, so flags 0x41 give Z_TASKMERE and not H_HEADSHOT.
constexpr FlagCode undead_codes[] = {{0x40, "Z_TASKMERE"}, {0x20, "Z_MULTI"},  {0x10, "Z_DOUBLE"},
                                     {0x1, "H_HEADSHOT"},  {0x4, "Z_KNIFE"},   {0x2, "Z_GRANADE"}};
// This table has no row for 0x2, so a kill with that flag alone falls through to P_NORMAL.
constexpr FlagCode cannon_codes[] = {{0x40, "P_TASKMERE"}, {0x20, "P_MULTIKILL"}, {0x10, "P_DOUBLEKILL"},
                                     {0x1, "P_HEADSHOT"},  {0x4, "P_KNIFE"}};
// WALLSHOT stands last because a wall shot can go with any other row: flags 0x101 give HEADSHOT
// here, and the wall is then told by kill_effect_flag as an extra caption.
constexpr FlagCode plain_codes[] = {{0x40, "TASKMERE"},   {0x20, "MULTIKILL"},
                                    {0x10, "DOUBLEKILL"}, {0x400, "CAPTAINKILL"},
                                    {0x80, "REVENGEKILL_CENTERIMAGE"}, {0x200, "RAGEKILL_CENTERIMAGE"},
                                    {0x1, "HEADSHOT"},    {0x2, "GRENADEKILL"},
                                    {0x4, "KNIFEKILL"},   {0x800, "C4BOMB"},
                                    {0x100, "WALLSHOT"}};

// Returns the code of the first row that shares a bit with the flags, or the fallback if none
// does. The table size is deduced, so a row can be added without touching the callers.
template <size_t N>
const char* first_code(const FlagCode (&table)[N], uint16_t flags, const char* otherwise)
{
    for (const FlagCode& row : table)
        if (flags & row.flag) return row.code;
    return otherwise;
}

// A sample carries its code outright instead of going through centre_kill_code, so that codes
// outside the three tables, such as SPECIALPOINT, can be shown too.
struct AutotestRow {
    const char* code;
    uint16_t flags;
    const char* weapon; // null: none and no feed line
};

// The index is the test number, 0 to 30. autotest_kill_effects hard-codes that upper bound and the
// two wall-shot rows, 3 and 4, so adding or moving rows means changing it as well.
constexpr AutotestRow autotest_rows[] = {
    {"HEADSHOT", 0x1, "m4a1"},
    {"GRENADEKILL", 0x2, "m67"},
    {"KNIFEKILL", 0x4, "m9"},
    {"WALLSHOT", 0x100, "m4a1"},
    {"HEADSHOT", 0x101, "psg1"},
    {"DOUBLEKILL", 0x10, "m4a1"},
    {"MULTIKILL", 0x20, "m4a1"},
    {"TASKMERE", 0x40, "m4a1"},
    {"REVENGEKILL_CENTERIMAGE", 0x80, "m4a1"},
    {"RAGEKILL_CENTERIMAGE", 0x200, "m4a1"},
    {"CAPTAINKILL", 0x400, "m4a1"},
    {"SPECIALPOINT", 0, nullptr},
    {"C4BOMB", 0x800, nullptr},
    {"Z_DIE", 0, "m4a1"},
    {"H_DIE", 0, nullptr},
    {"H_HEADSHOT", 0x1, "m4a1"},
    {"Z_HEADSHOT", 0x1, nullptr},
    {"Z_KNIFE", 0x4, "m9"},
    {"Z_GRANADE", 0x2, "m67"},
    {"Z_DOUBLE", 0x10, "m4a1"},
    {"Z_MULTI", 0x20, "m4a1"},
    {"Z_SPECIALPOINT", 0, nullptr},
    {"P_NORMAL", 0, "m4a1"},
    {"P_HEADSHOT", 0x1, "m4a1"},
    {"P_KNIFE", 0x4, "m9"},
    {"P_CANNON", 0, nullptr},
    {"P_DOUBLEKILL", 0x10, "m4a1"},
    {"P_MULTIKILL", 0x20, "m4a1"},
    {"P_TASKMERE", 0x40, "m4a1"},
    {"P_SPECIALPOINT", 0, nullptr},
    {"P_OCCUPY", 0, nullptr},
};

constexpr const char* sample_victim = "Kestrel";

} // namespace

// [SECTION] The centre code

const char* centre_kill_code(uint8_t mode, uint16_t flags, bool local_out)
{
    // In these two modes a local player who is out of play gets one of two codes, by the headshot
    // flag alone. Otherwise the table decides, with Z_DIE for a kill without a listed flag.
    if (mode == 6 || mode == 10) {
        if (local_out) return (flags & kill_headshot) ? "Z_HEADSHOT" : "H_DIE";
        return first_code(undead_codes, flags, "Z_DIE");
    }
    if (mode == 11) return first_code(cannon_codes, flags, "P_NORMAL");
    // The empty fallback makes draw_kill_effect return at once, so a plain kill shows nothing in
    // the centre.
    return first_code(plain_codes, flags, "");
}

void GameWorld::show_kill_effect(uint16_t flags)
{
    // There is one effect slot and no queue. A new kill replaces the running effect and restarts
    // its clock, and a kill whose code is empty thereby ends the effect before it.
    const char* code = centre_kill_code(settings.mode, flags, local_player_out());
    sounds->play_kill_call(flags);
    kill_effect_at = app->frame_time;
    kill_effect = code;
    kill_effect_flag = (flags & kill_through_wall) != 0;
}

// Fills the same slot as show_kill_effect, but with the code handed in by the caller and without
// playing a kill call. Any nonzero wall value asks for the caption.
void GameWorld::show_mode_effect(const std::string& code, int32_t wall)
{
    kill_effect_at = app->frame_time;
    kill_effect = code;
    kill_effect_flag = wall != 0;
}

// [SECTION] Kill feed

void GameWorld::draw_kill_feed(double now)
{
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float W = ui::width();
    ImFont* bold = ui::font_bold();
    ImFont* regular = ui::font_regular();
    // Looked up once for the whole feed. Without the picture a headshot line reserves no room for
    // it, so no hole is left between weapon and victim.
    const bool headshot_picture = app->data.find(menu_library, headshot_icon).has_value();
    float y = 12;
    // Walks from the back, so the newest line stands at the top. Only lines that are drawn move y
    // on, which closes the gaps of expired ones.
    for (auto it = kill_feed.rbegin(); it != kill_feed.rend(); ++it) {
        const KillFeedLine& line = *it;
        const float t = float(now - line.time);
        // An expired line is skipped here and not removed from kill_feed.
        if (t > 7.0f) continue;
        // The line slides in from the right over its first quarter second, slowing as it arrives:
        // 60 units off at t = 0, 15 at 0.125 and 0 from 0.25 on. U is the opacity, full until 6 s
        // and gone at 7 s, so 0.4 at 6.6 s.
        const float slide = 1.0f - std::min(1.0f, 4.0f * t);
        const float P = 60.0f * slide * slide;
        const float U = std::clamp(7.0f - t, 0.0f, 1.0f);

        const float killer_w = text_width(bold, line.killer, 15);
        const float victim_w = text_width(bold, line.victim, 15);
        ui::Picture picture;
        if (const WeaponInfo* weapon = weapon_by_id(line.weapon_id)) picture = hud_texture(*weapon, 'w');
        const bool has_picture = picture.id != 0;
        // The picture is drawn 26 high and keeps its aspect, so one of 96 x 32 takes 78 units. A
        // weapon without a picture is written by name, and the text's width counts instead.
        const float weapon_w = has_picture ? 26.0f * picture.width / std::max(picture.height, 1.0f)
                                           : text_width(regular, line.weapon, 13);
        const bool headshot = (line.flags & kill_headshot) && headshot_picture;
        const bool wall = (line.flags & kill_through_wall) != 0;
        const bool team_kill = (line.flags & kill_team) != 0;
        const float headshot_w = headshot ? 26.0f : 0.0f;
        const float wall_w = wall ? 26.0f : 0.0f;
        const float team_w = team_kill ? text_width(bold, "TEAM KILL", 12) + 10.0f : 0.0f;
        // V is the left edge of the killer's name, found by subtracting every part from the right
        // side. The 20 stands for the two gaps of 10 around the middle parts. The widths must
        // match the steps of x below: then the victim's name ends at W - 30 + P, which is 22 units
        // inside the box.
        const float V = (W - 14) - (victim_w + wall_w + headshot_w + weapon_w + team_w + 20 + killer_w) - 16 + P;

        const ImVec2 a = ui::to_screen(V - 6, y - 1), b = ui::to_screen(W - 8 + P, y + 29);
        list->AddRectFilled(a, b, uint32_t(120.0f * U) << 24);
        // A thin frame marks the lines in which the local player killed or died.
        if (line.killer_id == own_id || line.victim_id == own_id)
            list->AddRect(a, b, ui::palette()[9].packed(0.7f * U), 0.0f, 0, 1.0f);

        // A nonzero name colour is drawn through draw_name and wins over the team colour; zero
        // falls back to the team colour. An empty name draws nothing.
        auto name = [&](const std::string& text, uint8_t team, uint8_t colour, float x) {
            if (text.empty()) return;
            if (colour)
                ui::draw_name(list, bold, text, colour, ui::Colour{1, 1, 1, 1}.packed(U), ui::scaled(15),
                              ui::to_screen(x, y + 5));
            else
                ui::draw_text(list, bold, ui::team_colour(team).packed(U), text, ui::AlignLeft, 15, x, y + 5, true);
        };
        name(line.killer, line.killer_team, line.killer_colour, V);
        float x = V + killer_w + 10;
        if (has_picture)
            ui::draw_image_fit(list, picture, (alpha_byte(U) << 24) | 0xFFFFFFu, false, x, y + 1, weapon_w, 26);
        else
            ui::draw_text(list, regular, ui::palette()[12].packed(U), line.weapon, ui::AlignLeft, 13, x, y + 6, true);
        x += weapon_w;
        if (wall) {
            draw_wall_shot_icon(list, x + 14, y + 14, 30, U);
            x += 26;
        }
        if (headshot) {
            const ui::Picture icon = ui::image(app->sheets, menu_library, headshot_icon);
            // The step of 26 follows even when the picture gives no texture, because headshot_w
            // has already been reserved in V.
            if (icon.id)
                ui::draw_image_fit(list, icon, (alpha_byte(U) << 24) | 0xFFFFFFu, false, x + 2, y + 2, 24, 24);
            x += 26;
        }
        if (team_kill) {
            ui::draw_text(list, bold, (uint32_t(255.0f * U) << 24) | 0x465AFFu, "TEAM KILL", ui::AlignLeft, 12,
                          x + 8, y + 8, true);
            x += team_w;
        }
        x += 10;
        name(line.victim, line.victim_team, line.victim_colour, x);
        // The box is 30 high, so a step of 32 leaves 2 units between lines.
        y += 32;
    }
}

// [SECTION] Centre effect

void GameWorld::draw_kill_effect(double now)
{
    const float t = float(now - kill_effect_at);
    // A start time ahead of the frame, an effect older than 4 s and an empty code all draw
    // nothing. The images usually have shorter times of their own, checked in draw_kill_image.
    if (t < 0 || t > 4.0f || kill_effect.empty()) return;
    // The effect table is loaded when the first effect is drawn, not at start-up; the loaded flag
    // keeps it from being read again each frame.
    if (!kill_effects.loaded) load_kill_effects(kill_effects, &app->data);
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const float W = ui::width(), H = ui::height();
    const float k = H / 768.0f;
    // Each draw_kill_image call raises peak to its own opacity if that is greater. The caption
    // takes the result, so it fades with whichever image lasts longer and is left out once both
    // have ended.
    float peak = 0;
    if (const KillEffect* effect = kill_effects.find(kill_effect.data(), kill_effect.size())) {
        draw_kill_image(effect->image_index, t, peak);
        draw_kill_image(effect->text_index, t, peak);
        if (kill_effect_flag && peak > 0) draw_slanted_title(list, "WALL SHOT", 9, W / 2, 0.372f * H, 24, peak);
        return;
    }
    // Reached when the table has no entry for the code. WALLSHOT alone has a vector drawing to
    // fall back on: full until 1.8 s, then out within 0.1 s, so half opaque at 1.85 s.
    if (kill_effect != "WALLSHOT" || t > 1.9f) return;
    const float alpha = t <= 1.8f ? 1.0f : 1.0f - (t - 1.8f) / 0.1f;
    draw_slanted_title(list, "WALL SHOT", 9, W / 2, 0.18f * H, 40 * k, alpha);
    draw_wall_shot_icon(list, W / 2, 0.28f * H, 100 * k, alpha);
}

size_t kill_image_frame(const KillImage& image, float t)
{
    // The frames run through once and do not loop. With three textures t = 0.25 gives frame 2,
    // while 0.35 gives 3, which is past the end, so that moment and all later ones show frame 0.
    if (image.fade_state != 7 || image.textures.size() < 2) return 0;
    const size_t frame = size_t(std::max(0.0f, t / 0.1f));
    return frame < image.textures.size() ? frame : 0;
}

void GameWorld::draw_kill_image(int32_t index, float t, float& peak)
{
    const KillImage* image = kill_effects.image(index);
    if (!image || image->textures.empty()) return;
    const float show = image->show_time, fade = image->fade_out_time;
    if (t > show + fade) return;
    // Full for the show time, then falling in a straight line: with 1.0 s shown and 0.5 s of fade,
    // t = 1.25 gives 0.5.
    const float a = t <= show ? 1.0f : 1.0f - (t - show) / std::max(fade, 0.01f);
    // Raised before the texture is looked up, so the wall-shot caption keeps its timing even if
    // the picture is not available.
    peak = std::max(peak, a);
    const ui::Picture picture = ui::image(app->sheets, menu_library, image->textures[kill_image_frame(*image, t)]);
    if (!picture.id) return;
    const float W = ui::width(), H = ui::height(), k = H / 768.0f;
    // Sizes are given for a screen 768 units high and grow with it: a width of 256 becomes 360 at
    // 1080. The position is a fraction of the screen and names the image's centre.
    const float w = image->width * k, h = image->height * k;
    ui::draw_image_fit(ImGui::GetForegroundDrawList(), picture, (alpha_byte(a) << 24) | 0xFFFFFFu, false,
                       W * image->x - w / 2, H * image->y - h / 2, w, h);
}

// [SECTION] Slanted title and wall-shot icon

void draw_slanted_title(ImDrawList* list, const char* text, size_t length, float x, float y, float size,
                        float alpha)
{
    ImFont* font = ui::font_black();
    // From here on the work is in pixels, since the text goes straight to the draw list.
    const float s = ui::scaled(size);
    const std::string_view view(text, length);
    const ImVec2 extent = ui::measure_text(font, view, size);
    const ImVec2 centre = ui::to_screen(x, y);
    const ImVec2 p{centre.x - extent.x / 2, centre.y - s / 2};
    const float o = std::max(1.0f, 0.05f * s);
    // Remembers where this title's vertices begin, so that the slant below leaves everything drawn
    // earlier in the list alone. It must be read before the first AddText.
    const int first = list->VtxBuffer.Size;
    const uint32_t outline = uint32_t(std::clamp(200.0f * alpha, 0.0f, 255.0f)) << 24;
    const ImVec2 offsets[8] = {{-o, -o}, {-o, 0}, {-o, o}, {0, -o}, {0, o}, {o, -o}, {o, 0}, {o, o}};
    // The eight dark copies go in before the white text, which therefore lies on top of them.
    for (const ImVec2& d : offsets)
        list->AddText(font, s, {p.x + d.x, p.y + d.y}, outline, text, text + length);
    list->AddText(font, s, p, (alpha_byte(alpha) << 24) | 0xFFFFFFu, text, text + length);
    for (int i = first; i < list->VtxBuffer.Size; ++i) {
        ImDrawVert& v = list->VtxBuffer[i];
        // Shifts each vertex sideways by its height: the top edge moves right by 0.11 of the size,
        // the bottom edge left by as much, and the middle stays. At 50 pixels that is 5.5 each
        // way, so the title remains centred.
        v.pos.x += 0.22f * (p.y + s - v.pos.y) - 0.11f * s;
    }
}

void draw_wall_shot_icon(ImDrawList* list, float x, float y, float size, float alpha)
{
    const float h = 0.74f * size, w = 0.86f * h;
    const float left = x - w / 2, top = y - h / 2;
    // Lines keep at least 1.5 pixels, so that the small icon in the feed stays readable.
    const float t = std::max(ui::scaled(0.035f * size), 1.5f);
    const uint32_t amber = (alpha_byte(alpha) << 24) | 0x1ECBF7u;
    const float rounding = ui::scaled(0.05f * size);
    const ImVec2 a = ui::to_screen(left, top), b = ui::to_screen(x + w / 2, y + h / 2);
    list->AddRectFilled(a, b, (uint32_t(std::clamp(215.0f * alpha, 0.0f, 255.0f)) << 24) | 0x041014u, rounding);
    list->AddRect(a, b, amber, rounding, 0, 1.4f * t);
    for (int i = 1; i <= 3; ++i) {
        const float row = top + h * float(i) / 4.0f;
        list->AddLine(ui::to_screen(left, row), ui::to_screen(left + w, row), amber, t);
    }
    for (int course = 0; course < 4; ++course) {
        // Even and odd courses take different joints, which staggers the bricks like a real wall.
        const float joints[2][2] = {{0.5f, 0.9f}, {0.2f, 0.6f}};
        for (float f : joints[course % 2]) {
            const float jx = left + f * w;
            // Drops a joint within 2 units of a side, where it would merge with the frame. At the
            // feed's size of 30 the block is about 19.1 wide, so the joint at 0.9 is 1.9 from the
            // edge and is left out.
            if (!(jx - left > 2 && left + w - jx > 2)) continue;
            list->AddLine(ui::to_screen(jx, top + h * float(course) / 4.0f),
                          ui::to_screen(jx, top + h * float(course + 1) / 4.0f), amber, t);
        }
    }
    const float r = ui::scaled(0.15f * size);
    const ImVec2 c = ui::to_screen(x, y);
    // Ten rays, 36 degrees apart, alternately short and long.
    for (int j = 0; j < 10; ++j) {
        const float angle = 0.2f + float(j) * 0.6283185f;
        const float outer = (j % 2 == 0 ? 2.1f : 2.9f) * r;
        const ImVec2 d{std::cos(angle), std::sin(angle)};
        list->AddLine({c.x + d.x * 1.1f * r, c.y + d.y * 1.1f * r}, {c.x + d.x * outer, c.y + d.y * outer}, amber,
                      1.2f * t);
    }
    // Drawn after the rays to cover their inner ends, which start at 1.1 r. The dark disc then
    // leaves an amber ring 0.45 r wide.
    list->AddCircleFilled(c, 1.25f * r, amber, 20);
    list->AddCircleFilled(c, 0.8f * r, (alpha_byte(alpha) << 24) | 0x02080Au, 20);
}

// [SECTION] Self-test hooks

const char* GameWorld::autotest_kill_effects(int n)
{
    if (n < 0 || n > 30) return nullptr;
    const AutotestRow& row = autotest_rows[n];
    const double now = app->frame_time;
    // Each sample stands alone in the feed; a row without a weapon leaves the feed empty and tests
    // the centre effect only.
    kill_feed.clear();
    if (row.weapon) {
        KillFeedLine line;
        const auto own = soldiers.find(own_id);
        line.killer = own != soldiers.end() ? own->second.name : "You";
        line.victim = sample_victim;
        if (const WeaponInfo* weapon = weapon_by_code(row.weapon)) {
            line.weapon = weapon->name;
            line.weapon_id = weapon->id;
        }
        line.flags = row.flags;
        line.killer_id = own_id;
        line.victim_id = uint32_t(-15);
        line.killer_team = team;
        line.victim_team = team == 0 ? 1 : 0;
        // Dated half a second back, so the line is already past its quarter-second slide and
        // stands in its final place on the first frame.
        line.time = now - 0.5;
        kill_feed.push_back(std::move(line));
    }
    if (!kill_effects.loaded) load_kill_effects(kill_effects, &app->data);
    kill_effect_at = now;
    kill_effect = row.code;
    // Set by row number: these are the two rows whose flags include 0x100.
    kill_effect_flag = n == 3 || n == 4;
    sounds->play_kill_call(row.flags);
    return row.code;
}

// Adds one made-up line to the feed as if the kill had just happened. Despite its name,
// weapon_name is compared with the item code, such as "A006"; if nothing matches, the line keeps
// no weapon.
void GameWorld::push_sample_kill(const std::string& killer, const std::string& victim, const std::string& weapon_name,
                                 uint16_t flags, uint8_t killer_team, uint8_t victim_team, bool mine)
{
    KillFeedLine line;
    line.killer = killer;
    line.victim = victim;
    line.killer_team = killer_team;
    line.victim_team = victim_team;
    line.flags = flags;
    line.killer_id = mine ? own_id : uint32_t(-16);
    line.victim_id = uint32_t(-15);
    if (mine) {
        const auto own = soldiers.find(own_id);
        if (own != soldiers.end()) line.killer_colour = own->second.name_colour;
    }
    for (const WeaponInfo& weapon : weapons()) {
        if (weapon.item_code != weapon_name) continue;
        line.weapon = weapon.name;
        line.weapon_id = weapon.id;
        break;
    }
    line.time = app->frame_time;
    kill_feed.push_back(std::move(line));
    while (kill_feed.size() > feed_kept) kill_feed.pop_front();
}

// Unlike autotest_kill_effects this keeps the lines already in the feed. Variant 0 adds three
// lines and a headshot effect, variant 1 one line, another effect and a hit taken; other values do
// nothing.
void GameWorld::autotest_kill_feed(int variant)
{
    const double now = app->frame_time;
    const auto own = soldiers.find(own_id);
    const std::string me = own != soldiers.end() ? own->second.name : "You";
    if (variant == 0) {
        push_sample_kill("Harrow", "Kestrel", "A013", 0, 0, 1, false);
        push_sample_kill("Marlin", "Osprey", "A009", kill_headshot, 1, 0, false);
        push_sample_kill(me, "Kestrel", "A006", kill_headshot, team, team == 0 ? 1 : 0, true);
        show_mode_effect("HEADSHOT", 0);
        hit_given_at = now;
        hit_marker_at = now;
        hit_marker_zone = 1;
        hit_marker_kill = true;
        return;
    }
    if (variant != 1) return;
    push_sample_kill(me, "Osprey", "A168", kill_taskmere, team, team == 0 ? 1 : 0, true);
    show_mode_effect("TASKMERE", 0);
    hit_marker_at = now;
    hit_marker_zone = 2;
    hit_marker_kill = true;
    // An attacker 800 cm away, 225 degrees round from the view.
    const float a = (yaw + 225.0f) * 0.017453292f;
    const eng::Vec3 eye = camera.eye;
    // The angle is the view's yaw plus 225 degrees, in radians, with 0 along +z. At yaw 0 both
    // sine and cosine are about -0.707, which puts the attacker near -566 in x and z from the eye,
    // at eye height.
    attacker_position = {eye.x + 800.0f * std::sin(a), eye.y, eye.z + 800.0f * std::cos(a)};
    hit_taken_at = now;
}

} // namespace tln
