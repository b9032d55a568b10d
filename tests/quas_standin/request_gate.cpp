/*
 * Reads each HTTP request whole on one thread before a worker sees it, so a slow sender takes up a
 * buffer and not a worker. read_loop accepts and polls, take_bytes collects until head and body
 * are there, hand_over queues the request, and a worker in serve_loop lets the library parse it
 * from memory and answer. reading_ and buffered_ belong to the reader thread alone; waiting_ and
 * stopping_ are shared under mutex_. listen comes before start, and stop ends the threads before
 * it closes what they used.
 */
#include "tests/quas_standin/request_gate.h"

#include "tests/quas_standin/request_head.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace tlntest {

namespace {

// The most one recv asks for, 65536 bytes, so one large body cannot keep the reader from the other
// connections for long.
constexpr size_t read_chunk = 64 << 10;
constexpr int listen_backlog = 128;

double seconds_now()
{
    // The steady clock, so that setting the system's time neither ends a deadline early nor
    // stretches it.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the gate answers itself, as the stand-in's routes answer errors; sent
// without waiting, as far as the socket takes it, before the close.
void refuse(int fd, const char* status, const char* text, const char* code)
{
    // Both texts go into the JSON without escaping, so callers hand in plain literals without
    // quotes or backslashes.
    const std::string body =
        std::string("{\"error\":\"") + text + "\",\"code\":\"" + code + "\"}";
    const std::string answer = std::string("HTTP/1.1 ") + status +
                               "\r\nContent-Type: application/json\r\nConnection: close\r\n"
                               "Content-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body;
    (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

// A request the gate has read whole, for the library to parse, and the
// socket its answer goes to within a deadline.
class ReadStream : public httplib::Stream {
public:
    // Borrows the socket; serve closes it after the library is done.
    ReadStream(int fd, std::string bytes) : fd_(fd), bytes_(std::move(bytes)) {}
    bool is_readable() const override { return at_ < bytes_.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override
    {
        // Once all bytes are read this gives 0, which means end of input: the library never waits
        // on the socket for more.
        const size_t n = std::min(size, bytes_.size() - at_);
        std::memcpy(ptr, bytes_.data() + at_, n);
        at_ += n;
        return ssize_t(n);
    }
    // Sends all of it or returns -1. The socket does not block, so waiting is done here with poll,
    // and one deadline covers all writes of an answer: a client that takes a byte now and then
    // cannot renew it.
    ssize_t write(const char* ptr, size_t size) override
    {
        // From the answer's first byte: a route may take its time.
        if (deadline_ == 0) deadline_ = seconds_now() + RequestGate::answer_seconds;
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
            const double left = deadline_ - seconds_now();
            if (left <= 0) return -1;
            // Rounded up by one millisecond: with 0.4 ms left the plain cast would give 0, and the
            // loop would spin instead of waiting.
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, int(left * 1000) + 1);
        }
        return ssize_t(done);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        address(::getsockname, ip, port);
    }
    socket_t socket() const override { return fd_; }

private:
    // One body for both ends of the connection, as the two system calls have the same shape. On
    // failure ip and port stay as the caller set them.
    template <typename Get>
    void address(Get get, std::string& ip, int& port) const
    {
        sockaddr_in a{};
        socklen_t length = sizeof a;
        char text[INET_ADDRSTRLEN] = "";
        if (get(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0 && a.sin_family == AF_INET &&
            ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text)) {
            ip = text;
            port = ntohs(a.sin_port);
        }
    }

    int fd_;
    std::string bytes_;
    size_t at_ = 0;
    // Zero means that no byte of the answer has been written yet.
    double deadline_ = 0;
};

} // namespace

RequestGate::RequestGate(GatedServer& server, size_t body_most)
    : server_(server), body_most_(body_most)
{
}

RequestGate::~RequestGate()
{
    stop();
}

// Returns the port really bound, which matters when 0 asks the system for a free one, or -1 with
// nothing left open. Connections that come before start wait in the system's backlog.
int RequestGate::listen(int port)
{
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return -1;
    // Lets a restarted service bind its port again while old connections on it are still in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // The order matters for the clean-up: the pipe is made last, so when any step fails only the
    // listening socket has to be closed.
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_fd_, listen_backlog) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(listen_fd_);
        listen_fd_ = -1;
        return -1;
    }
    return ntohs(a.sin_port);
}

void RequestGate::start()
{
    {
        // A gate stopped before may serve again (a test's service restarting).
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
    }
    // As many workers as the library's own pool has.
    const unsigned cores = std::thread::hardware_concurrency();
    // With 16 cores 15 workers, with 4 the least number, 8; an unknown count is reported as 0 and
    // gives 8 too.
    const unsigned workers = std::max(8u, cores > 0 ? cores - 1 : 0u);
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { serve_loop(); });
    reader_ = std::thread([this] { read_loop(); });
}

// May be called twice or without start, as the destructor does: each step tests for what is there.
// Requests being answered are finished, those still waiting are closed without an answer.
void RequestGate::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // The reader sleeps in poll and would not see the flag; a byte in the pipe wakes it. It must
    // be joined before listen_fd_ is looked at, since it closes that socket itself.
    if (wake_[1] >= 0) (void)::write(wake_[1], "x", 1);
    if (reader_.joinable()) reader_.join();
    if (listen_fd_ >= 0) ::close(listen_fd_); // listening, never started
    listen_fd_ = -1;
    work_cv_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    // No lock is needed here: every thread that used the queue has been joined.
    for (auto& [fd, bytes] : waiting_) ::close(fd);
    waiting_.clear();
    for (int& fd : wake_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void RequestGate::read_loop()
{
    std::vector<pollfd> polled;
    for (;;) {
        const double now = seconds_now();
        // The index moves on only when nothing was erased, as the next entry slides into the freed
        // place.
        for (size_t i = 0; i < reading_.size();) {
            if (reading_[i].deadline > now) {
                ++i;
                continue;
            }
            // Every way out of reading_ takes its bytes off buffered_; a missed one would shrink
            // the room for bodies for good.
            buffered_ -= reading_[i].bytes.size();
            refuse(reading_[i].fd, "408 Request Timeout",
                   "The request did not arrive in time.", "timeout");
            reading_.erase(reading_.begin() + std::ptrdiff_t(i));
        }
        // Fixed places: 0 is the wake pipe, 1 the listening socket, and connection i is at i + 2.
        polled.assign({{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}});
        double wake_at = now + 1.0;
        for (const Reading& r : reading_) {
            // A body to come waits while the others' hold the bound.
            const bool room = r.head_end == 0 || buffered_ < buffered_most;
            // Asked for nothing, poll still reports errors and hang-ups, so a dead connection is
            // noticed while it waits for room.
            polled.push_back({r.fd, short(room ? POLLIN : 0), 0});
            wake_at = std::min(wake_at, r.deadline);
        }
        const int wait_ms = int(std::max(0.0, wake_at - now) * 1000) + 1;
        if (::poll(polled.data(), polled.size(), wait_ms) < 0 && errno != EINTR) break;
        if (polled[0].revents) break;
        // Bytes first, for the connections polled: new ones go at the end.
        std::vector<Reading> kept;
        kept.reserve(reading_.size());
        for (size_t i = 0; i < reading_.size(); ++i) {
            // False from take_bytes means the socket is closed or handed over, so the entry is
            // dropped without closing it. Nothing may be added to reading_ between the poll and
            // this loop, or the places would no longer match.
            if (polled[i + 2].revents == 0 || take_bytes(reading_[i]))
                kept.push_back(std::move(reading_[i]));
        }
        reading_ = std::move(kept);
        if (polled[1].revents & POLLIN) {
            for (;;) {
                const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) break;
                // The front is the oldest, since new ones go to the back and the loop above keeps
                // the order. The one turned away has thus had the most time to finish.
                if (reading_.size() >= reading_most) {
                    buffered_ -= reading_.front().bytes.size();
                    refuse(reading_.front().fd, "503 Service Unavailable",
                           "The service is taking too many requests at once.", "busy");
                    reading_.erase(reading_.begin());
                }
                Reading r;
                r.fd = fd;
                // Set once for the whole request and never extended by arriving bytes.
                r.deadline = seconds_now() + request_seconds;
                reading_.push_back(std::move(r));
            }
        }
    }
    for (Reading& r : reading_) ::close(r.fd);
    reading_.clear();
    buffered_ = 0;
    ::close(listen_fd_);
    // Tells stop, which joins this thread first, that the socket is closed already.
    listen_fd_ = -1;
}

// True keeps the connection in reading_; false means its socket is no longer the reader's, being
// closed, refused or queued.
bool RequestGate::take_bytes(Reading& r)
{
    // A head may grow one byte past head_most, so that one too long can be seen as such. Once the
    // head is known, fewer than `whole` bytes are held, or the request would have been handed
    // over, so the subtraction cannot wrap.
    const size_t want = r.head_end == 0 ? head_most + 1 - r.bytes.size()
                                        : std::min(read_chunk, r.whole - r.bytes.size());
    const size_t had = r.bytes.size();
    // Grown first to give recv room, then cut to what came: with 100 held and 50 received it ends
    // at 150, and buffered_ rises by 50.
    r.bytes.resize(had + std::min(want, read_chunk));
    const ssize_t n = ::recv(r.fd, r.bytes.data() + had, r.bytes.size() - had, 0);
    if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
        // Gone, or broken, before the request was whole.
        r.bytes.resize(had);
        buffered_ -= had;
        ::close(r.fd);
        return false;
    }
    r.bytes.resize(had + size_t(std::max<ssize_t>(n, 0)));
    buffered_ += r.bytes.size() - had;
    if (r.head_end == 0) {
        const RequestStep step = request_step(r.bytes, body_most_, had);
        if (step.kind == RequestStep::Kind::refuse) {
            buffered_ -= r.bytes.size();
            refuse(r.fd, "431 Request Header Fields Too Large",
                   "The request's head is too large.", "head_too_large");
            return false;
        }
        if (step.head_end == 0) return true;
        head_read(r, step);
    }
    // Also reached in the turn that completed the head, as a small request often arrives in one
    // read.
    if (r.bytes.size() < r.whole) return true;
    hand_over(r);
    return false;
}

void RequestGate::head_read(Reading& r, const RequestStep& step)
{
    // The body, if the library is to read one: none stated, or one in
    // pieces (chunked), is refused by the stand-in before any is read, and
    // one past the bound by the library.
    r.head_end = step.head_end;
    if (step.expect_end > step.expect_at) {
        // The gate reads the body, so it is the one to ask for it; the
        // library is not to answer the question again.
        const size_t line = step.expect_end - step.expect_at;
        // Asked for only while part of the body is still to come; a client that sent it all needs
        // no leave.
        if (step.body > 0 && r.bytes.size() < step.length) {
            static const char go_on[] = "HTTP/1.1 100 Continue\r\n\r\n";
            (void)::send(r.fd, go_on, sizeof go_on - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        // The buffer, the sum and the head's end shrink together. With a head of 200 bytes, an
        // Expect line of 22 and a body of 50, the head ends at 178 and the whole is 228.
        r.bytes.erase(step.expect_at, line);
        buffered_ -= line;
        r.head_end -= line;
    }
    r.whole = r.head_end + step.body;
}

void RequestGate::hand_over(Reading& r)
{
    // buffered_ counts only what the reader holds; queued requests are bounded by their number
    // instead.
    buffered_ -= r.bytes.size();
    // Bytes past the request (a second one sent ahead) are not answered:
    // each connection carries one.
    r.bytes.resize(r.whole);
    std::unique_lock<std::mutex> lock(mutex_);
    if (waiting_.size() >= waiting_most) {
        // Released before the answer is sent, so workers taking requests do not wait for the
        // socket.
        lock.unlock();
        refuse(r.fd, "503 Service Unavailable", "The service is taking too many requests at once.",
               "busy");
        return;
    }
    waiting_.emplace_back(r.fd, std::move(r.bytes));
    lock.unlock();
    work_cv_.notify_one();
}

void RequestGate::serve_loop()
{
    for (;;) {
        std::pair<int, std::string> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            work_cv_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            // Tested before the queue is touched: on a stop the rest stays there for stop to
            // close.
            if (stopping_) return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        // Outside the lock, so that the workers answer side by side.
        serve(job.first, std::move(job.second));
    }
}

void RequestGate::serve(int fd, std::string bytes)
{
    ReadStream stream(fd, std::move(bytes));
    bool closed = false;
    // The true tells the library to close after this answer, in keeping with one request per
    // connection.
    server_.process_request(stream, true, closed, nullptr);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

} // namespace tlntest
