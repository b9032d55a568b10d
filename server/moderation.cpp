// Reports between soldiers and the staff's tools besides their actions on a
// soldier (staff_actions.cpp): the report list and its resolution, finding a
// soldier and showing his card, giving and taking this server's own wares,
// and the recordings list with its downloads.
//
// [SECTION] Routing
// [SECTION] Reports
// [SECTION] Accounts
// [SECTION] Recordings
//
// Server thread only. A body that does not read whole, and a staff message
// from a soldier who is not staff, get no answer; every refusal is decided
// before anything changes or anything is sent to the central service.
#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "eng/log.h"
#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/proto/framing.h"
#include "game/proto/staff.h"
#include "game/rules/name_tables.h"
#include "server/server.h"

namespace tlns {
namespace {

using tln::proto::Msg;

constexpr double report_timeout = 15.0;
constexpr uint64_t day_seconds = 86400;
// The id byte and the list's count (a varint of at most 200) before the entries.
constexpr size_t list_head_max = 3;
// These field numbers are used for arithmetic and as a range in edit_account, so the order of the
// AccountField values matters there, not just their names.
constexpr uint8_t field_grant_weapon = uint8_t(tln::proto::AccountField::grant_weapon);
constexpr uint8_t field_revoke_item = uint8_t(tln::proto::AccountField::revoke_item);
constexpr uint8_t field_clear_loadout = uint8_t(tln::proto::AccountField::clear_loadout);

bool is_staff(const Account& account)
{
    // A role on this server or a global one is enough. This is the lowest bar; edit_account asks
    // for more.
    return account.server_role != 0 || account.global_role != 0;
}

// "#" and the account's id, as staff type it.
std::string account_ref(uint64_t id)
{
    return eng::format("#%llu", (unsigned long long)id);
}

uint64_t wall_seconds()
{
    // A clock before the epoch reads as 0, since a negative value cast to unsigned would be a huge
    // time and make every mute and ban look expired.
    const int64_t wall = Server::now();
    return wall > 0 ? uint64_t(wall) : 0;
}

// How many of the first recordings fit in one message: 200 at their longest
// would not. The staff screen takes the list whole, so the newest that fit
// go rather than a list the connection layer would refuse.
size_t recordings_that_fit(std::span<const tln::proto::RecordingEntry> entries)
{
    tln::proto::Bytes scratch;
    // Counting starts with the largest possible head, so the estimate can only be too high and a
    // list that passes here fits.
    size_t used = list_head_max;
    for (size_t i = 0; i < entries.size(); ++i) {
        scratch.clear();
        tln::proto::write_recording_entry(scratch, entries[i]);
        used += scratch.size();
        // Entry i is the first that does not fit, so its index is also the number of entries
        // before it.
        if (used > tln::proto::message_max) return i;
    }
    return entries.size();
}

} // namespace

// [SECTION] Routing

void Server::on_moderation(Peer& peer, uint8_t id, const eng::net::Bytes& message)
{
    // Messages open to every soldier are handled first and return; whatever falls out of this
    // switch must pass the staff test below. A new staff message belongs in the second switch, or
    // it would skip that test.
    switch (Msg(id)) {
    case Msg::CallVote:
    case Msg::CastVote:
        on_vote_message(peer, id, message);
        return;
    case Msg::ReportPlayer: {
        tln::proto::ReportPlayer report;
        if (tln::proto::decode_report_player(message, report)) report_player(peer, report);
        return;
    }
    default:
        break;
    }
    if (!is_staff(*peer.account)) return; // the rest is staff's
    switch (Msg(id)) {
    case Msg::StaffListReports: {
        bool open_only = false;
        if (tln::proto::decode_staff_list_reports(message, open_only))
            send_report_list(peer, open_only);
        return;
    }
    case Msg::StaffResolveReport: {
        tln::proto::StaffResolveReport resolve;
        if (tln::proto::decode_staff_resolve_report(message, resolve))
            resolve_report(peer, resolve);
        return;
    }
    case Msg::StaffAction: {
        tln::proto::StaffAction action;
        // The op is held below staff_op_count here, so staff_action receives no number outside the
        // known ones.
        if (tln::proto::decode_staff_action(message, action) &&
            action.op < tln::proto::staff_op_count)
            staff_action(peer, action);
        return;
    }
    case Msg::StaffFindAccount: {
        std::string query;
        if (tln::proto::decode_staff_find_account(message, query)) find_account(peer, query);
        return;
    }
    case Msg::StaffEditAccount: {
        tln::proto::StaffEditAccount edit;
        if (tln::proto::decode_staff_edit_account(message, edit)) edit_account(peer, edit);
        return;
    }
    case Msg::StaffListRecordings:
        if (tln::proto::decode_staff_list_recordings(message)) send_staff_recording_list(peer);
        return;
    case Msg::StaffRequestReplay: {
        uint32_t match = 0;
        if (tln::proto::decode_staff_request_replay(message, match)) watch_recording(peer, match);
        return;
    }
    default:
        return;
    }
}

// [SECTION] Reports

uint32_t Server::report_match(const Peer& reporter, const Account& target) const
{
    // 0 stands for no match, and the report is still taken. A match is attached only when its
    // recording is listed and names the target among its accounts, so a report does not point at a
    // recording he was not in.
    if (reporter.match_id == 0) return 0;
    auto it = recordings.find(reporter.match_id);
    if (it == recordings.end()) return 0;
    const std::vector<uint64_t>& players = it->second.accounts;
    return std::find(players.begin(), players.end(), target.id) != players.end()
               ? reporter.match_id
               : 0;
}

void Server::report_player(Peer& peer, const tln::proto::ReportPlayer& report)
{
    const Account& reporter = *peer.account;
    const uint32_t to = peer.link_id;
    Account* target = nullptr;
    // The link id is tried first. The typed name serves when that link is gone or has no account
    // yet, and a blank name is not looked up at all.
    if (const Peer* theirs = find_peer(report.target); theirs && theirs->account)
        target = theirs->account;
    else if (!eng::trim(report.name).empty())
        target = accounts.find_by_name(report.name);
    if (!target) {
        staff_result(to, false, "That soldier could not be found on this server.");
        return;
    }
    if (target->id == reporter.id) {
        staff_result(to, false, "You cannot report yourself.");
        return;
    }
    if (report.reason > tln::proto::report_reason_max) {
        staff_result(to, false, "Pick a reason.");
        return;
    }
    // One soldier holds at most one open report against the same target; he can report him again
    // once staff have resolved it.
    if (accounts.has_open_report(reporter.id, target->id)) {
        staff_result(to, false,
                     "You already have a report open against " + target->code_name + ".");
        return;
    }
    // The note is cleaned and cut once, and this same text goes both into the local list and to
    // the central service.
    const std::string note = eng::clean_text(report.note, tln::proto::report_note_max);
    const uint32_t match = report_match(peer, *target);
    accounts.add_report(&reporter, *target, report.reason, note, match);
    const char* reason = tln::report_reason_name(report.reason);
    eng::log_message(1, "report: %s (#%llu) reported %s (#%llu) for %s", reporter.code_name.c_str(),
                     (unsigned long long)reporter.id, target->code_name.c_str(),
                     (unsigned long long)target->id, reason);
    // The report is already stored here by now, so the local list does not depend on this post.
    // With tier 0 nothing is sent.
    if (tier != 0) {
        eng::json::Value body(eng::json::Kind::object);
        body["reporter"] = reporter.id;
        body["target"] = target->id;
        body["reason"] = unsigned(report.reason);
        body["note"] = note;
        central.post("/v1/server/report-player", body, nullptr, report_timeout);
    }
    const std::string told =
        "New report: " + target->code_name + " (" + reason + "). F9 to review.";
    // The reporter is skipped even when he is staff himself, as he gets his own answer just below.
    for (const auto& [link, other] : peers)
        if (link != to && other.state == 5 && other.account && is_staff(*other.account))
            notice(link, 0, told);
    staff_result(to, true, "Reported " + target->code_name + ". Thank you: staff will review it.");
}

void Server::send_report_list(Peer& peer, bool open_only)
{
    std::vector<tln::proto::ReportEntry> entries;
    // Walks from the back of the list. The limit counts entries written, not reports looked at, so
    // with open_only the closed ones take no place from older open ones.
    for (auto it = accounts.reports.rbegin();
         it != accounts.reports.rend() && entries.size() < tln::proto::report_list_max; ++it) {
        const Report& r = *it;
        if (open_only && r.state != 0) continue;
        tln::proto::ReportEntry& e = entries.emplace_back();
        e.id = r.id;
        // Reporter id 0 belongs to no soldier: such a report is shown as coming from the system,
        // without a reference.
        e.reporter = r.reporter == 0 ? std::string("System")
                                     : r.reporter_name + " (" + account_ref(r.reporter) + ")";
        e.target_ref = account_ref(r.target);
        e.target = r.target_name;
        e.reason = r.reason;
        e.status = r.state;
        e.time = r.time;
        e.note = r.note;
        // The match is offered only while its recording is still listed; otherwise 0 tells the
        // screen there is nothing to watch.
        e.recording = r.match && recordings.count(r.match) ? r.match : 0;
    }
    // 200 entries at their longest take 64,803 bytes: always one message.
    host.send(peer.link_id, tln::proto::encode_report_list(entries), true);
}

void Server::resolve_report(Peer& peer, const tln::proto::StaffResolveReport& resolve)
{
    Report* report = accounts.find_report(resolve.report);
    if (!report) {
        staff_result(peer.link_id, false, "That report is gone.");
        return;
    }
    // 1 is actioned and 2 dismissed. State 0 means open, so this message cannot reopen a report.
    if (resolve.action != 1 && resolve.action != 2) {
        staff_result(peer.link_id, false, "A report can only be actioned or dismissed.");
        return;
    }
    // The state is changed in place, and reports_changed must be set with it, as the list itself
    // has no other sign of the edit.
    report->state = resolve.action;
    accounts.reports_changed = true;
    const bool actioned = resolve.action == 1;
    log_staff_action(*peer.account, nullptr, actioned ? "report.actioned" : "report.dismissed", "",
                     eng::format("#%u", resolve.report));
    staff_result(peer.link_id, true, actioned ? "Report marked actioned." : "Report dismissed.");
}

// [SECTION] Accounts

tln::proto::AccountCard Server::account_card(const Account& account)
{
    const uint64_t wall = wall_seconds();
    // Times already past become 0, so the card shows only what is still in force. At wall time
    // 1000, an until of 900 gives 0 and 1500 stays 1500.
    const auto later = [wall](uint64_t until) { return until > wall ? until : 0; };
    tln::proto::AccountCard card;
    card.ref = account_ref(account.id);
    card.code_name = account.code_name;
    card.clan = account.clan_name;
    card.role = account.staff_rank();
    card.xp = account.xp;
    card.sp = account.sp;
    card.kills = account.kills;
    card.deaths = account.deaths;
    card.wins = account.wins;
    card.losses = account.losses;
    card.games = account.matches;
    // Two separate mutes can run at once; the card has one field for them, so the one that ends
    // last is shown.
    card.muted_until = later(std::max(account.central_muted_until, account.muted_until));
    card.banned_until = later(account.banned_until); // for good (all ones) stays
    card.chat_off_until = later(account.global_muted_until);
    card.ban_reason = account.ban_reason;
    card.online = find_peer_of_account(&account) != nullptr;
    // The counts are held at 65535, because a plain cast would wrap and 65536 would show as 0.
    card.weapons = uint16_t(std::min<size_t>(account.weapons.size(), UINT16_MAX));
    card.forces = uint16_t(std::min<size_t>(account.forces.size(), UINT16_MAX));
    card.items = uint16_t(std::min<size_t>(account.items.size(), UINT16_MAX));
    return card;
}

void Server::find_account(Peer& peer, const std::string& text)
{
    const uint32_t to = peer.link_id;
    const std::string q = eng::to_lower(eng::trim(text));
    if (q.empty()) {
        staff_result(to, false, "Type a code name (or #id).");
        return;
    }
    // An exact match wins at once, so a soldier whose whole name begins another's can still be
    // found. Only when it fails are the names tried as prefixes.
    const Account* found = accounts.find_or_load(q);
    if (!found) {
        size_t matches = 0;
        for (const auto& [id, record] : accounts.records)
            if (eng::starts_with_nocase(record->code_name, q)) {
                // The scan does not stop at the first match, since the count must tell one from
                // several. The record kept is the last one seen, which is used only when the count
                // is exactly 1.
                ++matches;
                found = record.get();
            }
        if (matches > 1) {
            staff_result(to, false,
                         "\"" + text + "\" matches more than one soldier: type more of it.");
            return;
        }
        if (matches == 0) {
            staff_result(to, false, "No soldier here matching \"" + text + "\".");
            return;
        }
    }
    host.send(to, tln::proto::encode_account_card(account_card(*found)), true);
}

void Server::edit_account(Peer& peer, const tln::proto::StaffEditAccount& edit)
{
    const Account& actor = *peer.account;
    const uint32_t to = peer.link_id;
    // Stricter than is_staff: either role must be at least 2, so role 1 can use the other staff
    // messages but is refused here.
    if (actor.server_role < 2 && actor.global_role < 2) {
        staff_result(to, false, "Only Game Masters and above edit a soldier's data here.");
        return;
    }
    Account* target = accounts.find_or_load(edit.target);
    if (!target) {
        staff_result(to, false, "No soldier here called " + edit.target + ".");
        return;
    }
    std::string refusal;
    // A soldier editing himself skips the rank check. For anyone else may_act_on also supplies the
    // text of the refusal.
    if (target != &actor && !actor.may_act_on(*target, refusal)) {
        staff_result(to, false, refusal);
        return;
    }
    const std::string key(eng::trim(edit.text));
    std::string result;
    // Tested before the key is looked at, because clearing a loadout needs no item and the text
    // may be empty.
    if (edit.field == field_clear_loadout) {
        for (std::string& name : target->pack_loadout)
            name.clear();
        target->pack_force.clear();
        target->pack_parts.clear();
        target->drop_pack_item_ids();
        result = "this server's loadout overrides cleared";
    } else if (edit.field < field_grant_weapon || edit.field > field_revoke_item || key.size() < 3 ||
               !key.starts_with("x:")) {
        // Reached by a field outside the grant and revoke range, or by a key without the x: prefix
        // and at least one character after it. The fields from here on can therefore rely on both.
        staff_result(to, false,
                     "That is universal: only Tessaline Staff change it, at Quillon. Here you give "
                     "and take this server's own items (x:<pack>:<name>).");
        return;
    } else if ((edit.field - field_grant_weapon) % 2 == 0) {
        // Grants lie at even distances from grant_weapon, and odd distances fall to the revoke
        // branch below. The item must be in one of the three registries before a grant is written.
        if (!tln::pack::registry_weapon_by_name(key) && !tln::pack::registry_force_by_name(key) &&
            !tln::pack::registry_item_by_name(key)) {
            staff_result(to, false, "This server has no item " + key + ".");
            return;
        }
        // Grants 4, 6 and 8 give kinds 0 weapon, 1 force and 2 item. Each
        // grant is an entry of its own, so one revoke takes them all.
        const auto kind = tln::ShopKind((edit.field - field_grant_weapon) / 2);
        // An expiry of 0 means for good. Seven days add 7 * 86400 = 604800 seconds to the wall
        // clock, with the value widened to 64 bits before the product so many days cannot
        // overflow.
        target->pack_wares.push_back(
            {key, edit.value > 0 ? wall_seconds() + uint64_t(edit.value) * day_seconds : 0, kind});
        result = edit.value > 0 ? eng::format("granted %s for %u days", key.c_str(), edit.value)
                                : "granted " + key + " for good";
    } else {
        // The size before and after the removal tells whether anything was taken. If it is
        // unchanged the call returns early, so no change is marked and no staff action logged.
        const size_t held = target->pack_wares.size();
        target->remove_custom(key);
        if (target->pack_wares.size() == held) {
            staff_result(to, false, target->code_name + " does not own " + key + " here.");
            return;
        }
        result = "revoked " + key;
    }
    // What the soldier fights with follows what he still holds here.
    target->refresh_pack_loadout(now());
    // Every branch that gets here has changed the account, and the refusals have all returned, so
    // the mark and the log entry stand for a real edit.
    accounts.mark_changed(target->id);
    log_staff_action(actor, target, "edit", "", result);
    // A soldier who is online gets his profile fetched again, so that his own screen follows the
    // edit; he is told of it unless he made it himself.
    if (Peer* theirs = find_peer_of_account(target)) {
        fetch_profile(theirs->link_id, target->id, false);
        if (target != &actor) notice(theirs->link_id, 0, "This server's staff changed your items here.");
    }
    // The card is built after the edit, so the staff member sees the new state and not the one he
    // started from.
    host.send(to, tln::proto::encode_account_card(account_card(*target)), true);
    staff_result(to, true, result);
}

// [SECTION] Recordings

void Server::send_staff_recording_list(Peer& peer)
{
    // Reports are counted per match in one pass beforehand, so the loop below looks each recording
    // up instead of walking all reports again for every one.
    std::map<uint32_t, uint32_t> reported;
    for (const Report& r : accounts.reports)
        if (r.match) ++reported[r.match];
    std::vector<tln::proto::RecordingEntry> entries;
    // The map is walked from its highest key down, and the list is filled in that order, which the
    // trimming at the end relies on.
    for (auto it = recordings.rbegin();
         it != recordings.rend() && entries.size() < tln::proto::recording_list_max; ++it) {
        const RecordingInfo& info = it->second;
        tln::proto::RecordingEntry& e = entries.emplace_back();
        e.match = info.match;
        e.started = info.started;
        e.map = info.map;
        e.mode = info.mode;
        e.seconds = uint16_t(std::min<uint32_t>(info.seconds, UINT16_MAX));
        e.players = uint8_t(std::min<size_t>(info.accounts.size(), UINT8_MAX));
        e.bytes = info.bytes;
        auto count = reported.find(info.match);
        e.reports = count == reported.end() ? 0 : uint16_t(std::min<uint32_t>(count->second, UINT16_MAX));
        e.live = info.playing;
        for (const std::string& name : info.names) {
            // The length is tested before a name goes in, so a name is added whole or not at all
            // and none is cut in the middle.
            if (e.names.size() >= tln::proto::recording_names_max) break;
            if (!e.names.empty()) e.names += " + ";
            e.names += name;
        }
    }
    // Cuts from the back, so the entries lost are those with the lowest keys. This must come
    // before encoding, as the encoded list goes out as a single message.
    entries.resize(recordings_that_fit(entries));
    host.send(peer.link_id, tln::proto::encode_recording_list(entries), true);
}

void Server::watch_recording(Peer& peer, uint32_t match)
{
    std::string error;
    // Only a recording that really starts to go out is logged as watched; a refusal leaves no
    // entry.
    if (send_recording(peer, match, &error)) {
        log_staff_action(*peer.account, nullptr, "watch", "", eng::format("match %u", match));
        return;
    }
    tln::proto::ReplayChunk refusal;
    // A refusal travels as a replay chunk with its error text set and the match number repeated,
    // so the asker gets it through the same message as the recording.
    refusal.match = match;
    refusal.error = std::move(error);
    send_message_replay_chunk(peer.link_id, refusal);
}

} // namespace tlns
