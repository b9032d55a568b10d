// What soldiers do together beyond one room: their chat and invitation
// preferences, invitations into a room and their answers, following a
// friend into his room, and global chat across the server.
//
// Every refusal is a Notice to the one who acted and changes nothing;
// malformed messages are dropped unanswered. Server thread only.
#include <algorithm>
#include <cstdio>
#include <string>

#include "eng/log.h"
#include "eng/text.h"
#include "game/proto/lobby.h"
#include "game/rules/ranks.h"
#include "server/server.h"

namespace tlns {
namespace {

using tln::proto::Msg;

// These are seconds on the server clock. The notices below spell the intervals out in words, so a
// change here needs one there.
constexpr double invitation_life = 60.0;
constexpr double invitation_repeat = 10.0; // the same inviter's again is "a moment ago"
constexpr double invite_interval = 1.0;
constexpr double global_line_interval = 3.0;

// Either role is enough. A role holder's invitations and global lines get past a soldier's block,
// and as the one invited he skips the channel's entry check.
bool holds_role(const Account& a)
{
    return a.global_role != 0 || a.server_role != 0;
}

} // namespace

// Adds a default entry if the account has none, so a room holds at most one invitation per account
// and a new inviter takes over the old entry.
Room::Invitation& Room::invitation_for(uint64_t account)
{
    return invitations.try_emplace(account).first->second;
}

// invite and answer_invite dereference peer.account unchecked, so the caller must pass a peer that
// has one.
void Server::on_social(Peer& peer, uint8_t id, const eng::net::Bytes& message)
{
    switch (Msg(id)) {
    case Msg::ChatPrefs: {
        tln::proto::ChatPrefs prefs;
        if (!tln::proto::decode_chat_prefs(message, prefs)) return;
        peer.global_chat_on = prefs.global_chat != 0;
        peer.invites_on = prefs.room_invites != 0;
        return;
    }
    case Msg::RoomInvite: {
        std::string name;
        if (tln::proto::decode_room_invite(message, name)) invite(peer, name);
        return;
    }
    case Msg::RoomInviteAnswer: {
        tln::proto::RoomInviteAnswer answer;
        if (tln::proto::decode_room_invite_answer(message, answer))
            answer_invite(peer, answer.room, answer.accept != 0);
        return;
    }
    default:
        return;
    }
}

void Server::invite(Peer& peer, const std::string& wanted)
{
    const Account& inviter = *peer.account;
    Room* room = peer.room ? find_room(peer.room) : nullptr;
    if (!room) {
        notice(peer.link_id, 2, "You invite soldiers from a room: make one, or join one, first.");
        return;
    }
    const std::string name(eng::trim(wanted));
    Account* invited = accounts.find_by_name(name);
    Peer* target = invited ? find_peer_of_account(invited) : nullptr;
    // An absent soldier, one not in state 5 or without a code name, and one who has blocked the
    // inviter get the same answer, so the reply does not give a block away. The null tests come
    // first because the later ones read through both pointers.
    if (!invited || !target || target->state != 5 || invited->code_name.empty() ||
        (invited->has_blocked(inviter.id) && !holds_role(inviter))) {
        notice(peer.link_id, 2,
               name + " is not on this server: invite them through your friends list.");
        return;
    }
    if (invited == &inviter) return;
    if (clock - peer.last_invite_at < invite_interval) {
        notice(peer.link_id, 2, "One invitation a second.");
        return;
    }
    // Stamped before the remaining checks, so an attempt refused below still uses up the second.
    peer.last_invite_at = clock;
    if (target->room) {
        const Room* theirs = find_room(target->room);
        const char* where = target->room == room->number       ? " is in this room already."
                            : theirs && theirs->phase != 0 ? " is in a match."
                                                           : " is in a room already.";
        notice(peer.link_id, 2, name + where);
        return;
    }
    if (!target->invites_on) {
        notice(peer.link_id, 2, name + " is not taking invitations.");
        return;
    }
    // An invitation reserves no seat: the room can fill between this check and the answer.
    if (room->seats.size() >= room->settings.max_players) {
        notice(peer.link_id, 2, "The room is full.");
        return;
    }
    if (room->phase != 0 && !room->settings.join_in_progress) {
        notice(peer.link_id, 2,
               "The game is under way and takes nobody mid-game: invite them when it is over.");
        return;
    }
    // removals maps an account to the clock time its ban ends; resolve_vote writes it. Entries
    // past their time can linger until expire_votes sweeps them, so the time is compared too.
    if (auto out = room->removals.find(invited->id);
        out != room->removals.end() && out->second > clock) {
        notice(peer.link_id, 2, name + " was removed from this room and cannot come back yet.");
        return;
    }
    const tln::ChannelConfig* channel = find_channel(room->channel);
    // A soldier already in the room's channel is not checked again, and a room whose channel is
    // not found has no entry rule to apply.
    if (channel && target->channel != room->channel && !holds_role(*invited)) {
        std::string why;
        // No deaths count as one, which avoids a division by zero: 7 kills and 0 deaths give 7.0.
        const float kd = float(invited->kills) / float(std::max<uint32_t>(invited->deaths, 1));
        if (!channel->admits(tln::rank_for_xp(invited->xp), &why, kd)) {
            notice(peer.link_id, 2, name + " cannot enter this channel (" + why + ").");
            return;
        }
    }
    Room::Invitation& entry = room->invitation_for(invited->id);
    // More than 50 seconds left means the entry is under 10 seconds old. Made at clock 100, it
    // runs to 160: at 105 there are 55 left and the same inviter is refused, at 110 exactly 50 and
    // it is renewed. Another inviter replaces it at once.
    if (entry.valid_until - clock > invitation_life - invitation_repeat &&
        entry.inviter == inviter.code_name) {
        notice(peer.link_id, 2, "You invited " + name + " a moment ago.");
        return;
    }
    // Stored before the message goes out, since answer_invite honours an answer only against this
    // entry. A decline or an arrival is reported to the inviter named here.
    entry = {clock + invitation_life, inviter.code_name};

    tln::proto::RoomInvited record;
    record.room = room->number;
    record.inviter = inviter.code_name;
    record.title = room->settings.name;
    record.mode = room->settings.mode;
    record.map = room->settings.map;
    record.players = uint8_t(std::min<size_t>(room->seats.size(), 255));
    record.max_players = room->settings.max_players;
    record.channel = room->channel;
    record.channel_name = channel ? channel->name : std::string();
    record.playing = room->phase != 0 ? 1 : 0;
    send_message_room_invited(target->link_id, record);
    notice(peer.link_id, 0, "You invited " + name + " to the room.");
}

void Server::send_message_room_invited(uint32_t link_id, const tln::proto::RoomInvited& record)
{
    host.send(link_id, tln::proto::encode_room_invited(record), true);
}

void Server::answer_invite(Peer& peer, uint16_t number, bool accept)
{
    Room* room = find_room(number);
    // Declining an invitation that no longer stands goes unanswered; an acceptance is told why it
    // fails.
    if (!room) {
        if (accept) notice(peer.link_id, 2, "That room is gone.");
        return;
    }
    const Account& answering = *peer.account;
    auto entry = room->invitations.find(answering.id);
    // The end is exclusive: an entry valid until 160 has run out at 160. The stale entry is
    // dropped on the way.
    if (entry == room->invitations.end() || entry->second.valid_until <= clock) {
        if (entry != room->invitations.end()) room->invitations.erase(entry);
        if (accept) notice(peer.link_id, 2, "That invitation has run out.");
        return;
    }
    const std::string inviter_name = entry->second.inviter;
    // Either answer uses the invitation up, so an acceptance that fails further down needs a new
    // one. The name was copied first because this destroys it.
    room->invitations.erase(entry);
    const Account* inviter_account = accounts.find_by_name(inviter_name);
    const Peer* inviter = inviter_account ? find_peer_of_account(inviter_account) : nullptr;
    const bool inviter_there = inviter && inviter->room == number;
    if (!accept) {
        if (inviter_there)
            notice(inviter->link_id, 0, answering.code_name + " turned down your invitation.");
        return;
    }
    if (peer.room) {
        notice(peer.link_id, 2, "Leave your room first.");
        return;
    }
    if (room->channel != peer.channel) {
        // The move can be refused, so the peer's channel is compared afterwards to learn whether
        // it took place. If join_room then refuses, nothing here moves him back.
        enter_channel(peer, room->channel);
        if (peer.channel != room->channel) return;
    }
    std::string why;
    if (!join_room(peer, *room, false, &why)) {
        notice(peer.link_id, 3, why);
        return;
    }
    if (inviter && inviter->room == number)
        notice(inviter->link_id, 1, answering.code_name + " came on your invitation.");
}

void Server::join_friend(Peer& peer, uint64_t friend_id)
{
    Account* mate = accounts.find(friend_id);
    Peer* theirs = mate ? find_peer_of_account(mate) : nullptr;
    if (!theirs || theirs->state != 5 || mate->code_name.empty()) {
        notice(peer.link_id, 0, "Your friend is no longer on this server.");
        return;
    }
    if (Room* room = theirs->room ? find_room(theirs->room) : nullptr) {
        if (room->channel != peer.channel) {
            enter_channel(peer, room->channel);
            if (peer.channel != room->channel) return;
        }
        std::string why;
        if (!join_room(peer, *room, false, &why))
            notice(peer.link_id, 2, "Could not join " + mate->code_name + "'s room: " + why);
        return;
    }
    // Without a room to join, the soldier is still brought to his friend's channel, if the friend
    // is in one.
    if (theirs->channel) enter_channel(peer, theirs->channel);
    notice(peer.link_id, 0, mate->code_name + " is not in a room now.");
}

// Two clocks are in play: a mute ends at a wall time taken from now(), while the spacing of lines
// is measured on now_clock.
void Server::global_chat(Peer& peer, const tln::proto::ChatLine& line, double now_clock)
{
    const Account& sender = *peer.account;
    const int64_t wall = now();
    // A negative wall time would turn into a huge unsigned number, so it is kept out of the
    // comparison.
    if (wall >= 0 && sender.global_muted_until > uint64_t(wall)) {
        const uint64_t left = sender.global_muted_until - uint64_t(wall);
        char text[96];
        // Rounded up to whole minutes: 61 seconds left reads as 2, 1 second as 1.
        std::snprintf(text, sizeof text, "You are off global chat for another %llu minute(s).",
                      (unsigned long long)((left + 59) / 60));
        notice(peer.link_id, 2, text);
        return;
    }
    if (!peer.global_chat_on) {
        notice(peer.link_id, 0,
               "Global chat is off: turn it on beside the chat box, or in Options, to talk there.");
        return;
    }
    if (now_clock - peer.last_global_chat_at < global_line_interval) {
        notice(peer.link_id, 2, "Global chat takes a line every three seconds.");
        return;
    }
    // Set after the refusals, so a line turned away does not lengthen the wait.
    peer.last_global_chat_at = now_clock;
    tln::proto::ChatLine out = line;
    // The clan comes from the account, whatever the message claimed.
    out.clan = sender.clan_name;
    eng::log_message(1, "Global: %s: %s", sender.code_name.c_str(), out.text.c_str());
    const eng::net::Bytes bytes = tln::proto::encode_chat_line(out);
    const bool staff = holds_role(sender);
    for (const auto& [id, other] : peers) {
        if (other.state != 5 || !other.account || other.account->code_name.empty()) continue;
        if (&other != &peer && !other.global_chat_on) continue;
        if (!staff && other.account->has_blocked(sender.id)) continue;
        host.send(id, bytes, true);
    }
}

} // namespace tlns
