// What the server's staff do to a soldier from the game: kick, mute, ban,
// name staff and take him off global chat, each only within the actor's
// rights and rank.
//
// Server thread only.
#include <cstdint>
#include <string>

#include "eng/text.h"
#include "game/proto/staff.h"
#include "game/rules/name_tables.h"
#include "server/server.h"

namespace tlns {
namespace {

// A mute sent with 0 seconds lasts this long. A ban sent with 0 seconds has no end instead.
constexpr uint32_t default_mute = 600;
constexpr uint32_t default_global_mute = 3600;
constexpr size_t reason_max = 120;

// The start must end in a space, since the duration follows it directly. An empty reason closes
// the sentence with a full stop; a reason such as "spam" adds ": spam" and no stop.
std::string told(const std::string& start, uint64_t seconds, const std::string& reason)
{
    return start + duration_text(seconds) + (reason.empty() ? std::string(".") : ": " + reason);
}

} // namespace

void Server::staff_action(Peer& peer, const tln::proto::StaffAction& action)
{
    const Account& actor = *peer.account;
    const uint32_t to = peer.link_id;
    Account* target = accounts.find_or_load(action.target);
    if (!target) {
        staff_result(to, false, "No soldier here called " + action.target + ".");
        return;
    }
    std::string refusal;
    // On a refusal the text filled in here goes back to the actor. The check stands before the
    // switch, so each case tests only what is particular to its own action.
    if (!actor.may_act_on(*target, refusal)) {
        staff_result(to, false, refusal);
        return;
    }
    const std::string reason = eng::clean_text(action.reason, reason_max);
    // Null while the target has no connection here. A kick is then refused, but the other actions
    // still change his record and just skip the message to him.
    Peer* theirs = find_peer_of_account(target);
    const std::string& name = target->code_name;
    const int64_t wall = now();
    // A clock at or below zero counts as 0, because a negative value cast to unsigned would become
    // an enormous time.
    const uint64_t at = wall > 0 ? uint64_t(wall) : 0;
    const bool may_ban = actor.server_role >= 2 || actor.global_role >= 2;
    // Runs last on success, once the record holds its new values: it marks the record for saving,
    // logs the action and answers the actor. Refusals call staff_result and return without it.
    auto done = [&](const char* log_name, const std::string& detail, const std::string& answer) {
        accounts.mark_changed(target->id);
        log_staff_action(actor, target, log_name, reason, detail);
        staff_result(to, true, answer);
    };

    switch (action.op) {
    case 0: // kick
        if (!theirs) {
            staff_result(to, false, name + " is not on this server.");
            return;
        }
        kick(theirs->link_id, reason.empty() ? std::string("You were removed from the server by its staff.")
                                              : "Removed by the server's staff: " + reason);
        done("kick", "", "Kicked " + name + ".");
        return;
    case 1: { // mute
        const uint32_t s = action.seconds ? action.seconds : default_mute;
        // An absolute end time: 600 seconds given at 1700000000 end at 1700000600. A new mute
        // replaces the old end, even a later one.
        target->muted_until = at + s;
        if (theirs) notice(theirs->link_id, 3, told("You have been muted on this server for ", s, reason));
        done("mute", eng::format("%u s", s), "Muted " + name + " for " + duration_text(s) + ".");
        return;
    }
    case 2: // unmute
        target->muted_until = 0;
        if (theirs) notice(theirs->link_id, 1, "You may chat again.");
        done("unmute", "", "Unmuted " + name + ".");
        return;
    case 3: { // ban
        if (!may_ban) {
            staff_result(to, false, "Moderators kick and mute; a ban is for Game Masters and above.");
            return;
        }
        const bool forever = action.seconds == 0;
        // UINT64_MAX is the mark for a ban without end.
        target->banned_until = forever ? UINT64_MAX : at + action.seconds;
        target->ban_reason = reason;
        // The end and the reason are stored before this, because ban_text makes its message from
        // the record.
        if (theirs) kick(theirs->link_id, ban_text(*target));
        done("ban", forever ? std::string("for good") : eng::format("%u s", action.seconds),
             forever ? "Banned " + name + " from this server for good."
                     : "Banned " + name + " from this server for " + duration_text(action.seconds) + ".");
        return;
    }
    case 4: // unban
        if (!may_ban) {
            staff_result(to, false, "Only Game Masters and above lift a ban.");
            return;
        }
        target->banned_until = 0;
        target->ban_reason.clear();
        done("unban", "", "Unbanned " + name + ".");
        return;
    case 5: { // set_role
        // Passes a server role of 3 or more, or a global role of 2 or more.
        if (actor.server_role <= 2 && actor.global_role <= 1) {
            staff_result(to, false, "Only the Owner and Server Admins name this server's staff.");
            return;
        }
        if (action.role >= 4) {
            staff_result(to, false, "The Owner is the account that registered the server.");
            return;
        }
        // For an actor without a global role: a server Admin, rank 3, can give roles 0 to 2, and
        // the Owner, rank 4, can also give 3.
        if (action.role >= actor.staff_rank() && actor.global_role == 0) {
            staff_result(to, false, "You can name staff only below your own rank.");
            return;
        }
        const std::string rank = tln::global_role_name(action.role);
        if (action.role == target->server_role) {
            staff_result(to, false, name + " is already a " + rank + " here.");
            return;
        }
        accounts.set_staff(target->id, action.role, name); // the record's role follows
        // Sent after set_staff, so that the profile carries the new role.
        if (theirs) send_profile(*theirs);
        done("set_role", rank, name + " is now a " + rank + " on this server.");
        return;
    }
    case 6: { // off global chat
        const uint32_t s = action.seconds ? action.seconds : default_global_mute;
        target->global_muted_until = at + s;
        if (theirs)
            notice(theirs->link_id, 3, told("You are off this server's global chat for ", s, reason));
        done("global_chat_mute", eng::format("%u s", s),
             "Took " + name + " off global chat for " + duration_text(s) + ".");
        return;
    }
    case 7:
        target->global_muted_until = 0;
        if (theirs) notice(theirs->link_id, 1, "You may talk on global chat again.");
        done("global_chat_unmute", "", name + " may talk on global chat again.");
        return;
    default:
        // An unknown action changes nothing, and the actor gets no answer.
        return;
    }
}

} // namespace tlns
