// Votes to take a soldier out of a room: called by one soldier, cast by his
// side, decided by a strict majority, by the deadline, or by the soldier
// leaving.
//
// Server thread only.
#include <algorithm>

#include "eng/text.h"
#include "game/proto/framing.h"
#include "game/proto/match.h"
#include "game/proto/lobby.h"
#include "game/proto/round_score.h"
#include "game/rules/modes.h"
#include "server/server.h"

namespace tlns {
namespace {

using tln::proto::Msg;

// Seconds on the server clock. The text sent to a soldier voted out says 10 minutes, so it has to
// change with voted_out_for.
constexpr double vote_call_interval = 120.0;
constexpr double vote_length = 30.0;
constexpr double voted_out_for = 600.0;
constexpr uint8_t observer_team = 3;
// The side of a vote in a mode without teams. It must not be a real team's number, or may_vote_in
// would open that team's votes to the other side.
constexpr uint8_t every_side = 2;

bool is_team_mode(const Room& room) { return tln::mode_info(room.settings.mode).teams != 0; }

bool may_vote_in(const Vote& vote, const Room::Seat& seat)
{
    return seat.link_id != vote.target && seat.team != observer_team &&
           (vote.side == every_side || seat.team == vote.side);
}

// Counted afresh from the seats, so the majority needed moves as soldiers come, leave or change
// side.
size_t voters_of(const Room& room, const Vote& vote)
{
    return size_t(std::count_if(room.seats.begin(), room.seats.end(),
                                [&](const Room::Seat& s) { return may_vote_in(vote, s); }));
}

// A vote counts only while its voter may still vote: one who left the room
// or changed side no longer weighs on the soldiers who stayed.
void drop_gone_voters(const Room& room, Vote& vote)
{
    auto gone = [&](uint32_t link_id) {
        for (const Room::Seat& s : room.seats)
            if (s.link_id == link_id) return !may_vote_in(vote, s);
        return true;
    };
    std::erase_if(vote.yes, gone);
    std::erase_if(vote.no, gone);
}

} // namespace

void Server::on_vote_message(Peer& peer, uint8_t id, const eng::net::Bytes& message)
{
    if (id == uint8_t(Msg::CallVote)) {
        uint32_t target = 0;
        if (tln::proto::decode_call_vote(message, target)) call_vote(peer, target);
    } else if (id == uint8_t(Msg::CastVote)) {
        uint8_t yes = 0;
        if (tln::proto::decode_byte_request(message, Msg::CastVote, yes)) cast_vote(peer, yes != 0);
    }
}

void Server::call_vote(Peer& peer, uint32_t target)
{
    // A refused call leaves last_vote_call alone, so it costs no waiting time.
    auto refuse = [&](const std::string& text) { notice(peer.link_id, 2, text); };
    Room* room = peer.room ? find_room(peer.room) : nullptr;
    if (!room) return refuse("You are not in a room.");
    if (room->current_vote) return refuse("A vote is already running in this room.");
    const double since = clock - peer.last_vote_call;
    if (since < vote_call_interval)
        return refuse(eng::format("You can call another vote in %.0f seconds.",
                                  vote_call_interval - since));
    const Room::Seat* caller_seat = room->find_seat(peer.link_id);
    const Room::Seat* target_seat = room->find_seat(target);
    const Peer* victim = find_peer(target);
    if (!caller_seat || !target_seat || !victim || !victim->account || target == peer.link_id)
        return refuse("Pick a soldier in your room.");
    if (caller_seat->team == observer_team) return refuse("Observers do not vote.");
    const bool teams = is_team_mode(*room);
    if (teams && target_seat->team != caller_seat->team)
        return refuse("Only your own side can be voted out.");
    if (victim->account->server_role != 0 || victim->account->global_role != 0)
        return refuse("Staff cannot be voted out: report them instead.");

    Vote vote;
    vote.target = target;
    vote.caller = peer.link_id;
    vote.side = teams ? caller_seat->team : every_side;
    // The caller is counted and the target is not, so this asks for one more voter besides the
    // caller. In a mode without teams, two soldiers alone are refused and three can hold a vote.
    if (voters_of(*room, vote) < 2)
        return refuse("Not enough soldiers on your side to hold a vote.");
    vote.yes.insert(peer.link_id);
    vote.deadline = clock + vote_length;
    room->current_vote = std::move(vote);
    peer.last_vote_call = clock;
    resolve_vote(*room, false);
    if (room->current_vote) send_vote_state(*room, "");
}

void Server::cast_vote(Peer& peer, bool yes)
{
    Room* room = peer.room ? find_room(peer.room) : nullptr;
    if (!room || !room->current_vote) return;
    Vote& vote = *room->current_vote;
    const Room::Seat* seat = room->find_seat(peer.link_id);
    if (!seat || !may_vote_in(vote, *seat)) return;
    // The first ballot stands and a second is dropped. One removed by drop_gone_voters can be cast
    // anew once the soldier may vote again.
    if (vote.yes.count(peer.link_id) || vote.no.count(peer.link_id)) return;
    (yes ? vote.yes : vote.no).insert(peer.link_id);
    // This can end the vote and destroy what the vote reference points to, so it is not touched
    // afterwards. In that case the closing state has been sent already.
    resolve_vote(*room, false);
    if (room->current_vote) send_vote_state(*room, "");
}

// With final set, a vote that has no majority fails instead of staying open; a yes majority is
// looked for first and still carries.
void Server::resolve_vote(Room& room, bool final)
{
    if (!room.current_vote) return;
    Vote& vote = *room.current_vote;
    drop_gone_voters(room, vote);
    const size_t n = voters_of(room, vote);
    Peer* target = find_peer(vote.target);
    // The state is sent first because send_vote_state reads current_vote. After the reset the vote
    // reference is dead, so the code that follows works from target alone.
    auto end_vote = [&](const std::string& text) {
        send_vote_state(room, text);
        room.current_vote.reset();
    };
    if (!target || !target->account || !room.find_seat(vote.target)) {
        end_vote("The vote ended: they left.");
        return;
    }
    // A strict majority of those who may vote: with 5, n / 2 is 2 and 3 yes carry it; with 4, 2
    // are not enough.
    if (vote.yes.size() > n / 2) {
        room.removals[target->account->id] = clock + voted_out_for;
        // Announced before leave_room, while the target still has a seat to be sent the result; by
        // the time he leaves, the vote is already gone.
        end_vote(target->account->code_name + " was voted out of the room.");
        leave_room(*target, "Your side voted you out of the room (for 10 minutes).");
        return;
    }
    // The vote goes on while a yes majority is still within reach: with 5 voters 3 yes are needed,
    // so 2 no leave it open (2 + 3 <= 5) and a third ends it (3 + 3 > 5).
    if (!final && vote.no.size() + n / 2 + 1 <= n) return;
    end_vote("The vote to remove " + target->account->code_name + " failed.");
}

void Server::send_vote_state(Room& room, const std::string& text)
{
    if (!room.current_vote) return;
    const Vote& vote = *room.current_vote;
    const size_t n = voters_of(room, vote);
    auto name_of = [&](uint32_t link_id) {
        const Peer* p = find_peer(link_id);
        return p && p->account ? p->account->code_name : std::string();
    };
    tln::proto::VoteState state;
    // An empty text means the vote is running; a closing text marks its end.
    state.running = text.empty() ? 1 : 0;
    state.target = int32_t(vote.target);
    state.target_name = name_of(vote.target);
    state.caller_name = name_of(vote.caller);
    state.yes = uint8_t(std::min<size_t>(vote.yes.size(), 255));
    state.no = uint8_t(std::min<size_t>(vote.no.size(), 255));
    state.needed = uint8_t(std::min<size_t>(n / 2 + 1, 255));
    state.voters = uint8_t(std::min<size_t>(n, 255));
    state.seconds_left = float(std::max(0.0, vote.deadline - clock));
    state.text = text.substr(0, tln::proto::vote_text_max);
    // The target is not left out, but his may_vote is 0; observers and the other side get nothing.
    // may_vote differs by recipient, so the message is encoded inside the loop.
    for (const Room::Seat& seat : room.seats) {
        if (seat.team == observer_team || (vote.side != every_side && seat.team != vote.side))
            continue;
        state.may_vote = state.running && seat.link_id != vote.target &&
                                 !vote.yes.count(seat.link_id) && !vote.no.count(seat.link_id)
                             ? 1
                             : 0;
        host.send(seat.link_id, tln::proto::encode_vote_state(state), true);
    }
}

void Server::expire_votes()
{
    // Room numbers are gathered first and looked up again, because resolving can make a soldier
    // leave and should not happen inside a loop over rooms.
    std::vector<uint16_t> due;
    for (const auto& [number, room] : rooms)
        if (room->current_vote && clock >= room->current_vote->deadline) due.push_back(number);
    for (uint16_t number : due)
        if (Room* room = find_room(number)) resolve_vote(*room, true);
    for (auto& [number, room] : rooms)
        std::erase_if(room->removals, [&](const auto& entry) { return entry.second <= clock; });
}

} // namespace tlns
