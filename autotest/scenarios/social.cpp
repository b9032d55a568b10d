// The social scenario ("--social"): the friends window and its inbox, the
// clans window (the own clan's pages, or finding and asking into the
// fixture clan), the soldier menu, the chat kinds in the lobby, a room
// invitation answered by another player, chat inside a match, and a clan
// room in the Clan War channel; a screenshot at each step. Missing lists
// are counted as empty and the walk goes on, except for three waits that
// end the run: the social lists at the start, the Clan War channel and the
// clan room.
//
// [SECTION] Helpers
// [SECTION] Friends and mail (900-906, 960, 961)
// [SECTION] The clan (907-912, 920-923)
// [SECTION] Chat and the invitation (930-939)
// [SECTION] Clan War (940-942)
#include <algorithm>
#include <string>

#include "autotest/stages.h"
#include "client/app.h"
#include "client/chat.h"
#include "client/screen.h"
#include "client/ui_state.h"
#include "game/rules/clans.h"
#include "game/rules/modes.h"
#include "game/service/self_test_fixture.h"
#include "ui/menus/soldier_menu.h"
#include "ui/menus/windows.h"
#include "ui/social/friends.h"
#include "ui/social/id_card.h"

namespace tln::autotest {

namespace {

// [SECTION] Helpers

constexpr const char* clan_notice = "Scrims on Fridays. Recruits welcome.";
constexpr const char* makers = "Quillon"; // who the service's own messages come from

// Stage 932 matches lobby, whisper and clan exactly, but takes global as a floor: a scope of 8
// counts as global too.
constexpr uint8_t scope_lobby = 0, scope_whisper = 4, scope_clan = 6, scope_global = 7;
constexpr uint8_t channel_clan_war = 7;

// The clan operations the scenario sends, numbered as the service's words.
constexpr uint8_t op_promote = 0, op_notice = 3, op_apply = 4, op_accept = 5, op_set_open = 9;

// False both before the clan state has arrived and when it has arrived saying the player belongs
// to none.
bool in_clan(const Session& s) { return s.clan && s.clan->member; }

const std::string& map_or_fixture(const App& app)
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string fixture_map = "crossroad";
    return app.options.map.empty() ? fixture_map : app.options.map;
}

// Fills in only the name, mode and map. Everything else keeps the defaults of RoomSettings, so
// callers set the goal, time limit or clan match on the returned copy before creating the room.
proto::RoomSettings room_settings(const App& app, const std::string& name, uint8_t mode)
{
    proto::RoomSettings room;
    room.name = name;
    room.mode = mode;
    room.map = map_or_fixture(app);
    return room;
}

const char* open_or_closed(const proto::ClanState& clan) { return clan.open ? "open" : "closed"; }

// [SECTION] Friends and mail (900-906, 960, 961)

void stage_900(Step& s)
{
    App& app = s.app;
    Session& session = app.session;
    // All three lists must be present before the walk starts, because later steps read them.
    // Without them the run ends after 8 seconds; until then the stage simply returns and is tried
    // again.
    const bool arrived = session.friends && session.mail && session.clan;
    if (!arrived) {
        if (s.waited(8.0)) {
            error("social: the server never sent the friends, the inbox and the clan  <-- FAILED");
            finish(app);
        }
        return;
    }
    if (!s.waited(1.5)) return;
    if (!session.room_invitations.empty()) {
        // Taken by value, so that neither the answer nor the pop below can leave it referring to a
        // removed entry.
        const proto::RoomInvited invited = session.room_invitations.front();
        take_screenshot(app, "S00_room_invitation");
        report("social: invited by %s to room %u '%s' (%u / %u)", invited.inviter.c_str(),
               unsigned(invited.room), invited.title.c_str(), unsigned(invited.players),
               unsigned(invited.max_players));
        session.answer_room_invite(invited.room, false);
        session.room_invitations.pop_front();
        // One invitation is handled per pass. Restarting the clock makes the 1.5 second wait begin
        // again, so two queued invitations get a pause and a screenshot each, and the lobby is
        // shot only once the queue is empty.
        restart_clock(app);
        return;
    }
    take_screenshot(app, "S01_lobby");
    report("social: %zu on the friend list (%d asking), %d unread messages; clan %s",
           session.friends->entries.size(), session.pending_friend_count(),
           session.unread_mail_count(), in_clan(session) ? session.clan->name.c_str() : "(none)");
    // Set here but shot by stage 901, whose wait gives the tab time to be drawn.
    app.ui->lobby_tab = 3;
    next_stage(app);
}

void stage_901(Step& s)
{
    if (!s.waited(0.7)) return;
    take_screenshot(s.app, "S02_lobby_friend_tab");
    open_friends(s.app, 0, {});
    s.app.ui->add_friend_name = fixture_first_account;
    next_stage(s.app);
}

// Stages 902 to 904 step the friends window on by one tab each.
bool friends_tab_step(Step& s, double wait, const char* shot, int tab)
{
    // False means the stage is still waiting and nothing was changed, so a caller can hold back
    // its own extra work until the step has really happened.
    if (!s.waited(wait)) return false;
    take_screenshot(s.app, shot);
    s.app.ui->friends_tab = tab;
    next_stage(s.app);
    return true;
}

// The screenshot shows the tab chosen by the stage before, and the number passed is the tab for
// the next one: 902 shoots the tab 901 opened, then turns to tab 1, which 903 shoots.
void stage_902(Step& s) { friends_tab_step(s, 0.9, "S03_friends", 1); }
void stage_903(Step& s) { friends_tab_step(s, 0.6, "S04_friends_requests", 2); }

void stage_904(Step& s)
{
    // The early return keeps the mail selection below from running on every pass of the wait; it
    // runs once, on the pass that turns to tab 3.
    if (!friends_tab_step(s, 0.6, "S05_friends_blocked", 3)) return;
    if (const auto& mail = s.app.session.mail) {
        // Picks the first message that is not a system one. If there is none, the selection stays
        // as it was, and stage 905 acts on it only when it is not zero.
        const auto own = std::find_if(mail->items.begin(), mail->items.end(),
                                      [](const MailItem& m) { return !m.system; });
        if (own != mail->items.end()) s.app.ui->selected_mail = own->id;
    }
}

void stage_905(Step& s)
{
    if (!s.waited(0.6)) return;
    App& app = s.app;
    Session& session = app.session;
    take_screenshot(app, "S06_friends_inbox");
    // Reported before the request is accepted and the message read, so that it can be compared
    // with the count stage 906 reports afterwards.
    report("social: %d wait on the Friends plate", social_badge_count(session));
    if (session.friends) {
        const auto& entries = session.friends->entries;
        // Only the first entry in state 1 is accepted; further requests stay waiting.
        const auto asking = std::find_if(entries.begin(), entries.end(),
                                         [](const FriendEntry& f) { return f.state == 1; });
        if (asking != entries.end()) session.friend_action(proto::FriendOp::accept, asking->name);
    }
    if (const uint32_t id = app.ui->selected_mail; id != 0) {
        session.mail_action(proto::MailOp::read, id);
        session.mail_action(proto::MailOp::save, id);
    }
    // Leaves numeric order: 960 and 961 shoot the saved message and the system mail, then 961
    // leads back to 906.
    advance(app, 960);
}

void stage_960(Step& s)
{
    if (!s.waited(1.0)) return;
    App& app = s.app;
    take_screenshot(app, "S06b_friends_inbox_saved");
    app.ui->friends_tab = 4;
    int from_makers = 0, saved = 0;
    if (const auto& mail = app.session.mail) {
        const auto system = std::find_if(mail->items.begin(), mail->items.end(),
                                         [](const MailItem& m) { return m.system; });
        // Selected for the screenshot in stage 961. The read and save requests went out in 905 for
        // the earlier selection, so this message is not touched by them.
        if (system != mail->items.end()) app.ui->selected_mail = system->id;
        for (const MailItem& m : mail->items) {
            // Both flags are added as 0 or 1, so a saved system message counts in both totals.
            from_makers += m.system;
            saved += m.saved;
        }
    }
    report("social: %d from %s, %d saved", from_makers, makers, saved);
    // Logged as a failure, but the walk goes on to 961 all the same.
    if (from_makers == 0) error("social: no system mail in the inbox  <-- FAILED");
    next_stage(app);
}

void stage_961(Step& s)
{
    if (!s.waited(0.8)) return;
    take_screenshot(s.app, "S06c_friends_system_mail");
    s.app.ui->friends_tab = 0;
    advance(s.app, 906);
}

void stage_906(Step& s)
{
    if (!s.waited(1.2)) return;
    App& app = s.app;
    UiState& u = *app.ui;
    take_screenshot(app, "S07_friends_after");
    report("social: a request accepted and a message read: %d wait on the Friends plate now",
           social_badge_count(app.session));
    u.friends_open = false;
    u.clans_open = true;
    u.clans_tab = 0;
    // Long enough ago that the window asks for the clans list at once.
    u.clans_browsed = app.frame_time - 100.0;
    // Asks for the clan state again, since the copy held so far dates from before the clans window
    // was opened.
    app.session.request_clan();
    next_stage(app);
}

// [SECTION] The clan (907-912, 920-923)

void stage_907(Step& s)
{
    App& app = s.app;
    const Session& session = app.session;
    if (!s.waited(1.2) || !session.clan) return;
    if (!session.clan->member) {
        // The walk splits here: a member goes through 908 to 912, a player without a clan through
        // 920 to 923. Both ways meet again at 930.
        advance(app, 920);
        return;
    }
    const proto::ClanState& clan = *session.clan;
    // Only fills the window's invite field; no invitation is sent from here.
    app.ui->clan_invite_text = fixture_third_account;
    report("social: in %s as its %s: %zu members, %zu applications, %zu log lines, %s",
           clan.name.c_str(), clan_rank_name(clan.my_rank), clan.members.size(),
           clan.applicants.size(), clan.log.size(), open_or_closed(clan));
    next_stage(app);
}

// Shoots the tab already showing, then turns to the one given for the following stage. So 908
// shoots tab 0, set in 906, and leaves tab 1 for 909; the last call leaves tab 3 for 911.
void clans_tab_step(Step& s, const char* shot, int tab)
{
    if (!s.waited(0.6)) return;
    take_screenshot(s.app, shot);
    s.app.ui->clans_tab = tab;
    next_stage(s.app);
}

void stage_908(Step& s) { clans_tab_step(s, "S08_clan_members", 1); }
void stage_909(Step& s) { clans_tab_step(s, "S09_clan_applications", 2); }
void stage_910(Step& s) { clans_tab_step(s, "S10_clan_log", 3); }

void stage_911(Step& s)
{
    if (!s.waited(1.5)) return;
    App& app = s.app;
    Session& session = app.session;
    take_screenshot(app, "S11_clan_other_clans");
    session.clan_action(op_promote, fixture_third_account, {});
    // Sent only when the held clan state lists an application, so a clan without applicants gets
    // no accept request.
    if (session.clan && !session.clan->applicants.empty()) session.clan_action(op_accept, {}, {});
    const bool open = session.clan && session.clan->open;
    // The text is the state wanted, not the present one: an open clan is sent "closed" and a
    // closed one "open". With no clan state held, open is false and "open" is sent.
    session.clan_action(op_set_open, {}, open ? "closed" : "open");
    app.ui->clans_tab = 0;
    // Opens the notice editor with its text filled in so that stage 912 can shoot it. The notice
    // itself is sent there, after the screenshot.
    app.ui->clan_notice_editing = true;
    app.ui->clan_notice_text = clan_notice;
    next_stage(app);
}

void stage_912(Step& s)
{
    App& app = s.app;
    Session& session = app.session;
    // The reference below needs a clan state, so the stage waits on while there is none.
    if (!s.waited(1.5) || !session.clan) return;
    const proto::ClanState& clan = *session.clan;
    take_screenshot(app, "S12_clan_after");
    // The promoted member is looked up again by name to report the rank the server now gives. The
    // rank reads "?" when that name is not among the members.
    const auto third = std::find_if(clan.members.begin(), clan.members.end(),
                                    [](const ClanMember& m) { return m.name == fixture_third_account; });
    const char* rank = third != clan.members.end() ? clan_rank_name(third->rank) : "?";
    report("social: %s is now a %s; %zu members, %zu applications waiting; the clan is %s",
           fixture_third_account, rank, clan.members.size(), clan.applicants.size(),
           open_or_closed(clan));
    session.clan_action(op_notice, {}, clan_notice);
    app.ui->clan_notice_editing = false;
    app.ui->clans_open = false;
    advance(app, 930);
}

void stage_920(Step& s)
{
    if (!s.waited(1.5)) return;
    // Narrows the list to the fixture clan before stage 921 shoots it.
    s.app.ui->clans_filter = fixture_clan;
    next_stage(s.app);
}

void stage_921(Step& s)
{
    if (!s.waited(0.5)) return;
    App& app = s.app;
    take_screenshot(app, "S08_clans_join");
    const auto& listed = app.session.clan_directory;
    // A directory that has not arrived is reported as 0 clans rather than holding up the walk.
    report("social: no clan: %zu clans listed", listed ? listed->clans.size() : size_t(0));
    app.ui->clans_tab = 4;
    next_stage(app);
}

void stage_922(Step& s)
{
    if (!s.waited(0.6)) return;
    take_screenshot(s.app, "S09_clan_found");
    s.app.ui->clans_tab = 3;
    // The clan is named in the text argument, with the name argument left empty; the promotion in
    // stage 911 does the opposite, naming its member in the name argument.
    s.app.session.clan_action(op_apply, {}, fixture_clan);
    next_stage(s.app);
}

void stage_923(Step& s)
{
    App& app = s.app;
    const Session& session = app.session;
    if (!s.waited(1.2) || !session.clan) return;
    take_screenshot(app, "S10_clan_asked");
    // Membership is tested first, because an open clan takes the player in at once and then no
    // application needs to be waiting. Only when neither holds is the step marked as failed.
    const char* outcome = session.clan->member              ? "in at once (it is open)"
                          : !session.clan->applied.empty() ? "an application waits"
                                                            : "nothing waits  <-- FAILED";
    report("social: asked to join %s: %s", fixture_clan, outcome);
    app.ui->clans_open = false;
    advance(app, 930);
}

// [SECTION] Chat and the invitation (930-939)

void stage_930(Step& s)
{
    if (!s.waited(0.6)) return;
    App& app = s.app;
    app.ui->lobby_tab = 0;
    for (const auto& [id, user] : app.session.lobby_users) {
        // The menu is for another soldier, so the own entry is passed over and the loop stops at
        // the first other one. Alone in the lobby, no menu opens, and stage 931 still takes its
        // screenshot.
        if (id == uint32_t(app.session.own_id)) continue;
        open_soldier_menu(app, id, user.name, user.clan);
        break;
    }
    next_stage(app);
}

void stage_931(Step& s)
{
    if (!s.waited(0.7)) return;
    App& app = s.app;
    UiState& u = *app.ui;
    take_screenshot(app, "S13_soldier_menu");
    // Clears the soldier, name and clan along with the open flag, so nothing of the chosen soldier
    // is left in the menu's state.
    u.soldier_menu_open = false;
    u.soldier_menu_soldier = 0;
    u.soldier_menu_name.clear();
    u.soldier_menu_clan.clear();
    submit_chat_line(app, "/g Autotest reporting in", 0);
    // The clan line is left out for a player without a clan. This is why the check in stage 932
    // prints the clan count but does not depend on it.
    if (in_clan(app.session)) submit_chat_line(app, "/c Evening, all: the self-test is on", 0);
    submit_chat_line(app, std::string("/w ") + fixture_first_account + " thanks for the invite", 0);
    submit_chat_line(app, "hello lobby", 0);
    next_stage(app);
}

void stage_932(Step& s)
{
    // Leaves time for the lines sent in 931 to come back and for other players to be heard before
    // counting.
    if (!s.waited(5.0)) return;
    App& app = s.app;
    int lobby = 0, whisper = 0, clan = 0, global = 0;
    for (const Session::ChatEntry& e : app.session.lobby_chat) {
        const uint8_t scope = e.line.scope;
        // Each comparison adds 0 or 1. A scope outside the four tests, such as 5, is counted
        // nowhere.
        lobby += scope == scope_lobby;
        whisper += scope == scope_whisper;
        clan += scope == scope_clan;
        global += scope >= scope_global;
    }
    // One whisper and two global lines are needed to pass; the lobby and clan counts are printed
    // for information only.
    check(whisper > 0 && global >= 2,
          "social: the lobby's chat holds %d lobby, %d whisper, %d clan, %d global lines", lobby,
          whisper, clan, global);
    take_screenshot(app, "S14_lobby_chat");
    proto::RoomSettings room = room_settings(app, "Autotest social", 1);
    room.goal = 100;
    room.time_limit = 10;
    app.session.create_room(room);
    advance(app, 933);
}

void stage_933(Step& s)
{
    App& app = s.app;
    // The room screen is tested as well as the time, because the room asked for in 932 exists only
    // once the server has answered.
    if (app.screen != Screen::room || !s.waited(1.0)) return;
    app.ui->room_invite_open = true;
    app.ui->invite_code_name = fixture_second_account;
    // Goes to 937 and 938 first, since the invitation has to be answered before the match stages
    // 934 to 936.
    advance(app, 937);
}

void stage_937(Step& s)
{
    if (!s.waited(0.8)) return;
    take_screenshot(s.app, "S15_room_invite");
    s.app.session.room_invite(fixture_second_account);
    // Closed only after the screenshot and the request, leaving the room itself in view for stage
    // 938.
    s.app.ui->room_invite_open = false;
    advance(s.app, 938);
}

// The host is let through without being ready. An empty room also passes, as all_of is true for no
// seats, so stage 938 tests the number of seats separately.
bool all_ready_or_host(const proto::RoomState& room)
{
    return std::all_of(room.seats.begin(), room.seats.end(),
                       [](const proto::SeatInfo& seat) { return seat.ready || seat.host; });
}

void stage_938(Step& s)
{
    App& app = s.app;
    Session& session = app.session;
    if (app.screen != Screen::room) return;
    const size_t members = session.room ? session.room->seats.size() : 0;
    // A count of 2 or more is possible only when session.room is set, so the dereference after it
    // is never reached without a room.
    const bool gathered = members >= 2 && all_ready_or_host(*session.room);
    // With two seats filled and everyone ready, the stage goes on after 4 seconds. Otherwise it
    // stops waiting at 9 seconds and starts the game anyway, reporting a missing guest as a
    // failure. Neither limit is looked at until the room screen is up.
    if (!((s.waited(4.0) && gathered) || s.waited(9.0))) return;
    int global = 0;
    for (const Session::ChatEntry& e : session.room_chat)
        global += e.line.scope >= scope_global;
    report("social: the soldier invited %s; in the room, %d global lines heard%s",
           members >= 2 ? "came" : "did NOT come  <-- FAILED", global,
           global == 0 ? "  <-- FAILED" : "");
    take_screenshot(app, "S15b_room_chat");
    session.start_game();
    advance(app, 934);
}

void stage_934(Step& s)
{
    // The line must be sent from inside the match, so the screen is tested before the pause is.
    if (s.app.screen != Screen::match || !s.waited(2.0)) return;
    submit_chat_line(s.app, "/g in a match now", 2);
    advance(s.app, 935);
}

void stage_935(Step& s)
{
    App& app = s.app;
    const std::string& own = own_code_name(app.session);
    bool heard = false;
    // A line counts only if it is global, comes from someone else, is not older than autotest_time
    // and was heard less than 4 seconds ago. Lines left over from the room therefore do not count,
    // and the screenshot in 936, half a second later, is taken while the line is recent.
    for (const Session::ChatEntry& e : app.session.room_chat)
        heard = heard || (e.line.scope >= scope_global && e.line.sender != own &&
                          e.time >= app.autotest_time && app.frame_time - e.time < 4.0);
    // Moves on as soon as a line is heard; after 12 seconds it reports the failure and still
    // continues.
    if (!heard && !s.waited(12.0)) return;
    report("social: in the match, global chat from the others is %s",
           heard ? "heard" : "NOT heard  <-- FAILED");
    advance(app, 936);
}

void stage_936(Step& s)
{
    if (!s.waited(0.5)) return;
    take_screenshot(s.app, "S16_match_chat");
    s.app.leave_match();
    advance(s.app, 939);
}

void stage_939(Step& s)
{
    if (!s.waited(1.5)) return;
    Session& session = s.app.session;
    // Leaving the match may leave the player in the room, so the room is left before the channel
    // is changed.
    if (session.room) session.leave_room();
    session.enter_channel(channel_clan_war);
    advance(s.app, 940);
}

// [SECTION] Clan War (940-942)

void stage_940(Step& s)
{
    App& app = s.app;
    Session& session = app.session;
    const std::string& clan = session.profile.clan;
    // Both the lobby screen and the channel number are needed, as the lobby may still be showing
    // another channel. This branch is tested before the 10 second limit, so an arrival at 9
    // seconds still passes at once.
    if (app.screen == Screen::lobby && session.channel == channel_clan_war && s.waited(1.5)) {
        report("social: into Clan War (ch 7) as a member of %s",
               clan.empty() ? "no clan  <-- FAILED" : clan.c_str());
        proto::RoomSettings room = room_settings(app, clan + " at home", 0);
        // Set on top of the common settings; stage 941 reads it back from the server's room to
        // confirm a clan match was created.
        room.clan_match = 1;
        session.create_room(room);
        advance(app, 941);
    } else if (s.waited(10.0)) {
        error("social: the Clan War channel never opened  <-- FAILED");
        finish(app);
    }
}

void stage_941(Step& s)
{
    App& app = s.app;
    Session& session = app.session;
    if (app.screen == Screen::room && session.room && s.waited(1.5)) {
        const proto::RoomSettings& room = session.room->settings;
        // Passes only when the room is a clan match and its first name is the player's own clan.
        // An empty second name is printed as "any clan" and is no failure.
        const bool home = room.clan_match && room.clan_names[0] == session.profile.clan;
        report("social: the room there is a %s: %s against %s%s",
               mode_title(room.mode, room.no_sniper, room.clan_match).c_str(),
               room.clan_names[0].c_str(),
               room.clan_names[1].empty() ? "any clan" : room.clan_names[1].c_str(),
               home ? "" : "  <-- FAILED");
        take_screenshot(app, "S17_clan_battle_room");
        app.ui->clans_open = true;
        app.ui->clans_tab = 0;
        // Refreshes the clan state for the card that stage 942 shoots after its 1.2 second wait.
        session.request_clan();
        next_stage(app);
    } else if (s.waited(10.0)) {
        error("social: the Clan Battle room never opened  <-- FAILED");
        finish(app);
    }
}

void stage_942(Step& s)
{
    if (!s.waited(1.2)) return;
    take_screenshot(s.app, "S18_clan_card_battles");
    finish(s.app);
}

} // namespace

// Maps a stage number to its function, and gives null for numbers that belong to no stage here.
// The cases follow the order of the walk, not of the numbers: 906 comes after 961, and 934 after
// 938. A new stage needs a case here and a stage before it that leads to it.
StageCode social_stage(int32_t stage)
{
    switch (stage) {
    case 900: return stage_900;
    case 901: return stage_901;
    case 902: return stage_902;
    case 903: return stage_903;
    case 904: return stage_904;
    case 905: return stage_905;
    case 906: return stage_906;
    case 960: return stage_960;
    case 961: return stage_961;
    case 907: return stage_907;
    case 908: return stage_908;
    case 909: return stage_909;
    case 910: return stage_910;
    case 911: return stage_911;
    case 912: return stage_912;
    case 920: return stage_920;
    case 921: return stage_921;
    case 922: return stage_922;
    case 923: return stage_923;
    case 930: return stage_930;
    case 931: return stage_931;
    case 932: return stage_932;
    case 933: return stage_933;
    case 937: return stage_937;
    case 938: return stage_938;
    case 934: return stage_934;
    case 935: return stage_935;
    case 936: return stage_936;
    case 939: return stage_939;
    case 940: return stage_940;
    case 941: return stage_941;
    case 942: return stage_942;
    default: return nullptr;
    }
}

} // namespace tln::autotest
