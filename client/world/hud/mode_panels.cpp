// What the game mode is about, over the picture: the top panel (goal line,
// progress bars, bomb countdown, strongholds, the mode message feed), the
// rage meter, markers over the objectives and soldiers, and the objectives'
// letters on the radar. Rebuilt every frame from the mode state; nothing is
// kept. Positions are UI units, colours packed with red in the low byte.
//
// [SECTION] Helpers
// [SECTION] Top panel
// [SECTION] Markers
// [SECTION] Radar marks
#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>

#include "client/app.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"
#include "eng/text.h"
#include "game/rules/maps.h"
#include "ui/kit/images.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace tln {
namespace {

// [SECTION] Helpers

constexpr int menu_library = 4;
constexpr uint8_t mode_team_slayer = 8, mode_pirate = 11;
// The top byte is the opacity, so the shadow is black at 200 of 255 and the bar's track black at
// 170.
constexpr uint32_t shadow_black = 0xC8000000u, track_black = 0xAA000000u, white = 0xFFFFFFFFu;

uint32_t palette(int n) { return ui::palette()[size_t(n)].packed(1.0f); }

// Sides other than 0 and 1 count as held by nobody and get the neutral colour.
uint32_t side_colour(uint8_t side)
{
    return side == 0 ? palette(15) : side == 1 ? palette(16) : palette(12);
}

// Takes the corners and the rounding in UI units and converts both, so callers do not mix in
// pixels.
void fill_rect(ImDrawList* list, float x0, float y0, float x1, float y1, uint32_t colour, float rounding = 0)
{
    list->AddRectFilled(ui::to_screen(x0, y0), ui::to_screen(x1, y1), colour, ui::scaled(rounding));
}

void text(ImDrawList* list, ImFont* font, uint32_t colour, const std::string& line, int align,
          float size, float x, float y)
{
    ui::draw_text(list, font, colour, line, align, size, x, y, true);
}

// A menu picture; empty without the atlas set or the picture.
ui::Picture menu_picture(std::string_view name)
{
    ui::SheetSet* set = ui::sheets();
    return set ? ui::image(*set, menu_library, name) : ui::Picture{};
}

// The width that keeps the aspect at the given height: a 64 x 32 picture drawn 30 high is 60 wide.
// The floor on the height also makes an empty picture come out without a division by zero.
float picture_width(const ui::Picture& picture, float height)
{
    return picture.width * height / std::max(picture.height, 1.0f);
}

// Drawn `height` high, its width following its aspect, left edge `x`.
void draw_picture(ImDrawList* list, const ui::Picture& picture, float x, float y, float height,
                  uint32_t tint = white)
{
    ui::draw_image_fit(list, picture, tint, false, x, y, picture_width(picture, height), height);
}

} // namespace

// [SECTION] Top panel

void GameWorld::draw_progress_bar(ImDrawList* list, const std::string& label, uint32_t colour,
                                  float progress, float& y) const
{
    const float cx = ui::width() / 2;
    fill_rect(list, cx - 130, y, cx + 130, y + 14, track_black);
    // The fill lies 2 units inside the track and is at most 256 wide, so half progress ends
    // exactly at the centre. The clamp keeps odd values inside the track.
    fill_rect(list, cx - 128, y + 2, cx - 128 + std::clamp(progress, 0.0f, 1.0f) * 256, y + 12, colour);
    text(list, ui::font_bold(), palette(12), label, ui::AlignCentre, 12, cx, y + 15);
    // y belongs to the caller and moves past both bar and label, so that the next element of the
    // panel stacks below.
    y += 34;
}

std::string GameWorld::objective_player_name(uint32_t player) const
{
    // Zero means no player. Testing it first keeps an objective without a player from reading
    // "You" while own_id is still zero. An id without a soldier gives an empty name.
    if (player != 0 && player == own_id) return "You";
    const auto found = soldiers.find(player);
    return found == soldiers.end() ? std::string() : found->second.name;
}

void GameWorld::draw_objective_progress(double now) const
{
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float cx = ui::width() / 2;
    // The running top edge of the panel. Each part drawn moves it down by its own height and parts
    // that do not apply take no room, so the order of the blocks below is the order on the screen.
    float y = 66;

    // Once the match is over there is no goal left to chase, and the result
    // page owns the middle of the picture.
    const std::string goal = match_over ? std::string() : mode_goal_text();
    if (!goal.empty()) {
        // The dark copy, one unit down and right, has to come first to lie under the coloured
        // line.
        text(list, ui::font_bold(), shadow_black, goal, ui::AlignCentre, 15, cx + 1, y + 1);
        text(list, ui::font_bold(), palette(11), goal, ui::AlignCentre, 15, cx, y);
        y += 22;
    }

    // The meaning of state, side, player and progress depends on the objective's kind, so each
    // case reads just the fields its kind uses.
    for (const ModeObjective& o : objectives) {
        const std::string name = objective_player_name(o.player);
        switch (o.kind) {
        case 1:
            // In state 1 the bomb is being set, in 2 it is counting down, and in 3 it still counts
            // down while somebody makes it safe.
            if (o.state == 1) {
                draw_progress_bar(list, name + eng::format(" setting the bomb at site %c", 'A' + o.index),
                                  palette(15), o.progress, y);
            } else if (o.state == 2 || o.state == 3) {
                // Rounded up, so 9.2 s reads 0:10 and zero appears only when the time has run out.
                const int s = int(std::ceil(o.time_left));
                // In the last ten seconds the colour changes for the first quarter of every half
                // second. The beat comes from the clock alone, so nothing has to be stored between
                // frames.
                const bool blink = s <= 10 && std::fmod(now, 0.5) < 0.25;
                const uint32_t colour = blink ? palette(19) : palette(15);
                const ui::Picture bomb = menu_picture("inf/bomb.bmp");
                if (bomb.id) draw_picture(list, bomb, cx - 70 - picture_width(bomb, 30) / 2, y - 1, 30);
                text(list, ui::font_condensed(), colour, eng::format("0:%02d", s), ui::AlignCentre, 28,
                     cx + 10, y);
                y += 36;
                // The bar goes under the countdown, which stays visible while the bomb is being
                // made safe.
                if (o.state == 3) draw_progress_bar(list, name + " making it safe", palette(16), o.progress, y);
            }
            break;
        case 2:
            // Only a dropped item of side 1 shows this bar, and only once there is some progress.
            if (o.state == 2 && o.side == 1 && o.progress > 0)
                draw_progress_bar(list, "Sending it home", palette(16), o.progress, y);
            break;
        case 4:
            // The small threshold keeps an empty bar from appearing at almost no progress.
            if (o.side != 0 && o.progress > 0.01f)
                draw_progress_bar(list, eng::format("Console %c", 'A' + o.index), palette(15), o.progress, y);
            break;
        case 7:
            if (o.player != 0 && o.progress > 0.01f)
                draw_progress_bar(list, name + " rescuing the girl", palette(9), o.progress, y);
            break;
        case 8:
            if (o.player != 0 && o.progress > 0.01f)
                draw_progress_bar(list, name + " opening the treasure", palette(9), o.progress, y);
            break;
        default: break;
        }
    }

    if (settings.mode == mode_pirate) {
        // Circles stand 60 units apart from cx - 60 on, so three strongholds are centred on the
        // panel.
        float x = cx - 60;
        for (const ModeObjective& o : objectives) {
            if (o.kind != 5) continue;
            const ImVec2 centre = ui::to_screen(x, y + 12);
            list->AddCircleFilled(centre, ui::scaled(12), track_black, 24);
            list->AddCircleFilled(centre, ui::scaled(10),
                                  o.side == 0 ? palette(15) : o.side == 1 ? palette(16) : 0xFF8C9696u, 24);
            // For this kind the low byte of the player field holds the side that is capturing, not
            // a player id; 2 means nobody.
            const uint8_t capturing = uint8_t(o.player & 0xFF);
            if (capturing != 2 && o.progress < 1) {
                // The arc starts at the top and runs clockwise, as y grows downwards: progress
                // 0.25 ends at the right-hand side. Its radius of 14 keeps it outside the dark
                // disc of 12.
                list->PathArcTo(centre, ui::scaled(14), -1.5708f, -1.5708f + o.progress * 6.2832f, 24);
                list->PathStroke(capturing == 0 ? palette(15) : palette(16), 0, ui::scaled(3));
            }
            x += 60;
        }
        y += 30;
    }

    for (const EventLine& line : event_lines) {
        const double age = now - line.time;
        // Old messages are passed over, not removed, and take no room.
        if (age > 6.0) continue;
        // Full opacity until 5 s, then a fade over the last second: at 5.5 s it is 0.5, giving the
        // shadow an alpha of 100 and the text 127.
        const float a = std::clamp(float(6.0 - age), 0.0f, 1.0f);
        const uint32_t shade = uint32_t(a * 200.0f) << 24;
        // Keeps the line's own red, green and blue and replaces its alpha with the fade.
        const uint32_t colour = (line.colour & 0x00FFFFFFu) | (uint32_t(a * 255.0f) << 24);
        text(list, ui::font_bold(), shade, line.text, ui::AlignCentre, 14, cx + 1, y + 1);
        text(list, ui::font_bold(), colour, line.text, ui::AlignCentre, 14, cx, y);
        y += 19;
    }

    if (settings.mode == mode_team_slayer && alive) {
        const ModePlayer* own = find_player(own_id);
        const bool raging = own && (own->flags & 0x04);
        // A raging player sees a full bar whatever his points. Otherwise three points fill it: two
        // give about 127 of the 190 units. The cap at 1 below holds for more than three.
        const float fill = raging ? 1.0f : float(rage_points) / 3.0f;
        const float b = ui::height() - 158;
        text(list, ui::font_condensed(), raging ? palette(15) : palette(13), raging ? "RAGE" : "Rage",
             ui::AlignLeft, 15, 24, b - 18);
        fill_rect(list, 24, b, 214, b + 10, 0xC8282828u);
        fill_rect(list, 24, b, 24 + std::min(fill, 1.0f) * 190, b + 10, raging ? 0xFF1E3CE6u : 0xE6192896u);
    }
}

// [SECTION] Markers

void GameWorld::draw_marker(ImDrawList* list, eng::Vec3 point, const std::string& label, uint32_t colour,
                            const char* picture_name, float raise) const
{
    float sx = 0, sy = 0;
    // The raise lifts the marker above the objective on the screen. A point that cannot be
    // projected draws nothing at all.
    if (!project_to_screen({point.x, point.y + raise, point.z}, sx, sy)) return;
    // Measured from the point itself, without the raise. World units are centimetres, so 1260
    // reads "13m".
    const float d = vec::length(vec::sub(point, camera.eye)) / 100.0f;
    const ui::Picture picture = picture_name ? menu_picture(picture_name) : ui::Picture{};
    bool label_inside = false;
    if (picture.id) {
        draw_picture(list, picture, sx - picture_width(picture, 26) / 2, sy - 23, 26);
    } else {
        const ImVec2 centre = ui::to_screen(sx, sy - 8);
        list->AddCircleFilled(centre, ui::scaled(11), 0xA0000000u, 20);
        list->AddCircle(centre, ui::scaled(11), colour, 20, ui::scaled(2));
        // A single letter fits inside the circle, and then no label is drawn above. Longer labels,
        // and any label that goes with a picture, take the place above the mark.
        if (label.size() == 1) {
            text(list, ui::font_bold(), colour, label, ui::AlignCentre, 14, sx, sy - 16);
            label_inside = true;
        }
    }
    if (!label_inside) {
        text(list, ui::font_bold(), shadow_black, label, ui::AlignCentre, 13, sx + 1, sy - 37);
        text(list, ui::font_bold(), colour, label, ui::AlignCentre, 13, sx, sy - 38);
    }
    text(list, ui::font_regular(), palette(13), eng::format("%.0fm", double(d)), ui::AlignCentre, 11, sx,
         sy + 6);
}

// The test class overrides the mode's own data, so the undead view can be tried without holding an
// undead role. A player missing from the mode list counts as not undead.
bool GameWorld::sees_as_undead() const
{
    const ModePlayer* own = find_player(own_id);
    return test_undead_class != 0 || (own && (own->role == 2 || own->role == 3));
}

void GameWorld::draw_objective_markers() const
{
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const bool undead = sees_as_undead();
    // Without a map the type is 0, which matches none of the base and escape rules below.
    const uint8_t map_type = map ? map_game_types(*map).mission : 0;
    const auto eye_distance = [&](const ModeObjective& o) { return vec::length(vec::sub(o.position, camera.eye)); };

    for (const ModeObjective& o : objectives) {
        switch (o.kind) {
        case 0: {
            // Once a bomb at the same site is past state 1, the site's letter gives way to the
            // bomb's own countdown marker, so the two do not overlap.
            const bool bomb_set = std::any_of(objectives.begin(), objectives.end(), [&](const ModeObjective& b) {
                return b.kind == 1 && b.index == o.index && b.state > 1;
            });
            if (!bomb_set)
                draw_marker(list, o.position, std::string(1, char('A' + o.index)),
                            team == 1 ? palette(16) : palette(15), nullptr, 70);
            break;
        }
        case 1:
            if (o.state == 2 || o.state == 3)
                draw_marker(list, o.position, eng::format("0:%02d", int(std::ceil(o.time_left))), palette(15),
                            "inf/bomb.bmp", 40);
            break;
        case 2: {
            // Nothing is marked in state 3, nor while the local player carries the item himself,
            // as the marker would hang over his own view.
            if (o.state == 3 || (o.state == 1 && o.player == own_id)) break;
            const bool carried = o.state == 1;
            const std::string label = o.state == 2 ? "DROPPED" : carried ? "CARRIED" : objective_item_name(settings.map);
            // A carried item is marked 200 units up, to clear the soldier who carries it, against
            // 40 for one that lies on the ground.
            draw_marker(list, o.position, label, carried ? palette(19) : palette(9), nullptr, carried ? 200.0f : 40.0f);
            break;
        }
        case 3:
            // On map types 3 and 4 each team sees its own place only. On type 2 the place belongs
            // to side 0 and is shown to team 0 alone.
            if ((o.side == team && (map_type == 3 || map_type == 4)) || (map_type == 2 && o.side == 0 && team == 0))
                draw_marker(list, o.position, map_type == 3 ? "ESCAPE" : "BASE", palette(17),
                            map_type == 3 ? "inf/escape.bmp" : nullptr, 60);
            break;
        case 4:
            draw_marker(list, o.position, std::string("Console ") + char('A' + o.index),
                        o.side != 0 ? palette(12) : palette(15), nullptr, 120);
            break;
        case 5:
            draw_marker(list, o.position, o.index == 1 ? "CENTRE" : o.index == 0 ? "PIRATES'" : "MARINES'",
                        side_colour(o.side), "ui/texture/icon/ui_icon_piratemode_3dpos_capture.tga", 120);
            break;
        case 6:
            // Supplies are marked within 18 m and only for players who do not see as undead.
            if (!undead && o.state == 1 && eye_distance(o) < 1800) draw_marker(list, o.position, "SUPPLY", palette(17), nullptr, 50);
            break;
        case 7:
            if (!undead && o.state == 0) draw_marker(list, o.position, "HELP!", palette(17), nullptr, 160);
            break;
        case 8:
            if (o.state == 1 || o.state == 2)
                draw_marker(list, o.position, "TREASURE", palette(9),
                            "ui/texture/icon/ui_icon_piratemode_3dpos_tresurebox.tga", 60);
            break;
        case 9:
            if (eye_distance(o) < 1200) draw_marker(list, o.position, "AMMO", palette(13), nullptr, 20);
            break;
        case 11:
            // Cannons show from 25 m. The test against zero keeps an unmanned cannon from being
            // called the player's own.
            if (eye_distance(o) < 2500) {
                const bool mine = o.player != 0 && o.player == own_id;
                draw_marker(list, o.position, mine ? "YOUR CANNON" : o.player ? "MANNED" : "CANNON",
                            mine ? palette(17) : o.player ? palette(13) : palette(9), nullptr, 150);
            }
            break;
        default: break;
        }
    }

    // Marks over other soldiers. One who is unknown, dead or hidden gets none, so a hidden soldier
    // is not given away by his mark.
    for (const ModePlayer& entry : mode_players) {
        const auto found = soldiers.find(entry.player);
        if (found == soldiers.end() || entry.player == own_id) continue;
        const Soldier& s = found->second;
        if (!s.alive || s.hidden) continue;
        // Shared by the three marks below; each projects its own height and uses the result only
        // if that succeeded. The heights of 230, 215 and 200 keep the marks apart when one soldier
        // has several.
        float sx = 0, sy = 0;
        if (entry.role == 1 && project_to_screen({s.position.x, s.position.y + 230, s.position.z}, sx, sy)) {
            const ui::Picture mark = menu_picture(s.team == 1 ? "inf/mode/ctc_blue.tga" : "inf/mode/ctc_red.tga");
            if (mark.id)
                draw_picture(list, mark, sx - picture_width(mark, 30) / 2, sy - 15, 30);
            else
                text(list, ui::font_condensed(), ui::team_colour(s.team).packed(1.0f), "C", ui::AlignCentre, 18,
                     sx, sy - 9);
        }
        if ((entry.flags & 0x20) && project_to_screen({s.position.x, s.position.y + 215, s.position.z}, sx, sy)) {
            fill_rect(list, sx - 26, sy - 10, sx + 26, sy + 8, 0xDC141496u, 6);
            text(list, ui::font_bold(), white, "Killer", ui::AlignCentre, 13, sx, sy - 8);
        }
        // The ring is shown for soldiers of the player's own team only.
        if ((entry.flags & 0x08) && s.team == team &&
            project_to_screen({s.position.x, s.position.y + 200, s.position.z}, sx, sy))
            list->AddCircle(ui::to_screen(sx, sy), ui::scaled(9), 0xA0FFFFFFu, 16, ui::scaled(2));
    }
}

// [SECTION] Radar marks

void GameWorld::draw_radar_mark(ImDrawList* list, ImVec2 centre, const RadarMapping& mapping, float radius,
                                eng::Vec3 point, uint32_t colour, const char* letter) const
{
    // The mapping yields an offset from the radar's centre in pixels, and its direction is kept
    // when it is shortened to the rim.
    ImVec2 offset = mapping(point);
    const float limit = radius - ui::scaled(6);
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    // A point beyond the rim slides back onto it, so it still shows the way: with a limit of 50
    // the offset (60, 80), of length 100, becomes (30, 40). The test against zero avoids dividing
    // by a zero length.
    if (length > limit && length > 0) offset = {offset.x * limit / length, offset.y * limit / length};
    const ImVec2 p{centre.x + offset.x, centre.y + offset.y};
    const float h = ui::scaled(5);
    list->AddRectFilled({p.x - h, p.y - h}, {p.x + h, p.y + h}, shadow_black);
    list->AddRect({p.x - h, p.y - h}, {p.x + h, p.y + h}, colour, 0, 0, 1.5f);
    // A null or empty letter leaves the box blank.
    if (letter && *letter) {
        ImFont* font = ui::font_bold();
        const float size = ui::scaled(9);
        const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, letter);
        list->AddText(font, size, {p.x - extent.x / 2, p.y - extent.y / 2}, colour, letter);
    }
}

void GameWorld::draw_radar_marks(ImDrawList* list, ImVec2 centre, const RadarMapping& mapping,
                                 float radius) const
{
    // An unset mapping cannot be called, so there is nothing to place.
    if (!list || !mapping) return;
    const bool undead = sees_as_undead();
    const uint8_t map_type = map ? map_game_types(*map).mission : 0;
    for (const ModeObjective& o : objectives) {
        // The radar knows two site letters: index 0 is A and any other index is B.
        const char* site = o.index == 0 ? "A" : "B";
        switch (o.kind) {
        // The site keeps its box even when a bomb is set there, unlike the marker over the
        // picture.
        case 0: draw_radar_mark(list, centre, mapping, radius, o.position, palette(15), site); break;
        case 1:
            if (o.state == 2 || o.state == 3)
                draw_radar_mark(list, centre, mapping, radius, o.position, 0xFF283CFFu, "!");
            break;
        case 2:
            // Here the item stays marked even while the local player carries it.
            if (o.state != 3) draw_radar_mark(list, centre, mapping, radius, o.position, palette(9), "*");
            break;
        case 3:
            // On map type 2 the mark is shown to both teams, whereas the marker over the picture
            // is for team 0.
            if (o.side == team || map_type == 2)
                draw_radar_mark(list, centre, mapping, radius, o.position, palette(17), map_type == 3 ? "E" : "H");
            break;
        case 4:
            draw_radar_mark(list, centre, mapping, radius, o.position, o.side != 0 ? palette(12) : palette(15), site);
            break;
        case 5:
            draw_radar_mark(list, centre, mapping, radius, o.position, side_colour(o.side), o.index == 1 ? "C" : "S");
            break;
        case 7:
            if (o.state == 0 && !undead) draw_radar_mark(list, centre, mapping, radius, o.position, palette(17), "+");
            break;
        case 8:
            if (o.state == 1 || o.state == 2)
                draw_radar_mark(list, centre, mapping, radius, o.position, palette(9), "$");
            break;
        default: break;
        }
    }
    // Soldiers with flag 0x10 show as red dots, whatever their team; the local player is not left
    // out.
    for (const ModePlayer& entry : mode_players) {
        if (!(entry.flags & 0x10)) continue;
        const auto found = soldiers.find(entry.player);
        if (found == soldiers.end() || !found->second.alive) continue;
        ImVec2 offset = mapping(found->second.position);
        // The same pull to the rim as in draw_radar_mark, with a smaller margin for the smaller
        // dot.
        const float limit = radius - ui::scaled(4);
        const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        if (length > limit && length > 0) offset = {offset.x * limit / length, offset.y * limit / length};
        list->AddCircleFilled({centre.x + offset.x, centre.y + offset.y}, ui::scaled(4.5f), 0xFF283CFFu, 10);
    }
}

} // namespace tln
