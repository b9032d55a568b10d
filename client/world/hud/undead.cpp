// The horror modes' own panels: the horror item keys at the right edge, the
// undead skill bar at the bottom right and, while the server waits for it,
// the undead choice in the middle of the screen. They only draw; the keys
// act in the mode input. A missing picture falls back to text.
//
// [SECTION] Helpers
// [SECTION] Horror item keys
// [SECTION] Skill bar
// [SECTION] Undead choice
#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>

#include "client/app.h"
#include "client/session/session.h"
#include "client/world/world.h"
#include "eng/input/names.h"
#include "eng/text.h"
#include "game/rules/items.h"
#include "ui/kit/images.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace tln {
namespace {

// [SECTION] Helpers

constexpr int menu_library = 4;
constexpr uint8_t mode_horror = 6, mode_horror_2 = 10;
// Indices into the settings' key table, not key codes, so the labels follow the player's own
// bindings.
constexpr int item_keys[3] = {34, 35, 36};
// Also indices into the key table, one per skill slot and in the order of the class's `skills`.
constexpr int skill_keys[5] = {action::weapon_1 + 1, action::weapon_1 + 2, action::weapon_4,
                               action::reload, action::zoom};
// Indexed by skill number. Entry 0 is null because skill 0 marks an empty slot, which the bar
// skips before looking here.
constexpr const char* skill_pictures[10] = {
    nullptr,
    "inf/mode/zombie/hud_dash.tga",
    "inf/mode/zombie/hud_jump.tga",
    "inf/mode/zombie/hud_smoke.tga",
    "inf/mode/zombie/hud_rader.tga",
    "inf/mode/zombie/hud_bomb.tga",
    "inf/mode/zombie/hud_crashjump.tga",
    "inf/mode/zombie/hud_hand.tga",
    "inf/mode/zombie/hud_grenade.tga",
    "inf/mode/zombie/hud_pulling.tga",
};

uint32_t palette(int n) { return ui::palette()[size_t(n)].packed(1.0f); }

void text(ImDrawList* list, ImFont* font, uint32_t colour, const std::string& line, int align,
          float size, float x, float y)
{
    ui::draw_text(list, font, colour, line, align, size, x, y, true);
}

void fill_rect(ImDrawList* list, float x, float y, float w, float h, uint32_t colour, float rounding)
{
    // Corners and rounding are both converted from UI units, so the shape keeps its proportions at
    // any scale.
    list->AddRectFilled(ui::to_screen(x, y), ui::to_screen(x + w, y + h), colour, ui::scaled(rounding));
}

ui::Picture menu_picture(std::string_view name)
{
    // Without a sheet set the result is an empty picture, whose missing id sends callers to their
    // text fallback.
    ui::SheetSet* set = ui::sheets();
    return set ? ui::image(*set, menu_library, name) : ui::Picture{};
}

// Drawn `height` high with its width following its aspect, centred on x.
void draw_centred(ImDrawList* list, const ui::Picture& picture, float x, float top, float height,
                  uint32_t tint = 0xFFFFFFFFu)
{
    // A 64 x 32 picture at height 50 becomes 100 wide. The lower bound of 1 prevents a division by
    // zero for an empty picture.
    const float width = picture.width * height / std::max(picture.height, 1.0f);
    ui::draw_image_fit(list, picture, tint, false, x - width / 2, top, width, height);
}

std::string key_label(int code)
{
    // Code 0 stands for no key and is shown as a dash.
    return code == 0 ? std::string("-") : eng::input::key_name(code);
}

// The class's model name without its first letter: "zboss" gives "boss".
std::string short_model(const HorrorClassInfo& info)
{
    const std::string model = info.model ? info.model : "";
    // The empty case must be caught first, since substr(1) on an empty string throws.
    return model.empty() ? model : model.substr(1);
}

} // namespace

bool GameWorld::in_horror_mode() const
{
    return settings.mode == mode_horror || settings.mode == mode_horror_2;
}

// [SECTION] Horror item keys

void GameWorld::draw_horror_item_slot(ImDrawList* list, uint8_t item, const std::string& label, float x,
                                      float& y) const
{
    // The index is held to the last counter, so a larger item number cannot read past the array.
    const uint16_t c = app->session.horror_items[std::min<uint8_t>(item, horror_item_count - 1)];
    fill_rect(list, x, y, 46, 46, 0xA0000000u, 4);
    const HorrorItemInfo& info = horror_item_info(item);
    if (info.icon && *info.icon) {
        const ui::Picture icon = menu_picture(info.icon);
        if (icon.id) draw_centred(list, icon, x + 23, y + 5, 36, c > 0 ? 0xFFFFFFFFu : 0xFF5A5A5Au);
    }
    text(list, ui::font_bold(), palette(9), label, ui::AlignLeft, 11, x + 3, y + 1);
    text(list, ui::font_bold(), c > 0 ? palette(12) : palette(13), eng::format("%u", unsigned(c)),
         ui::AlignRight, 12, x + 43, y + 30);
    // Moves the caller's y on by the 46 unit box and a gap of 6, so successive calls stack
    // downwards.
    y += 52;
}

void GameWorld::draw_horror_keys() const
{
    if (!in_horror_mode() || spectating()) return;
    const uint16_t* counts = app->session.horror_items;
    // With no items of any kind the panel is hidden; with at least one, empty slots are drawn too,
    // darkened and with a count of 0.
    if (std::all_of(counts, counts + horror_item_count, [](uint16_t c) { return c == 0; })) return;
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float x = ui::width() - 66;
    // Four slots of 52 take 208 units, so starting 104 above the middle centres them. The undead's
    // three start at the same height.
    float y = ui::height() * 0.5f - 104;
    const bool undead = sees_as_undead();
    // Item 0 has no key and is labelled "auto"; undead do not get this slot.
    if (!undead) draw_horror_item_slot(list, 0, "auto", x, y);
    // The same three keys serve both sides: items 4, 5 and 6 for undead, 1, 2 and 3 for the
    // others.
    for (int k = 0; k < 3; ++k)
        draw_horror_item_slot(list, uint8_t((undead ? 4 : 1) + k),
                              key_label(app->settings.keys[size_t(item_keys[k])]), x, y);
}

// [SECTION] Skill bar

void GameWorld::draw_undead_skills() const
{
    const ModePlayer substitute{own_id, 3, test_undead_class, 2, 0};
    // A non-zero test class draws the bar from the local substitute instead of the player's entry.
    // `own` may point to that local, so it must not be kept beyond this call.
    const ModePlayer* own = test_undead_class != 0 ? &substitute : find_player(own_id);
    if (!own || !alive || own->horror_class == 0) return;
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float W = ui::width(), H = ui::height();
    const HorrorClassInfo& info = horror_class_info(own->horror_class);
    std::string title = info.name;
    if (settings.mode == mode_horror_2) title += eng::format("   rank %u", unsigned(own->rank));
    // Replaces the whole title, including any rank added above.
    if (own->role == 2) title = "Host Zombie";
    text(list, ui::font_condensed(), palette(18), title, ui::AlignRight, 20, W - 30, H - 130);

    float x = W - 30;
    const float y = H - 96;
    // Runs from the last slot to the first because x moves left from the right edge, which leaves
    // slot 0 leftmost. Empty slots take no room: with skills in slots 0 to 2, slot 2 is at W - 94,
    // slot 1 at W - 158 and slot 0 at W - 222.
    for (int slot = 4; slot >= 0; --slot) {
        const uint8_t skill = info.skills[slot];
        if (skill == 0) continue;
        x -= 64;
        const float c = skill_cooldowns[slot];
        fill_rect(list, x, y, 56, 56, 0xAA000000u, 4);
        const HorrorSkillInfo& row = horror_skill_info(skill);
        // Skill numbers above 9 have no entry in the table, so they get an empty picture and show
        // their name in the box.
        const ui::Picture picture = skill <= 9 ? menu_picture(skill_pictures[skill]) : ui::Picture{};
        if (picture.id)
            draw_centred(list, picture, x + 28, y + 3, 50, c <= 0 ? 0xFFFFFFFFu : 0xFF6E6E6Eu);
        else
            text(list, ui::font_bold(), palette(12), row.name, ui::AlignCentre, 11, x + 28, y + 22);
        // Rounded up, so 2.3 shows 3 and 0.2 shows 1; the number never reads 0 while the skill is
        // still waiting. The outline for skills 1 and 2 needs the wait to be over and either of
        // the two lowest flag bits set.
        if (c > 0)
            text(list, ui::font_condensed(), palette(12), eng::format("%.0f", std::ceil(double(c))),
                 ui::AlignCentre, 22, x + 28, y + 15);
        else if ((skill == 1 || skill == 2) && (own->flags & 0x03))
            list->AddRect(ui::to_screen(x, y), ui::to_screen(x + 56, y + 56), palette(17), ui::scaled(4), 0,
                          ui::scaled(2));
        // Looked up by slot, not by place on the bar, so a skill keeps its own key when empty
        // slots are closed up.
        text(list, ui::font_bold(), palette(9), key_label(app->settings.keys[size_t(skill_keys[slot])]),
             ui::AlignLeft, 11, x + 4, y + 2);
        text(list, ui::font_regular(), palette(13), row.name, ui::AlignCentre, 11, x + 28, y + 58);
    }
}

// [SECTION] Undead choice

void GameWorld::draw_undead_choice()
{
    const bool substitute_used = test_undead_class != 0;
    const ModePlayer substitute{own_id, 3, 0, 1, uint8_t(test_choice_panel ? 0x40 : 0)};
    const ModePlayer* own = substitute_used ? &substitute : find_player(own_id);
    // Flag 0x40 asks for the panel. A choice already made hides it, except when the test class is
    // set, and spectators do not see it at all.
    if (!own || !(own->flags & 0x40) || (!substitute_used && undead_chosen) || spectating()) return;
    // Test classes 3 to 6 become choices 0 to 3. This writes the member itself, which is why the
    // method is not const like the other panels.
    if (substitute_used && test_undead_class >= 3 && test_undead_class <= 6) undead_choice = test_undead_class - 3;

    ImDrawList* list = ImGui::GetForegroundDrawList();
    const float W = ui::width(), H = ui::height();
    const float x0 = W / 2 - 340, y0 = H / 2 - 230;
    list->AddRectFilled(ui::to_screen(x0 - 10, y0 - 10), ui::to_screen(x0 + 690, y0 + 440), 0xE104040Au,
                        ui::scaled(6));

    // Limits a local copy for drawing and leaves the member as it is. Choices 0 to 3 stand for
    // classes 3 to 6.
    const int choice = std::clamp(undead_choice, 0, 3);
    const HorrorClassInfo& shown = horror_class_info(uint32_t(3 + choice));
    const ui::Picture art = menu_picture("ui/texture/common/ui_info_zombie_" + short_model(shown) + ".tga");
    if (art.id)
        ui::draw_image_fit(list, art, 0xFFFFFFFFu, false, x0, y0, 1024, 512);
    else
        text(list, ui::font_condensed(), palette(18), shown.name, ui::AlignLeft, 30, x0 + 20, y0 + 20);

    for (int i = 0; i < 4; ++i) {
        const HorrorClassInfo& info = horror_class_info(uint32_t(3 + i));
        const float x = x0 + 115 + 120 * float(i);
        // Having exactly the least level is enough to unlock the class.
        const bool locked = int32_t(own->rank) < info.least_level;
        // Locked wins over selected, so a locked class keeps its lock icon even while it is the
        // current choice and its art is shown above.
        const char* suffix = locked ? "_lock.tga" : i == choice ? "_on.tga" : "_off.tga";
        const ui::Picture icon = menu_picture("ui/texture/icon/ui_icon_select_zombie_" + short_model(info) + suffix);
        if (icon.id)
            draw_centred(list, icon, x, y0 + 320, 80);
        else
            text(list, ui::font_bold(), i == choice ? palette(11) : palette(13), info.name, ui::AlignCentre, 16,
                 x, y0 + 350);
        if (locked)
            text(list, ui::font_regular(), palette(13), eng::format("rank %u", unsigned(info.least_level)),
                 ui::AlignCentre, 11, x, y0 + 404);
    }

    // Drawn after the icons because it reaches from y0 + 311 to y0 + 333 and their row starts at
    // y0 + 320, so it lies over them where they meet.
    const ui::Picture hint = menu_picture("ui/texture/text/ui_msg_zombieselect.tga");
    if (hint.id)
        draw_centred(list, hint, W / 2, y0 + 311, 22);
    else
        text(list, ui::font_bold(), palette(12), "Choose undead with Left, Right and press Down", ui::AlignCentre,
             14, W / 2, y0 + 312);
}

} // namespace tln
