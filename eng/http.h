// HTTP client: the URL gate, the process-wide User-Agent, one synchronous
// request through libcurl, and a pool of worker threads whose finished
// requests are handed back to the thread that polls the pool.
//
// libcurl is loaded at run time on the first request; without it the program
// runs on and only its requests fail, with a text saying why. Certificates
// and host names are always verified, redirects are never followed and a
// reply body is capped at 16 MiB. Nothing here logs or throws: every failure
// ends in HttpResponse::error with status 0.
//
// Threads: check_url, set_user_agent and http_request may be called from any
// thread. An HttpPool belongs to one owner thread, which calls start, poll,
// drain and stop; submit and busy_count may come from any thread. Callbacks
// run only inside poll, on the owner's thread, never on a worker.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace eng::net {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";  // sent as written
    std::string url;             // scheme included
    HttpHeaders headers;         // sent in this order
    std::string body;            // any bytes
    double timeout = 15.0;       // seconds, for the whole request
};

struct HttpResponse {
    int32_t status = 0;          // 0 when no HTTP answer was completed
    std::string body;            // at most 16 MiB
    HttpHeaders headers;         // arrival order; names lower-cased, both trimmed
    std::string error;           // empty when an answer came, whatever its status

    // The first header whose name equals `name` byte for byte (pass it
    // lower-case); empty when there is none.
    std::string header(std::string_view name) const;
};

constexpr size_t http_body_limit = size_t(16) << 20;

// Accepts https anywhere and plain http only to this machine: the exact
// name "localhost", "[::1]", or a dotted-quad literal in 127.0.0.0/8; never
// a name that DNS resolves. On refusal fills *error when given.
bool check_url(const std::string& url, std::string* error = nullptr);

void set_user_agent(const std::string& text);

// Lets another thread end a request under way: once `abort` is called the
// request fails with the error http_aborted_text, its sockets shut at once
// rather than at its time-out. One per request.
class HttpAbort {
public:
    void abort();
    bool aborted();

private:
    friend struct HttpAbortSockets;
    std::mutex mutex_;
    bool aborted_ = false;
    std::vector<int> sockets_; // open for the request, closed by it
};

constexpr const char* http_aborted_text = "the request was abandoned";

// Performs one request on the calling thread; returns when it has finished,
// failed, timed out or been aborted through `abort` (may be null).
HttpResponse http_request(const HttpRequest& request, HttpAbort* abort = nullptr);

// Loads libcurl once per process (later calls return the first outcome);
// true when it is usable. http_request calls it.
bool load_curl();

// The time-out given to libcurl for a request's `timeout`: at least 1000 ms,
// at most 300000 ms, the fraction of a millisecond dropped.
long http_timeout_ms(double seconds);

// Splits one received header line into its lower-cased name and its value,
// both trimmed; false for a line without a colon (the status line, the
// closing empty line).
bool split_header_line(std::string_view line, std::pair<std::string, std::string>& out);

// Seams for the tests, each to be called before the first request:
// the library names the loader tries, in order (the default list is the
// usual sonames of libcurl), and a file of certificate authorities to trust
// instead of libcurl's defaults (empty: the defaults). Verification stays on
// either way. The program never calls them.
void set_curl_library_names(std::vector<std::string> names);
void set_authority_file(const std::string& path);

class HttpPool {
public:
    using Callback = std::function<void(HttpResponse)>;

    struct Job {
        HttpRequest request;
        Callback callback;  // may be empty
        HttpResponse response;
        HttpAbort abort;
    };

    HttpPool() = default;
    ~HttpPool();
    HttpPool(const HttpPool&) = delete;
    HttpPool& operator=(const HttpPool&) = delete;

    // max(1, workers) threads, for the pool's whole life. A call while the
    // pool runs is ignored (and logged): its workers and queue stay.
    void start(int workers);
    void submit(HttpRequest request, Callback callback);
    // Runs the callbacks of every finished job, in the order they finished,
    // with the mutex free: a callback may submit again (a later poll gets it).
    void poll();
    // Queued plus running plus finished but not yet polled.
    unsigned busy_count();
    // Waits up to `seconds` for queued and running requests, then polls once.
    void drain(double seconds);
    // Drops queued and unpolled jobs without their callbacks, abandons the
    // requests under way and joins the workers: it waits for no answer.
    void stop();

private:
    void worker();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<Job>> queue_;
    std::deque<std::unique_ptr<Job>> done_;
    std::vector<Job*> running_jobs_; // owned by their workers meanwhile
    unsigned running_ = 0;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

} // namespace eng::net
