// Rooms: made, joined and left, with the host handed over and clan sides
// settled.
//
// Server thread only.
#include <algorithm>
#include <cmath>

#include "eng/log.h"
#include "eng/text.h"
#include "game/proto/framing.h"
#include "game/proto/lobby.h"
#include "game/rules/modes.h"
#include "server/match/match.h"
#include "server/server.h"

namespace tlns {
namespace {

// Tells whether seats stand on red and blue or on no team. It reads the room's current settings,
// so change_room has to ask before it stores the new ones.
bool team_mode(const Room& room) { return tln::mode_info(room.settings.mode).teams != 0; }

bool has_role(const Account* a) { return a && (a->global_role != 0 || a->server_role != 0); }

// Observers don't count against the player limit when one of them asks to play: 8 seats with 2
// observers give 6.
size_t playing_seats(const Room& room)
{
    return room.seats.size() - room.count_team(3);
}

} // namespace

size_t Room::count_team(uint8_t team) const
{
    size_t n = 0;
    for (const Seat& s : seats)
        if (s.team == team) ++n;
    return n;
}

// Tries the slots upwards from 0, so with 0, 1 and 3 held by others the seat gets 2. The seat is
// told from the others by its address: pass the element of seats itself, not a copy.
bool Room::place_in_team(Seat& seat, uint8_t team)
{
    const int slots = team == 2 ? 16 : 8;
    for (int i = 0; i < slots; ++i) {
        bool taken = false;
        // Without the address test a new seat could block itself, since join_room appends it with
        // its team set and slot 0.
        for (const Seat& other : seats)
            taken |= &other != &seat && other.team == team && other.slot == i;
        if (!taken) {
            seat.team = team;
            seat.slot = uint8_t(i);
            return true;
        }
    }
    return false;
}

// Keeps red the side that is held while a clan room waits. An emptied blue side loses its name,
// which opens it to another clan; if red is empty and blue isn't, blue moves over. With red "A"
// gone and two of "B" on blue, the names become "B" and "", and both seats change from 1 to 0.
void Room::settle_clan_sides()
{
    if (!settings.clan_match || phase != 0) return;
    if (count_team(1) == 0) settings.clan_names[1].clear();
    if (count_team(0) == 0 && count_team(1) > 0) {
        settings.clan_names[0] = settings.clan_names[1];
        settings.clan_names[1].clear();
        // Slots can stay as they are: red is empty here, and the blue slots already differ from
        // each other.
        for (Seat& s : seats)
            if (s.team == 1) s.team = 0;
    }
}

// Takes the lowest number not in use, from 1 because a peer's room 0 means no room: with 1, 2 and
// 4 open the new one is 3. The settings are stored as given, so the caller checks them first.
Room& Server::make_room(Peer& peer, const tln::proto::RoomSettings& settings)
{
    uint16_t number = 1;
    while (rooms.count(number)) ++number;
    auto room = std::make_unique<Room>();
    room->number = number;
    room->channel = peer.channel;
    room->settings = settings;
    room->host = peer.link_id;
    // Taken before the pointer moves into the map; the room itself stays where it is on the heap,
    // so the reference holds.
    Room& made = *room;
    rooms.emplace(number, std::move(room));
    std::string text;
    join_room(peer, made, false, &text);
    eng::log_message(1, "Server: %s made room %u \"%s\" (%s on %s)",
                     peer.account ? peer.account->code_name.c_str() : "", unsigned(number),
                     made.settings.name.c_str(), tln::mode_info(made.settings.mode).name,
                     made.settings.map.c_str());
    return made;
}

// Changes the room only after the refusals, so a false return leaves room and peer as they were,
// with the reason in text unless that is null. The password isn't looked at here: the JoinRoom
// case does that. The message handlers also check beforehand that the peer sits in no room.
bool Server::join_room(Peer& peer, Room& room, bool observer, std::string* text)
{
    auto fail = [&](std::string why) {
        if (text) *text = std::move(why);
        return false;
    };
    const Account* joiner = peer.account;
    const bool global = joiner && joiner->global_role != 0;
    // An entry whose time has passed may stay in the map but no longer counts. Minutes are rounded
    // up: 510 seconds left read as 9.
    if (joiner && !global) {
        auto it = room.removals.find(joiner->id);
        if (it != room.removals.end() && it->second > clock)
            return fail(eng::format("You were removed from that room: you can join it again in %.0f minute(s).",
                                    std::ceil((it->second - clock) / 60.0)));
    }
    if (room.closing) return fail("That room is closing.");
    // A block in either direction is enough to refuse, in the words used for a full room. A role
    // on either side lifts it, as does a shared clan in a clan match; two empty clan names don't
    // count as shared.
    if (joiner && !has_role(joiner)) {
        for (const Room::Seat& s : room.seats) {
            const Peer* other = find_peer(s.link_id);
            const Account* seated = other ? other->account : nullptr;
            if (!seated || seated->id == joiner->id) continue;
            if (!joiner->has_blocked(seated->id) && !seated->has_blocked(joiner->id)) continue;
            const bool same_clan = room.settings.clan_match && !joiner->clan_name.empty() &&
                                   joiner->clan_name == seated->clan_name;
            if (!same_clan && !has_role(seated)) return fail("That room is full.");
        }
    }
    const bool as_observer = observer && room.settings.observers;
    if (!global && !as_observer && room.seats.size() >= room.settings.max_players)
        return fail("That room is full.");
    if (!global && room.phase != 0 && !room.settings.join_in_progress)
        return fail("That game is in progress and the host does not allow joining mid-game.");
    uint8_t team = 2;
    // In a team mode a tie goes to red: 3 red and 2 blue gives blue, 3 and 3 gives red.
    if (as_observer)
        team = 3;
    else if (team_mode(room))
        team = room.count_team(1) < room.count_team(0) ? 1 : 0;
    bool becomes_blue = false;
    if (room.settings.clan_match && team != 3) {
        const std::string clan = joiner ? joiner->clan_name : std::string();
        if (clan.empty()) return fail("You are not a member of a clan.");
        if (clan == room.settings.clan_names[0]) {
            team = 0;
        } else {
            const std::string& blue = room.settings.clan_names[1];
            if (!blue.empty() && blue != clan)
                return fail("That room is " + room.settings.clan_names[0] + " against " + blue + ".");
            // An unnamed blue side goes to the first other clan that gets in. The name is written
            // once the seat is placed, so a refusal on the way leaves the side open.
            becomes_blue = blue.empty();
            team = 1;
        }
        // Each clan gets half the room, rounded down: 4 a side for 8 players, and 4 for 9.
        if (room.count_team(team) >= size_t(room.settings.max_players / 2))
            return fail("Your clan's side of that room is full.");
    }
    // The seat joins the list before it has a slot because place_in_team works on an element of
    // it. If the side has none left, as for a ninth observer, the seat is taken out again.
    room.seats.push_back({peer.link_id, team, 0, 0});
    if (!room.place_in_team(room.seats.back(), team)) {
        room.seats.pop_back();
        return fail("No free seat in that room.");
    }
    if (becomes_blue) room.settings.clan_names[1] = joiner->clan_name;
    // A room whose host left while its match went on waits empty; whoever
    // comes in first holds it.
    if (room.seats.size() == 1) room.host = peer.link_id;
    peer.room = room.number;
    send_room_state(room);
    send_room_summary(room);
    announce_lobby_user(peer);
    if (room.phase == 2 && room.match) room.match->add_player(peer.link_id);
    return true;
}

// An empty text means the peer leaves by its own wish; otherwise it is the reason shown, and the
// match is told which of the two it was. The room may be gone on return, so a caller must look it
// up again before using it. A peer whose room isn't found is still told that it left.
void Server::leave_room(Peer& peer, const std::string& text)
{
    Room* room = find_room(peer.room);
    peer.room = 0;
    host.send(peer.link_id, tln::proto::encode_room_left(text), true);
    announce_lobby_user(peer);
    if (!room) return;
    const bool was_host = room->host == peer.link_id;
    if (room->match) room->match->remove_player(peer.link_id, text.empty());
    std::erase_if(room->seats, [&](const Room::Seat& s) { return s.link_id == peer.link_id; });
    room->settle_clan_sides();
    if (room->current_vote) {
        // Kept apart because the room may be destroyed inside resolve_vote, and the pointer with
        // it.
        const uint16_t number = room->number;
        resolve_vote(*room, false);
        // Deciding the vote may take its target out too.
        room = find_room(number);
        if (!room) return;
    }
    if (!room->seats.empty()) {
        // Seats stay in order of joining, so the soldier longest in the room takes over. The ready
        // mark is cleared because SetReady ignores a host and the start doesn't ask for the
        // host's.
        if (was_host) {
            room->host = room->seats.front().link_id;
            room->seats.front().ready = 0;
            notice(room->host, 0, "You are the room's host now.");
        }
        send_room_state(*room);
        send_room_summary(*room);
    } else if (!room->match) {
        // With a match still running the empty room stays instead, and join_room makes the next
        // one in its host.
        remove_room(room->number);
    }
}

// Builds the room as its members see it: the seated soldiers, then the bots, which come from the
// running match or, in a waiting room, are worked out from the free places on each call.
tln::proto::RoomState Server::room_state(const Room& room) const
{
    tln::proto::RoomState state;
    state.room = room.number;
    state.settings = room.settings;
    state.settings.password.clear();
    state.playing = room.phase;
    const int64_t wall = now();
    for (const Room::Seat& seat : room.seats) {
        auto it = peers.find(seat.link_id);
        if (it == peers.end() || !it->second.account) continue;
        const Account& a = *it->second.account;
        tln::proto::SeatInfo& info = state.seats.emplace_back();
        info.id = seat.link_id;
        info.name = a.code_name;
        info.xp = a.shown_xp(wall);
        info.team = seat.team;
        info.place = seat.slot;
        info.ready = seat.ready;
        info.host = seat.link_id == room.host ? 1 : 0;
        // Seconds become whole milliseconds held within 16 bits: 0.0456 is sent as 45. Without a
        // measurement the field keeps its default.
        if (const std::optional<float> rtt = host.peer_rtt(seat.link_id))
            info.ping = uint16_t(std::clamp(*rtt * 1000.0f, 0.0f, 65535.0f));
        info.force = a.force;
        info.loadout = a.loadout;
        info.clan = a.clan_name;
        info.mark = a.clan_mark;
        info.name_colour = a.name_colour;
        info.clan_colour = a.clan_colour;
        info.worn = a.items_for_slot(a.force, wall);
    }
    if (room.match) {
        // While a match runs its bots were made once, at its start: the room
        // lists those, on the sides they play, rather than a new count from
        // the seats that a late joiner has changed.
        uint32_t k = 0;
        for (const auto& [pid, p] : room.match->players) {
            if (!p.is_bot() || p.left) continue;
            tln::proto::SeatInfo& bot = state.seats.emplace_back();
            bot.id = tln::proto::first_bot_seat_id + k++;
            bot.name = p.name;
            bot.team = p.team;
            bot.place = p.slot;
            bot.ready = 1;
        }
        return state;
    }
    const size_t players = room.settings.max_players;
    // Bots fill free places up to the number set: a limit of 8 with 5 seated and 6 bots asked for
    // gives 3. The comparison keeps the unsigned subtraction from wrapping when more are seated
    // than the limit.
    const size_t bots = std::min<size_t>(players > room.seats.size() ? players - room.seats.size() : 0,
                                         room.settings.bots);
    const bool teams = team_mode(room);
    for (size_t k = 0; k < bots; ++k) {
        // Counted again for each bot so that those just added weigh in: from 3 red and 1 blue,
        // three bots go blue, blue, red.
        size_t on[4] = {};
        for (const tln::proto::SeatInfo& s : state.seats) ++on[s.team & 3];
        const uint8_t team = teams ? (on[1] < on[0] ? 1 : 0) : 2;
        uint8_t slot = 0;
        // Finds the lowest slot not listed on that side. The break comes before the increment, so
        // slot is left on the free one.
        for (bool taken = true; taken; ++slot) {
            taken = false;
            for (const tln::proto::SeatInfo& s : state.seats) taken |= s.team == team && s.place == slot;
            if (!taken) break;
        }
        tln::proto::SeatInfo& bot = state.seats.emplace_back();
        bot.id = tln::proto::first_bot_seat_id + uint32_t(k);
        bot.name = tln::bot_name(room.settings.bot_level, uint32_t(k + 1));
        bot.team = team;
        bot.place = slot;
        bot.ready = 1;
    }
    return state;
}

void Server::send_room_state(Room& room)
{
    const eng::net::Bytes bytes = tln::proto::encode_room_state(room_state(room));
    for (const Room::Seat& seat : room.seats) host.send(seat.link_id, bytes, true);
}

// Applies the host's wishes; the ChangeRoom case has checked that the peer is the host and the
// room waits. The parameter is worked over and stored near the end, so a refusal leaves the room
// untouched. Clan sides and password come from the room, whatever the message carried.
void Server::change_room(Peer& peer, Room& room, tln::proto::RoomSettings settings)
{
    settings.clan_match = room.settings.clan_match;
    settings.clan_names[0] = room.settings.clan_names[0];
    settings.clan_names[1] = room.settings.clan_names[1];
    if (!settings.normalise()) return;
    const char* mode_name = tln::mode_info(settings.mode).name;
    // A mode the room already has may stay through other edits after it is switched off;
    // start_match_request then refuses to start it.
    if ((games.modes_off & (1u << settings.mode)) && settings.mode != room.settings.mode)
        return notice(peer.link_id, 2, std::string(mode_name) + " is switched off on this server.");
    const tln::ChannelConfig* channel = find_channel(room.channel);
    if (channel && channel->modes && !(channel->modes & (1u << settings.mode)))
        return notice(peer.link_id, 2, std::string(mode_name) + " is not played in this channel.");
    if (!games.map_enabled(settings.map) && settings.map != room.settings.map)
        return notice(peer.link_id, 2, "That map is switched off on this server.");
    settings.password = room.settings.password;
    // Never below the soldiers already seated, nor past what a room holds.
    if (settings.max_players < room.seats.size())
        settings.max_players = uint8_t(std::min<size_t>(room.seats.size(), 16));
    const bool teams = tln::mode_info(settings.mode).teams != 0;
    // Seats move only when the room changes between team and teamless modes, and team_mode still
    // sees the old one here. Going to teams, ten soldiers become 8 red and 2 blue.
    if (teams != team_mode(room)) {
        for (Room::Seat& seat : room.seats) {
            // Observers keep watching whatever the mode.
            if (seat.team == 3) continue;
            if (!teams)
                room.place_in_team(seat, 2);
            else if (seat.team == 2 && !room.place_in_team(seat, 0))
                room.place_in_team(seat, 1); // red holds eight: the rest go blue
        }
    }
    room.settings = std::move(settings);
    // A ready mark was given for the old settings, so it doesn't carry over.
    for (Room::Seat& seat : room.seats)
        if (seat.link_id != room.host) seat.ready = 0;
    send_room_state(room);
    send_room_summary(room);
}

// Values above 3 are read as 3, observer. A side that the mode or the settings don't offer is
// ignored without a word, while clan and room limits are answered with a notice.
void Server::set_team(Peer& peer, Room& room, uint8_t wanted)
{
    Room::Seat* seat = room.find_seat(peer.link_id);
    if (!seat || room.phase != 0) return;
    const uint8_t team = std::min<uint8_t>(wanted, 3);
    const bool teams = team_mode(room);
    if (team == 3 && !room.settings.observers) return;
    if (team < 2 && !teams) return;
    // A team game has no place for a soldier without a side.
    if (team == 2 && teams) return;
    if (seat->team == team) return;
    if (team != 3 && room.settings.clan_match) {
        const std::string clan = peer.account ? peer.account->clan_name : std::string();
        // Each side takes its own clan. While blue has no name nobody can switch to it, as an
        // empty clan is ruled out first; join_room is where a clan claims it.
        const bool own_side = !clan.empty() && (team != 0 || clan == room.settings.clan_names[0]) &&
                              (team != 1 || clan == room.settings.clan_names[1]);
        if (!own_side) return notice(peer.link_id, 2, "In a Clan Battle you stand with your own clan.");
    }
    // Leaving the observers is joining as a player: the same limits, the
    // same words.
    if (seat->team == 3) {
        const bool global = peer.account && peer.account->global_role != 0;
        // The observer who asks isn't in the count, so 7 playing out of 8 still lets one in.
        if (!global && playing_seats(room) >= room.settings.max_players)
            return notice(peer.link_id, 3, "That room is full.");
        if (room.settings.clan_match &&
            room.count_team(team) >= size_t(room.settings.max_players / 2))
            return notice(peer.link_id, 3, "Your clan's side of that room is full.");
    }
    if (room.place_in_team(*seat, team)) send_room_state(room);
}

void Server::send_room_summary(const Room& room)
{
    if (room.channel == 0) return; // the server's own room: in no lobby
    const eng::net::Bytes bytes = tln::proto::encode_room_summary(room_summary(room));
    for (const auto& [id, p] : peers)
        if (p.channel == room.channel) host.send(id, bytes, true);
}

// Requests that don't fit the peer's state or can't be decoded are mostly dropped in silence;
// those a rule forbids get a notice. Host rights are checked here, before change_room and
// start_match_request are called.
void Server::on_room_message(Peer& peer, uint8_t id, const eng::net::Bytes& message)
{
    using tln::proto::Msg;
    const tln::ChannelConfig* channel = find_channel(peer.channel);
    switch (Msg(id)) {
    case Msg::CreateRoom: {
        tln::proto::RoomSettings settings;
        if (!peer.channel || peer.room || !tln::proto::decode_create_room(message, settings)) return;
        const std::string clan = peer.account ? peer.account->clan_name : std::string();
        // The channel's kind decides on a clan match, not the message, whose clan fields are
        // overwritten. The maker's clan takes red and blue stays open.
        const bool clan_war = channel && channel->kind == 3;
        settings.clan_match = clan_war && !clan.empty();
        settings.clan_names[0] = settings.clan_match ? clan : std::string();
        settings.clan_names[1].clear();
        if (clan_war && clan.empty()) return notice(peer.link_id, 2, "You are not a member of a clan.");
        if (!settings.normalise()) return notice(peer.link_id, 3, "Those room settings are not valid.");
        const char* mode_name = tln::mode_info(settings.mode).name;
        if (games.modes_off & (1u << settings.mode))
            return notice(peer.link_id, 2, std::string(mode_name) + " is switched off on this server.");
        if (channel && channel->modes && !(channel->modes & (1u << settings.mode)))
            return notice(peer.link_id, 2, std::string(mode_name) + " is not played in this channel.");
        if (channel && !channel->maps.empty()) {
            const std::string lower = eng::to_lower(settings.map);
            if (std::find(channel->maps.begin(), channel->maps.end(), lower) == channel->maps.end())
                settings.map = channel->maps.front();
        }
        // Comes after the channel's list because the map put in from there may itself be switched
        // off.
        if (!games.map_enabled(settings.map)) settings.map = "allrandom";
        const bool staff = peer.account && (peer.account->global_role >= 2 || peer.account->server_role >= 2);
        if (!settings.password.empty() && !staff) {
            settings.password.clear();
            notice(peer.link_id, 2, "Only staff can lock a room with a password; your room is open.");
        }
        make_room(peer, settings);
        return;
    }
    case Msg::JoinRoom: {
        tln::proto::JoinRoom join;
        if (!peer.channel || peer.room || !tln::proto::decode_join_room(message, join)) return;
        Room* room = find_room(join.room);
        if (!room || room->channel != peer.channel) return notice(peer.link_id, 3, "That room is gone.");
        const bool global = peer.account && peer.account->global_role != 0;
        if (!room->settings.password.empty() && !global) {
            // Refused unread while the guesses are spent, so that a right
            // one tells a guesser nothing either.
            const uint64_t account = peer.account ? peer.account->id : 0;
            auto guesses = room->password_guesses.find(account);
            if (guesses != room->password_guesses.end() &&
                !guesses->second.allows(password_budget, clock))
                return notice(peer.link_id, 3,
                              eng::format("Too many wrong passwords for that room: try again in "
                                          "%.0f second(s).",
                                          std::ceil(guesses->second.wait(password_budget, clock))));
            if (join.password != room->settings.password) {
                // Only a wrong guess is charged, and the first one makes the entry. At 5/60 a
                // second one guess comes back every 12 seconds.
                room->password_guesses[account].spend(password_budget, clock);
                return notice(peer.link_id, 3, "Wrong room password.");
            }
        }
        std::string why;
        if (!join_room(peer, *room, join.watch != 0, &why)) notice(peer.link_id, 3, why);
        return;
    }
    // Picks the fullest room open to the peer; on equal numbers the first one met stays. Removals
    // and clan sides aren't weighed here: join_room checks them, and its refusal is passed on as a
    // notice.
    case Msg::QuickJoin: {
        if (!peer.channel || peer.room) return;
        Room* best = nullptr;
        for (auto& [number, room] : rooms) {
            if (room->channel != peer.channel || room->closing || !room->settings.password.empty() ||
                room->seats.size() >= room->settings.max_players ||
                (room->phase != 0 && !room->settings.join_in_progress))
                continue;
            bool blocked = false;
            for (const Room::Seat& s : room->seats) {
                const Peer* other = find_peer(s.link_id);
                if (other && other->account && peer.account &&
                    (other->account->has_blocked(peer.account->id) ||
                     peer.account->has_blocked(other->account->id)))
                    blocked = true;
            }
            if (!blocked && (!best || room->seats.size() > best->seats.size())) best = room.get();
        }
        if (!best) return notice(peer.link_id, 0, "No open room to join right now: make one!");
        std::string why;
        if (!join_room(peer, *best, false, &why)) notice(peer.link_id, 3, why);
        return;
    }
    case Msg::LeaveRoom:
        if (peer.room) leave_room(peer, "");
        return;
    case Msg::SetReady: {
        uint8_t flag = 0;
        Room* room = find_room(peer.room);
        if (!room || room->phase != 0 || !tln::proto::decode_byte_request(message, Msg::SetReady, flag)) return;
        Room::Seat* seat = room->find_seat(peer.link_id);
        if (!seat || room->host == peer.link_id) return;
        // Folds other values into 1, so a client can't claim 3 or 4, the marks of a loading or
        // running match.
        const uint8_t ready = flag ? 1 : 0;
        if (seat->ready == ready) return;
        seat->ready = ready;
        send_room_state(*room);
        return;
    }
    case Msg::KickPlayer: {
        uint32_t target = 0;
        Room* room = find_room(peer.room);
        if (!room || room->host != peer.link_id || !tln::proto::decode_kick_player(message, target) ||
            target == peer.link_id || !room->find_seat(target))
            return;
        Peer* victim = find_peer(target);
        if (!victim) return;
        const bool host_global = peer.account && peer.account->global_role != 0;
        if (victim->account && victim->account->global_role != 0 && !host_global) return;
        // Ten minutes on the server clock, noted before leave_room, which may do away with the
        // room. The entry hangs on the account, so a new connection doesn't lift it.
        if (victim->account) room->removals[victim->account->id] = clock + 600;
        leave_room(*victim, "The host removed you from the room.");
        return;
    }
    case Msg::StartMatch: {
        Room* room = find_room(peer.room);
        if (!room || room->host != peer.link_id || room->phase != 0 || room->closing ||
            !tln::proto::decode_empty(message, Msg::StartMatch))
            return;
        start_match_request(peer, *room);
        return;
    }
    case Msg::ChangeRoom: {
        tln::proto::RoomSettings settings;
        Room* room = find_room(peer.room);
        if (!room || room->host != peer.link_id || room->phase != 0 ||
            !tln::proto::decode_change_room(message, settings))
            return;
        change_room(peer, *room, std::move(settings));
        return;
    }
    case Msg::SetTeam: {
        uint8_t team = 0;
        Room* room = find_room(peer.room);
        if (!room || !tln::proto::decode_byte_request(message, Msg::SetTeam, team)) return;
        set_team(peer, *room, team);
        return;
    }
    default:
        return;
    }
}

// Works through the reasons against a start and picks the map; start_room_match does the rest. The
// budget is looked at first but charged after the last refusal.
void Server::start_match_request(Peer& peer, Room& room)
{
    const auto refuse = [&](const std::string& text) { notice(peer.link_id, 2, text); };
    const BudgetRule starts{options.match_starts_at_once, match_start_budget.per_second};
    if (!peer.start_budget.allows(starts, clock))
        return refuse(eng::format("You have started too many matches: try again in %.0f "
                                  "second(s).",
                                  std::ceil(peer.start_budget.wait(starts, clock))));
    for (const Room::Seat& s : room.seats)
        if (s.link_id != room.host && s.team != 3 && s.ready != 1)
            return refuse("Everyone must be READY before the game can start.");
    // With a minimum of 3, 4 against 4 passes, 4 against 3 is unbalanced and 2 against 2 is too
    // few.
    if (room.settings.clan_match) {
        if (room.count_team(1) == 0 || room.settings.clan_names[1].empty())
            return refuse("A Clan Battle needs another clan on the blue side.");
        if (room.count_team(0) != room.count_team(1)) return refuse("Unbalanced clan.");
        if (room.count_team(0) < options.clan_battle_min)
            return refuse(eng::format("%d members per each teams are required for the team "
                                      "battle or the clan battle.",
                                      int(options.clan_battle_min)));
    }
    const uint8_t mode = room.settings.mode;
    const char* mode_name = tln::mode_info(mode).name;
    // A single soldier may start alone, and bots set for the room lift the test. Modes 6, 7 and 10
    // are exempt.
    if (team_mode(room) && mode != 6 && mode != 7 && mode != 10 && room.settings.bots == 0 &&
        room.seats.size() >= 2 && (room.count_team(0) == 0 || room.count_team(1) == 0))
        return refuse("Both teams need at least one soldier.");
    if (games.modes_off & (1u << mode))
        return refuse(std::string(mode_name) + " is switched off on this server: pick another game type.");
    // Milliseconds of the clock, with the room number mixed in from bit 32 up, so rooms starting
    // in the same millisecond get different seeds: room 3 at 12.5 s gives 12500 + 3 * 2^32. The
    // fixed value stands in for zero.
    uint64_t seed = uint64_t(clock * 1000.0) ^ (uint64_t(room.number) << 32);
    if (seed == 0) seed = 0x9E3779B97F4A7C15ull;
    const tln::ChannelConfig* channel = find_channel(room.channel);
    static const std::vector<std::string> no_limit;
    const std::string map =
        maps.pick_map(mode, room.settings.map, seed, games, channel ? channel->maps : no_limit);
    if (map.empty()) return refuse("No map here plays " + std::string(mode_name) + ".");
    // Only a start that happens counts: a refused one costs nothing.
    peer.start_budget.spend(starts, clock);
    start_room_match(room, map);
}

// The match has to be stored before the state goes out, because room_state lists the match's own
// bots once there is one. The room is left in phase 1, and its seats at 3, until the match has
// loaded.
void Server::start_room_match(Room& room, const std::string& map)
{
    room.phase = 1;
    for (Room::Seat& s : room.seats) s.ready = 3;
    room.match = std::make_shared<Match>(*this, room, map);
    room.match->start(clock);
    send_room_state(room);
    send_room_summary(room);
    eng::log_message(1, "Server: room %u starts %s on %s with %zu players", unsigned(room.number),
                     tln::mode_info(room.settings.mode).name, map.c_str(), room.seats.size());
}



} // namespace tlns
