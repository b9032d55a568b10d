// Seams: the calls the application makes into subsystems that later work
// builds (the session, the match world, the game server,
// content packs, the game UI kit and the GUI layer, the menu pages, the
// self-test, Corvane maps). Each is one small function or type with the
// name and the signature it will have, and does nothing yet; the work that
// builds the subsystem replaces its section here. Main thread unless said.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Render/frame_pipe.h"
#include "Game/Render/model_stage.h"
#include "client/settings/settings.h"
#include "data/map.h"
#include "game/pack/base_index.h"
#include "game/proto/lobby.h"
#include "game/rules/channels.h"

namespace eng {
class Device;
} // namespace eng

namespace eng::json {
struct Value;
} // namespace eng::json

namespace tln {

class App;

// [SECTION] Client session

// One row of the server list.
struct ServerEntry {
    uint64_t id = 0;
    std::string name;
    std::string region;
    std::string description;
    std::string owner;
    std::string motd;
    std::string address;
    uint16_t port = 27240;
    uint8_t tier = 0;
    bool official = false;
    bool this_pc = false;
    bool saved = false; // added by the player: kept through refreshes and sign-out
    // From the last status answer.
    bool online = false;
    int32_t ping_ms = -1; // -1: not measured
    uint16_t players = 0;
    uint16_t slots = 0;
    uint8_t min_rank = 0;
    uint32_t pack_bytes = 0;
    bool locked = false;
    uint32_t build = 0;
    std::string current_map; // the map of the busiest room
    std::string manifest;    // the packs digest

    static ServerEntry from_saved(const SavedServer& saved);
    // One entry of the service's list; numbers capped at their field's
    // maximum, texts cleaned, anything missing or of another kind left at
    // its default.
    static ServerEntry from_json(const eng::json::Value& document);
    // "host:port".
    std::string address_text() const;
};

// The session itself: client/session/session.h.

// [SECTION] Content packs
// A map that a mounted content pack adds, as the menus and the match HUD
// read it: its id and title, its mission title and the objectives of the
// attacking (red) and defending (blue) sides. A pack's map definitions carry
// no mission texts, so those stay empty.
struct PackMapEntry {
    std::string id, title;
    std::string mission, attack, defend;
};

// [SECTION] Match world
// The match world itself is client/world/world.h, its effects
// client/world/scene/effects.h, its touch controls
// client/world/touch/controls.h.

struct GameWorld;

} // namespace tln

// [SECTION] Menu screens
// The chat lines and commands, the menu art and text helpers: shared with
// the match HUD.
#include "ui/menus/art.h"
#include "ui/menus/chat.h"

// [SECTION] Menu pages and windows, and the self-test
namespace tln {
void servers_page(App& app);
void codename_page(App& app);
void channels_page(App& app);
void lobby_page(App& app);
void room_page(App& app);
void shop_page(App& app);
// The shop screen's item shop, capsule machine and inventory pages.
void item_shop(App& app);
void capsule_shop(App& app);
void inventory_pages(App& app);
void replay_page(App& app);
void recordings_page(App& app);
void touch_arrange_modal(App& app);
// The staff panel's tabs for the central service's events, rewards and
// shop, in the panel's tab area (classic left, top, right, bottom).
void staff_events_tab(App& app, float left, float top, float right, float bottom);
void staff_rewards_tab(App& app, float left, float top, float right, float bottom);
void staff_shop_tab(App& app, float left, float top, float right, float bottom);
void emblem_modal(App& app);
void clans_modal(App& app);
void friends_modal(App& app);
void room_invite_dialog(App& app);
void id_card_modal(App& app);
void clan_invitation_modal(App& app);
void room_invitation_modal(App& app);
void server_invitation_modal(App& app);
} // namespace tln
