// The server's dealings with the central service: the heartbeat and its
// reply (tier, listing, owner, event percentages, staff commands, the
// central shop), the presence reports, the reach checks, the staff action
// log the heartbeat carries, and what other replies share (an account
// refreshed from a reply, a recording's report settled).
#include <algorithm>
#include <cstring>

#include "eng/crypto.h"
#include "eng/log.h"
#include "eng/net/address.h"
#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/proto/framing.h"
#include "game/proto/status.h"
#include "game/rules/modes.h"
#include "game/service/shop_documents.h"
#include "server/central.h"
#include "server/server.h"

namespace tlns {
namespace {

// Builds the JSON the service receives and applies what it answers to the server's own state. A
// heartbeat posts both waiting lists whole, together with the position where each ended; a
// successful reply trims them to that position, then sets tier, listing, owner and percentages and
// runs the staff commands, whose results join a waiting list for a later heartbeat. Presence
// reports send just the soldiers whose text changed. Reach checks work in rounds: one call reports
// the probes of the last round, clears them and asks for new jobs. Heartbeats, presence and reach
// checks do nothing until the central client has an identity and is started.
constexpr double central_timeout = 15.0;
// Seconds of the server clock that must pass between two presence rounds.
constexpr double presence_interval = 0.5;
constexpr size_t reach_address_max = 64;

const char* tier_name(int32_t tier)
{
    return tier == 2 ? "Official" : tier == 1 ? "Verified" : "Unverified";
}

// Dotted-quad text with an optional port; no name is ever looked up, so the
// service cannot make the server thread wait on a resolver.
bool parse_probe_address(const std::string& text, eng::net::Address& out)
{
    if (text.empty() || text.size() > reach_address_max) return false;
    for (char c : text)
        if (!(c == '.' || c == ':' || (c >= '0' && c <= '9'))) return false;
    bool ok = false;
    const eng::net::Address a = eng::net::resolve(text, reach_default_port, &ok);
    // A zero address or port is refused even when the text parsed, since there would be nothing to
    // send a datagram to. `out` is written only on success.
    if (!ok || a.ip == 0 || a.port == 0) return false;
    out = a;
    return true;
}

// An event's percentage; one that is missing, not a number or past 16 bits
// counts as no event.
uint16_t percent_member(const eng::json::Value& events, const char* key)
{
    const uint64_t value = events.find(key).as_uint(100);
    // The range is tested before narrowing: 150 stays 150, while 70000 gives 100 and not the 4464
    // that a bare cast would leave.
    return value > UINT16_MAX ? 100 : uint16_t(value);
}

eng::json::Value string_array(const std::vector<std::string>& texts)
{
    eng::json::Value out(eng::json::Kind::array);
    for (const std::string& t : texts)
        out.push_back(t);
    return out;
}

// Drops from the front of a waiting list the entries kept before the
// `end`-th of the run that are still there.
void drop_acknowledged(WaitingList& list, uint64_t end)
{
    // `gone` counts all entries that ever left the front, so an entry's position in the run is
    // `gone` plus its index. With gone 5 and four items (positions 5 to 8), an end of 7 removes
    // two and leaves gone at 7. When a full list has already pushed out everything before `end`,
    // nothing is left to drop.
    if (end <= list.gone) return;
    const size_t count = size_t(std::min<uint64_t>(end - list.gone, list.items.size()));
    list.items.erase(list.items.begin(), list.items.begin() + ptrdiff_t(count));
    list.gone += count;
}

// Keeps an entry at the end of a waiting list; a full list loses its oldest
// entry first, counted for the next heartbeat's log line.
void keep_waiting(WaitingList& list, eng::json::Value entry)
{
    // Raising `gone` with each pushed-out entry keeps the positions of the others unchanged, so
    // the end noted by a heartbeat still in flight goes on pointing at the same entry.
    if (list.items.size() >= staff_waiting_max) {
        list.items.pop_front();
        ++list.gone;
        ++list.dropped;
    }
    list.push_back(std::move(entry));
}

// One line for what a full list pushed out since the last heartbeat, however
// much it was.
void tell_dropped(WaitingList& list, const char* what)
{
    // `dropped` starts again from zero after the line is logged, whereas `gone` never goes back,
    // because positions depend on it.
    if (list.dropped == 0) return;
    eng::log_message(
        2, "QUAS: %zu %s wait for the service; older ones dropped since the last heartbeat: %llu",
        staff_waiting_max, what, (unsigned long long)list.dropped);
    list.dropped = 0;
}

} // namespace

uint64_t reach_nonce()
{
    uint64_t nonce = 0;
    eng::crypto::random_bytes(&nonce, sizeof nonce);
    return nonce;
}

bool reach_answer_nonce(std::span<const uint8_t> bytes, uint64_t& nonce)
{
    // Four bytes of mark and eight of nonce make the 12; longer datagrams pass and the rest is
    // ignored. On false the caller's `nonce` is untouched.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "QCVA", 4) != 0) return false;
    nonce = 0;
    // The lowest byte comes first: 01 02 followed by six zeros reads as 513.
    for (int i = 0; i < 8; ++i)
        nonce |= uint64_t(bytes[4 + i]) << (8 * i);
    return true;
}

std::vector<ReachJob> reach_jobs_from(const eng::json::Value& reply, size_t room)
{
    std::vector<ReachJob> out;
    const eng::json::Value& jobs = reply.find("jobs");
    if (jobs.kind != eng::json::Kind::array) return out;
    // The cap is on jobs looked at, `room` on jobs kept. An unusable job therefore uses up one of
    // the looked-at places but none of the room.
    const size_t count = std::min(jobs.items.size(), reach_jobs_per_reply);
    for (size_t i = 0; i < count && out.size() < room; ++i) {
        const eng::json::Value& job = jobs.items[i];
        const eng::json::Value& address = job.find("address");
        const eng::json::Value& port = job.find("port");
        if (address.kind != eng::json::Kind::string) continue;
        std::string text = address.text;
        // The port may come as a number or as text. Should a number fall back to -1, the minus
        // sign makes parse_probe_address refuse the job.
        if (port.kind == eng::json::Kind::number || port.kind == eng::json::Kind::string) {
            text.push_back(':');
            text +=
                port.kind == eng::json::Kind::string ? port.text : std::to_string(port.as_int(-1));
        } else if (port.kind != eng::json::Kind::null) {
            continue;
        }
        ReachJob parsed;
        if (!parse_probe_address(text, parsed.address)) continue;
        parsed.server_id = job.find("server_id").as_uint(0);
        out.push_back(parsed);
    }
    return out;
}

// [SECTION] Heartbeat

eng::json::Value WaitingList::array() const
{
    // Copies the entries instead of moving them: they must stay in the list until a reply
    // acknowledges them.
    eng::json::Value out(eng::json::Kind::array);
    out.items.assign(items.begin(), items.end());
    return out;
}

eng::json::Value Server::heartbeat_body() const
{
    eng::json::Value body(eng::json::Kind::object);
    body["build"] = 1;
    body["protocol"] = int64_t(tln::proto::protocol_version);
    body["name"] = options.name;
    body["motd"] = options.motd;
    body["region"] = options.region;
    body["port"] = unsigned(host.socket.local_port);
    // The public address and port are left out, not sent empty or zero, when the options do not
    // set them.
    if (!options.public_address.empty()) body["public_address"] = options.public_address;
    if (options.public_port != 0) body["public_port"] = unsigned(options.public_port);
    body["players"] = joined_players();
    body["slots"] = options.slots;
    body["channels"] = uint64_t(channels.size());
    body["min_rank"] = options.min_rank;
    // Tells only whether a password is set, not the password.
    body["locked"] = !options.password.empty();
    // A server with `this_pc` set reports itself as not listed, whatever `listed` says.
    body["listed"] = options.listed && !options.this_pc;
    body["manifest"] = packs.digest;
    body["pack_bytes"] = packs.total_bytes();
    body["packs"] = string_array(packs.names());
    body["uptime"] = int64_t(std::max(0.0, clock - started_at));
    body["staff_log"] = staff_log.array();
    body["done"] = done_commands.array();
    // Codes of weapons, forces and pack items go into one flat array, in that order.
    eng::json::Value items(eng::json::Kind::array);
    const tln::pack::Registry& registry = tln::pack::registry();
    for (const tln::WeaponInfo& w : registry.weapons)
        items.push_back(w.item_code);
    for (const tln::pack::PackForce& f : registry.forces)
        items.push_back(f.code);
    for (const tln::pack::PackItem& i : registry.items)
        items.push_back(i.code);
    body["items"] = std::move(items);
    body["dropped_items"] = string_array(dropped_items);
    return body;
}

void Server::heartbeat(bool forced)
{
    if (!central.has_identity() || !central.started()) return;
    // A forced heartbeat goes out even while another waits for its answer. Both may then carry the
    // same entries; the answer handled second finds them already gone, and drop_acknowledged
    // leaves the rest alone.
    if (!forced && heartbeat_in_flight) return;
    last_heartbeat_at = clock;
    heartbeat_in_flight = true;
    tell_dropped(done_commands, "staff command results");
    tell_dropped(staff_log, "staff log entries");
    // The body and the carried ends are taken with nothing added in between, so the ends describe
    // just what the body holds.
    const eng::json::Value body = heartbeat_body();
    // The staff log and the commands' results go whole with every heartbeat
    // and stay until a 2xx answer to one that carried them, so that a lost
    // heartbeat loses none of them; dropped items are told once.
    const HeartbeatCarried carried = heartbeat_carried();
    // Cleared only after the body has copied the names; the other way round they would never be
    // told.
    dropped_items.clear();
    // The callback holds `this`, so the server has to outlive the request. It takes `carried` by
    // value, because the lists may grow before the answer comes.
    central.post(
        "/v1/server/heartbeat", body,
        [this, carried](const QuasReply& reply) { on_heartbeat(reply, carried); }, central_timeout);
}

HeartbeatCarried Server::heartbeat_carried() const
{
    // One past the last entry of each list: with 10 gone and 3 waiting, the end is 13, and
    // drop_acknowledged(13) empties the list if nothing came since.
    return {done_commands.gone + done_commands.items.size(),
            staff_log.gone + staff_log.items.size()};
}

void Server::on_heartbeat(const QuasReply& reply, const HeartbeatCarried& carried)
{
    // Cleared before the outcome is looked at; otherwise one failed heartbeat would hold back
    // every unforced one after it.
    heartbeat_in_flight = false;
    // Returning here leaves both waiting lists as they are, so the next heartbeat carries the same
    // entries again.
    if (!reply.ok()) {
        eng::log_message(3, "QUAS: heartbeat: %s", reply.error.c_str());
        return;
    }
    // The service has what this heartbeat carried; what came since waits on.
    drop_acknowledged(done_commands, carried.done_commands_end);
    drop_acknowledged(staff_log, carried.staff_log_end);
    const eng::json::Value& doc = reply.json;
    const uint64_t given = doc.find("tier").as_uint(0);
    // A tier above 2 counts as 0. The test is made on the 64-bit value, so a huge number cannot
    // wrap into a valid tier.
    const int32_t now_tier = given > 2 ? 0 : int32_t(given);
    if (now_tier != tier) {
        eng::log_message(1, "QUAS: this server is %s", tier_name(now_tier));
        tier = now_tier;
    }

    const bool now_listed = doc.find("listed").as_bool(false);
    std::string why = doc.find("not_listed_why").as_string();
    // Each reply repeats the listing state, so a line is logged only when the state or the reason
    // differs from the last one.
    if (now_listed != listed || why != not_listed_why) {
        if (now_listed) {
            const uint64_t port = doc.find("port").as_uint(0);
            // The port is read for the log alone and capped at 32 bits, so that an oversized
            // number is not printed as a small one.
            eng::log_message(1, "QUAS: listed at %s:%u", doc.find("address").as_string().c_str(),
                             unsigned(std::min<uint64_t>(port, UINT32_MAX)));
        } else if (!why.empty()) {
            eng::log_message(1, "QUAS: not listed: %s", why.c_str());
        }
        listed = now_listed;
        not_listed_why = std::move(why);
    }

    const uint64_t owner = doc.find("owner").as_uint(0);
    // A missing or zero owner keeps the one already known, so a reply without that member takes
    // nobody's role away.
    if (owner != 0 && owner != accounts.owner) {
        accounts.owner = owner;
        // The new owner holds the Owner's role at once, the old one loses it.
        for (auto& [id, peer] : peers)
            if (peer.account) peer.account->server_role = accounts.staff_role(peer.account->id);
    }

    const eng::json::Value& events = doc.find("events");
    // Both are set anew from every successful reply, so an event ends as soon as a reply no longer
    // names it.
    sp_percent = percent_member(events, "sp_pct");
    xp_percent = percent_member(events, "xp_pct");

    const std::vector<eng::json::Value>& commands = doc.find("commands").items;
    // Commands past the limit are not run and get no result entry, so the service hears nothing of
    // them in `done`.
    const size_t run = std::min(commands.size(), central_commands_per_reply);
    if (run < commands.size())
        eng::log_message(
            2,
            "QUAS: a heartbeat reply carries %zu staff commands; the first %zu are run, "
            "the rest refused",
            commands.size(), run);
    for (size_t i = 0; i < run; ++i) {
        eng::json::Value result(eng::json::Kind::object);
        // The id goes back with the result, so that the service can match the two;
        // run_central_command adds the outcome to the same object.
        result["id"] = commands[i].find("id").as_uint(0);
        // An "unlist" may send a heartbeat from inside this call. Its own result is kept only
        // afterwards, so it travels with a later heartbeat.
        run_central_command(commands[i], result);
        keep_waiting(done_commands, std::move(result));
    }

    const uint64_t given_rev = doc.find("qu_shop_rev").as_uint(0);
    const uint32_t rev = given_rev > UINT32_MAX ? 0 : uint32_t(given_rev);
    // An empty shop is asked for even when the revision matches. The revision changes only after a
    // good fetch: if 4 is held, 5 is announced and the fetch fails, the next reply announcing 5
    // asks again.
    if (rev != central_shop_revision || central_shop.entries.empty()) fetch_central_shop(rev);
}

void Server::fetch_central_shop(uint32_t rev)
{
    central.get(
        "/v1/server/qushop",
        [this, rev](const QuasReply& reply) {
            if (!reply.ok()) return;
            // Parsed into a local first, so a config that fails halfway leaves the shop in use,
            // and its revision, as they were.
            tln::ShopConfig fetched;
            if (!tln::shop_config_from_json(reply.json.find("config"), fetched)) return;
            central_shop = std::move(fetched);
            // The revision is the one the heartbeat reply announced, not one read from this
            // document.
            central_shop_revision = rev;
            merge_central_shop();
        },
        central_timeout);
}

// [SECTION] Staff commands of the service

void Server::run_central_command(const eng::json::Value& command, eng::json::Value& result)
{
    const std::string op = command.find("op").as_string();
    const uint64_t account = command.find("account").as_uint(0);
    const std::string why = command.find("why").as_string();
    const eng::json::Value& given_text = command.find("text");
    // `text` falls back to `why` only when it is not a string; an empty string counts as given and
    // stays empty.
    const std::string text = given_text.kind == eng::json::Kind::string ? given_text.text : why;
    const uint64_t room_number = command.find("room").as_uint(0);
    eng::log_message(1, "QUAS: Tessaline Staff command: %s %llu %s", op.c_str(),
                     (unsigned long long)account, text.c_str());
    // The range is tested before the cast, as 65537 would otherwise name room 1. An unknown or
    // oversized number leaves `room` null, which the room commands answer with "no such room".
    Room* room = room_number <= UINT16_MAX ? find_room(uint16_t(room_number)) : nullptr;

    if (op == "kick") {
        for (auto& [id, peer] : peers) {
            if (!peer.account || peer.account->id != account) continue;
            kick(id, text.empty() ? std::string("Removed by Tessaline Staff.")
                                  : "Removed by Tessaline Staff: " + text);
            result["result"] = "kicked";
            // Leaves the loop right after the kick, so the walk over `peers` does not depend on
            // what kick does to the map.
            return;
        }
        result["result"] = "not here";
    } else if (op == "unlist") {
        // Told at once only when it changes the listing: each forced
        // heartbeat's reply may carry more commands, so one reply of many
        // "unlist"s would otherwise multiply into heartbeats without end.
        if (options.listed) {
            // Set before the heartbeat, so that its body already reports the server as not listed
            // and a repeated "unlist" finds nothing to change.
            options.listed = false;
            heartbeat(true);
        }
        result["result"] = "unlisted";
    } else if (op == "broadcast") {
        for (const auto& [id, peer] : peers)
            if (peer.state == 5 && peer.account) notice(id, 2, "Tessaline Staff: " + text);
        result["result"] = "said";
    } else if (op == "end_match") {
        if (!room) {
            result["result"] = "no such room";
            return;
        }
        // The match goes first, then reopen_room sets the phase back to 0 and clears the ready
        // marks. It removes a room without seats, so `room` must not be used after it.
        room->match.reset();
        reopen_room(*room);
        result["result"] = "ended";
    } else if (op == "close_room") {
        if (!room) {
            result["result"] = "no such room";
            return;
        }
        // Leaving may remove the room: the walk goes over a copy of the seats.
        const uint16_t number = room->number;
        const std::vector<Room::Seat> seats = room->seats;
        // Each seat is looked up again by link, and the room number compared, so a soldier who is
        // gone or has moved to another room since the copy is left alone.
        for (const Room::Seat& seat : seats)
            if (Peer* peer = find_peer(seat.link_id); peer && peer->room == number)
                leave_room(*peer, "The room was closed by Tessaline Staff.");
        // Takes the saved number, since `room` may no longer exist once the last soldier has left.
        remove_room(number);
        result["result"] = "closed";
    } else {
        result["result"] = "unknown command";
    }
}

// [SECTION] Staff action log, accounts and reports

void Server::log_staff_action(const Account& actor, const Account* target, const char* action,
                              const std::string& why, const std::string& detail)
{
    // Each part brings its own separator, so an empty reason or detail leaves no stray dashes or
    // brackets in the log line.
    const std::string why_part = why.empty() ? std::string() : " -- " + why;
    const std::string detail_part = detail.empty() ? std::string() : " (" + detail + ")";
    eng::log_message(1, "staff: %s (#%llu) %s %s%s%s", actor.code_name.c_str(),
                     (unsigned long long)actor.id, action,
                     target ? target->code_name.c_str() : "", why_part.c_str(),
                     detail_part.c_str());
    eng::json::Value entry(eng::json::Kind::object);
    entry["actor"] = actor.id;
    // Without a target the member is left out instead of sent as account 0.
    if (target) entry["target"] = target->id;
    entry["action"] = action;
    entry["why"] = why;
    entry["detail"] = detail;
    entry["at"] = now();
    // From here the entry goes out with each heartbeat until one that carried it is answered well,
    // or until a full list pushes it out.
    keep_waiting(staff_log, std::move(entry));
}

void Server::refresh_account(const eng::json::Value& json)
{
    if (json.kind != eng::json::Kind::object) return;
    const uint64_t id = json.find("id").as_uint(0);
    // Only accounts the server already holds are updated; a profile for another id is ignored and
    // does not load it.
    if (id == 0 || !accounts.find(id)) return;
    Account& account = accounts.apply_profile(json);
    // A soldier who is connected sees the new profile and inventory at once; for others the stored
    // account alone changes.
    if (Peer* peer = find_peer_of_account(&account)) {
        send_profile(*peer);
        send_inventory(*peer);
    }
}

void Server::settle_report(uint32_t match_id)
{
    auto it = recordings.find(match_id);
    // The flag is also the guard: a second call for the same match, or one for an unknown match,
    // writes nothing.
    if (it == recordings.end() || !it->second.report_waiting) return;
    it->second.report_waiting = false;
    // Copied after the flag is cleared, so the note on disk says that the report no longer waits.
    const RecordingInfo settled = it->second;
    write_recording_info(settled);
}

// [SECTION] Presence

std::string Server::presence_text(const Peer& peer) const
{
    const tln::ChannelConfig* channel = find_channel(peer.channel);
    if (!channel) return "Choosing a channel";
    auto room_it = peer.room ? rooms.find(peer.room) : rooms.end();
    if (room_it != rooms.end() && room_it->second) {
        const Room& room = *room_it->second;
        // Any phase but 0 counts as playing; phase 0 is a room still waiting.
        if (room.phase != 0)
            return eng::format("Playing %s (%s), Room %u, %s", room.settings.map.c_str(),
                               tln::mode_info(room.settings.mode).name, unsigned(room.number),
                               channel->name.c_str());
        // For instance "Room 12: Evening (waiting, 3/8), Alpha". The seat count is part of the
        // text, so one soldier entering changes the text of everyone waiting there.
        return eng::format("Room %u: %s (waiting, %zu/%d), %s", unsigned(room.number),
                           room.settings.name.c_str(), room.seats.size(),
                           int(room.settings.max_players), channel->name.c_str());
    }
    return "Lobby, " + channel->name;
}

void Server::report_presence()
{
    if (!central.has_identity() || !central.started()) return;
    if (clock - last_presence_at < presence_interval) return;
    last_presence_at = clock;
    eng::json::Value players(eng::json::Kind::array);
    for (auto& [id, peer] : peers) {
        if (peer.state != 5 || !peer.account || peer.account->code_name.empty()) continue;
        std::string text = presence_text(peer);
        // `presence_sent` makes the first report go out whatever the text; after that only a
        // changed text does.
        if (peer.presence_sent && text == peer.presence_text) continue;
        peer.presence_text = std::move(text);
        peer.presence_sent = true;
        const Room* room = nullptr;
        if (auto it = rooms.find(peer.room); peer.room && it != rooms.end())
            room = it->second.get();
        eng::json::Value entry(eng::json::Kind::object);
        entry["account"] = peer.account->id;
        entry["where"] = peer.presence_text;
        entry["channel"] = unsigned(peer.channel);
        entry["room"] = unsigned(peer.room);
        // Joinable means a waiting room without a password and with a free seat. A null room stops
        // at the first test and gives false.
        entry["joinable"] = room && room->phase == 0 && room->settings.password.empty() &&
                            room->seats.size() < room->settings.max_players;
        players.push_back(std::move(entry));
    }
    // When no text changed, no request is made, though the interval has already started again.
    if (players.items.empty()) return;
    eng::json::Value body(eng::json::Kind::object);
    body["players"] = std::move(players);
    central.post("/v1/server/presence", body, nullptr, central_timeout);
}

// [SECTION] Reach checks

void Server::reach_checks()
{
    if (!central.has_identity() || !central.started()) return;
    last_reach_at = clock;
    if (!reach_probes.empty()) {
        eng::json::Value results(eng::json::Kind::array);
        // Whatever has not answered by now is reported as not ok, so a probe's time to answer runs
        // from its sending to this call.
        for (const ReachProbe& p : reach_probes) {
            eng::json::Value r(eng::json::Kind::object);
            r["server_id"] = p.server_id;
            r["ok"] = p.answered;
            results.push_back(std::move(r));
        }
        eng::json::Value body(eng::json::Kind::object);
        body["results"] = std::move(results);
        central.post("/v1/server/reach-results", body, nullptr, central_timeout);
        // Emptied to make room for the next jobs. An answer that comes later matches no probe and
        // is ignored.
        reach_probes.clear();
    }
    central.get(
        "/v1/server/reach-jobs", [this](const QuasReply& reply) { on_reach_jobs(reply); },
        central_timeout);
}

void Server::on_reach_jobs(const QuasReply& reply)
{
    if (!reply.ok()) return;
    // The inner min keeps the subtraction from wrapping below zero: 60 waiting probes leave room
    // for 4, and 64 or more leave none.
    const size_t room = reach_probes_max - std::min(reach_probes.size(), reach_probes_max);
    for (const ReachJob& job : reach_jobs_from(reply.json, room)) {
        ReachProbe probe;
        probe.server_id = job.server_id;
        probe.address = job.address;
        probe.sent_at = clock;
        probe.nonce = reach_nonce();
        reach_probes.push_back(probe);
        const eng::net::Bytes query = tln::proto::encode_status_query(probe.nonce);
        // UDP may lose a datagram, so the same query goes out three times; one answer is enough,
        // and repeated ones change nothing.
        for (int k = 0; k < 3; ++k)
            host.send_raw(job.address, query);
    }
    if (!reach_probes.empty())
        last_reach_at = clock - options.reach_interval + std::min(options.reach_interval / 2, 5.0);
}

void Server::mark_reach_answer(const eng::net::Address& sender, std::span<const uint8_t> bytes)
{
    uint64_t nonce = 0;
    if (!reach_answer_nonce(bytes, nonce)) return;
    // Address and nonce must both match, so an answer from another sender, or one to an earlier
    // probe, marks nothing.
    for (ReachProbe& p : reach_probes)
        if (!p.answered && p.address == sender && p.nonce == nonce)
            p.answered = true;
}

} // namespace tlns
