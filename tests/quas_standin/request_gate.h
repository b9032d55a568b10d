// The stand-in's front door: it takes the connections on 127.0.0.1 and
// reads each request whole, head and body, on one thread that waits on all
// of them at once, within a deadline and size bounds, before a worker hands
// the bytes to the HTTP library. The library's own pool reads a connection
// on a worker with a wait per read but none for the whole request, so a few
// local programs that send a byte now and then would hold every worker, and
// one header line with no end grows without bound; here a slow or endless
// request costs only its own connection until its deadline, and a stopping
// service waits for no sender. Test code: the stand-in and the program
// quas_standin.
#pragma once

#include <httplib.h>

#include "tests/quas_standin/request_head.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tlntest {

// The library's server, whose handling of one request read by the gate is
// reached from outside.
class GatedServer : public httplib::Server {
public:
    using httplib::Server::process_request;
};

class RequestGate {
public:
    // A whole request head (request_step decides on the bytes); past it: 431.
    static constexpr size_t head_most = request_head_most;
    // From the connection to the last byte of the body. Loopback brings the
    // largest body taken (4 MiB) in milliseconds even under the sanitizers.
    // Past it: 408, and the connection is closed.
    static constexpr double request_seconds = 10.0;
    // For an answer to be taken by its client; then the connection is closed.
    static constexpr double answer_seconds = 10.0;
    // Connections still being read; the one waited on longest is dropped for
    // a new one, so a flood of idle connections cannot shut others out.
    static constexpr size_t reading_most = 128;
    // Bytes of bodies held while they arrive: a connection with a body to
    // come is not read while the others hold this much.
    static constexpr size_t buffered_most = size_t(64) << 20;
    // Whole requests waiting for a worker; past it: 503.
    static constexpr size_t waiting_most = 64;

    RequestGate(GatedServer& server, size_t body_most);
    ~RequestGate();
    RequestGate(const RequestGate&) = delete;
    RequestGate& operator=(const RequestGate&) = delete;

    // Listens on 127.0.0.1 at `port` (0: a free one); the port, or -1.
    int listen(int port);
    // Reads and serves on its own threads until stop; it returns once the
    // requests being answered are (each within answer_seconds).
    void start();
    void stop();

private:
    struct Reading {
        int fd = -1;
        std::string bytes;
        double deadline = 0;
        size_t head_end = 0; // past the blank line; 0 while the head comes
        size_t whole = 0;    // the request's size once the head is read
    };
    void read_loop();
    // False when the connection is done with (handed over or closed).
    bool take_bytes(Reading& reading);
    void head_read(Reading& reading, const RequestStep& step);
    void hand_over(Reading& reading);
    void serve_loop();
    void serve(int fd, std::string bytes);

    GatedServer& server_;
    size_t body_most_;
    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    std::vector<Reading> reading_;
    size_t buffered_ = 0;
    std::thread reader_;
    std::vector<std::thread> workers_;

    std::mutex mutex_;
    std::condition_variable work_cv_;
    std::deque<std::pair<int, std::string>> waiting_;
    bool stopping_ = false;
};

} // namespace tlntest
