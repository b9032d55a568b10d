// The client end of the connection layer: one UDP socket on an ephemeral
// port and one link to one game server at a time. It asks to connect until
// it is accepted, refused or 6 s pass, then carries messages over one
// Connection and reports events of the host's form with peer id 0.
// Reliable messages given while connecting wait and leave once the link is
// up.
//
// Belongs to the main thread (the client session) and takes no lock. Reads
// no clock: the owner passes `now` to connect, poll and flush. Datagram
// layouts are in datagram.h and connection.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eng/message.h"
#include "eng/net/address.h"
#include "eng/net/connection.h"
#include "eng/net/host.h"
#include "eng/net/socket.h"

namespace eng::net {

struct Client {
    enum State : uint32_t { idle = 0, connecting = 1, connected = 2, closed = 3 };

    RawHandler raw_handler;
    UdpSocket socket;
    bool net_taken = false;
    uint32_t bind_ip = 0;
    State state = idle;
    Address server;
    uint32_t version = 0;
    uint32_t nonce = 0;
    double connect_started = 0.0;
    double last_request = -1.0;
    std::unique_ptr<Connection> connection;
    std::vector<Bytes> waiting;

    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client();

    bool connect(const Address& server, uint32_t version, double now);
    void poll(std::vector<Event>& events, double now);
    void send(Bytes message, bool reliable);
    void flush(double now);
    void disconnect(const std::string& reason);

    void fail(std::vector<Event>& events, const std::string& reason);
    // Ends a link that broke on this side (a connection error, a server that
    // takes nothing in): logs it, tells the server, then fails with it.
    void give_up(std::vector<Event>& events, const std::string& reason);
    bool open_socket();
    bool send_raw(const Bytes& bytes);

private:
    uint8_t receive_buffer_[2048];
    std::vector<Bytes> packets_;  // one flush's packets, reused
};

} // namespace eng::net
