// What every menu page shares: the layout cache that loads each Corvane page
// layout once by name, the status line at the foot of the classic pages, the
// lobby ticker text, the common bar of the lobby pages with the page
// commands its buttons give, and the quit question. Main thread only, inside
// the application's frame.
#pragma once

#include <string>
#include <string_view>

#include "ui/kit/classic/page.h"

namespace tln {

class App;
struct Session;

// What the common bar's buttons ask for.
enum PageCommand : int {
    page_none = 0,
    page_character_shop = 1,
    page_weapon_shop = 2,
    page_item_shop = 3,
    page_inventory = 4,
    page_recordings = 5,
    page_clans = 6,
    page_options = 7,
    page_quit = 8,
};

// The cached layout of that name, kept for the program's life. Empty while
// the layout is missing or the Corvane data is not open yet; the load is
// then tried again at the next request.
const ui::PageHolder& page_layout(App& app, std::string_view name);

// The page's text bottom left; the ping while joined, and the frame rate
// when asked for, bottom right. Classic units, on the current window.
void draw_status_line(App& app, std::string_view text);

// The events running now, then the shop's marquee.
std::string lobby_ticker_line(const Session& session);

// Draws the "pagecommon" bar with `selected_tab` (-1 none) as current and
// returns the command pressed, 0 for none. On the current classic page.
int draw_common_bar(App& app, int selected_tab);

// Carries out a command and draws the quit question while it is asked;
// pages call it every frame, with 0 when nothing was pressed.
void page_command(App& app, int command);

// The texts of the status bar (App::draw_status_bar): left the server's
// name, or "Tessaline", with `text` after a middle dot; right the ping while
// joined (below 1 ms as 0) and the frame rate with the renderer when asked
// for.
struct StatusBarTexts {
    std::string left, right;
};
StatusBarTexts status_bar_texts(const Session& session, bool show_fps, float fps,
                                std::string_view renderer, std::string_view text);

// The top plate's record line: K/D (no deaths counted as one), wins and
// losses; and today's XP limit line, empty while not signed in.
std::string plate_record_text(uint32_t kills, uint32_t deaths, uint32_t wins, uint32_t losses);
std::string plate_limit_text(const Session& session);

// The lobby picture over the whole UI area, faded toward black by `fade`
// (0 none, 1 black).
void draw_lobby_backdrop(App& app, float fade);

// A top bar with the shop plates, the profile and the exit; the command
// pressed, 0 for none. The shop plates answer only when `enabled`.
int draw_top_plate(App& app, bool enabled);

} // namespace tln
