/*
 * Sends JSON requests to the service over an HTTP pool, turns responses into replies with a
 * readable error, and keeps small private files on disk. set_base has to come first, because it
 * creates the pool that send, poll and drain use. get and post both pass through send, which
 * builds the request and wraps the caller's callback so that it receives a parsed reply. The file
 * helpers are independent of the client.
 */
#include "game/service/quas_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "eng/files.h"
#include "game/service/tickets.h"

namespace tln {

// [SECTION] Requests and replies

QuasClient::~QuasClient()
{
    if (pool_) pool_->stop();
}

void QuasClient::set_base(std::string base)
{
    // A later call only replaces the address for requests built from then on; the pool is created
    // and started once.
    base_ = std::move(base);
    if (!pool_) {
        pool_ = std::make_unique<eng::net::HttpPool>();
        pool_->start(3);
    }
}

eng::net::HttpRequest QuasClient::build_request(const char* method, const std::string& path,
                                                std::string body, double timeout) const
{
    eng::net::HttpRequest request;
    request.method = method ? method : "GET";
    request.url = join_url(base_, path);
    request.timeout = timeout;
    if (!body.empty()) request.headers.emplace_back("Content-Type", "application/json");
    // The token is read when the request is built, so a change to it does not reach requests
    // already submitted.
    if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
    request.body = std::move(body);
    return request;
}

QuReply QuasClient::make_reply(const eng::net::HttpResponse& response)
{
    QuReply reply;
    // A transport failure returns before any status or body is copied, so the reply carries only
    // the error.
    if (!response.error.empty()) {
        reply.error = response.error;
        return reply;
    }
    reply.status = response.status;
    reply.body = response.body;
    reply.sig = response.header("x-quas-sig");
    // An empty body is accepted without parsing, since it is not valid JSON. A body that cannot be
    // parsed turns even an HTTP 200 into a 502, which quas_error_text reports as the services
    // being down.
    if (!reply.body.empty() &&
        !eng::json::parse(reply.body, reply.json, nullptr, eng::json::default_max_depth)) {
        reply.error = "Quillon answered something that could not be read.";
        reply.status = 502;
        return reply;
    }
    if (!reply.ok()) {
        // The service's own message is preferred. Without a string there, a 404 reads "Quillon
        // refused that (HTTP 404)."
        const eng::json::Value& error = reply.json.find("error");
        reply.error = error.kind == eng::json::Kind::string
                          ? error.text
                          : "Quillon refused that (HTTP " + std::to_string(reply.status) + ").";
        const eng::json::Value& code = reply.json.find("code");
        if (code.kind == eng::json::Kind::string) reply.code = code.text;
    }
    return reply;
}

void QuasClient::send(const char* method, std::string path, std::string body, Callback callback,
                      double timeout)
{
    // Here the callback runs before send returns, so a caller must not hold a lock or half-changed
    // state that the callback also needs.
    if (!pool_ || base_.empty()) {
        if (callback) {
            QuReply reply;
            reply.error = "Quillon's address is not set.";
            callback(reply);
        }
        return;
    }
    eng::net::HttpRequest request = build_request(method, path, std::move(body), timeout);
    eng::net::HttpPool::Callback completion;
    if (callback) {
        // Captures only the callback and not the client. The reply is local to the completion, so
        // a callback must copy what it wants to keep.
        completion = [callback = std::move(callback)](eng::net::HttpResponse response) {
            const QuReply reply = make_reply(response);
            callback(reply);
        };
    }
    pool_->submit(std::move(request), std::move(completion));
}

void QuasClient::get(std::string path, Callback callback, double timeout)
{
    send("GET", std::move(path), std::string(), std::move(callback), timeout);
}

void QuasClient::post(std::string path, const eng::json::Value& body, Callback callback,
                      double timeout)
{
    // A null value is sent as an empty object, so the request still has a body and with it the
    // Content-Type header.
    std::string text = body.kind == eng::json::Kind::null ? std::string("{}") : body.dump();
    send("POST", std::move(path), std::move(text), std::move(callback), timeout);
}

void QuasClient::poll()
{
    if (pool_) pool_->poll();
}

void QuasClient::drain(double seconds)
{
    if (pool_) pool_->drain(seconds);
}

unsigned QuasClient::busy_count()
{
    return pool_ ? pool_->busy_count() : 0;
}

std::string quas_error_text(const QuReply& reply)
{
    // Status 0 and 5xx are tested first, so their fixed sentences replace whatever error text the
    // reply holds.
    if (reply.status == 0) return "Quillon's services cannot be reached; try again shortly.";
    if (reply.status >= 500) return "Quillon's services are down; try again shortly.";
    return reply.error.empty() ? std::string("Quillon refused that.") : reply.error;
}

// [SECTION] The remembered sign-in

namespace {

constexpr size_t small_file_limit = 8192;

// Anything but a regular file of ours with exactly rw for the owner leaks
// the token, whatever the write reported.
bool is_private(const std::string& path)
{
    // lstat does not follow a symbolic link, so a link fails the regular-file test. The mask
    // includes the set-id and sticky bits, and the mode must match exactly: 0640 and 0400 both
    // fail.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == 0600;
}

} // namespace

// Saving nothing means forgetting: a length of 0 deletes the file and reports success. Otherwise
// true means the bytes were written and the file passed is_private.
bool save_private_file(const std::string& path, const void* bytes, size_t length)
{
    if (length == 0) {
        remove_file(path);
        return true;
    }
    if (!eng::fs::write_file_atomic_private(path, bytes, length)) return false;
    if (is_private(path)) return true;
    // A file system that keeps no rights: a secret must not stay there.
    remove_file(path);
    return false;
}

void remove_file(const std::string& path)
{
    std::remove(path.c_str());
}

// A file that is missing, empty, unreadable or too large gives the same empty string, so callers
// cannot tell these apart.
std::string load_small_file(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    // One byte past the limit tells an oversized file without reading it all.
    std::string text(small_file_limit + 1, '\0');
    size_t have = 0;
    // read may return fewer bytes than asked for, so it repeats until the end of the file or a
    // full buffer. A call interrupted by a signal is retried.
    while (have < text.size()) {
        ssize_t got = read(fd, text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            close(fd);
            return {};
        }
        if (got == 0) break;
        have += size_t(got);
    }
    close(fd);
    // 8,192 bytes are accepted and 8,193 refused, so a caller does not get a truncated text.
    if (have == 0 || have > small_file_limit) return {};
    text.resize(have);
    return text;
}

} // namespace tln
