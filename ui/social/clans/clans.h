// The clans window (drawn by tln::clans_modal): the player's own clan with
// its record, notice, members, applications, log and the other clans; outside
// a clan the clan directory to join from and the founding form; and the clan
// invitation modal (tln::clan_invitation_modal).
//
// Everything is rebuilt each frame from the session's clan state and
// directory and the menu state; actions are central-service requests whose
// replies replace the clan state on a later frame. Main thread only,
// inside the frame's GUI pass. Keeps nothing of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/service/social_documents.h"

namespace tln {

class App;

inline constexpr int clan_member_limit = 60;

// The window's colours (0xAABBGGRR).
inline constexpr uint32_t clan_grey = 0xff7a8080;   // #80807A
inline constexpr uint32_t clan_light = 0xffe2e6e6;  // #E6E6E2
inline constexpr uint32_t clan_soft = 0xffc8cece;   // #CECEC8
inline constexpr uint32_t clan_gold = 0xff6ec4e0;   // #E0C46E
inline constexpr uint32_t clan_green = 0xff48d060;  // #60D048
inline constexpr uint32_t clan_orange = 0xff2692ec; // #EC9226
inline constexpr uint32_t clan_rule = 0xff4e5050;   // #50504E

// The clan operations of Session::clan_action, by their service words.
enum ClanMessage : uint8_t {
    clan_promote = 0,
    clan_demote = 1,
    clan_transfer = 2,
    clan_notice = 3,
    clan_apply = 4,
    clan_accept = 5,
    clan_decline = 6,
    clan_cancel_apply = 7,
    clan_disband = 8,
    clan_set_open = 9,
};

// The armed buttons' actions.
enum ClanArmed : int { armed_make_owner = 1, armed_disband = 2, armed_remove = 3, armed_leave = 4 };

// A rank's colour in the clans window; ranks above Owner are the Owner's.
uint32_t clan_rank_colour(int rank);

// The "Battles" row of the own clan's record and its colour.
struct ClanText {
    std::string text;
    uint32_t colour = 0;
};
ClanText clan_battles_text(const proto::ClanState& clan);
// The directory row's record line: the battles, else the owner.
ClanText clan_summary_record(const ClanSummary& entry);

// A two-press button: true only on the press that confirms, within 3 s of
// the press that armed it for the same action and target. The armed
// button shows `armed_label`.
bool armed_clan_button(App& app, int id, int action, const std::string& target,
                       const std::string& label, const std::string& armed_label, float left,
                       float top, float right, float bottom, bool enabled, const char* tooltip);

// The own-clan tab pages, in the page rect (classic units).
void members_tab(App& app, const proto::ClanState& clan, int own_rank, float left, float top,
                 float right, float bottom);
void applications_tab(App& app, const proto::ClanState& clan, int own_rank, float left, float top,
                      float right, float bottom);
void log_tab(App& app, const proto::ClanState& clan, float left, float top, float right,
             float bottom);

// The clan directory in the rect; asks for it when 5 s have passed since
// it was last asked for. The entry clicked this frame, else the one
// picked before, else none.
std::optional<ClanSummary> clans_list(App& app, float left, float top, float right, float bottom);

// The not-in-a-clan view's two pages (inside the open window).
void join_clan(App& app);
void found_clan(App& app, float left, float top, float right, float bottom);

// The trimmed name and, when it breaks the clan name rule, the rule's
// message.
struct FoundName {
    std::string name;
    std::string error;
};
FoundName found_clan_name(const std::string& typed);

// The clans window, and the window answering an invitation into a clan.
void clans_modal(App& app);
void clan_invitation_modal(App& app);

} // namespace tln
