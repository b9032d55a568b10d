/*
 * Runs the server's side of the links: poll drains the socket, sorts each datagram by kind and
 * turns it into events, and flush sends what send has queued since. An address leads to a peer id
 * and the id to the peer; handle_connect and remove_peer change both tables and the per-ip
 * connection count together. A removal puts its event into pending_events, and take_pending moves
 * it to the caller's list at points that keep events in the order they happened.
 */
#include "eng/net/host.h"

#include <algorithm>

#include "eng/log.h"
#include "eng/net/datagram.h"

namespace eng::net {

namespace {

constexpr double kPeerTimeout = 12.0;
constexpr double kAttemptWindow = 60.0;
constexpr double kSweepInterval = 10.0;
// Spoofed senders must not grow the table without end: past this many
// addresses, new ones get no reject at all.
constexpr size_t kMaxTrackedAddresses = 65536;

// Keeps the times younger than the window, in their order; one exactly 60 s old is already
// forgotten.
void forget_old_attempts(std::vector<double>& attempts, double now) {
    attempts.erase(std::remove_if(attempts.begin(), attempts.end(),
                                  [now](double t) { return now - t >= kAttemptWindow; }),
                   attempts.end());
}

} // namespace

Host::~Host() { stop(); }

bool Host::start(uint16_t port, uint32_t max_peers_, uint32_t version_, uint32_t bind_ip) {
    stop();
    net_acquire();
    // Set before the socket opens, so that the stop() on failure gets past its own check and pairs
    // net_acquire with net_release.
    running = true;
    if (!socket.open(port, bind_ip, false)) {
        stop();
        return false;
    }
    max_peers = max_peers_;
    version = version_;
    token_seed = random64();
    return true;
}

void Host::stop() {
    // Makes a second stop harmless: the destructor after an explicit stop must not call
    // net_release again.
    if (!running) return;
    for (auto& [id, peer] : peers)
        send_disconnect(socket, peer.address, peer.connection->token, "server shutting down");
    // These peers get no disconnected event. Events already pending stay for the next poll, and
    // next_peer_id runs on, so a restarted host does not reuse their ids.
    peers.clear();
    peer_by_address.clear();
    address_stats.clear();
    socket.close();
    net_release();
    running = false;
}

void Host::take_pending(std::vector<Event>& events) {
    for (Event& e : pending_events) events.push_back(std::move(e));
    pending_events.clear();
}

// [SECTION] Poll

void Host::poll(std::vector<Event>& events, double now) {
    // Removals made between polls, such as by drop_peer, come out ahead of anything read now.
    take_pending(events);
    Address from;
    int n;
    uint32_t budget = max_datagrams_per_poll;
    // The budget is tested before receive, so no datagram is taken from the socket and then thrown
    // away. A limit of 0 skips the countdown. An empty datagram (n = 0) is passed over below,
    // while a negative n ends the loop.
    while ((max_datagrams_per_poll == 0 || budget-- > 0) &&
           (n = socket.receive(from, receive_buffer_, int(sizeof receive_buffer_))) >= 0) {
        std::span<const uint8_t> d(receive_buffer_, size_t(n));
        if (d.size() < 4) continue;
        if (!has_magic(d)) {
            if (raw_handler) raw_handler(from, d);
            continue;
        }
        if (d.size() == 4) continue;
        const uint8_t kind = d[4];
        auto known = peer_by_address.find(from);
        // The lookup by id relies on both tables changing together. The pointer dies with
        // remove_peer, so each case makes that its last use of it.
        Peer* peer = known == peer_by_address.end() ? nullptr : &peers.at(known->second);
        switch (kind) {
        case kConnect:
            handle_connect(d, from, events, now);
            break;
        case kData:
            if (peer) handle_data(d, *peer, events, now);
            break;
        case kDisconnect: {
            if (!peer) break;
            auto token = read_u32_at(d, 5);
            // A matching address is not enough: a disconnect carrying another token, such as one
            // from an earlier link, leaves the peer alone.
            if (!token || *token != peer->connection->token) break;
            std::string reason = read_reason(d);
            remove_peer(peer->id, reason.empty() ? "left" : reason, false);
            break;
        }
        default:
            break;
        }
    }

    // Ids are gathered first and removed afterwards, because remove_peer erases from the table
    // this loop walks.
    expired_.clear();
    stalled_.clear();
    for (const auto& [id, peer] : peers) {
        if (now - peer.connection->last_receive > kPeerTimeout)
            expired_.push_back(id);
        else if (const char* fault = peer.connection->send_fault(now))
            stalled_.emplace_back(id, fault);
    }
    for (uint32_t id : expired_) remove_peer(id, "timed out", false);
    // A peer that still sends but takes nothing in is told why it goes.
    for (const auto& [id, fault] : stalled_) {
        log_message(2, "Peer %u dropped: %s", id, fault);
        remove_peer(id, fault, true);
    }

    // Drops addresses with no live peer and no recent times. One with connections stays, since its
    // count must survive until remove_peer lowers it.
    if (now - last_sweep > kSweepInterval) {
        last_sweep = now;
        for (auto it = address_stats.begin(); it != address_stats.end();) {
            forget_old_attempts(it->second.attempts, now);
            forget_old_attempts(it->second.rejects, now);
            if (it->second.connections == 0 && it->second.attempts.empty() && it->second.rejects.empty())
                it = address_stats.erase(it);
            else
                ++it;
        }
    }
    // Hands over the removals made during this call, which would otherwise wait for the next poll.
    take_pending(events);
}

void Host::handle_connect(std::span<const uint8_t> d, const Address& from, std::vector<Event>& events,
                          double now) {
    // With 13 bytes present both reads below succeed, so their results can be dereferenced
    // unchecked.
    if (d.size() < 13) return;
    const uint32_t nonce = *read_u32_at(d, 5);
    const uint32_t client_version = *read_u32_at(d, 9);

    auto known = peer_by_address.find(from);
    if (known != peer_by_address.end()) {
        Peer& old = peers.at(known->second);
        // The same nonce means a repeat of a connect already admitted: the same token goes out
        // again, with no second peer, event or counted attempt.
        if (old.nonce == nonce) {
            Bytes a = accept_datagram(nonce, old.connection->token);
            socket.send_to(from, a.data(), a.size());
            return;
        }
        // A new nonce replaces the old link. Removing it first frees its place for the checks
        // below, and taking the event now puts the disconnect ahead of the new connected event.
        // The old peer stays gone even if the new connect is refused.
        remove_peer(old.id, "reconnected", false);
        take_pending(events);
    }

    const char* refusal = nullptr;
    if (client_version < version)
        refusal = "Your game is older than this server's: update the game.";
    else if (client_version > version)
        refusal = "This server is out of date (your game is newer): it cannot be joined until its owner updates it.";
    else if (peers.size() >= max_peers)
        refusal = "server is full";
    else
        refusal = check_address(from, now);
    if (refusal) {
        // A refused connect is not added to the attempts, so retrying does not lengthen the wait.
        if (may_reject(from, now)) reject(nonce, from, refusal);
        return;
    }

    Peer peer;
    peer.id = next_peer_id++;
    peer.address = from;
    peer.nonce = nonce;
    peer.connection = std::make_unique<Connection>(make_token(nonce), now);
    peer.connection->max_held_bytes = max_held_bytes;
    // Both allowances start full, so a burst right after joining passes.
    peer.message_allowance = message_burst;
    peer.packet_allowance = packet_burst;
    peer.last_charge = now;
    AddressStats& stats = address_stats[from.ip];
    ++stats.connections;
    stats.attempts.push_back(now);
    Bytes a = accept_datagram(nonce, peer.connection->token);
    socket.send_to(from, a.data(), a.size());
    const uint32_t id = peer.id;
    peer_by_address[from] = id;
    peers.emplace(id, std::move(peer));
    Event e;
    e.kind = Event::kConnected;
    e.peer = id;
    events.push_back(std::move(e));
    log_message(1, "Peer %u connected", id);
}

void Host::handle_data(std::span<const uint8_t> d, Peer& peer, std::vector<Event>& events, double now) {
    auto token = read_u32_at(d, 5);
    if (!token || *token != peer.connection->token) return;
    Connection& c = *peer.connection;
    Reader r{d.data(), d.size(), 9};
    c.receive(r, d.size(), now);
    messages_.clear();
    Bytes m;
    while (c.pop_message(m)) messages_.push_back(std::move(m));

    const char* reason = c.error;
    // A packet is charged only when the connection reports no error, and before its messages are
    // passed on: if the charge fails, none of them reach the owner.
    if (!reason && !charge_peer(peer, uint32_t(messages_.size()), now)) reason = "flooding";
    if (reason) {
        // Copied because `peer` and `c` refer to freed memory once remove_peer returns.
        const uint32_t id = peer.id;
        log_message(2, "Peer %u dropped: %s", id, reason);
        remove_peer(id, reason, true);
        messages_.clear();
        take_pending(events);
        return;
    }
    for (Bytes& msg : messages_) {
        Event e;
        e.kind = Event::kMessage;
        e.peer = peer.id;
        e.bytes = std::move(msg);
        events.push_back(std::move(e));
    }
    messages_.clear();
}

// Mixes the seed, a fresh random value and the nonce, so a repeated nonce need not give the same
// token. The upper half is kept and its lowest bit set, which means a token is never 0.
uint32_t Host::make_token(uint32_t nonce) const {
    uint64_t x = token_seed ^ random64() ^ (uint64_t(nonce) << 17);
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return uint32_t(x >> 32) | 1u;
}

// [SECTION] Limits

const char* Host::check_address(const Address& address, double now) {
    if ((address.ip >> 24) == 127 && !limit_loopback) return nullptr;
    auto it = address_stats.find(address.ip);
    if (it == address_stats.end()) return nullptr;
    AddressStats& stats = it->second;
    if (max_per_address != 0 && stats.connections >= max_per_address)
        return "too many connections from your address";
    if (max_attempts_per_minute != 0) {
        forget_old_attempts(stats.attempts, now);
        // With a limit of 30, the 31st connect is refused until the oldest of the 30 admitted ones
        // is 60 s old.
        if (stats.attempts.size() >= max_attempts_per_minute)
            return "connecting too often: wait a minute and try again";
    }
    return nullptr;
}

// Charges one packet and its messages against two allowances that refill with time up to their
// burst. At 256 a second, a packet allowance of 100 after half a second becomes 100 + 128 - 1 =
// 227. With no time passing, a full 768 lets 768 packets through and the next one falls to -1 and
// fails. A rate of 0 turns that limit off, and a clock that steps back refills nothing.
bool Host::charge_peer(Peer& peer, uint32_t messages, double now) {
    const float dt = float(std::max(0.0, now - peer.last_charge));
    peer.last_charge = now;
    bool ok = true;
    if (packet_rate > 0) {
        peer.packet_allowance = std::min(peer.packet_allowance + packet_rate * dt, packet_burst) - 1.0f;
        ok = peer.packet_allowance >= 0;
    }
    if (message_rate > 0) {
        peer.message_allowance =
            std::min(peer.message_allowance + message_rate * dt, message_burst) - float(messages);
        ok = ok && peer.message_allowance >= 0;
    }
    return ok;
}

// [SECTION] Sending and peers

void Host::flush(double now) {
    for (auto& [id, peer] : peers) {
        // Cleared for each peer, so that one peer's packets do not go to the next.
        packets_.clear();
        peer.connection->build_packets(packets_, now);
        for (const Bytes& p : packets_) socket.send_to(peer.address, p.data(), p.size());
    }
    packets_.clear();
}

// Only queues: nothing leaves before the next flush, and a message to an unknown id is dropped
// silently, as the peer may just have gone.
void Host::send(uint32_t peer, Bytes message, bool reliable) {
    auto it = peers.find(peer);
    if (it != peers.end()) it->second.connection->queue(std::move(message), reliable);
}

void Host::drop_peer(uint32_t peer, const std::string& reason) { remove_peer(peer, reason, true); }

Address Host::peer_address(uint32_t peer) const {
    auto it = peers.find(peer);
    return it == peers.end() ? Address{} : it->second.address;
}

std::optional<float> Host::peer_rtt(uint32_t peer) const {
    auto it = peers.find(peer);
    if (it == peers.end()) return std::nullopt;
    return it->second.connection->rtt;
}

// An unknown peer also gives 0, so 0 alone does not show that a peer has received everything.
uint64_t Host::pending_reliable(uint32_t peer) const {
    auto it = peers.find(peer);
    return it == peers.end() ? 0 : it->second.connection->reliable_out.size();
}

uint64_t Host::pending_reliable_messages(uint32_t peer) const {
    auto it = peers.find(peer);
    return it == peers.end() ? 0 : it->second.connection->reliable_messages_out;
}

// Does nothing for an unknown id, so a peer yields at most one disconnected event. The notice and
// the address entry need the peer's fields and so come before the erase. The address statistics
// stay, so leaving does not reset the count of recent attempts.
void Host::remove_peer(uint32_t peer, const std::string& reason, bool notify) {
    auto it = peers.find(peer);
    if (it == peers.end()) return;
    Peer& p = it->second;
    if (notify) send_disconnect(socket, p.address, p.connection->token, reason);
    auto stats = address_stats.find(p.address.ip);
    if (stats != address_stats.end() && stats->second.connections > 0) --stats->second.connections;
    peer_by_address.erase(p.address);
    peers.erase(it);
    Event e;
    e.kind = Event::kDisconnected;
    e.peer = peer;
    e.reason = reason;
    pending_events.push_back(std::move(e));
}

void Host::reject(uint32_t nonce, const Address& address, const std::string& reason) {
    Bytes d = reject_datagram(nonce, reason);
    socket.send_to(address, d.data(), d.size());
}

// Call it only when a reject will follow, since a true result may use up one of the address's
// places for the minute.
bool Host::may_reject(const Address& address, double now) {
    if (max_rejects_per_minute == 0) return true;
    if ((address.ip >> 24) == 127 && !limit_loopback) return true;
    auto it = address_stats.find(address.ip);
    // A refused address may have no entry yet; one is made here to hold its reject times, unless
    // the table is full.
    if (it == address_stats.end()) {
        if (address_stats.size() >= kMaxTrackedAddresses) return false;
        it = address_stats.emplace(address.ip, AddressStats{}).first;
    }
    std::vector<double>& rejects = it->second.rejects;
    forget_old_attempts(rejects, now);
    if (rejects.size() >= max_rejects_per_minute) return false;
    rejects.push_back(now);
    return true;
}

bool Host::send_raw(const Address& address, const Bytes& bytes) {
    return socket.send_to(address, bytes.data(), bytes.size());
}

} // namespace eng::net
