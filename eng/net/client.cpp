/*
 * Drives one link to a server as a state machine that moves within the owner's calls. connect
 * prepares the socket and a nonce but sends no request; poll sends it, takes in replies, turns
 * them into events and watches the time-outs; flush sends what the Connection has ready. The
 * Connection is made on an accept and dropped by fail, disconnect or a new connect.
 */
#include "eng/net/client.h"

#include "eng/log.h"
#include "eng/net/datagram.h"

namespace eng::net {

namespace {

constexpr double kConnectTimeout = 6.0;
constexpr double kConnectResend = 0.25;
constexpr double kLinkTimeout = 12.0;

} // namespace

Client::~Client() {
    disconnect("closed");
    if (net_taken) net_release();
}

bool Client::connect(const Address& server_, uint32_t version_, double now) {
    // The old server is told first, while `server` and the token still name the old link.
    if (state == connected && connection)
        send_disconnect(socket, server, connection->token, "reconnecting");
    connection.reset();
    waiting.clear();
    if (!open_socket()) return false;
    server = server_;
    version = version_;
    // xorshift64*'s multiplier spreads the random bits; bit 0 keeps it non-zero.
    nonce = uint32_t((random64() * 0x2545F4914F6CDD1Dull) >> 32) | 1u;
    state = connecting;
    connect_started = now;
    // Negative means not yet asked, so the next poll sends a request at once.
    last_request = -1.0;
    return true;
}

void Client::poll(std::vector<Event>& events, double now) {
    Address from;
    int n;
    // Tests is_open each round because raw_handler is outside code and may close the socket.
    while (socket.is_open() && (n = socket.receive(from, receive_buffer_, int(sizeof receive_buffer_))) >= 0) {
        std::span<const uint8_t> d(receive_buffer_, size_t(n));
        if (d.size() < 4) continue;
        if (!has_magic(d)) {
            if (raw_handler) raw_handler(from, d);
            continue;
        }
        if (!(from == server) || (state != connecting && state != connected) || d.size() == 4) continue;
        switch (d[4]) {
        case kAccept: {
            // Layout: type at 4, nonce at 5, token at 9, so 13 bytes in all. The nonce ties the
            // answer to this attempt; a second accept, answering a resent request, finds the state
            // already connected and is dropped.
            if (d.size() < 13 || state != connecting || *read_u32_at(d, 5) != nonce) break;
            connection = std::make_unique<Connection>(*read_u32_at(d, 9), now);
            state = connected;
            // Queued before the owner sees the event, so these go ahead of what it sends next.
            for (Bytes& m : waiting) connection->queue(std::move(m), true);
            waiting.clear();
            Event e;
            e.kind = Event::kConnected;
            events.push_back(std::move(e));
            break;
        }
        case kReject: {
            auto echoed = read_u32_at(d, 5);
            if (state != connecting || !echoed || *echoed != nonce) break;
            std::string reason = read_reason(d);
            fail(events, reason.empty() ? "connection refused" : reason);
            return;
        }
        case kData: {
            auto token = read_u32_at(d, 5);
            if (!connection || !token || *token != connection->token) break;
            // Starts after magic, type and token (4 + 1 + 4 = 9 bytes), at the packet's sequence
            // number.
            Reader r{d.data(), d.size(), 9};
            connection->receive(r, d.size(), now);
            Bytes m;
            // Emptied before the error test, so messages completed before the fault still reach
            // the owner ahead of the disconnect event.
            while (connection->pop_message(m)) {
                Event e;
                e.kind = Event::kMessage;
                e.bytes = std::move(m);
                events.push_back(std::move(e));
            }
            // A latched error stops the link from hearing the server: end it
            // now, with the error as the reason, rather than by time-out.
            if (connection->error) {
                give_up(events, connection->error);
                return;
            }
            break;
        }
        case kDisconnect: {
            auto token = read_u32_at(d, 5);
            if (!connection || !token || *token != connection->token) break;
            std::string reason = read_reason(d);
            fail(events, reason.empty() ? "disconnected by server" : reason);
            return;
        }
        default:
            break;
        }
    }

    // Timers run after the socket is drained, so an answer already waiting there counts before a
    // time-out does.
    if (state == connecting) {
        if (now - connect_started > kConnectTimeout) {
            fail(events, "no response from server");
        } else if (last_request < 0 || now - last_request >= kConnectResend) {
            Bytes c = connect_datagram(nonce, version);
            socket.send_to(server, c.data(), c.size());
            last_request = now;
        }
    } else if (state == connected && connection) {
        if (now - connection->last_receive > kLinkTimeout)
            fail(events, "lost connection to server");
        else if (const char* fault = connection->send_fault(now))
            give_up(events, fault);
    }
}

void Client::give_up(std::vector<Event>& events, const std::string& reason) {
    log_message(2, "Connection to server ended: %s", reason.c_str());
    // Needs a live connection; fail drops it, so the token is read first.
    send_disconnect(socket, server, connection->token, reason);
    fail(events, reason);
}

// While connecting, only reliable messages are kept; in idle or closed, both kinds are dropped.
void Client::send(Bytes message, bool reliable) {
    if (state == connected && connection)
        connection->queue(std::move(message), reliable);
    else if (state == connecting && reliable)
        waiting.push_back(std::move(message));
}

void Client::flush(double now) {
    if (state != connected || !connection) return;
    packets_.clear();
    connection->build_packets(packets_, now);
    for (const Bytes& p : packets_) socket.send_to(server, p.data(), p.size());
    packets_.clear();
}

// Pushes no event, unlike fail, and does not flush queued messages. A client that is idle stays
// idle.
void Client::disconnect(const std::string& reason) {
    if (state == connected && connection) send_disconnect(socket, server, connection->token, reason);
    connection.reset();
    socket.close();
    waiting.clear();
    if (state != idle) state = closed;
}

void Client::fail(std::vector<Event>& events, const std::string& reason) {
    connection.reset();
    socket.close();
    state = closed;
    Event e;
    e.kind = Event::kDisconnected;
    e.reason = reason;
    events.push_back(std::move(e));
}

bool Client::open_socket() {
    // One reference per client however often it connects, matching the single release in the
    // destructor.
    if (!net_taken) {
        net_acquire();
        net_taken = true;
    }
    if (!socket.is_open()) socket.open(0, bind_ip, false);
    return socket.is_open();
}

bool Client::send_raw(const Bytes& bytes) { return socket.send_to(server, bytes.data(), bytes.size()); }

} // namespace eng::net
