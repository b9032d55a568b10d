/*
 * Draws the parts that surround the menu pages and turns their buttons into page changes. A page
 * draws either the common bar or the top plate, gets back a command number, and hands it to
 * page_command, which switches the screen or raises a flag in the UI state. The quit question
 * lives on such a flag, so page_command has to run on every frame and not just after a press.
 * Layouts come from a cache that is filled on first use and has no lock. The status texts are
 * built apart from their drawing, from the session and the settings.
 */
#include "ui/menus/furniture.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "client/app.h"
#include "data/names.h"
#include "eng/gfx/device.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/kit/modals.h"
#include "ui/kit/space.h"
#include "ui/kit/status.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"
#include "game/rules/ranks.h"
#include "ui/menus/windows.h"
#include "ui/staff/panel.h"
#include "ui/staff/rewards/rewards.h"

namespace tln {

namespace {

// A holder can sit in the cache with loaded still false: the entry exists from the first request,
// and the flag turns true once a load succeeds.
struct LayoutHolder {
    ui::PageHolder page;
    bool loaded = false;
};

// Pages ask for their layouts every frame: a name already asked for is
// found without making a text.
std::map<std::string, LayoutHolder, std::less<>>& layout_cache()
{
    // A std::map does not move its elements when others are added, so the references page_layout
    // hands out stay good as the cache grows. Entries must not be erased while pages hold them.
    static std::map<std::string, LayoutHolder, std::less<>> cache;
    return cache;
}

constexpr uint32_t status_green = 0xff58c47eu;
constexpr uint32_t status_grey = 0xff7a8080u;
// Serves as the popup's id, so the open test, the opening and the message box must all use this
// same text.
constexpr const char* quit_id = "Leave Corvane?";

// The shop and the recordings are pages one returns from, so they are not stored as the place to
// go back to. Going from the lobby to the shop and on to the recordings still leaves the lobby in
// back_screen.
bool keeps_return_screen(Screen s)
{
    return s == Screen::shop || s == Screen::recordings;
}

// Replaces the top byte and keeps the other three; an alpha already in the colour is dropped. The
// value is clamped first, so 1.7 gives 255, and 0.5 gives 127.5, rounded to 128.
uint32_t with_alpha(uint32_t rgb, float alpha)
{
    float a = std::fmin(std::fmax(alpha, 0.0f), 1.0f);
    return (uint32_t(std::lround(255.0f * a)) << 24) | (rgb & 0x00ffffffu);
}

// A text button over a classic rectangle with its help on hover.
bool bar_button(const char* label, int id, const char* help, float left, float top, float right,
                float bottom)
{
    const float s = ui::scale();
    ImGui::SetCursorScreenPos(ui::classic_to_screen(left, top));
    ImGui::PushID(id);
    // text_button takes UI units and the classic helpers give screen sizes, so the scale is
    // divided out again.
    bool pressed = ui::text_button(label, 0, true, ui::classic_scaled_x(right - left) / s,
                                   ui::classic_scaled_y(bottom - top) / s);
    // Asks about the last item drawn, so it has to follow the button directly.
    if (ImGui::IsItemHovered()) ui::status_text(help);
    ImGui::PopID();
    return pressed;
}

// The flag quit_confirm_open decides and the popup follows it: while the flag is set, a popup that
// is not open is opened again. That is why each way out clears the flag, and why a box closed
// without a button counts as staying.
void draw_quit_question(App& app)
{
    UiState& u = *app.ui;
    if (!ImGui::IsPopupOpen(quit_id)) ui::open_modal(quit_id);
    if (!ui::message_box(quit_id, "LEAVE CORVANE?", nullptr, 420.0f, 190.0f)) {
        u.quit_confirm_open = false;
        return;
    }
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted("Close the game and return to the desktop?");
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0.0f, 20.0f * ui::scale()));
    if (ui::text_button("Leave", 2, true, 180.0f, 42.0f)) {
        // Only sets the flag; the rest of this frame is still drawn.
        app.quit = true;
        u.quit_confirm_open = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ui::text_button("Stay", 0, true, 180.0f, 42.0f)) {
        u.quit_confirm_open = false;
        ImGui::CloseCurrentPopup();
    }
    ui::end_popup();
}

} // namespace

const ui::PageHolder& page_layout(App& app, std::string_view name)
{
    auto& cache = layout_cache();
    auto it = cache.find(name);
    // The key text is made only on a miss. The new entry is empty and is returned as such until a
    // load succeeds.
    if (it == cache.end()) it = cache.emplace(std::string(name), LayoutHolder{}).first;
    LayoutHolder& holder = it->second;
    // The data must be open before load_page is tried. A failed load leaves the flag false, so the
    // next call tries again; after a success the layout is not read again.
    if (!holder.loaded && app.loaded.load()) holder.loaded = ui::load_page(holder.page, app.data, name);
    return holder.page;
}

void draw_status_line(App& app, std::string_view text)
{
    if (!ImGui::GetCurrentContext()) return;
    // Cut at its end, so that a long line still starts where it is read from.
    ui::classic_text(ui::classic_text_cut(text, true, 0, 258, 11), status_green, 1, true, 0, 748,
                     258, 768, 11);
    std::string right;
    const bool joined = app.session.state == 3;
    char part[96];
    if (joined) {
        int ping = app.session.ping_ms();
        std::snprintf(part, sizeof part, "Ping %d ms", ping < 1 ? 0 : ping);
        right = part;
    }
    if (app.settings.show_fps) {
        // The leading blanks are there only to part the rate from the ping: 23 ms at 60 frames
        // reads "Ping 23 ms   60 FPS  " and then the device's name.
        std::snprintf(part, sizeof part, "%s%.0f FPS  ", joined ? "   " : "", double(app.fps));
        right += part;
        right += app.device->name;
    }
    if (!right.empty()) ui::classic_text(right, status_grey, 2, false, 767, 748, 1020, 768, 11);
}

std::string lobby_ticker_line(const Session& session)
{
    std::string events = running_events_line(session);
    const std::string& marquee = session.shop_config().marquee;
    // With no event running, the marquee stands alone, without the ten blanks that otherwise part
    // the two.
    if (events.empty()) return marquee;
    return events + std::string(10, ' ') + marquee;
}

int draw_common_bar(App& app, int selected_tab)
{
    if (!ImGui::GetCurrentContext()) return page_none;
    const ui::PageHolder& bar = page_layout(app, "pagecommon");
    // Node 501 is left out of the page drawing because the flowing ticker is drawn there next.
    static constexpr int32_t skip[] = {501};
    ui::draw_page(bar, skip);
    ui::node_flowtext(bar, 501, lobby_ticker_line(app.session));

    // Indexed by the tab's place in node 500, so the order must match the layout. Tab 0 gives the
    // character shop and tab 5 the recordings; tab 4 has no command.
    static constexpr int tab_commands[] = {page_character_shop, page_weapon_shop, page_item_shop,
                                           page_inventory, page_none, page_recordings,
                                           page_options};
    int command = page_none;
    int tab = ui::node_tabs(bar, 500, selected_tab);
    // A result outside the table, such as -1, leaves the command at page_none.
    if (tab >= 0 && tab < int(std::size(tab_commands))) command = tab_commands[tab];

    ImDrawList* list = ImGui::GetWindowDrawList();
    ui::classic_sprite("bg_gray_1", 0, 1, 0xffffffffu, 843, 18, 931, 69);
    ui::classic_frame(list, 0xff4e5050u, 843, 18, 931, 69);
    // Checked after the tabs, so a press here replaces a command from them.
    if (ui::classic_kit_button(4, "clan_wait_room_1", true, "Clans: found one, or see yours", 4,
                               850, 23, 923, 64))
        command = page_clans;

    // Opens the options at once and leaves the command alone, unlike the options tab, which goes
    // through page_command.
    if (ui::node_button(bar, 502, true, nullptr, "How to play")) open_options(app, 1, 0);

    if (app.session.state == 3) {
        // Staff need a third button in the same column, so the rows shrink: 18 to 34, 36 to 52 and
        // 54 to 70, with gaps of 2. Others get two taller rows, 19 to 41 and 45 to 67, with a gap
        // of 4.
        const bool staff = staff_level(app.session) != 0;
        const float rewards_top = staff ? 18 : 19;
        if (bar_button("Rewards", 9001, "The day's sign-in, hours of play and quests, and the events",
                       262, rewards_top, 330, staff ? 34 : 41))
            open_rewards(app, -1);
        if (staff) {
            draw_friends_button(app, "##friends9003", 262, 36, 330, 52);
            if (bar_button("Staff", 9002, "Reports, accounts and match recordings (F9)", 262, 54,
                           330, 70)) {
                app.ui->staff_open = !app.ui->staff_open;
                app.ui->staff_reports_requested = false;
            }
        } else {
            draw_friends_button(app, "##friends9003", 262, 45, 330, 67);
        }
        if (rewards_waiting(app.session)) {
            // The dot sits on the upper right corner of the Rewards button and follows its top.
            // Its alpha swings between 0.2 and 1.0, once in about 1.6 seconds.
            const float t = float(app.frame_time);
            const ImVec2 centre = ui::classic_to_screen(326, rewards_top + 4);
            const float radius = ui::classic_scaled_y(4.5f);
            list->AddCircleFilled(centre, radius,
                                  with_alpha(0x60c8ecu, 0.6f + 0.4f * std::sin(4.0f * t)), 16);
            list->AddCircle(centre, radius, with_alpha(0, 200.0f / 255.0f), 16, 1.0f);
        }
    }
    return command;
}

void page_command(App& app, int command)
{
    UiState& u = *app.ui;
    switch (command) {
    case page_character_shop:
    case page_weapon_shop:
    case page_item_shop:
    case page_inventory:
    case page_recordings:
        // Must run before app.go, while app.screen is still the page being left.
        if (!keeps_return_screen(app.screen)) u.back_screen = app.screen;
        if (command == page_recordings) {
            u.server_recordings_asked = false;
            app.go(Screen::recordings);
            break;
        }
        // The shop's own numbering differs from the commands: character 1 stays 1, weapon 2
        // becomes 0, item 3 stays 3 and inventory 4 becomes 2.
        u.shop_kind = command == page_character_shop ? 1
                      : command == page_weapon_shop  ? 0
                      : command == page_item_shop    ? 3
                                                     : 2;
        // Card choices from an earlier visit are dropped, since the kind of shop may have changed.
        u.shop_card = -1;
        u.inventory_card = -1;
        app.go(Screen::shop);
        break;
    case page_clans:
        // Clans open over the current page, so neither the screen nor back_screen changes.
        u.clans_open = true;
        u.clan_selected_member.clear();
        u.clan_notice_editing = false;
        u.clans_browsed = -100.0;
        app.session.request_clan();
        break;
    case page_options: open_options(app, -1, -1); break;
    case page_quit: u.quit_confirm_open = true; break;
    default: break;
    }
    // Comes after the switch so that a quit command shows its question in the same frame. Later
    // frames arrive here with command 0 and keep it drawn.
    if (u.quit_confirm_open && ImGui::GetCurrentContext()) draw_quit_question(app);
}

// Works from its arguments alone and draws nothing. Each part on the right brings its own trailing
// blanks: 23 ms at 60 frames gives "Ping 23 ms   60 FPS   " and the renderer.
StatusBarTexts status_bar_texts(const Session& session, bool show_fps, float fps,
                                std::string_view renderer, std::string_view text)
{
    StatusBarTexts out;
    out.left = session.server_name.empty() ? "Tessaline" : session.server_name;
    if (!text.empty()) {
        out.left += "  \xc2\xb7  ";
        out.left += text;
    }
    char part[64];
    if (session.state == 3) {
        const int ping = session.ping_ms();
        std::snprintf(part, sizeof part, "Ping %d ms   ", ping < 1 ? 0 : ping);
        out.right = part;
    }
    if (show_fps) {
        std::snprintf(part, sizeof part, "%.0f FPS   ", double(fps));
        out.right += part;
        out.right += renderer;
    }
    return out;
}

std::string plate_record_text(uint32_t kills, uint32_t deaths, uint32_t wins, uint32_t losses)
{
    char text[96];
    // Seven kills and two deaths show 3.50; seven kills and no deaths show 7.00, as the divisor is
    // then 1.
    std::snprintf(text, sizeof text, "K/D %.2f   W %u  L %u",
                  double(kills) / double(deaths == 0 ? 1 : deaths), wins, losses);
    return text;
}

std::string plate_limit_text(const Session& session)
{
    if (!session.signed_in) return {};
    // The reached flag is tested before the count, so it wins whatever number of levels is stored.
    if (session.xp_limit_reached) return "XP limit reached today";
    return std::to_string(unsigned(session.xp_levels_left)) + " levels left today";
}

void App::draw_status_bar(std::string_view text)
{
    if (!ImGui::GetCurrentContext()) return;
    // The background list lies behind every ImGui window, so a window that reaches the foot of the
    // screen covers the bar.
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const auto& colours = ui::palette();
    const ImVec2 a = ui::to_screen(0, 870), b = ui::to_screen(1600, 900);
    list->AddRectFilled(a, b, 0xe6030404u);
    list->AddRectFilled(a, ui::to_screen(1600, 872), colours[4].packed());
    // Without a device the renderer's name is empty and the bar is still drawn.
    const StatusBarTexts texts = status_bar_texts(session, settings.show_fps, fps,
                                                  device ? std::string_view(device->name) : "",
                                                  text);
    ui::draw_text(list, ui::font_bold(), colours[9].packed(), texts.left, ui::AlignLeft, 14, 16,
                  876, true);
    ui::draw_ticker(list, lobby_ticker_line(session), 480, 875, 640, 15);
    ui::draw_text(list, ui::font_regular(), colours[13].packed(), texts.right, ui::AlignRight, 13,
                  1584, 877, true);
}

void draw_lobby_backdrop(App& app, float fade)
{
    if (!ImGui::GetCurrentContext()) return;
    ui::draw_backdrop(
        ui::image(app.sheets, int(cv1::data::LibraryId::lobby), "default_bottom.bmp", 1024, 768),
        fade);
}

int draw_top_plate(App& app, bool enabled)
{
    if (!ImGui::GetCurrentContext()) return page_none;
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const auto& colours = ui::palette();
    const float fade = ui::fade_progress("topbar", 0.4f);
    // Scales the colour's own alpha instead of replacing it: 0xc8 is 200, and half way through the
    // fade it becomes 100.
    auto faded = [&](uint32_t colour) {
        return with_alpha(colour, float(colour >> 24) / 255.0f * fade);
    };
    list->AddRectFilledMultiColor(ui::to_screen(0, 0), ui::to_screen(1600, 84),
                                  faded(0xeb050606u), faded(0xeb050606u), faded(0xc80b0e0eu),
                                  faded(0xc80b0e0eu));
    list->AddRectFilled(ui::to_screen(0, 84), ui::to_screen(1600, 86), colours[4].packed(fade));
    list->AddRectFilled(ui::to_screen(0, 86), ui::to_screen(1600, 87),
                        colours[9].packed(0.35f * fade));
    // The mark slides in with the fade, from x = -26 at 0 to x = 14 at 1.
    ui::draw_image(list, ui::sprite(app.sheets, "cv_mark_1", 0, 1), with_alpha(0xffffffu, fade),
                   14.0f - 40.0f * (1.0f - fade), 7, 258, 64);

    struct Plate {
        const char* sprite;
        const char* help;
        int command;
    };
    // The order fixes each plate's place and its widget id, and the loop below knows Options by
    // its index 3.
    static constexpr Plate plates[] = {
        {"char_shop_1", "Character shop: forces and outfits", page_character_shop},
        {"arms_shop_1", "Weapon shop", page_weapon_shop},
        {"inventory_1", "Inventory: what you own and what you carry", page_inventory},
        {"environment_1", "Options", page_options},
    };
    int command = page_none;
    for (int i = 0; i < int(std::size(plates)); ++i) {
        char id[24];
        std::snprintf(id, sizeof id, "##plate%d", i);
        // The last argument grows by 0.05 from plate to plate, so they do not drop in step.
        const float drop = ui::slide_offset(id, 60.0f, 0.35f, 0.05f * float(i));
        // Options answers even when the shop plates are off. The same flag is tested again after
        // the button, so a plate that is off never yields its command.
        const bool on = enabled || i == 3;
        if (ui::sprite_button(id, plates[i].sprite, on, 4, plates[i].help, 620.0f + 94.0f * float(i),
                              18.0f - drop, 88, 49) &&
            on)
            command = plates[i].command;
    }

    const Session& s = app.session;
    // Until the profile has arrived its panel is left out, while the plates and the exit still
    // work.
    if (s.profile_loaded) {
        const proto::Profile& p = s.profile;
        ui::draw_panel(list, {}, true, 1090, 10, 420, 66);
        const int rank = rank_for_xp(p.xp);
        const ui::Picture icon = ui::class_icon(app.sheets, rank);
        ui::draw_image_fit(list, icon, 0xffffffffu, false, 1100, 18, 50, 50);
        ui::draw_text(list, ui::font_condensed(), colours[12].packed(), p.name, ui::AlignLeft, 22,
                      1160, 14, true);
        ui::draw_text(list, ui::font_regular(), colours[10].packed(), rank_name(rank),
                      ui::AlignLeft, 13, 1160, 42, true);
        // The bar eases toward the new value instead of jumping. It is 180 units long, so a
        // progress of 0.25 ends at x = 1205.
        const float progress = ui::tween("xpbar", rank_progress(p.xp), 0.6f);
        list->AddRectFilled(ui::to_screen(1160, 62), ui::to_screen(1340, 66), colours[4].packed());
        list->AddRectFilled(ui::to_screen(1160, 62), ui::to_screen(1160 + 180 * progress, 66),
                            colours[9].packed());
        char number[32], text[48];
        std::snprintf(number, sizeof number, "%u", p.sp);
        std::snprintf(text, sizeof text, "%s SP", number);
        ui::draw_text(list, ui::font_bold(), colours[10].packed(), text, ui::AlignRight, 15, 1498,
                      16, true);
        ui::draw_text(list, ui::font_regular(), colours[12].packed(),
                      plate_record_text(p.kills, p.deaths, p.wins, p.losses), ui::AlignRight, 13,
                      1498, 40, true);
        ui::draw_text(list, ui::font_regular(), colours[14].packed(), plate_limit_text(s),
                      ui::AlignRight, 11, 1498, 56, true);
    }

    // Tested last and whatever enabled says, so an exit press overrides a plate's command.
    if (ui::sprite_button("##exit", "exit_1", true, 3, "Exit Corvane", 1526, 14, 59, 56))
        command = page_quit;
    return command;
}

} // namespace tln
