// The stages of the main walk's first half, in the files that share it:
// start.cpp (the boot, sign-in, server, channel and the scenario choice,
// and joining a listed room), tours.cpp (the Options window, the credits
// and the clan window), room.cpp (making the room and starting the match)
// and shop_tour.cpp (the shop and the inventory on the way back to the
// room). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "autotest/driver.h"
#include "game/proto/room_settings.h"

namespace tln {

class App;
struct ItemInfo;

namespace autotest::walk {

// What the walk does once per process and never resets: the Options
// tour's row (a second tour starts where the first ended), the weapon
// carried at stage 10 and the times it was bought again there.
struct WalkOnce {
    int tour_row = 0;
    bool weapon_carried = false;
    int buy_again_count = 0;
};
WalkOnce& walk_once();

// The account the walk signs in with: "--user", else "autotest".
std::string account_name(const App& app);
// The code name it takes: "--user", else "Autotest".
std::string code_name(const App& app);
// "--pass", else the self-test's password setting.
std::string password(const App& app);
// "--map", else "crossroad".
std::string room_map(const App& app);
// The first of the modes 1, 11, 10, 6, 9 and 0 whose maps hold `map`; 1
// when none does.
uint8_t room_mode(App& app, const std::string& map);
// The room stage 7 makes on `map`, at the Make Room window's time of day.
proto::RoomSettings room_settings(App& app, const std::string& map);
// The part stage 27 buys: the first character's cheapest body-protecting
// torso part; null when the catalog has none.
const ItemInfo* cheapest_torso_part();

void boot(Step& s);          // 0
void servers(Step& s);       // 1
void fill_sign_in(Step& s);  // 2
void send_sign_in(Step& s);  // 3
void sign_in_and_join(Step& s); // 4
void enter_channel(Step& s); // 5
void choose_path(Step& s);   // 6
void join_listed_room(Step& s); // 40
void take_seat(Step& s);     // 41

void options_tour(Step& s);  // 30
void credits_opened(Step& s); // 31
void credits_names(Step& s); // 32
void credits_end(Step& s);   // 33
void clan_form(Step& s);     // 34
void clan_found(Step& s);    // 35
void clan_shown(Step& s);    // 36
void clan_left(Step& s);     // 37
void make_room_form(Step& s); // 38

void make_room(Step& s);     // 7
void room_shown(Step& s);    // 8
void start_match(Step& s);   // 10

void shop_shown(Step& s);          // 9
void character_shop(Step& s);      // 20
void room_soldier(Step& s);        // 21
void inventory_weapons(Step& s);   // 22
void inventory_characters(Step& s); // 23
void item_shop(Step& s);           // 24
void buy_days(Step& s);            // 25
void inventory_items(Step& s);     // 26
void use_colour(Step& s);          // 27
void charshop_torso(Step& s);      // 28
void parts_worn(Step& s);          // 29

} // namespace autotest::walk
} // namespace tln
