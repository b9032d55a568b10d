// [SECTION] Construction and the main thread's side
// [SECTION] Start sequence
// [SECTION] Shut-down
// [SECTION] Tick
// [SECTION] Small operations
#include "server/server.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <random>

#include "eng/http.h"
#include "eng/log.h"
#include "eng/net/address.h"
#include "eng/text.h"
#include "game/proto/framing.h"
#include "game/pack/registry.h"
#include "game/proto/join.h"
#include "server/match/match.h"

namespace tlns {
namespace {

constexpr double status_timeout = 5.0;
constexpr double presence_timeout = 15.0;
constexpr double shut_down_drain = 3.0;

uint32_t seed_from_device()
{
    std::optional<std::random_device> device;
    eng::net::seed_random_device(device);
    return device ? uint32_t((*device)()) : 0u;
}

// An address this machine can bind: any, loopback, or one of its interfaces.
bool is_own_address(uint32_t ip)
{
    if (ip == 0 || (ip >> 24) == 127) return true;
    const std::vector<uint32_t> own = eng::net::local_ipv4_addresses();
    return std::find(own.begin(), own.end(), ip) != own.end();
}

} // namespace

// [SECTION] Construction and the main thread's side

Server::Server()
{
    // Seeded once from the system device, which is closed again at once.
    random.seed(seed_from_device());
}

Server::~Server()
{
    if (running.exchange(false)) {
        if (thread.joinable()) thread.join();
        shut_down();
    }
    // A match that ends writes its notes into `recordings`, which is declared
    // after `rooms` and so would be gone before the rooms.
    rooms.clear();
    disk.stop();
}

bool Server::run(const ServerOptions& given, std::string* error)
{
    if (running) return true;
    if (!start(given, error)) return false;
    running = true;
    thread = std::thread([this] { thread_main(); });
    return true;
}

void Server::stop()
{
    if (!running.exchange(false)) return;
    if (thread.joinable()) thread.join();
    shut_down();
}

void Server::thread_main()
{
    run_ticks(running, tick_clock, tick_period, [this](double time) { tick(time); });
}

void Server::queue_bots_in_front(int32_t link_id, float distance)
{
    std::lock_guard<std::mutex> lock(queue_mutex);
    bots_in_front_queue.emplace_back(link_id, distance);
}

void Server::queue_bot_mode(int32_t link_id, int32_t mode)
{
    std::lock_guard<std::mutex> lock(queue_mutex);
    bot_mode_queue.emplace_back(link_id, mode);
}

// [SECTION] Start sequence

bool Server::fail(std::string text, std::string* error)
{
    eng::log_message(3, "Server: %s", text.c_str());
    if (error) *error = std::move(text);
    return false;
}

bool Server::start(const ServerOptions& given, std::string* error)
{
    options = given;

    if (options.identity_required && (options.server_id == 0 || !options.key.present))
        return fail("This server has no identity: run it once with --register <code> "
                    "(the code is on Quillon's web control panel) to make its key and get its id.",
                    error);

    if (!options.base_url.empty()) {
        std::string why;
        if (!eng::net::check_url(options.base_url, &why))
            return fail("Quillon's address in server.cfg is not usable: " + why, error);
    }

    if (options.loopback_only) eng::net::set_loopback_only(true);

    accounts.writer = &disk;
    accounts.load(options.accounts_dir, options.staff_file);

    load_shop();
    load_channels();
    load_games();
    scan_recordings();

    if (!maps.set_folder(options.data_dir) && options.data_required)
        return fail(
            options.data_dir +
                " is not a Corvane data folder: copy Corvane's data folder into this server's "
                "folder, or name it as client_data in server.cfg.",
            error);

    std::string pack_error;
    if (!packs.build(options.packs_dir, maps, &pack_error, options.pack_faults))
        return fail("A pack failed its checks: " + pack_error, error);

    host.max_per_address = options.loopback_only ? 64 : 16;
    host.max_attempts_per_minute = 30;
    host.packet_rate = 256.0f;
    host.packet_burst = 768.0f;
    host.message_rate = 256.0f;
    host.message_burst = 768.0f;
    host.limit_loopback = false;

    uint32_t bind_ip = 0;
    if (!options.bind_address.empty()) {
        // The landed resolver refuses a port of 0, so the address is
        // resolved without one; only its IPv4 address is used.
        bool ok = false;
        const eng::net::Address a = eng::net::resolve(options.bind_address, 1, &ok);
        if (!ok || !is_own_address(a.ip))
            return fail("bind_address " + options.bind_address +
                            " is not an address of this machine.",
                        error);
        bind_ip = a.ip;
    }

    if (!host.start(options.port, options.slots + options.spare_slots, tln::proto::protocol_version,
                    bind_ip))
        return fail(eng::format("Cannot open UDP port %u (another server running?)",
                                unsigned(options.port)),
                    error);

    host.raw_handler = [this](const eng::net::Address& from, std::span<const uint8_t> bytes) {
        answer_query(from, bytes);
    };

    started_at = eng::now();
    // The first tick is still to come: the heartbeat sent now is timed on
    // the clock the ticks carry on.
    clock = started_at;

    if (options.server_id != 0 && options.key.present) {
        const std::string pending = options.recordings_dir.empty()
                                        ? std::string("reports")
                                        : options.recordings_dir + "/pending";
        central.start(options.base_url, pending, options.server_id, options.key);
        if (tln::is_local_address(options.base_url)) {
            eng::net::HttpRequest request;
            request.method = "GET";
            request.url = tln::join_url(options.base_url, "/v1/status");
            request.timeout = status_timeout;
            const eng::net::HttpResponse response = eng::net::http_request(request);
            eng::json::Value status;
            // Silent on every failure: the built-in keys stay.
            if (response.error.empty() && response.status >= 200 && response.status <= 299 &&
                eng::json::parse(response.body, status, nullptr, 64))
                tln::ticket_keys_from_config(options.base_url, status.find("keys"));
        }
        heartbeat(true);
    }

    const char* mode = options.this_pc  ? "This PC: no progress"
                       : options.listed ? "listed"
                                        : "private";
    eng::log_message(1, "Server \"%s\" (id %llu) on UDP %u: %zu channels, %zu packs (%s)",
                     options.name.c_str(), (unsigned long long)options.server_id,
                     unsigned(host.socket.local_port), channels.size(), packs.entries.size(), mode);
    return true;
}

// [SECTION] Shut-down

void Server::shut_down()
{
    // The players hear first that the server is going: the matches' last
    // writes and the central service's last word can take seconds, and a
    // player left in a room that is gone meanwhile would learn it only when
    // his link timed out.
    host.stop();
    for (auto& [number, room] : rooms)
        room->match.reset();
    rooms.clear();
    // The matches' last blocks and notes, and the reports that wait for
    // them, are written before the central service gets its last word.
    disk.finish();

    if (central.has_identity() && central.started() && !peers.empty()) {
        eng::json::Value players(eng::json::Kind::array);
        for (const auto& [id, peer] : peers) {
            if (!peer.account) continue;
            eng::json::Value entry(eng::json::Kind::object);
            entry["account"] = peer.account->id;
            entry["gone"] = true;
            players.push_back(std::move(entry));
        }
        eng::json::Value body(eng::json::Kind::object);
        body["players"] = std::move(players);
        central.post("/v1/server/presence", body, nullptr, presence_timeout);
        central.drain(shut_down_drain);
    }

    peers.clear();
    // No save is under way since the finish above, so every changed record
    // is handed over now, and written before the server ends.
    accounts.save();
    disk.finish();
    packs.unload(maps);
}

// [SECTION] Tick

void Server::tick(double time)
{
    // Dispatch, accounts, matches and the heartbeat all read pack records
    // and keep pointers to them within the tick; the main thread installs
    // and clears the registry, and waits here for the tick to end.
    const auto registry_hold = tln::pack::registry_read_lock();
    clock = time;

    {
        std::lock_guard<std::mutex> lock(queue_mutex);
        for (const auto& [link, distance] : bots_in_front_queue) {
            const Peer* peer = find_peer(uint32_t(link));
            Room* room = peer && peer->room ? find_room(peer->room) : nullptr;
            if (room && room->match) put_bots_in_front(*room->match, link, distance);
        }
        bots_in_front_queue.clear();
        for (const auto& [link, mode] : bot_mode_queue) {
            const Peer* peer = find_peer(uint32_t(link));
            Room* room = peer && peer->room ? find_room(peer->room) : nullptr;
            if (room && room->match) set_bot_mode(*room->match, link, uint8_t(mode));
        }
        bot_mode_queue.clear();
    }

    events_.clear();
    host.poll(events_, clock);
    for (eng::net::Event& e : events_) {
        switch (e.kind) {
        case eng::net::Event::kConnected: {
            auto [it, fresh] = peers.try_emplace(e.peer);
            Peer& peer = it->second;
            if (fresh) peer.link_id = e.peer;
            peer.address = host.peer_address(e.peer).ip;
            peer.connected_at = clock;
            break;
        }
        case eng::net::Event::kDisconnected:
            on_peer_left(e.peer);
            break;
        case eng::net::Event::kMessage:
            on_message(e.peer, e.bytes, clock);
            break;
        default:
            break;
        }
    }

    central.poll();
    disk.poll();

    for (auto it = rooms.begin(); it != rooms.end();) {
        auto next = std::next(it);
        Room& room = *it->second;
        if (room.match && update_match(room)) {
            room.match.reset();
            reopen_room(room);
        }
        it = next;
    }

    expire_votes();
    ready_countdown();
    pump_replay_downloads();
    pump_pack_downloads(clock);

    to_kick_.clear();
    for (const auto& [id, peer] : peers)
        if (peer.state != 5 && clock - peer.connected_at > join_time_limit && !peer.pack_download)
            to_kick_.push_back(id);
    for (uint32_t id : to_kick_)
        kick(id, joining_too_long);

    if (central.has_identity() && central.started()) {
        if (clock - last_heartbeat_at >= options.heartbeat_interval) heartbeat(false);
        report_presence();
        if (tier == 2 && clock - last_reach_at >= options.reach_interval) reach_checks();
        central.retry_reports(clock);
    }

    host.flush(clock);

    if (clock - last_save_at > save_interval) {
        accounts.save();
        expire_used_tickets();
        prune_recordings();
        last_save_at = clock;
    }

    if (budget_drops && clock - budget_log_at >= budget_log_interval) {
        eng::log_message(2, "Server: %llu messages past their sender's budget dropped",
                         static_cast<unsigned long long>(budget_drops));
        budget_drops = 0;
        budget_log_at = clock;
    }
}

// [SECTION] Small operations

Peer* Server::find_peer(uint32_t link_id)
{
    auto it = peers.find(link_id);
    return it == peers.end() ? nullptr : &it->second;
}

Peer* Server::find_peer_of_account(const Account* account)
{
    if (!account) return nullptr;
    for (auto& [id, peer] : peers)
        if (peer.account == account) return &peer;
    return nullptr;
}

Room* Server::find_room(uint16_t number)
{
    auto it = rooms.find(number);
    return it == rooms.end() ? nullptr : it->second.get();
}

int64_t Server::now()
{
    return int64_t(std::time(nullptr));
}

void Server::notice(uint32_t link_id, uint8_t kind, const std::string& text)
{
    send_message_notice(link_id, tln::proto::Notice{kind, text}, true);
}

void Server::kick(uint32_t link_id, const std::string& text)
{
    send_message_refused(link_id, text, true);
    // Flushed now so that Refused leaves before the link closes.
    host.flush(clock);
    host.drop_peer(link_id, text);
}

uint32_t Server::next_match_id()
{
    return match_counter++;
}

void Server::send_message_notice(uint32_t link_id, const tln::proto::Notice& n, bool reliable)
{
    tln::proto::Notice cut{n.kind, n.text.substr(0, tln::proto::notice_text_max)};
    host.send(link_id, tln::proto::encode_notice(cut), reliable);
}

void Server::send_message_refused(uint32_t link_id, const std::string& text, bool reliable)
{
    host.send(link_id, tln::proto::encode_refused(text.substr(0, tln::proto::refusal_max)),
              reliable);
}

// The self-test hooks the tick takes from its queues; it has found the
// peer's room and match.
void Server::put_bots_in_front(Match& match, int32_t link_id, float distance)
{
    match.put_bots_in_front(uint32_t(link_id), distance);
}

void Server::set_bot_mode(Match& match, int32_t link_id, uint8_t mode)
{
    (void)link_id;
    match.set_bot_mode(mode);
}

} // namespace tlns
