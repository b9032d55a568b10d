// The menu state: the one record in which every menu page keeps what it has
// open, selected and typed between frames. Owned by the application object,
// reached through it by every page; main thread only. Plain fields with
// their defaults and nothing else: the pages give the fields they add their
// own meaning.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/screen.h"
#include "client/settings/settings.h"
#include "game/proto/room_settings.h"
#include "game/proto/server_settings.h"
#include "game/rules/channels.h"
#include "game/rules/clans.h"
#include "game/rules/rewards.h"
#include "game/rules/shop.h"

namespace tln {

struct UiState {
    // [SECTION] Sign-in and joining
    bool signin_open = false;
    bool signin_busy = false;
    bool create_account = false;
    std::string typed_user;
    std::string typed_password;
    std::string typed_password_again;
    std::string signin_status;
    uint32_t signin_toast = 0; // handle of the sign-in progress toast, 0 none
    bool joining = false;      // a server join is under way; holds back the server invitation
    double join_started = 0.0;
    uint32_t join_toast = 0;
    bool server_password_open = false;
    std::string server_password;
    bool password_change_open = false;
    std::string password_change_old;
    std::string password_change_new;
    std::string password_change_again;
    std::string typed_codename;
    int starting_force = 0; // index into the built-in forces
    int server_selected = 0; // row of the server list
    int servers_tab = 0;     // 0 All, 1 Official, 2 Community, 3 Favourites
    bool servers_recent_only = false;
    bool servers_hide_full = false;
    bool servers_hide_locked = false;
    bool servers_hide_above_rank = false;
    bool servers_hide_download = false;
    bool sign_in_auto_asked = false; // the sign-in modal opened by itself once

    // [SECTION] Lobby and making a room
    int room_selected = -1;
    bool make_room_open = false;
    proto::RoomSettings make_room;
    bool daytime_picked = false;
    bool room_password_open = false;
    uint16_t password_room = 0; // the locked room the password is for
    std::string room_password;

    // [SECTION] Room player lists
    // The member picked in either list (for the kick button); kept while
    // the program runs, 0 none.
    uint32_t picked_soldier = 0;

    // [SECTION] Lobby page
    int lobby_tab = 0; // 0 all soldiers, 1 soldiers in the lobby, 2 room details, 3 and above friends

    // [SECTION] Shop and inventory
    int shop_kind = 0;      // 0 weapons, 1 characters, 2 inventory, 3 items, 4 capsule machine
    int inventory_page = 1; // 0 character, 1 weapon, 2 item, 3 gift, 4 spray
    int shop_card = -1;
    int inventory_card = -1;
    int kit_selected = -1;
    int pending_dialog = -1;
    bool id_card_open = false;
    uint64_t id_card_soldier = 0;
    int capsule_machine = -1; // the capsule picked in the machine, by id
    int capsule_coins = 1; // 1, 5, 10, 20 or 50
    int capsule_page = 0;  // of the machine's capsules, six a page
    int item_shop_category = 0; // 0 game items, 1 sprays, 2 horror items, 3 crates, 4 bags

    // [SECTION] Shop dialogs: the cards and pages open them by these fields
    uint32_t buy_ware_id = UINT32_MAX; // closed
    uint32_t buy_ware_kind = 0;        // ShopKind
    uint32_t buy_offer = 0;
    bool buy_as_gift = false;
    std::string gift_to;
    uint32_t use_item_id = UINT32_MAX; // closed
    uint32_t use_item_choice = 0;
    std::string use_item_name;
    uint32_t sell_ware_id = UINT32_MAX; // closed
    uint32_t sell_ware_kind = 0;
    uint32_t sell_mode = 0; // 1 sell back (or leave a force), 0 mend
    int32_t gift_pick = -1; // 1000000 + bag id, 1000 + gift id, or a box kind
    double box_opened_at = -1.0; // -1: the box overlay takes the next frame's time

    // [SECTION] Shop pages and the kit bar (`shop_card` is the weapon or
    // force picked, `inventory_card` the part or item picked)
    int weapon_shop_tab = 0;   // 0 Rifle .. 5 Throwing
    int char_shop_tab = 0;     // 0 the force, 1..7 a part slot
    int inventory_sub_tab = 0;
    int shop_force = -1;       // -1: the player's own
    int force_strip_scroll = 0;
    bool kit_snapshot_taken = false;
    // The kit as the inventory found it: force and the six loadout places
    // (primary, secondary, melee, three throwing; 0xFFFF empty).
    uint8_t kit_snapshot_force = 0;
    std::array<uint16_t, 6> kit_snapshot{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

    // [SECTION] Recordings
    bool server_recordings_asked = false;
    bool keep_recordings = false; // "Keep each match you finish on %s"
    std::string recordings_selected; // recording_row_key of the selected row, empty none
    bool memo_editing = false;
    std::string memo_text; // the memo's edit buffer
    bool recordings_asked_again = false; // Ask again was pressed; its answer is told
    double recordings_asked_list_time = 0.0; // the list's time when it was pressed

    // Where the shop and the recordings page go back to.
    Screen back_screen = Screen::channels;

    // [SECTION] Loading, match and result pages
    double result_started = 0.0; // App frame time the result page began

    // [SECTION] Options window
    bool options_open = false;
    int options_page = 0;
    // The tab each page shows, kept apart so that each page comes back on
    // its own last tab: system 0 Display .. 5 Fidelity, controls 0 keys ..
    // 3 Match.
    int options_system_tab = 0;
    int options_controls_tab = 0;
    int key_capture = -1; // action whose key is being captured
    int pad_capture = -1; // action whose pad button is being captured
    double capture_started = 0.0;
    int options_clicks = 0;
    Settings options_settings; // the working copy while the window is open

    // [SECTION] Window flags
    bool credits_open = false;
    double credits_opened = 0.0;
    float credits_offset = 0.0f; // classic units scrolled
    bool credits_manual = false; // the player has scrolled: no more by itself
    bool touch_arrange_open = false;
    int touch_drag = -1;
    int touch_arrange_pick = 0; // the control the arrangement has chosen
    bool renderer_restart_open = false;
    bool clans_open = false;
    bool emblem_open = false;

    // [SECTION] Clans window: kept while it is closed and opened again
    // In a clan 0 Members, 1 Applications, 2 Log, 3 Other clans; outside
    // one 3 Join a clan, 4 Found a clan. Each view corrects the other's.
    int clans_tab = 0;
    bool clan_notice_editing = false;
    std::string clan_notice_text;
    std::string clan_selected_member; // code name, empty for none
    std::string clan_invite_text;     // the code name typed for "Ask in"
    // The armed button (1 Make Owner, 2 Disband, 3 Remove, 4 Leave) and the
    // member it is for; the time it was armed is `clans_armed`.
    int clan_armed_action = 0;
    std::string clan_armed_target;
    std::string clans_list_pick; // the clan picked in the directory, empty for none
    int clan_mark_part = 0;      // the piece being picked: 0 background, 1 frame, 2 symbol
    ClanMark found_mark{1, 0, 1, {}};
    std::string found_name_text;
    std::string found_notice_text;

    // [SECTION] Emblem maker: reset by each opening, kept after closing
    bool emblem_for_clan = false; // confirming sends the mark to the clan, else to the founding form
    ClanMark emblem_work;
    int emblem_selected = -1; // layer index, -1 none
    int emblem_drag = 0;      // 0 none, 1 moving, 2 sizing, 3 turning
    std::vector<std::vector<EmblemLayer>> emblem_undo; // oldest first
    std::vector<std::vector<EmblemLayer>> emblem_redo;
    bool emblem_recorded = false; // the change under the held mouse button is already in the undo list
    float emblem_grab[2] = {0, 0};       // the dragged layer's centre minus the pointer, emblem units
    float emblem_canvas_min[2] = {0, 0}; // the canvas in screen pixels, written each frame
    float emblem_canvas_max[2] = {0, 0};
    int emblem_page = 0; // palette: 0 shapes, 1 pictures
    std::string emblem_code_text;  // the colour-code field
    uint32_t emblem_code_rgb = 0;  // the colour (0xRRGGBB) the field's text was made from

    // [SECTION] Staff panel
    bool staff_open = false;
    int staff_tab = 0;
    bool staff_reports_requested = false;
    bool staff_open_reports_only = true;
    int staff_channel_selected = -1;
    int staff_channel_rank_low = 0;
    int staff_channel_rank_high = 74;
    uint32_t staff_selected_report = UINT32_MAX; // none

    // [SECTION] Staff panel: accounts, recordings, servers, channels, games
    bool staff_account_global = false; // the central service's scope, else this server
    std::string staff_find_text;       // also written by the reports list
    std::string staff_reason;
    int staff_mute_length = 1; // "1 hour"
    int staff_ban_length = 1;  // "1 day"
    int staff_role_choice = 0;
    int staff_edit_field = 1;
    std::string staff_edit_value;
    std::string staff_password_note;
    uint32_t staff_selected_match = UINT32_MAX; // also written by the reports list
    uint64_t staff_selected_server = 0;
    int staff_tier_choice = 0;
    std::string staff_server_reason;
    // The channel editor: 0 selected while a new channel is in it.
    bool staff_channel_editing = false;
    proto::ChannelInfo staff_channel_edit;
    std::string staff_channel_maps;
    std::string staff_motd_text;
    bool staff_motd_loaded = false;
    // The games working copy, loaded again on every visit.
    bool staff_games_loaded = false;
    GamesConfig staff_games;
    std::string staff_games_filter;
    std::vector<std::string> staff_games_names;

    // [SECTION] Staff panel: the shop
    // The working copy follows the server's shop until the first change.
    std::optional<ShopConfig> staff_shop;
    bool staff_shop_dirty = false;
    int staff_shop_page = 0;    // 0 catalog, 1 coins and gifts, 2 capsules, 3 lobby line, 4 bags
    int staff_catalog_kind = 0; // ShopKind
    int staff_catalog_ware = 0; // the ware's id, -1 none
    std::string staff_catalog_search;
    int staff_capsule_index = 0;
    int staff_bag_index = 0;

    // [SECTION] Staff panel: the rewards configuration's events and rewards
    // The working copy both tabs edit: it follows the service's copy until
    // the first change and then waits for a save or an undo.
    std::optional<RewardsConfig> staff_rewards;
    bool staff_rewards_dirty = false;
    bool staff_rewards_asked = false;
    int staff_event_index = 0;    // -1 none
    int staff_event_template = 0; // the theme "New event" uses
    // The Events tab's Delete keeps its own first click, apart from the
    // panel's one time.
    double staff_event_delete_armed = -10.0;
    int staff_rewards_page = 0; // 0 Boxes, 1 Play time, 2 Signing in, 3 Quests, 4 The day
    int staff_box_kind = 0;
    int staff_quest_page = 0;
    int staff_prize_first = 0; // the first prize row shown of a box longer than the page

    // [SECTION] Other windows
    bool report_open = false;
    uint64_t report_soldier = 0;
    uint8_t report_reason = 0; // kept for the next report
    std::string report_note;
    bool vote_call_open = false;
    uint64_t vote_soldier = 0;
    bool rewards_open = false;
    int rewards_tab = 0;
    bool friends_open = false;
    int friends_tab = 0;
    bool soldier_menu_open = false;
    uint64_t soldier_menu_soldier = 0;
    bool room_invite_open = false;
    std::string invite_selected;  // the code name picked in the invite dialog's list
    std::string invite_code_name; // the invite dialog's "Code name" field
    std::string clans_filter;
    double clans_browsed = -100.0; // when the directory was last asked for; the first showing asks at once
    bool quit_confirm_open = false;

    // [SECTION] Friends window and inbox
    std::string selected_friend; // shared with the lobby's friend panel
    std::string add_friend_name;
    std::string whisper_to;
    std::string whisper_text;
    uint32_t selected_mail = 0;
    // The friends window's armed button: what it is for (a code name or a
    // message id in decimal) and which (1 remove, 2 block, 3 report); the
    // time it was armed is `friends_armed`.
    std::string armed_key;
    int armed_action = 0;
    std::map<std::string, double> invited_at; // App time of the last room invitation sent

    // [SECTION] Chat box, channels, ID card and soldier menu
    std::string chat_text; // the chat box's input, shared by every page's box
    int chat_mode = 0;     // 0 normal, 1 whisper, 2 clan, 3 global, 4 team (rooms only)
    int chat_focus = 0;    // the field is to take the keyboard: 1 to ask, 2 asked (caret to its end)
    int chat_focus_frame = 0; // the GUI frame it was asked on
    int selected_channel = -1; // index into the session's channel list
    std::string id_card_name;  // the code name whose card is shown or awaited
    int id_card_tab = 0;       // 0 the record, 1 as dressed, 2 the weapons
    bool card_line_editing = false;
    bool card_line_focus = false; // the line's field takes the keyboard on its next draw
    std::string card_line_text;
    // The soldier menu opens on the next draw while `soldier_menu_open` is
    // set; `soldier_menu_soldier` is the soldier's id on this server (0
    // unknown) and the name and clan stay after the menu closes.
    std::string soldier_menu_name;
    std::string soldier_menu_clan;
    std::string report_code_name; // with `report_soldier`, whom the report window is for

    // [SECTION] Two-click confirmations: the time of the first click
    // The staff panel's one time, for every button of its tabs.
    double staff_confirm_time = -10.0;
    double friends_armed = -10.0;
    double clans_armed = -10.0;
};

// The sign-in window opened for a player who asked to sign in or to join:
// on its sign-in form, whichever form it showed when it last closed.
inline void open_sign_in_form(UiState& u)
{
    u.signin_open = true;
    u.create_account = false;
}

} // namespace tln
