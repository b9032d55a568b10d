#include "game/service/quas_link.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

#include "eng/files.h"
#include "eng/log.h"
#include "game/service/tickets.h"

namespace tlns {
namespace {

constexpr const char* report_path = "/v1/server/report";
constexpr const char* not_registered = "this server is not registered with Quillon";

// The part of a name from its last "." on; a name whose only dot leads it
// (".json") has none.
bool has_json_extension(const std::string& name)
{
    size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 &&
           name.compare(dot, std::string::npos, ".json") == 0;
}

// 0 is no answer and 500 up is the service's trouble: both are worth
// another try. Anything else was the service's final word on the report.
bool report_settled(int status)
{
    return status != 0 && status < 500;
}

} // namespace

QuasLink::~QuasLink()
{
    if (pool_) pool_->stop();
}

void QuasLink::start(std::string base, std::string pending_folder, uint64_t server_id,
                     tln::KeyPair key)
{
    base_ = std::move(base);
    pending_ = std::move(pending_folder);
    server_id_ = server_id;
    key_ = key;
    if (!pool_) {
        pool_ = std::make_unique<eng::net::HttpPool>();
        pool_->start(2);
    }
    if (!pending_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(pending_, ec);
    }
}

eng::net::HttpRequest QuasLink::make_request(const char* method, const std::string& path,
                                             std::string body, double timeout) const
{
    eng::net::HttpRequest request;
    request.method = method ? method : "GET";
    request.url = tln::join_url(base_, path);
    request.body = std::move(body);
    request.timeout = timeout;
    uint64_t now = uint64_t(std::time(nullptr));
    request.headers = tln::sign_request(server_id_, key_, request.method, now,
                                        tln::url_path(request.url), request.body);
    return request;
}

QuasReply QuasLink::parse_reply(const eng::net::HttpResponse& response)
{
    QuasReply reply;
    if (!response.error.empty()) {
        reply.error = response.error;
        return reply;
    }
    reply.status = response.status;
    if (!response.body.empty() &&
        !eng::json::parse(response.body, reply.json, nullptr, eng::json::default_max_depth)) {
        reply.error = "QUAS answered something that is not JSON";
        if (reply.status != 0) reply.status = 502;
        return reply;
    }
    if (!reply.ok()) {
        const eng::json::Value& error = reply.json.find("error");
        reply.error = error.kind == eng::json::Kind::string
                          ? error.text
                          : "QUAS refused (HTTP " + std::to_string(reply.status) + ")";
    }
    return reply;
}

void QuasLink::send(const char* method, const std::string& path, std::string body,
                    Callback callback, double timeout)
{
    if (!pool_ || !has_identity()) {
        if (callback) {
            QuasReply reply;
            reply.error = not_registered;
            callback(reply);
        }
        return;
    }
    eng::net::HttpPool::Callback completion;
    if (callback) {
        completion = [callback = std::move(callback)](eng::net::HttpResponse response) {
            const QuasReply reply = parse_reply(response);
            callback(reply);
        };
    }
    pool_->submit(make_request(method, path, std::move(body), timeout), std::move(completion));
}

void QuasLink::post(const std::string& path, const eng::json::Value& body, Callback callback,
                    double timeout)
{
    send("POST", path, body.dump(), std::move(callback), timeout);
}

void QuasLink::get(const std::string& path, Callback callback, double timeout)
{
    send("GET", path, std::string(), std::move(callback), timeout);
}

QuasReply QuasLink::post_now(const std::string& path, const eng::json::Value& body, double timeout)
{
    if (!has_identity()) {
        QuasReply reply;
        reply.error = not_registered;
        return reply;
    }
    return parse_reply(eng::net::http_request(make_request("POST", path, body.dump(), timeout)));
}

void QuasLink::poll()
{
    if (pool_) pool_->poll();
}

// [SECTION] Match reports

void QuasLink::post_report(const std::string& file, const eng::json::Value& report, bool retry,
                           Callback callback)
{
    post(
        report_path, report,
        [file, retry, callback = std::move(callback)](const QuasReply& reply) {
            if (report_settled(reply.status)) {
                if (!file.empty()) std::remove(file.c_str());
                if (retry)
                    eng::log_message(1, "QUAS: a waiting match report was %s",
                                     reply.ok() ? "taken" : ("refused: " + reply.error).c_str());
            }
            if (callback) callback(reply);
        },
        quas_link_timeout);
}

void QuasLink::report(uint64_t match_id, const eng::json::Value& report, Callback callback)
{
    std::string file;
    if (!pending_.empty()) {
        file = (std::filesystem::path(pending_) / (std::to_string(match_id) + ".json")).string();
        // A failed write loses only the retry; the report still goes now.
        eng::fs::write_text_atomic(file, report.dump());
    }
    post_report(file, report, false, std::move(callback));
}

void QuasLink::retry_reports(double now)
{
    if (pending_.empty() || now - last_retry_ < report_retry_seconds || !has_identity()) return;
    last_retry_ = now;
    std::error_code ec;
    std::filesystem::directory_iterator it(pending_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!has_json_extension(name)) continue;
        std::string path = it->path().string();
        std::optional<std::string> text = eng::fs::read_text(path);
        if (!text) continue;
        eng::json::Value report;
        if (!eng::json::parse(*text, report, nullptr, eng::json::default_max_depth)) continue;
        post_report(path, report, true, nullptr);
    }
}

size_t QuasLink::waiting_reports() const
{
    if (pending_.empty()) return 0;
    size_t count = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(pending_, ec), end;
    for (; !ec && it != end; it.increment(ec))
        if (has_json_extension(it->path().filename().string())) ++count;
    return count;
}

} // namespace tlns
