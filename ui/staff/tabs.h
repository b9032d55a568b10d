// The staff panel's tabs that find and act on accounts, list and play the
// server's match recordings, act on the servers registered with the central
// service, and edit the joined server's channels, message of the day and
// game types. Each tab draws into the panel's tab area (classic units,
// left, top, right, bottom) and keeps what it selects and types in the menu
// state; every change it makes is a request through the session, whose
// answers arrive on later frames.
//
// The rules the tabs apply to what is typed and stepped are free functions
// here so that they read on their own. Main thread only, inside the panel's
// window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/session/session.h"
#include "game/proto/server_settings.h"
#include "game/proto/staff.h"
#include "game/rules/channels.h"

namespace tln {

class App;
struct UiState;

void accounts_tab(App& app, float left, float top, float right, float bottom);
void recordings_tab(App& app, float left, float top, float right, float bottom);
void servers_tab(App& app, float left, float top, float right, float bottom);
void channels_tab(App& app, float left, float top, float right, float bottom);
void games_tab(App& app, float left, float top, float right, float bottom);
// The tabs for the central service's events, rewards and shop.
void staff_events_tab(App& app, float left, float top, float right, float bottom);
void staff_rewards_tab(App& app, float left, float top, float right, float bottom);
void staff_shop_tab(App& app, float left, float top, float right, float bottom);

// [SECTION] Texts

// Spaces, tabs, line breaks and NUL characters off both ends.
std::string trim_blanks(std::string_view text);
// Control bytes as spaces, so that a text from outside stays on its line.
std::string one_line(std::string_view text);
// Local "%04d-%02d-%02d %02d:%02d"; "-" for 0 and for a time the calendar
// cannot hold.
std::string staff_local_time(uint64_t unix_seconds);
// "%llum %02llus" below an hour, "%lluh %llum" below a day, else "%llud %lluh".
std::string staff_time_left(uint64_t seconds);
// A recording's length: minutes and seconds below an hour, else hours and
// minutes.
std::string recording_length_text(uint64_t seconds);

// [SECTION] Recordings

// The texts of one row of the recordings list.
struct RecordingRow {
    std::string match, what, when, length, size, players, reports;
    uint32_t size_colour = 0;
};
RecordingRow recording_row(const proto::RecordingEntry& entry, const std::string& map_title);

// [SECTION] Accounts

// The account an action or an edit names: in the service's scope the digits
// after a leading "#" (up to the first other character), else the whole
// account text.
std::string staff_account_key(std::string_view account, bool service_scope);

struct StaffEdit {
    uint32_t value = 0;
    std::string text;
};
// What "Apply" sends for the field and the typed text. A number that does
// not read whole, lies below 1 or passes 64 bits is 0; one past 32 bits is
// held to the largest the request carries.
StaffEdit read_staff_edit(int field, bool number, std::string_view typed);

// [SECTION] Servers

struct ServerRow {
    std::string name, tier, detail;
    uint32_t name_colour = 0, tier_colour = 0;
};
ServerRow server_row(const Session::StaffServer& server, int64_t now);

// A heartbeat less than 120 s old (or from the future).
bool server_beating(uint64_t last_beat, int64_t now);
// The tier choice after a step: Verified at most for a Game Master (tier
// 2), Official for an Admin (3 or more), unchanged for anyone else.
int step_tier(int choice, int step, int viewer_tier);

// [SECTION] Channels

// The smallest id 1..64 no channel uses; 0 when all are taken.
uint8_t new_channel_id(const std::vector<proto::ChannelInfo>& channels);
// Fives below 100, tens from 100; within 5..512.
int step_capacity(int capacity, int step);
// The maps text split at commas: each piece trimmed and lower-cased, empty
// ones dropped, at most 64 pieces of at most 32 characters.
std::vector<std::string> split_channel_maps(std::string_view text);
// The editor on a copy of the channel, its maps joined by ", ".
void open_channel_editor(UiState& ui, const proto::ChannelInfo& channel);

// [SECTION] Games

// The maps the tab lists: the known names, then every switched-off name
// this PC does not know.
std::vector<std::string> games_map_names(std::vector<std::string> known,
                                         const std::vector<std::string>& maps_off);
// Whether the working copy differs from the server's: another mask, or maps
// off that the server plays.
bool games_changed(const GamesConfig& working, const GamesConfig& server);
// A played map switched off (unless 256 are off already), one switched off
// on again.
void switch_map(GamesConfig& working, const std::string& name);

} // namespace tln
