// The requests screens, the self-test and the match world send to the
// joined game server: each builds one message and queues it reliably on the
// link; a link that takes nothing (no connection open or opening) drops it,
// and the sender does nothing more. The answers come back as lobby messages.
#include "client/session/session.h"
#include "game/proto/content.h"
#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/proto/server_settings.h"
#include "game/proto/shop.h"
#include "game/proto/staff.h"

namespace tln {

namespace {

// The match number matters only for requests that name a recording; the others leave it at 0.
proto::Bytes request_of(proto::RequestOp op, uint32_t match = 0)
{
    proto::Request request;
    request.op = uint8_t(op);
    request.match = match;
    return proto::encode_request(request);
}

} // namespace

// [SECTION] Channels and rooms

bool Session::request_channels()
{
    return send(proto::encode_empty(proto::Msg::ListChannels));
}

// Nothing changes in the session yet: the channel and its cleared lists come with the server's
// ChannelJoined.
bool Session::enter_channel(uint8_t number)
{
    return send(proto::encode_byte_request(proto::Msg::JoinChannel, number));
}

bool Session::leave_channel()
{
    const bool sent = send(proto::encode_empty(proto::Msg::LeaveChannel));
    // Forgotten at once: the lobby list must not show the old channel's
    // rooms while the answer is on its way.
    channel = 0;
    // Done whatever send returned, so the lists are empty even when the message was dropped. The
    // lobby chat stays until the next ChannelJoined clears it.
    rooms.clear();
    lobby_users.clear();
    return sent;
}

bool Session::create_room(const proto::RoomSettings& settings)
{
    return send(proto::encode_create_room(settings));
}

// The flag travels as the message's watch field. The room itself is set only when a RoomState
// arrives.
bool Session::join_room(uint16_t number, const std::string& password, uint8_t flag)
{
    proto::JoinRoom join;
    join.room = number;
    join.password = password;
    join.watch = flag;
    return send(proto::encode_join_room(join));
}

bool Session::quick_join()
{
    return send(proto::encode_empty(proto::Msg::QuickJoin));
}

// Unlike leave_channel, this keeps the room until the server's RoomLeft, which also clears the
// match and gives the reason.
bool Session::leave_room()
{
    return send(proto::encode_empty(proto::Msg::LeaveRoom));
}

bool Session::change_room(const proto::RoomSettings& settings)
{
    return send(proto::encode_change_room(settings));
}

// The session's copy of the seat is not changed here; it follows with the next RoomState, as it
// does for set_ready.
bool Session::choose_team(uint8_t team)
{
    return send(proto::encode_byte_request(proto::Msg::SetTeam, team));
}

bool Session::set_ready(uint8_t ready)
{
    return send(proto::encode_byte_request(proto::Msg::SetReady, ready));
}

bool Session::kick_from_room(uint32_t id)
{
    return send(proto::encode_kick_player(id));
}

bool Session::start_game()
{
    return send(proto::encode_empty(proto::Msg::StartMatch));
}

bool Session::send_load_done()
{
    return send(proto::encode_empty(proto::Msg::LoadDone));
}

bool Session::leave_match()
{
    return send(proto::encode_empty(proto::Msg::LeaveMatch));
}

// Only sends the answer; the entry in room_invitations is left in place for the caller to deal
// with.
bool Session::answer_room_invite(uint16_t number, bool accept)
{
    proto::RoomInviteAnswer answer;
    answer.room = number;
    answer.accept = accept ? 1 : 0;
    return send(proto::encode_room_invite_answer(answer));
}

bool Session::set_chat_prefs(bool global)
{
    // Stored before sending, so the choice is kept even when there is no joined server, and goes
    // out with the next send_chat_prefs.
    global_chat = global ? 1 : 0;
    return send_chat_prefs();
}

bool Session::send_chat_prefs()
{
    // The message carries both preferences at once, with their current values. Before the join is
    // complete nothing is sent and the answer is false.
    if (state != joined) return false;
    proto::ChatPrefs prefs;
    prefs.global_chat = global_chat;
    prefs.room_invites = accept_room_invites;
    return send(proto::encode_chat_prefs(prefs));
}

// [SECTION] Reports and votes

bool Session::report_player(uint32_t target, const std::string& name, uint8_t reason,
                            const std::string& note)
{
    proto::ReportPlayer report;
    report.target = target;
    report.name = name;
    report.reason = reason;
    report.note = note;
    return send(proto::encode_report_player(report));
}

bool Session::call_vote(uint32_t id)
{
    return send(proto::encode_call_vote(id));
}

// The local change follows even if the message was dropped; the next VoteState overwrites it
// either way.
bool Session::cast_vote(uint8_t choice)
{
    const bool sent = send(proto::encode_byte_request(proto::Msg::CastVote, choice));
    // The banner stops offering the choice before the server's next state.
    if (vote) vote->may_vote = 0;
    return sent;
}

// [SECTION] Staff

bool Session::staff_list_reports(uint8_t which)
{
    return send(proto::encode_staff_list_reports(which != 0));
}

bool Session::staff_resolve_report(uint32_t id, uint8_t action)
{
    proto::StaffResolveReport resolve;
    resolve.report = id;
    resolve.action = action;
    return send(proto::encode_staff_resolve_report(resolve));
}

// The value travels as seconds and the flag as role. Both are plain integers, so swapped arguments
// would compile without an error.
bool Session::staff_action(const std::string& name, uint8_t op, uint32_t value, uint8_t flag,
                           const std::string& reason)
{
    proto::StaffAction action;
    action.target = name;
    action.op = op;
    action.seconds = value;
    action.role = flag;
    action.reason = reason;
    return send(proto::encode_staff_action(action));
}

bool Session::staff_find_account(const std::string& text)
{
    return send(proto::encode_staff_find_account(text));
}

// Value and text are both sent whatever the field is.
bool Session::staff_edit_account(const std::string& name, uint8_t field, uint32_t value,
                                 const std::string& text)
{
    proto::StaffEditAccount edit;
    edit.target = name;
    edit.field = field;
    edit.value = value;
    edit.text = text;
    return send(proto::encode_staff_edit_account(edit));
}

bool Session::staff_list_recordings()
{
    return send(proto::encode_staff_list_recordings());
}

bool Session::edit_channel(uint8_t op, const proto::ChannelInfo& info)
{
    proto::ChannelEdit edit;
    edit.op = op;
    edit.channel = info;
    // The server applies an edit made from its current list only.
    edit.revision = uint32_t(channel_rev);
    return send(proto::encode_channel_edit(edit));
}

bool Session::edit_motd(const std::string& text)
{
    return send(proto::encode_motd_edit(text));
}

bool Session::edit_games(const GamesConfig& games)
{
    return send(proto::encode_games_edit(games));
}

// [SECTION] Recordings and the server's shop

void Session::reset_replay(uint32_t match)
{
    replay_active = true;
    replay_total = 0;
    replay_received = 0;
    release_replay_bytes();
    replay_error.clear();
    replay_done = false;
    replay_match = match;
    // Progress is counted from this request, so the time since an earlier download does not weigh
    // on the new one.
    replay_progress_at = now;
}

void Session::release_replay_bytes()
{
    // The last recording's bytes may run to hundreds of megabytes.
    replay_bytes.clear();
    // clear alone keeps the capacity; this asks the vector to give the memory back.
    replay_bytes.shrink_to_fit();
}

// The first error stays, and a finished download cannot fail any more. The text must not be empty,
// since an empty replay_error means no failure. Parts that still arrive are then refused by
// on_replay_chunk.
void Session::fail_replay(const char* text)
{
    if (!replay_active || replay_done || !replay_error.empty()) return;
    replay_error = text;
    release_replay_bytes();
}

bool Session::request_replay(uint32_t match)
{
    // The earlier download is dropped even if the request cannot be sent. request_recording uses
    // the same fields, so starting either one ends the other.
    reset_replay(match);
    return send(proto::encode_staff_request_replay(match));
}

bool Session::request_server_shop()
{
    return send(request_of(proto::RequestOp::shop));
}

bool Session::request_recordings()
{
    return send(request_of(proto::RequestOp::recordings));
}

bool Session::request_recording(uint32_t match)
{
    reset_replay(match);
    return send(request_of(proto::RequestOp::recording, match));
}

// server_shop is not touched, so shop_config keeps giving the old shop until the server sends its
// new state.
bool Session::save_server_shop(const ShopConfig& config)
{
    return send(proto::encode_staff_shop_save(config));
}

// The caller decides whether a lost message is sent again.
bool Session::send_cannon_use(const proto::CannonUse& use, bool reliable)
{
    return send(proto::encode_cannon_use(use), reliable);
}

bool Session::send_use_skill(uint8_t skill, eng::Vec3 direction, bool reliable)
{
    // The braces fill the message's fields by position, so skill and direction must stay in the
    // order the type declares them.
    return send(proto::encode_use_skill({skill, direction}), reliable);
}

bool Session::send_mode_byte(proto::Msg id, uint8_t value)
{
    return send(proto::encode_byte_request(id, value));
}

bool Session::send_input(const proto::Input& input)
{
    // Sent unreliably: a lost input is not sent again, and the next one takes its place.
    return send(proto::encode_input(input), false);
}

bool Session::send_throw(const proto::Throw& thrown)
{
    return send(proto::encode_throw(thrown));
}

bool Session::send_radio(uint8_t group, uint8_t line)
{
    // Group and line are both bytes filled in by position; swapped, they would still compile and
    // name another radio line.
    return send(proto::encode_radio({group, line}));
}

bool Session::send_spray(const proto::Spray& spray)
{
    return send(proto::encode_spray(spray), true);
}

bool Session::send_shoot(const proto::Shoot& shoot)
{
    return send(proto::encode_shoot(shoot), true);
}

bool Session::send_drop_weapon(const proto::DropWeapon& drop)
{
    return send(proto::encode_drop_weapon(drop), true);
}

bool Session::send_pick_up_weapon(const proto::PickUpWeapon& pick)
{
    return send(proto::encode_pick_up_weapon(pick), true);
}

} // namespace tln
