// The game client's one road to the central service: HTTPS with JSON bodies
// under the service's base address, the player's bearer token on every
// request, and every answer (failures included) turned into a QuReply.
//
// Threads: one owner thread (the main thread) calls everything. The pool's 3
// workers only carry out the exchanges; replies are built, bodies parsed and
// callbacks run inside poll or drain on the owner's thread. send may run its
// callback before it returns when no address is set.
//
// Also here: the player's texts for a failed reply, and the small file
// operations of a remembered sign-in (a secret: owner-only file).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "eng/http.h"
#include "eng/json.h"

namespace tln {

// Time-outs of the callers: ordinary requests, signing in or creating an
// account, and the last presence update before leaving (followed by drain
// for at most quas_leave_drain seconds).
constexpr double quas_timeout = 15.0;
constexpr double quas_sign_in_timeout = 30.0;
constexpr double quas_last_presence_timeout = 3.0;
constexpr double quas_leave_drain = 2.0;
// The program's end waits this long at most for the last presence update;
// the requests still under way are then abandoned, so the whole end stays
// within two seconds whatever the service does.
constexpr double quas_exit_drain = 1.0;

struct QuReply {
    int status = 0;        // 0: no answer; 502: the body was not JSON
    eng::json::Value json; // null for an empty body or no answer
    std::string body;      // exactly as received
    std::string sig;       // the "x-quas-sig" header
    std::string error;     // empty for a good reply (200..299)
    std::string code;      // the service's "code" on a refusal

    bool ok() const { return status >= 200 && status <= 299; }
    // No answer, or the service itself failing: not a refusal.
    bool service_failed() const { return status == 0 || status >= 500; }
};

class QuasClient {
public:
    using Callback = std::function<void(const QuReply&)>;

    QuasClient() = default;
    ~QuasClient();
    QuasClient(const QuasClient&) = delete;
    QuasClient& operator=(const QuasClient&) = delete;

    // The first call makes the pool; later calls change only the address.
    void set_base(std::string base);
    const std::string& base() const { return base_; }

    // Written by the owner after a sign-in, cleared at sign-out; read when a
    // request is built.
    std::string token;

    void send(const char* method, std::string path, std::string body, Callback callback,
              double timeout);
    void get(std::string path, Callback callback, double timeout);
    // A null value goes as "{}".
    void post(std::string path, const eng::json::Value& body, Callback callback, double timeout);

    void poll();
    void drain(double seconds);
    unsigned busy_count();

    // The request send queues, headers and time-out included.
    eng::net::HttpRequest build_request(const char* method, const std::string& path,
                                        std::string body, double timeout) const;
    // The reply made from an answer on the polling thread.
    static QuReply make_reply(const eng::net::HttpResponse& response);

private:
    std::string base_;
    std::unique_ptr<eng::net::HttpPool> pool_;
};

// The sentence the player sees for a failed reply.
std::string quas_error_text(const QuReply& reply);

// With bytes: written atomically, owner-only (0600), temporary file included;
// false when the write failed (the old file stays) or the file could not be
// kept private. With zero bytes: the file is deleted (missing is fine).
bool save_private_file(const std::string& path, const void* bytes, size_t length);
// Deletes; every failure is ignored.
void remove_file(const std::string& path);
// The whole file when it holds 1 to 8192 bytes; otherwise empty.
std::string load_small_file(const std::string& path);

} // namespace tln
