// The game server's link to the central service: signed HTTPS requests with
// JSON bodies, and the match reports kept on disk until the service has
// taken them.
//
// Every request carries the four signing headers of the server's key pair
// (signing.h). Without an identity (server id 0 or no key) or before start,
// every request is answered at once with status 0 and nothing is sent.
//
// Waiting reports: one file per match in the pending folder, named by the
// match id in decimal with ".json" ("57.json"), holding the text that is
// posted. A report's file goes only once the service answered with a status
// from 1 to 499; no answer or 500 and above leaves it for a retry, at most
// once a minute of the caller's clock. A retry posts a small batch, the
// oldest first; once a whole batch was settled the next follows after a few
// seconds. At most `reports_waiting_max` wait: storing one more drops the
// oldest, with a log line.
//
// Threads: start runs on the thread that starts the game server; from then
// on everything runs on the server's thread. The pool's 2 workers only carry
// out the exchanges; callbacks run inside poll. post and get may run their
// callback before they return. Reads the wall clock for the signed time only;
// retries go by the clock the caller passes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "eng/http.h"
#include "eng/json.h"
#include "game/service/signing.h"

namespace tlns {

struct QuasReply {
    int status = 0;        // 0: no answer or not sent; 502: the body was not JSON
    eng::json::Value json; // null for an empty body or no answer
    std::string error;     // empty for a good reply (200..299)

    bool ok() const { return status >= 200 && status <= 299; }
};

class QuasLink {
public:
    using Callback = std::function<void(const QuasReply&)>;

    QuasLink() = default;
    ~QuasLink();
    QuasLink(const QuasLink&) = delete;
    QuasLink& operator=(const QuasLink&) = delete;

    void start(std::string base, std::string pending_folder, uint64_t server_id, tln::KeyPair key);

    void post(const std::string& path, const eng::json::Value& body, Callback callback,
              double timeout);
    void get(const std::string& path, Callback callback, double timeout);
    // Sent and waited for on the calling thread, without the pool.
    QuasReply post_now(const std::string& path, const eng::json::Value& body, double timeout);

    eng::net::HttpRequest make_request(const char* method, const std::string& path,
                                       std::string body, double timeout) const;
    static QuasReply parse_reply(const eng::net::HttpResponse& response);

    void poll();

    void report(uint64_t match_id, const eng::json::Value& report, Callback callback);
    // The two halves of `report`. Storing touches only the folder and may
    // run on any thread; it returns the file, empty without a folder.
    static std::string store_report(const std::string& pending_folder, uint64_t match_id,
                                    const eng::json::Value& report);
    void post_stored_report(const std::string& file, const eng::json::Value& report,
                            Callback callback);
    void retry_reports(double now);
    size_t waiting_reports() const;

    bool has_identity() const { return server_id_ != 0 && key_.present; }
    bool started() const { return pool_ != nullptr; }
    // Waits up to `seconds` for the requests under way (the server's
    // shut-down, which gives its departure report that long).
    void drain(double seconds)
    {
        if (pool_) pool_->drain(seconds);
    }
    const std::string& pending_folder() const { return pending_; }

private:
    void send(const char* method, const std::string& path, std::string body, Callback callback,
              double timeout);
    void post_report(const std::string& file, const eng::json::Value& report, bool retry,
                     Callback callback);

    std::string base_;
    uint64_t server_id_ = 0;
    tln::KeyPair key_;
    std::string pending_;
    std::unique_ptr<eng::net::HttpPool> pool_;
    double last_retry_ = 0.0;
    // The last retry's batch: posts still unanswered, and whether every
    // answer so far settled its report.
    size_t batch_open_ = 0;
    bool batch_settled_ = false;
};

constexpr double report_retry_seconds = 60.0;
constexpr size_t report_retry_batch = 8;
constexpr double report_batch_gap = 5.0;
constexpr size_t reports_waiting_max = 256;
constexpr double quas_link_timeout = 15.0;

} // namespace tlns
