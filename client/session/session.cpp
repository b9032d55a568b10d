// Sections: per frame (update, flush), joining and leaving, the pack
// manifest, the download, mounting and the cache. The messages of the lobby
// are in messages.cpp, the account in account.cpp, the status queries in
// status.cpp.
#include "client/session/session.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/pack/pack_file.h"
#include "game/proto/framing.h"

namespace tln {

namespace stdfs = std::filesystem;

namespace {

// Accepts exactly 64 characters out of 0-9 and a-f. Capitals fail, so check_manifest lowers a
// digest before asking. The digest later becomes a file name in the cache folder, and this test
// keeps separators and dots out of it.
bool is_hex_digest(std::string_view text)
{
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string in_quotes(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

Session::~Session()
{
    leave_server("closed");
    post_away(quas_exit_drain);
}

// [SECTION] Per frame

void Session::update(double time)
{
    // Set before anything is polled: reply handlers stamp their results with now, and accept_packs
    // and leave_server read it without being given a time.
    now = time;
    quas.poll();
    qu_poll(now);
    read_status_socket(now);
    // Before the link's own checks: a request sent to no server waits too.
    if (now - replay_progress_at > replay_stall_seconds) fail_replay(replay_stalled);
    // Service replies and status answers are polled above this line, so they are still taken in
    // while no server is joined.
    if (state == none || state == failed) return;

    std::vector<eng::net::Event> events;
    link.poll(events, now);
    for (eng::net::Event& event : events) {
        // Handling one event can end the session with this server; the events left in the batch
        // belong to a link already given up and are dropped.
        if (state == none || state == failed) break;
        if (event.kind == eng::net::Event::kConnected) {
            if (state == connecting) state = link_up;
        } else if (event.kind == eng::net::Event::kMessage) {
            on_message(event.bytes, now);
        } else if (state == joined) {
            // A loss after joining ends in none, not failed: it is reported through link_lost and
            // its reason, apart from failure_text. The joins below end in failed instead.
            leave_server("lost");
            link_lost_reason = event.reason;
            link_lost = true;
        } else if (failure_pending) {
            // A failure text noted before the link closed is kept in place of the link's own
            // reason. The state is set last because leave_server puts it back to none.
            const std::string text = failure_text;
            leave_server("refused");
            failure_text = text;
            state = failed;
        } else if (state == connecting) {
            join_failed(event.reason.empty() ? "The server did not answer."
                                             : "The server did not answer (" + event.reason + ").");
        } else {
            join_failed(event.reason.empty() ? "The server closed the connection." : event.reason);
        }
    }
    // Checked a second time because the events may just have ended the join, and leave_server has
    // then reset download and server_info.
    if (state == none || state == failed) return;

    // A server that stops sending is asked once more, then given up on;
    // while it reports a queue place the player is waiting, not stalled.
    if (download && join_phase == phase_downloading && download->queue_place == 0 &&
        now - download->last_activity > pack_stall_seconds) {
        // The counter is read before it is raised: at 0 the pack is asked for again from the bytes
        // already held, at 1 the join fails. on_content_chunk raises the same counter for a wrong
        // digest, so one stall and one bad digest on the same pack also end the join.
        if (download->failures++ <= 0)
            request_next_pack(now);
        else
            join_failed("The server stopped sending its packs.");
    }
    // A server can keep the link alive and never answer, or send stray
    // chunks for ever; the time the player spends deciding on a download,
    // or waiting in the server's queue, is not the server's.
    if (state != joined && join_phase != phase_asking &&
        now - join_started_at > join_deadline_seconds)
        join_failed(join_took_too_long);

    // The server's copy of the profile is older than the service's: ask it
    // to fetch the new one, again and again until it has.
    if (state == joined && service_rev != 0 && profile_loaded && profile.revision < service_rev &&
        now - last_refresh > refresh_interval) {
        // Noted before sending, so the request repeats at most once per refresh_interval, not
        // every frame, until profile.revision reaches service_rev.
        last_refresh = now;
        send(proto::encode_refresh(service_rev));
    }
}

// Takes its own time and leaves now alone. With no link in use, in none or failed, there is
// nothing to push out.
void Session::flush(double time)
{
    if (state == connecting || state == link_up || state == joined) link.flush(time);
}

// [SECTION] Joining and leaving

bool Session::send(proto::Bytes message, bool reliable)
{
    // False means the message was not handed to the link. A reliable one is accepted while the
    // link is still being set up, which connect relies on for its hello; an unreliable one needs a
    // connected link.
    if (link.state == eng::net::Client::idle || link.state == eng::net::Client::closed)
        return false;
    if (!reliable && link.state != eng::net::Client::connected) return false;
    link.send(std::move(message), reliable);
    return true;
}

// Starts a join from a clean slate and returns at once; the rest runs from update as events
// arrive. The phases go hello, ticket, join sent, manifest, then asking or downloading when packs
// are missing, mounting and ready sent, until the welcome. A false return leaves the state at
// failed with failure_text set.
bool Session::connect(const std::string& address, uint64_t listed_id,
                      const std::string& password, double time)
{
    // First, because it closes the old link and wipes what belonged to the old server. Anything
    // set for the new join before this call would be lost.
    leave_server("reconnect");
    now = time;
    auto fail = [this](const char* text) {
        state = failed;
        failure_text = text;
        failure_pending = true;
        return false;
    };
    bool resolved = false;
    const eng::net::Address target = eng::net::resolve(address, default_port, &resolved);
    if (!resolved) return fail("The server's address could not be found.");
    if (!signed_in) return fail("Sign in to Quillon first.");
    // Kept for later steps: listed_server_id is compared when the server introduces itself, and
    // the password goes out with the ticket in on_ticket_reply.
    server_address = address;
    listed_server_id = listed_id;
    server_password = password;
    if (!link.connect(target, proto::protocol_version, now))
        return fail("Could not open a connection.");
    state = connecting;
    join_phase = phase_hello;
    join_started_at = now;
    send(proto::encode_hello({}));
    return true;
}

void Session::on_server_info(const proto::ServerInfo& info)
{
    // Each step of the join checks its phase, so a repeated or late message cannot restart a step
    // already passed.
    if (join_phase != phase_hello) return;
    // A listed id of 0 means the player did not come from a listed entry, and any registered
    // server will do. Otherwise the ids must match: listed as 12 and answering as 15 ends the join
    // before a ticket is asked for.
    if (listed_server_id != 0 && listed_server_id != info.id) {
        join_failed("That address answered as another server than the one listed.");
        return;
    }
    if (info.id == 0) {
        join_failed("That server is not registered with Quillon.");
        return;
    }
    server_info = info;
    server_info->name = eng::clean_text(info.name, proto::server_name_max);
    server_name = server_info->name;
    motd = server_info->motd;
    // The phase moves on before the request, since on_ticket_reply drops a reply that finds any
    // other phase.
    join_phase = phase_ticket;
    ask_ticket();
}

void Session::ask_ticket()
{
    if (!server_info) return;
    // The id is copied into the callback, so a reply that arrives after the player has turned to
    // another server can be told apart from the one now awaited.
    const uint64_t id = server_info->id;
    eng::json::Value body(eng::json::Kind::object);
    body["server"] = id;
    qu_post("/v1/ticket", body, [this, id](const QuReply& reply) { on_ticket_reply(reply, id); });
}

void Session::on_ticket_reply(const QuReply& reply, uint64_t server_id)
{
    // A ticket belongs to one server. If the player left or reconnected elsewhere while the reply
    // was on its way, it is dropped without failing the new join.
    if (join_phase != phase_ticket || !server_info || server_info->id != server_id) return;
    if (!reply.ok()) {
        join_failed(quas_error_text(reply));
        return;
    }
    // Replaced with each ticket. Digests are lowered to compare equal with those check_manifest
    // lowers from the manifest; a missing list leaves nothing blocked.
    blocked_packs.clear();
    const eng::json::Value& blocked = reply.json.find("blocked_packs");
    if (blocked.kind == eng::json::Kind::array)
        for (const eng::json::Value& digest : blocked.items)
            if (digest.kind == eng::json::Kind::string)
                blocked_packs.push_back(eng::to_lower(digest.text));
    proto::Join join;
    join.ticket = reply.json.find("ticket").as_string();
    join.password = server_password;
    // From this phase on on_manifest_part takes pieces; any sent before the join are ignored.
    join_phase = phase_join_sent;
    send(proto::encode_join(join));
}

// Ends the join. From here update no longer applies the join deadline, and a closed link is
// reported as a loss, not as a failed join.
void Session::on_welcome(const proto::Welcome& welcome, double time)
{
    own_id = welcome.id;
    server_name = welcome.server_name;
    motd = welcome.motd;
    state = joined;
    join_phase = phase_none;
    download.reset();
    welcomed = true;
    send_chat_prefs();
    if (!motd.empty()) {
        proto::ChatLine line;
        line.scope = 5;
        line.team = 2;
        line.text = server_name + ": " + motd;
        add_chat_line(line, time);
    }
    if (server_info && server_info->this_pc)
        notices.push_back(
            {0, "This PC: nothing played here counts toward your rank, record or SP."});
}

// Every caller must return right after this: leave_server resets download and server_info, so
// references into them, such as the PackEntry in on_content_chunk, no longer hold. Messages naming
// a pack are built before the call for the same reason.
void Session::join_failed(const std::string& text)
{
    eng::log_message(1, "Session: the join failed: %s", text.c_str());
    failure_text = text;
    failure_pending = true;
    leave_server("join failed");
    failure_text = text;
    state = failed;
}

// Returns to none from any other state, failed included, and does nothing when already there.
// Callers that want to show a failure set the state afterwards.
void Session::leave_server(const std::string& reason)
{
    if (state == none) return;
    // The server keeps sending a running download until told otherwise.
    if (download && join_phase == phase_downloading &&
        download->next_index < download->entries.size()) {
        proto::ContentRequest cancel;
        cancel.pack = download->entries[download->next_index].sha256;
        cancel.cancel = true;
        send(proto::encode_content_request(cancel));
        // The cancel has to go out now, since the link is closed just below and no later flush
        // would carry it.
        link.flush(now);
    }
    link.disconnect(reason);
    // Its chunks would come from this server alone.
    fail_replay(replay_left);
    state = none;
    join_phase = phase_none;
    profile_loaded = false;
    server_info.reset();
    download.reset();
    manifest_pieces.clear();
    manifest_bytes.clear();
    manifest = eng::json::Value();
    pack_bytes.clear();
    channels.clear();
    modes_off = 0;
    maps_off.clear();
    games_flag = 0;
    channel = 0;
    rooms.clear();
    lobby_users.clear();
    room.reset();
    match_load.reset();
    match_queue.clear();
    match_rewards.reset();
    server_shop.reset();
    replay_list.reset();
    service_results.clear();
    capsule_results.clear();
    room_invitations.clear();
    report_list.reset();
    account_card.reset();
    recording_entries.reset();
    vote.reset();
    service_rev = 0;
    // An empty set takes down what the last server mounted, the same call check_manifest makes for
    // a server without packs. Its result is not needed here.
    if (mount_packs) mount_packs({}, eng::json::Value(), std::string(), nullptr);
}

void Session::send_message_ready(const std::string& digest, bool reliable)
{
    send(proto::encode_ready(std::string_view(digest).substr(0, 64)), reliable);
}

// [SECTION] The pack manifest

void Session::on_manifest_part(const proto::ManifestPart& piece, double time)
{
    if (join_phase != phase_join_sent && join_phase != phase_manifest) return;
    if (piece.count == 0 || piece.count > proto::manifest_pieces_max ||
        piece.index >= piece.count) {
        join_failed("The server sent a manifest that cannot be read.");
        return;
    }
    join_phase = phase_manifest;
    if (manifest_pieces.size() != piece.count) manifest_pieces.resize(piece.count);
    manifest_pieces[piece.index] = piece.data;
    if (piece.index != piece.count - 1) return;

    manifest_bytes.clear();
    for (const std::vector<uint8_t>& part : manifest_pieces) {
        // An empty slot among several pieces means one never arrived. A lone piece may be empty:
        // that is how a server without packs answers, and check_manifest decides whether it fits
        // the announced digest.
        if (manifest_pieces.size() >= 2 && part.empty()) {
            join_failed("The server's manifest came with a piece missing.");
            return;
        }
        manifest_bytes.insert(manifest_bytes.end(), part.begin(), part.end());
    }
    manifest_pieces.clear();
    check_manifest(time);
}

// Turns the collected bytes into a list of packs and picks the next step: ready at once, mount
// from the cache, download, or ask the player. Each refusal goes through join_failed and stops
// here, before download is set.
void Session::check_manifest(double time)
{
    const std::string digest = server_info ? server_info->manifest : std::string();
    if (manifest_bytes.empty() && !digest.empty()) {
        join_failed("The server said it has packs and sent no manifest.");
        return;
    }
    // No announced digest means no packs, whatever bytes came along. The empty set is still
    // mounted, and an empty digest is reported as ready.
    if (digest.empty()) {
        manifest_bytes.clear();
        if (mount_packs) {
            std::string error;
            if (!mount_packs({}, eng::json::Value(), std::string(), &error)) {
                join_failed(error);
                return;
            }
        }
        join_phase = phase_ready_sent;
        send_message_ready(std::string(), true);
        return;
    }
    // Taken over the raw bytes before they are parsed, so nothing is read out of a manifest that
    // differs from the announced one.
    if (sha256_hex(manifest_bytes.data(), manifest_bytes.size()) != digest) {
        join_failed("The server's manifest is not the one it announced.");
        return;
    }
    if (!eng::json::parse(reinterpret_cast<const char*>(manifest_bytes.data()),
                          manifest_bytes.size(), manifest, nullptr, 64)) {
        join_failed("The server's manifest cannot be read.");
        return;
    }

    PackDownload fresh;
    uint64_t total = 0;
    const eng::json::Value& packs = manifest.find("packs");
    if (packs.kind == eng::json::Kind::array) {
        for (const eng::json::Value& pack : packs.items) {
            PackEntry entry;
            const eng::json::Value& id = pack.find("id");
            const eng::json::Value& sha = pack.find("sha256");
            if (id.kind == eng::json::Kind::string) entry.id = id.text;
            if (sha.kind == eng::json::Kind::string) entry.sha256 = eng::to_lower(sha.text);
            // Held to 32 bits instead of wrapping: a size of 4294967297 would otherwise become 1.
            // A missing size gives 0, which the test below refuses.
            entry.size = uint32_t(std::min<uint64_t>(pack.find("size").as_uint(0), 0xFFFFFFFFu));
            if (!pack::is_valid_id(entry.id) || !is_hex_digest(entry.sha256) || entry.size == 0) {
                join_failed("The server's manifest names a pack that cannot be one.");
                return;
            }
            for (const std::string& blocked : blocked_packs) {
                if (blocked.size() == 64 && blocked == entry.sha256) {
                    join_failed("This server's pack " + in_quotes(entry.id) +
                                " has been taken down by Quillon: the server cannot be joined "
                                "with it.");
                    return;
                }
            }
            // Summed in 64 bits, so large sizes cannot wrap round and slip under the limit checked
            // after the loop.
            total += entry.size;
            fresh.entries.push_back(std::move(entry));
        }
    }
    if (fresh.entries.empty() || fresh.entries.size() > 64) {
        join_failed("The server's manifest lists no packs it could have.");
        return;
    }
    if (total > manifest_total_max) {
        join_failed("This server's packs are over the 50 MB limit: it cannot be joined.");
        return;
    }
    if (cache_folder.empty()) {
        join_failed("This game has nowhere to keep a server's packs.");
        return;
    }

    std::error_code ec;
    stdfs::create_directories(cache_folder, ec);
    for (PackEntry& entry : fresh.entries) {
        const std::string path = pack_file(entry.sha256);
        // A file of another size is left for the download to replace.
        if (stdfs::is_regular_file(path, ec) && stdfs::file_size(path, ec) == entry.size && !ec) {
            // The right size is not enough: the file is read and hashed too, and one that fails is
            // deleted and fetched again. Only a file that matches counts as cached.
            std::optional<std::vector<uint8_t>> bytes = eng::fs::read_file(path);
            if (bytes && bytes->size() == entry.size &&
                sha256_hex(bytes->data(), bytes->size()) == entry.sha256)
                entry.cached = true;
            else
                stdfs::remove(path, ec);
        }
        // With packs of 10, 20 and 5 MB and the 20 MB one already cached, 15 MB are missing. That
        // sum, not the full size, decides whether the player is asked.
        if (!entry.cached) fresh.missing_bytes += entry.size;
    }
    // From here prune_pack_cache spares this set's files, and request_next_pack and packs_ready
    // have something to work on.
    download = std::move(fresh);

    if (download->missing_bytes == 0) {
        packs_ready();
    } else if (download->missing_bytes <= auto_accept_bytes) {
        join_phase = phase_downloading;
        download->next_index = 0;
        request_next_pack(time);
    } else {
        download->asking = true;
        download->asked_at = time;
        join_phase = phase_asking;
    }
}

void Session::accept_packs()
{
    if (!download || join_phase != phase_asking) return;
    download->asking = false;
    // The time spent deciding is taken off the deadline. A join begun at 100, asked at 104 and
    // accepted at 164 now counts from 160, with 4 seconds used.
    join_started_at += std::max(0.0, now - download->asked_at);
    join_phase = phase_downloading;
    download->next_index = 0;
    request_next_pack(now);
}

void Session::decline_packs()
{
    if (!download) return;
    // Before the text and state are set, since it ends in none.
    leave_server("download declined");
    failure_text = "You chose not to download this server's packs.";
    failure_pending = true;
    state = failed;
}

// [SECTION] The download

void Session::request_next_pack(double time)
{
    if (!download) return;
    while (download->next_index < download->entries.size() &&
           download->entries[download->next_index].cached) {
        ++download->next_index;
        pack_bytes.clear();
    }
    if (download->next_index >= download->entries.size()) {
        packs_ready();
        return;
    }
    proto::ContentRequest request;
    request.pack = download->entries[download->next_index].sha256;
    request.offset = uint32_t(pack_bytes.size());
    send(proto::encode_content_request(request));
    download->offset = int32_t(pack_bytes.size());
    // Restarts the stall clock, so the new request gets a full pack_stall_seconds before update
    // counts another failure.
    download->last_activity = time;
    download->queue_place = 0;
}

void Session::on_content_chunk(const proto::ContentChunk& chunk, double time)
{
    if (!download || join_phase != phase_downloading ||
        download->next_index >= download->entries.size())
        return;
    PackEntry& entry = download->entries[download->next_index];
    // Late chunks of another pack are ignored and leave the clocks alone.
    if (chunk.pack != entry.sha256) return;
    if (!chunk.error.empty()) {
        join_failed(eng::clean_text(chunk.error, 200));
        return;
    }
    if (chunk.data.empty()) {
        download->queue_place = chunk.queue_place;
        // A player waiting his turn is not held by a silent server: while
        // notices keep coming neither clock runs, and one that falls
        // silent is given up on a whole deadline after its last notice.
        if (chunk.queue_place != 0) {
            download->last_activity = time;
            join_started_at = time;
        }
        return;
    }
    // Data means the wait is over, but only bytes that fit are progress: a
    // server sending misplaced chunks is stalled all the same.
    download->queue_place = 0;
    // Chunks must follow on without a gap or overlap. With 600 of 1,000 bytes held, offset 600
    // with 400 bytes fits, while offset 500, or 401 bytes, is dropped. The sum is made in 64 bits
    // because a 32-bit one could wrap and pass.
    if (chunk.size != entry.size || chunk.offset != pack_bytes.size() ||
        uint64_t(chunk.offset) + chunk.data.size() > chunk.size)
        return;
    download->last_activity = time;
    join_started_at = time;

    if (pack_bytes.capacity() < entry.size) pack_bytes.reserve(entry.size);
    pack_bytes.insert(pack_bytes.end(), chunk.data.begin(), chunk.data.end());
    download->received_bytes += chunk.data.size();
    if (pack_bytes.size() < entry.size) return;

    if (sha256_hex(pack_bytes.data(), pack_bytes.size()) != entry.sha256) {
        // The bytes leave the progress count too, or the second attempt would count them twice.
        // Clearing the buffer makes the retry start from offset 0.
        download->received_bytes -= std::min<uint64_t>(download->received_bytes, pack_bytes.size());
        pack_bytes.clear();
        if (download->failures++ <= 0)
            request_next_pack(time);
        else
            join_failed("The pack " + in_quotes(entry.id) +
                        " did not arrive as the server's manifest describes it.");
        return;
    }
    // On failure store_pack has already ended the join, and entry went with it; nothing may be
    // touched after this.
    if (!store_pack(entry)) return;
    entry.cached = true;
    pack_bytes.clear();
    // A whole pack may sit in the buffer; it is not kept once stored.
    pack_bytes.shrink_to_fit();
    // Trimmed at every store: a join that fails later, or a server whose
    // packs never mount, leaves the cache over its limit by this set alone.
    prune_pack_cache();
    // Each pack gets its own second chance; failures of one do not count against the next.
    download->failures = 0;
    ++download->next_index;
    request_next_pack(time);
}

// Writes under the .part name first and renames, so a file with the final name appears only once
// its bytes are all written. On false the join has already failed.
bool Session::store_pack(const PackEntry& entry)
{
    const std::string part = part_file(entry.sha256);
    const std::string path = pack_file(entry.sha256);
    if (!eng::fs::write_file_atomic(part, pack_bytes.data(), pack_bytes.size())) {
        join_failed("The pack " + in_quotes(entry.id) + " could not be saved: is the disk full?");
        return false;
    }
    std::error_code ec;
    stdfs::rename(part, path, ec);
    if (ec) {
        // A rename that fails is tried once more with whatever holds the final name out of the
        // way.
        stdfs::remove(path, ec);
        stdfs::rename(part, path, ec);
        if (ec) {
            stdfs::remove(part, ec);
            join_failed("The pack " + in_quotes(entry.id) + " could not be saved.");
            return false;
        }
    }
    return true;
}

// [SECTION] Mounting and the cache

std::string Session::pack_file(const std::string& sha256) const
{
    return (stdfs::path(cache_folder) / (sha256 + ".tlnpack")).string();
}

std::string Session::part_file(const std::string& sha256) const
{
    return (stdfs::path(cache_folder) / (sha256 + ".part")).string();
}

// Reached when each pack of the set is on disk, straight from check_manifest or at the end of the
// download. The server hears ready only after the mount succeeded.
void Session::packs_ready()
{
    if (!download) return;
    join_phase = phase_mounting;
    std::vector<std::string> files;
    std::error_code ec;
    for (const PackEntry& entry : download->entries) {
        files.push_back(pack_file(entry.sha256));
        // Marks the file as just used, since prune_pack_cache deletes by oldest write time. A
        // failure here only makes the file look older, so ec is not read.
        stdfs::last_write_time(files.back(), stdfs::file_time_type::clock::now(), ec);
    }
    if (!mount_packs) {
        join_failed("This game cannot use a server's packs.");
        return;
    }
    // Before the mount, whose refusal ends the join and forgets the set.
    prune_pack_cache();
    const std::string digest = server_info ? server_info->manifest : std::string();
    std::string error;
    if (!mount_packs(files, manifest, digest, &error)) {
        join_failed(error.empty() ? "This server's packs could not be used." : error);
        return;
    }
    join_phase = phase_ready_sent;
    send_message_ready(digest, true);
}

// Brings the cache down to cache_limit, oldest files first, but keeps the packs of the current
// download even if they alone exceed it.
void Session::prune_pack_cache()
{
    if (cache_folder.empty()) return;
    struct Noted {
        stdfs::path path;
        uint64_t size = 0;
        stdfs::file_time_type time;
    };
    std::vector<Noted> noted;
    uint64_t total = 0;
    std::error_code ec;
    for (stdfs::directory_iterator it(cache_folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, which ends the walk: one unreadable file is passed over and the rest
        // are still counted.
        std::error_code entry_ec;
        if (!it->is_regular_file(entry_ec)) continue;
        const stdfs::path& path = it->path();
        if (path.extension() == ".part") {
            // store_pack has renamed its own .part before pruning runs, so one found here is left
            // over from a write that did not finish.
            stdfs::remove(path, entry_ec);
        } else if (path.extension() == ".tlnpack") {
            // A file whose size or time cannot be read is left out of the
            // count and never deleted.
            const uint64_t size = it->file_size(entry_ec);
            if (entry_ec) continue;
            const stdfs::file_time_type time = it->last_write_time(entry_ec);
            if (entry_ec) continue;
            noted.push_back({path, size, time});
            total += size;
        }
    }
    std::stable_sort(noted.begin(), noted.end(),
                     [](const Noted& a, const Noted& b) { return a.time < b.time; });
    for (const Noted& file : noted) {
        // With a limit of 300 MB and files of 200, 100 and 100 MB from oldest to newest, the first
        // goes and the loop stops at 200.
        if (total <= cache_limit) break;
        // The file name without its extension is the digest pack_file built it from, so it
        // compares directly with the entries.
        const std::string stem = file.path.stem().string();
        bool current = false;
        if (download)
            for (const PackEntry& entry : download->entries)
                current = current || entry.sha256 == stem;
        if (current) continue;
        stdfs::remove(file.path, ec);
        total -= std::min(total, file.size);
    }
}

} // namespace tln
