// Channels as a joined soldier sees them: the list, entering and leaving one,
// the lobby's rooms and soldiers, and lobby and room chat with its rate
// limit and mute.
//
// Server thread only.
#include <algorithm>
#include <array>

#include "eng/log.h"
#include "eng/text.h"
#include "game/proto/framing.h"
#include "game/proto/lobby.h"
#include "game/proto/server_settings.h"
#include "game/rules/ranks.h"
#include "server/server.h"

namespace tlns {
namespace {

// The figures of an account that decide channel access. The defaults serve a peer with no account:
// lowest rank, zero ratio and no staff rights.
struct Standing {
    int rank = 0;
    float kd = 0;
    bool staff = false;
    bool staff_view = false;
};

Standing standing_of(const Peer& peer)
{
    Standing s;
    const Account* a = peer.account;
    if (!a) return s;
    s.rank = tln::rank_for_xp(a->xp);
    // No deaths count as one, which avoids dividing by zero: 12 kills and 0 deaths give 12.0.
    s.kd = float(a->kills) / float(a->deaths ? a->deaths : 1);
    s.staff = a->global_role != 0 || a->server_role != 0;
    // A higher bar than staff: a server_role of 2 passes a channel's rank limits but does not get
    // the staff view of the list.
    s.staff_view = a->global_role > 1 || a->server_role > 2;
    return s;
}

// Answers the may_enter flag of the channel list. It repeats the rank, clan and staff checks of
// enter_channel, so the two must change together. Capacity is not looked at: a full channel can
// still be marked as enterable.
bool may_enter(const Peer& peer, const tln::ChannelConfig& c)
{
    const Standing s = standing_of(peer);
    if (!s.staff && !c.admits(s.rank, nullptr, s.kd)) return false;
    // Staff get no exemption here; without a clan they are kept out of kind 3 as well.
    if (c.kind == 3 && (!peer.account || peer.account->clan_name.empty())) return false;
    if (c.kind == 7 && !s.staff) return false;
    return true;
}

// Whether a's entry is shown to b.
bool visible(const Peer& a, const Peer& b)
{
    // The block that counts is the one set by a against b. A peer sees himself, peers without an
    // account hide nobody, and a viewer with a role still sees those who blocked him.
    if (&a == &b || !a.account || !b.account) return true;
    const bool b_has_role = b.account->global_role != 0 || b.account->server_role != 0;
    return b_has_role || !a.account->has_blocked(b.account->id);
}

size_t users_in(const std::unordered_map<uint32_t, Peer>& peers, uint8_t channel)
{
    size_t n = 0;
    for (const auto& [id, p] : peers)
        if (p.channel == channel) ++n;
    return n;
}

} // namespace

// A peer without an account yields just the link id and room, with the other fields at their
// defaults.
tln::proto::LobbyUser Server::lobby_user(const Peer& peer) const
{
    tln::proto::LobbyUser u;
    u.id = peer.link_id;
    u.room = peer.room;
    if (const Account* a = peer.account) {
        u.name = a->code_name;
        u.xp = a->shown_xp(now());
        u.clan = a->clan_name;
        u.name_colour = a->name_colour;
        u.clan_colour = a->clan_colour;
    }
    return u;
}

tln::proto::RoomSummary Server::room_summary(const Room& room) const
{
    tln::proto::RoomSummary r;
    const tln::proto::RoomSettings& s = room.settings;
    r.number = room.number;
    r.name = s.name;
    r.mode = s.mode;
    r.map = s.map;
    // The host is looked up by link and may have gone or have no account; the host name then keeps
    // its default.
    auto host = peers.find(room.host);
    if (host != peers.end() && host->second.account) r.host = host->second.account->code_name;
    r.players = uint8_t(std::min<size_t>(room.seats.size(), 255));
    r.max_players = s.max_players;
    r.playing = room.phase;
    // Lobby viewers learn that a password exists, never the password itself.
    r.locked = s.password.empty() ? 0 : 1;
    r.join_in_progress = s.join_in_progress;
    r.observers = s.observers;
    r.night = s.night;
    r.no_sniper = s.no_sniper;
    r.clan_match = s.clan_match;
    r.clan_names[0] = s.clan_names[0];
    r.clan_names[1] = s.clan_names[1];
    return r;
}

void Server::send_lobby(const Peer& peer)
{
    tln::proto::LobbyState state;
    for (const auto& [number, room] : rooms)
        if (room->channel == peer.channel) state.rooms.push_back(room_summary(*room));
    for (const auto& [id, other] : peers) {
        // Listed are peers of the same channel in state 5 with a named account, the receiver
        // included. The visibility test asks whether the other one's entry may be shown to this
        // peer.
        if (other.channel != peer.channel || other.state != 5 || !other.account ||
            other.account->code_name.empty() || !visible(other, peer))
            continue;
        state.users.push_back(lobby_user(other));
    }
    // A full channel's lists can pass one message's limit: the rest follows.
    for (eng::net::Bytes& part : tln::proto::encode_lobby_state_parts(state))
        host.send(peer.link_id, std::move(part), true);
}

// Call this after peer.channel is set, since that picks the receivers. The peer himself is left
// out, as are those he has blocked, unless they hold a role.
void Server::announce_lobby_user(const Peer& peer)
{
    const eng::net::Bytes bytes = tln::proto::encode_lobby_user(lobby_user(peer));
    for (const auto& [id, other] : peers)
        if (id != peer.link_id && other.channel == peer.channel && visible(peer, other))
            host.send(id, bytes, true);
}

void Server::remove_room(uint16_t number)
{
    auto it = rooms.find(number);
    if (it == rooms.end()) return;
    // Copied before the erase, which invalidates the iterator it is read through.
    const uint8_t channel = it->second->channel;
    rooms.erase(it);
    // A room of no channel (the server's own) is in nobody's lobby.
    if (channel == 0) return;
    const eng::net::Bytes bytes = tln::proto::encode_room_removed(number);
    for (const auto& [id, p] : peers)
        if (p.channel == channel) host.send(id, bytes, true);
}

// Returns the number of the new room, or 0 when the settings do not normalise or no map can be
// picked.
uint16_t Server::start_server_room(tln::proto::RoomSettings settings)
{
    if (!settings.normalise()) return 0;
    uint64_t seed = uint64_t(clock * 1000.0) ^ 0xB075u;
    // The mix above gives zero when the scaled clock equals 0xB075, which is 45173, so a fixed
    // nonzero seed takes its place.
    if (seed == 0) seed = 0x9E3779B97F4A7C15ull;
    static const std::vector<std::string> any_map;
    const std::string map = maps.pick_map(settings.mode, settings.map, seed, games, any_map);
    if (map.empty()) return 0;
    // The lowest unused number is taken: with rooms 1, 2 and 4 the new one is 3. Starting at 1
    // keeps 0 free to mean failure.
    uint16_t number = 1;
    while (rooms.count(number)) ++number;
    auto room = std::make_unique<Room>();
    room->number = number;
    room->settings = std::move(settings);
    // Taken before the pointer is moved into the map, which leaves the local one empty. The room
    // itself stays where it is on the heap, so the reference remains valid.
    Room& made = *room;
    rooms[number] = std::move(room);
    start_room_match(made, map);
    return number;
}

std::pair<Room*, bool> Server::room_with_match(uint16_t number)
{
    Room* room = find_room(number);
    // The flag is false for an unknown number too, so callers need not test the pointer before
    // reading it.
    return {room, room && room->match};
}

void Server::send_to_room(const Room& room, const eng::net::Bytes& bytes, bool reliable,
                          uint32_t except)
{
    for (const Room::Seat& seat : room.seats)
        if (seat.link_id != except) host.send(seat.link_id, bytes, reliable);
}

void Server::send_games_state(const Peer& peer)
{
    // A server_role of 2 is enough here, while editing the channel list in send_channel_list asks
    // for more than 2.
    const bool may_edit =
        peer.account && (peer.account->global_role > 1 || peer.account->server_role > 1);
    host.send(peer.link_id, tln::proto::encode_games_state(games, may_edit), true);
}

bool Server::is_muted(Account& account)
{
    // A negative time would wrap to a huge unsigned value and make every mute look expired, so it
    // is raised to 0.
    const uint64_t t = uint64_t(std::max<int64_t>(now(), 0));
    if (account.central_muted_until > t) return true;
    if (account.muted_until == 0) return false;
    if (account.muted_until > t) return true;
    // An expired mute is cleared the first time it is looked at, and the account is marked as
    // changed. The central mute is compared but never cleared here.
    account.muted_until = 0;
    accounts.mark_changed(account.id);
    return false;
}

// Entries of limit_texts match channels by position, so the caller must build them from the list
// in its present order. Channels beyond the end of the span get their text worked out here.
void Server::send_channel_list(const Peer& peer, std::span<const std::string> limit_texts)
{
    const Standing viewer = standing_of(peer);
    tln::proto::ChannelList list;
    list.server_name = options.name;
    list.revision = channels_revision;
    list.may_edit = viewer.staff_view ? 1 : 0;
    // One pass over the peers, not one for each channel: an edit sends this
    // list to every joined soldier at once.
    std::array<size_t, 256> users{};
    // The index is a one-byte channel number, so 256 counters cover every value. Counter 0
    // collects the peers in no channel.
    for (const auto& [id, p] : peers) ++users[p.channel];
    for (size_t i = 0; i < channels.size(); ++i) {
        const tln::ChannelConfig& c = channels[i];
        tln::proto::ChannelInfo info;
        info.id = c.id;
        info.name = c.name;
        info.kind = c.kind;
        info.limit_text = i < limit_texts.size() ? limit_texts[i] : c.limit_text();
        // The message field is a signed 16-bit number, so larger counts are held at 32767 instead
        // of turning negative.
        info.players = int16_t(std::min<size_t>(users[c.id], 32767));
        info.capacity = int16_t(std::min<int>(c.capacity, 32767));
        info.may_enter = may_enter(peer, c) ? 1 : 0;
        // A hidden channel is still listed for those who may enter it and for viewers with the
        // staff view. The index i moves on regardless, which keeps limit_texts in step.
        if (!info.may_enter && !viewer.staff_view && c.hidden) continue;
        info.min_rank = uint8_t(c.min_rank);
        info.max_rank = uint8_t(c.max_rank);
        info.min_kd = c.min_kd;
        info.modes = c.modes;
        info.hidden = c.hidden;
        info.order = c.order;
        if (viewer.staff_view) info.maps = c.maps;
        list.channels.push_back(std::move(info));
    }
    host.send(peer.link_id, tln::proto::encode_channel_list(list), true);
    send_games_state(peer);
}

// Every refusal comes before anything is changed, so a soldier who is turned away keeps his room
// and channel. An unknown number is ignored without a notice.
void Server::enter_channel(Peer& peer, uint8_t number)
{
    const tln::ChannelConfig* c = find_channel(number);
    if (!c) return;
    const Standing s = standing_of(peer);
    std::string refusal;
    if (!s.staff && !c->admits(s.rank, &refusal, s.kd)) {
        notice(peer.link_id, 2, refusal);
        return;
    }
    if (c->kind == 3 && (!peer.account || peer.account->clan_name.empty())) {
        notice(peer.link_id, 2, "Only clan members are allowed to enter.");
        return;
    }
    if (c->kind == 7 && !s.staff) {
        notice(peer.link_id, 2, "That channel is for the server's staff.");
        return;
    }
    // Someone already in the channel takes no new place, so he can return to a full one from a
    // room. Staff may go over the capacity.
    if (peer.channel != number && users_in(peers, number) >= c->capacity && !s.staff) {
        notice(peer.link_id, 2, c->name + " is full.");
        return;
    }
    const std::string name = c->name; // the record may move while the room is left
    // The room is left while peer.channel still names the old channel. From here on c must not be
    // used.
    if (peer.room) leave_room(peer, "");
    if (peer.channel == number) {
        // Back in the lobby of his own channel: the others saw nothing change.
        host.send(peer.link_id, tln::proto::encode_channel_joined({number, name}), true);
        send_lobby(peer);
        return;
    }
    if (peer.channel) leave_channel(peer);
    peer.channel = number;
    host.send(peer.link_id, tln::proto::encode_channel_joined({number, name}), true);
    send_lobby(peer);
    announce_lobby_user(peer);
}

// Tells the others in the channel, but does not touch the room: callers deal with that first.
// Calling it for a peer in no channel does nothing.
void Server::leave_channel(Peer& peer)
{
    if (!peer.channel) return;
    const uint8_t was = peer.channel;
    peer.channel = 0;
    const eng::net::Bytes bytes = tln::proto::encode_lobby_user_left(peer.link_id);
    for (const auto& [id, other] : peers)
        if (id != peer.link_id && other.channel == was) host.send(id, bytes, true);
}

void Server::lobby_chat(Peer& peer, const tln::proto::Chat& chat, double now_clock)
{
    const double elapsed = now_clock - peer.last_chat_at;
    // More than three seconds of quiet starts a new burst, with this line as its first.
    if (elapsed > 3.0) {
        peer.chat_burst = 1;
    } else {
        const int32_t previous = peer.chat_burst;
        peer.chat_burst = previous + 1;
        // Six quick lines pass and the seventh is refused if it comes within a second of the last
        // accepted one. A refused line does not move last_chat_at, so repeated attempts do not
        // lengthen the wait.
        if (elapsed < 1.0 && previous >= 6) {
            notice(peer.link_id, 2, "Slow down: you are chatting too fast.");
            return;
        }
    }
    peer.last_chat_at = now_clock;

    // Cleaned text can be empty, and such a line is dropped, though it has already counted towards
    // the burst.
    const std::string text = eng::clean_text(chat.text, tln::proto::chat_text_max);
    if (text.empty()) return;
    if (peer.account && is_muted(*peer.account)) {
        const int64_t until =
            int64_t(std::max(peer.account->central_muted_until, peer.account->muted_until));
        // Rounded up to whole minutes: 61 seconds left give (61 + 59) / 60 = 2. The notice never
        // says less than 1.
        const int64_t minutes = std::max<int64_t>((until - now() + 59) / 60, 1);
        notice(peer.link_id, 2,
               "You are muted for another " + std::to_string(minutes) + " minute(s).");
        return;
    }
    if (chat.scope == uint8_t(tln::proto::ChatScope::whisper) ||
        chat.scope == uint8_t(tln::proto::ChatScope::clan)) {
        notice(peer.link_id, 0, "Whispers and clan chat go through Quillon, not this server.");
        return;
    }
    tln::proto::ChatLine line;
    line.scope = chat.scope;
    line.sender = peer.account ? peer.account->code_name : std::string();
    // Team 2 is used for a sender without a seat; a seat found below replaces it.
    line.team = 2;
    line.text = text;
    line.role = peer.account ? peer.account->staff_rank() : 0;
    if (chat.scope == uint8_t(tln::proto::ChatScope::global)) {
        global_chat(peer, line, now_clock);
        return;
    }
    if (Room* room = peer.room ? find_room(peer.room) : nullptr) {
        const Room::Seat* own = room->find_seat(peer.link_id);
        if (own) line.team = own->team;
        const eng::net::Bytes bytes = tln::proto::encode_chat_line(line);
        const bool team_only = chat.scope == uint8_t(tln::proto::ChatScope::team);
        // Seats include the sender's own, so he gets his line back from the server. Team chat
        // reaches the seats whose team equals the one on the line.
        for (const Room::Seat& seat : room->seats)
            if (!team_only || seat.team == line.team) host.send(seat.link_id, bytes, true);
        return;
    }
    if (!peer.channel) return;
    // Outside a room there are no teams, so whatever scope was asked for, the line goes out as
    // plain lobby chat. Members of the channel who are in a room do not get it.
    line.scope = 0;
    const eng::net::Bytes bytes = tln::proto::encode_chat_line(line);
    for (const auto& [id, other] : peers)
        if (other.channel == peer.channel && other.room == 0) host.send(id, bytes, true);
}

void Server::on_lobby_message(Peer& peer, uint8_t id, const eng::net::Bytes& message)
{
    using tln::proto::Msg;
    switch (Msg(id)) {
    case Msg::ListChannels:
        send_channel_list(peer);
        break;
    case Msg::JoinChannel:
        // The channel number is the second byte. Any other length is dropped, which also keeps the
        // read of message[1] within bounds.
        if (message.size() == 2) enter_channel(peer, message[1]);
        break;
    case Msg::LeaveChannel:
        // The room goes first, because leave_channel clears the channel but not the room.
        if (peer.room) leave_room(peer, "");
        leave_channel(peer);
        send_channel_list(peer);
        break;
    case Msg::Chat: {
        tln::proto::Chat chat;
        if (tln::proto::decode_chat(message, chat)) lobby_chat(peer, chat, clock);
        break;
    }
    default:
        break;
    }
}

} // namespace tlns
