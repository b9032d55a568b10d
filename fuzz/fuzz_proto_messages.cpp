// The joining, lobby, room, chat, server-settings, match, round, score and
// mode decoders over outside bytes: the input is one whole message (its id
// byte, then a body), handed to the decoder of that id. A message that
// decodes must encode again to bytes that decode to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/proto/server_settings.h"

namespace {

using namespace tln::proto;
using Span = std::span<const uint8_t>;

// Decodes, and for an accepted message checks encode(decode(encode(r))) ==
// encode(r), which holds for every record once its writer has cut it.
template <class T, class Decode, class Encode>
void check(Span m, Decode decode, Encode encode) {
    // Value-initialised, so both records start from the same defaults and a member the decoder
    // leaves alone is never read uninitialised.
    T first{};
    // A refusal is a valid outcome for outside bytes and ends the check.
    if (!decode(m, first)) return;
    // The input is not compared with this encoding, because the writer may cut what it was given.
    // From here on only the writer's own output is judged.
    const Bytes once = encode(first);
    T second{};
    // Whatever the writer produces, its decoder must accept; a refusal here means the two disagree
    // about the layout or a limit.
    if (!decode(Span(once), second)) std::abort();
    // Comparing bytes means T needs no equality operator. It also shows fields read in the wrong
    // order: if the writer puts a before b but the decoder reads b first, body 1 2 gives a=2, b=1,
    // is written as 2 1, and the second pass writes 1 2.
    if (encode(second) != once) std::abort();
}

// Needs at least the id byte, which the caller ensures. The decoders get the whole message with
// that byte still in front.
void run(Span m) {
    const Msg id = Msg(m[0]);
    switch (id) {
    // The record type is spelled out in each call because check cannot deduce T: it appears in
    // none of the parameter types.
    case Msg::Hello: return check<Hello>(m, decode_hello, encode_hello);
    case Msg::ServerInfo: return check<ServerInfo>(m, decode_server_info, encode_server_info);
    case Msg::Join: return check<Join>(m, decode_join, encode_join);
    // A body of a single text needs no struct; the string itself is the record.
    case Msg::Ready: return check<std::string>(m, decode_ready, [](const std::string& s) { return encode_ready(s); });
    // Likewise a lone number: T is the plain integer and starts at 0.
    case Msg::Refresh: return check<uint32_t>(m, decode_refresh, encode_refresh);
    case Msg::Welcome: return check<Welcome>(m, decode_welcome, encode_welcome);
    case Msg::Refused:
        return check<std::string>(m, decode_refused, [](const std::string& s) { return encode_refused(s); });
    case Msg::Notice: return check<Notice>(m, decode_notice, encode_notice);
    case Msg::Profile: return check<Profile>(m, decode_profile, encode_profile);
    case Msg::Inventory: return check<Inventory>(m, decode_inventory, encode_inventory);

    // These ids carry no record, so there is nothing to encode again and only the decoder's answer
    // is checked.
    case Msg::ListChannels:
    case Msg::LeaveChannel:
    case Msg::QuickJoin:
    case Msg::LeaveRoom:
    case Msg::StartMatch:
        // The id comes from m[0] and so matches. Bytes after it may be anything, and the check
        // still demands success: an id followed by three stray bytes must be accepted as well.
        if (!decode_empty(m, id)) std::abort();
        return;
    // Requests with one byte of body share a decoder and an encoder that take the id as an
    // argument. The lambdas capture it, giving check the two-argument decoder and one-argument
    // encoder it calls.
    case Msg::JoinChannel:
    case Msg::SetTeam:
    case Msg::SetReady:
        return check<uint8_t>(
            m, [id](Span s, uint8_t& v) { return decode_byte_request(s, id, v); },
            [id](uint8_t v) { return encode_byte_request(id, v); });
    case Msg::KickPlayer: return check<uint32_t>(m, decode_kick_player, encode_kick_player);
    case Msg::ChatPrefs: return check<ChatPrefs>(m, decode_chat_prefs, encode_chat_prefs);
    case Msg::Chat: return check<Chat>(m, decode_chat, encode_chat);
    // Creating and changing a room use the same record but separate decoders and encoders, so each
    // pair is checked under its own id.
    case Msg::CreateRoom: return check<RoomSettings>(m, decode_create_room, encode_create_room);
    case Msg::ChangeRoom: return check<RoomSettings>(m, decode_change_room, encode_change_room);
    case Msg::JoinRoom: return check<JoinRoom>(m, decode_join_room, encode_join_room);
    case Msg::SetLoadout: return check<SetLoadout>(m, decode_set_loadout, encode_set_loadout);
    case Msg::Equip: return check<Equip>(m, decode_equip, encode_equip);
    case Msg::RoomInvite:
        return check<std::string>(m, decode_room_invite, [](const std::string& s) { return encode_room_invite(s); });
    case Msg::RoomInviteAnswer:
        return check<RoomInviteAnswer>(m, decode_room_invite_answer, encode_room_invite_answer);

    case Msg::ChannelJoined: return check<ChannelJoined>(m, decode_channel_joined, encode_channel_joined);
    case Msg::LobbyState: return check<LobbyState>(m, decode_lobby_state, encode_lobby_state);
    case Msg::RoomSummary: return check<RoomSummary>(m, decode_room_summary, encode_room_summary);
    case Msg::RoomRemoved: return check<uint16_t>(m, decode_room_removed, encode_room_removed);
    case Msg::LobbyUser: return check<LobbyUser>(m, decode_lobby_user, encode_lobby_user);
    case Msg::LobbyUserLeft: return check<uint32_t>(m, decode_lobby_user_left, encode_lobby_user_left);
    case Msg::ChatLine: return check<ChatLine>(m, decode_chat_line, encode_chat_line);
    case Msg::RoomState: return check<RoomState>(m, decode_room_state, encode_room_state);
    case Msg::RoomLeft:
        return check<std::string>(m, decode_room_left, [](const std::string& s) { return encode_room_left(s); });
    case Msg::RoomInvited: return check<RoomInvited>(m, decode_room_invited, encode_room_invited);

    case Msg::ChannelList: return check<ChannelList>(m, decode_channel_list, encode_channel_list);
    case Msg::ChannelEdit: return check<ChannelEdit>(m, decode_channel_edit, encode_channel_edit);
    case Msg::MotdEdit:
        return check<std::string>(m, decode_motd_edit, [](const std::string& s) { return encode_motd_edit(s); });
    // This record lives in tln rather than tln::proto, so the using directive alone would not name
    // it.
    case Msg::GamesEdit: return check<tln::GamesConfig>(m, decode_games_edit, encode_games_edit);
    case Msg::GamesState:
        // The encoder takes the config and the right to edit separately, so the record is unpacked
        // here. A may_edit of 7 would be passed as true, just like 1; since check compares
        // encodings rather than records, that does not count as a difference.
        return check<GamesState>(m, decode_games_state,
                                 [](const GamesState& s) { return encode_games_state(s.config, s.may_edit != 0); });

    // No record here either: as with the empty lobby requests, any bytes after the id must be
    // tolerated.
    case Msg::LoadDone:
    case Msg::LeaveMatch:
    case Msg::MatchBegin:
        if (!decode_empty(m, id)) std::abort();
        return;
    // One byte of body again, with the id captured for the shared functions.
    case Msg::CastVote:
    case Msg::PickClass:
    case Msg::UseHorrorItem:
        return check<uint8_t>(
            m, [id](Span s, uint8_t& v) { return decode_byte_request(s, id, v); },
            [id](uint8_t v) { return encode_byte_request(id, v); });
    case Msg::Input: return check<Input>(m, decode_input, encode_input);
    case Msg::Shoot: return check<Shoot>(m, decode_shoot, encode_shoot);
    case Msg::Throw: return check<Throw>(m, decode_throw, encode_throw);
    case Msg::Spray: return check<Spray>(m, decode_spray, encode_spray);
    case Msg::CannonUse: return check<CannonUse>(m, decode_cannon_use, encode_cannon_use);
    case Msg::DropWeapon: return check<DropWeapon>(m, decode_drop_weapon, encode_drop_weapon);
    case Msg::PickUpWeapon: return check<PickUpWeapon>(m, decode_pick_up_weapon, encode_pick_up_weapon);
    case Msg::Radio: return check<Radio>(m, decode_radio, encode_radio);
    case Msg::CallVote: return check<uint32_t>(m, decode_call_vote, encode_call_vote);
    case Msg::UseSkill: return check<UseSkill>(m, decode_use_skill, encode_use_skill);

    // The names of this pair differ, but they must still be inverses: the reader has to accept
    // what encode_match_load writes from a MatchSetup.
    case Msg::MatchLoad: return check<MatchSetup>(m, read_match_setup, encode_match_load);
    case Msg::Snapshot: return check<Snapshot>(m, decode_snapshot, encode_snapshot);
    case Msg::Spawn: return check<Spawn>(m, decode_spawn, encode_spawn);
    case Msg::Damage: return check<Damage>(m, decode_damage, encode_damage);
    case Msg::Kill: return check<Kill>(m, decode_kill, encode_kill);
    case Msg::ShotFx: return check<ShotFx>(m, decode_shot_fx, encode_shot_fx);
    case Msg::GrenadeFx: return check<GrenadeFx>(m, decode_grenade_fx, encode_grenade_fx);
    case Msg::RadioFx: return check<RadioFx>(m, decode_radio_fx, encode_radio_fx);
    case Msg::SprayFx: return check<SprayFx>(m, decode_spray_fx, encode_spray_fx);
    case Msg::Rearm: return check<Rearm>(m, decode_rearm, encode_rearm);
    case Msg::HorrorItemUsed: return check<HorrorItemUsed>(m, decode_horror_item_used, encode_horror_item_used);
    case Msg::CannonFx: return check<CannonFx>(m, decode_cannon_fx, encode_cannon_fx);

    case Msg::RoundStart: return check<RoundStart>(m, decode_round_start, encode_round_start);
    case Msg::RoundEnd: return check<RoundEnd>(m, decode_round_end, encode_round_end);
    case Msg::Score: return check<Score>(m, decode_score, encode_score);
    case Msg::MatchOver: return check<MatchOver>(m, decode_match_over, encode_match_over);
    case Msg::MatchRewards: return check<MatchRewards>(m, decode_match_rewards, encode_match_rewards);
    case Msg::SpecialPoint: return check<SpecialPoint>(m, decode_special_point, encode_special_point);
    case Msg::ModeState: return check<ModeState>(m, decode_mode_state, encode_mode_state);
    case Msg::ModeEvent: return check<ModeEvent>(m, decode_mode_event, encode_mode_event);
    case Msg::VoteState: return check<VoteState>(m, decode_vote_state, encode_vote_state);
    // An id byte without a case is ignored and is not a failure. A new message therefore goes
    // unchecked until it gets a case above.
    default: return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no id byte for run to read.
    if (size == 0) return 0;
    run(Span(data, size));
    return 0;
}
