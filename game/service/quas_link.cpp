/*
 * Builds signed requests, hands them to a thread pool and turns each answer into a QuasReply; on
 * top of that it keeps match reports on disk until they are settled. post and get go through send,
 * whose completion runs parse_reply and then the caller's callback. report writes the file first
 * and posts second, so an outage or a crash in between leaves something for retry_reports to find.
 * First posts and retries both end in post_report, which decides from the status whether the file
 * goes. start has to come first: it alone sets the identity that send, post_now and retry_reports
 * test.
 */
#include "game/service/quas_link.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>
#include <vector>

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
    // The test dot > 0 also keeps the substr in report_number in range: a name that passes has at
    // least one character before its five-character ending.
    return dot != std::string::npos && dot > 0 &&
           name.compare(dot, std::string::npos, ".json") == 0;
}

// The number of a report file this link wrote ("57.json"), 0 for any other.
uint64_t report_number(const std::string& name)
{
    if (!has_json_extension(name)) return 0;
    const std::string stem = name.substr(0, name.size() - 5);
    // Nineteen digits at most: 9999999999999999999 still fits in 64 bits, so the loop below can't
    // overflow. A longer name counts as one of another form.
    if (stem.empty() || stem.size() > 19) return 0;
    uint64_t value = 0;
    for (char c : stem) {
        if (c < '0' || c > '9') return 0;
        // For "57" the value goes 0, 5, 57. A file named "0.json" gives 0 as well and is therefore
        // treated like a name this link did not write.
        value = value * 10 + uint64_t(c - '0');
    }
    return value;
}

// The report files this link wrote, oldest first.
std::vector<std::pair<uint64_t, std::string>> stored_reports(const std::string& folder)
{
    std::vector<std::pair<uint64_t, std::string>> out;
    std::error_code ec;
    // A missing or unreadable folder sets ec, the loop doesn't run and the list comes back empty;
    // no exception leaves this function.
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec))
        if (const uint64_t number = report_number(it->path().filename().string()))
            out.emplace_back(number, it->path().string());
    // Pairs sort by number first, so 9 comes before 57; sorting by file name would put "57.json"
    // ahead of "9.json".
    std::sort(out.begin(), out.end());
    return out;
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
    // Done in the destructor's body, while all members still exist: the callbacks of retry_reports
    // hold this and write the batch counters.
    if (pool_) pool_->stop();
}

void QuasLink::start(std::string base, std::string pending_folder, uint64_t server_id,
                     tln::KeyPair key)
{
    base_ = std::move(base);
    pending_ = std::move(pending_folder);
    server_id_ = server_id;
    key_ = key;
    // A later start changes the address, folder and identity but keeps the pool it has, and with
    // it the requests already handed over.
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
    // Signing comes last because it covers the method, the path and the body as they stand in the
    // request; changing one of them afterwards would no longer match the signature. The path is
    // taken from the joined URL, not from the argument.
    request.headers = tln::sign_request(server_id_, key_, request.method, now,
                                        tln::url_path(request.url), request.body);
    return request;
}

QuasReply QuasLink::parse_reply(const eng::net::HttpResponse& response)
{
    QuasReply reply;
    if (!response.error.empty()) {
        // The status stays 0 here, which report_settled reads as no answer, so a stored report is
        // kept.
        reply.error = response.error;
        return reply;
    }
    reply.status = response.status;
    if (!response.body.empty() &&
        !eng::json::parse(response.body, reply.json, nullptr, eng::json::default_max_depth)) {
        reply.error = "QUAS answered something that is not JSON";
        // Even a 200 or a 404 becomes 502 when its body is not JSON, such as an HTML page from a
        // proxy. report_settled(502) is false, so such a page can't cause a report's file to be
        // deleted.
        if (reply.status != 0) reply.status = 502;
        return reply;
    }
    if (!reply.ok()) {
        const eng::json::Value& error = reply.json.find("error");
        // The service's own sentence is used only when "error" is a string; otherwise a 503 with
        // an empty body reads "QUAS refused (HTTP 503)".
        reply.error = error.kind == eng::json::Kind::string
                          ? error.text
                          : "QUAS refused (HTTP " + std::to_string(reply.status) + ")";
    }
    return reply;
}

void QuasLink::send(const char* method, const std::string& path, std::string body,
                    Callback callback, double timeout)
{
    // The callback runs inside this call, before send returns, so callers must have their own
    // state ready before they post.
    if (!pool_ || !has_identity()) {
        if (callback) {
            QuasReply reply;
            reply.error = not_registered;
            callback(reply);
        }
        return;
    }
    // Stays empty when the caller passed no callback; the request is submitted all the same.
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
    // Uses the same make_request and parse_reply as the pooled way, so the reply means the same;
    // the calling thread is blocked until the exchange ends.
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
            // The file is removed before the callback runs, so a callback that asks
            // waiting_reports no longer finds it. The path is empty when no folder was set, and
            // then there is nothing to delete.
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
    post_report(store_report(pending_, match_id, report), report, false, std::move(callback));
}

std::string QuasLink::store_report(const std::string& pending_folder, uint64_t match_id,
                                   const eng::json::Value& report)
{
    if (pending_folder.empty()) return {};
    const std::string file =
        (std::filesystem::path(pending_folder) / (std::to_string(match_id) + ".json")).string();
    // A failed write loses only the retry; the report still goes now.
    eng::fs::write_text_atomic(file, report.dump());
    // Counted after the write, so the new report is among the files. Only names that are plain
    // numbers count towards the limit and can be dropped.
    std::vector<std::pair<uint64_t, std::string>> kept = stored_reports(pending_folder);
    // With 258 files and a limit of 256, i = 0 and i = 1 pass the test: the two lowest numbers go
    // and 256 stay.
    for (size_t i = 0; i + reports_waiting_max < kept.size(); ++i) {
        std::remove(kept[i].second.c_str());
        eng::log_message(2, "QUAS: more than %zu match reports wait; the oldest, %s, is dropped",
                         reports_waiting_max,
                         std::filesystem::path(kept[i].second).filename().string().c_str());
    }
    return file;
}

void QuasLink::post_stored_report(const std::string& file, const eng::json::Value& report,
                                  Callback callback)
{
    post_report(file, report, false, std::move(callback));
}

void QuasLink::retry_reports(double now)
{
    if (pending_.empty() || !has_identity()) return;
    // True only when the last batch posted something, all its answers are in and each one settled
    // its report. If that batch began at 100, the next may start at 105; in the other cases it
    // waits until 160.
    const bool next_batch = batch_settled_ && batch_open_ == 0;
    if (now - last_retry_ < (next_batch ? report_batch_gap : report_retry_seconds)) return;
    last_retry_ = now;
    // Stays false when nothing gets posted below, so an empty folder is looked at again only after
    // the long wait.
    batch_settled_ = false;
    // Oldest first (report numbers grow with time); names of other forms
    // after them.
    std::vector<std::string> files;
    for (auto& [number, path] : stored_reports(pending_))
        files.push_back(std::move(path));
    std::error_code ec;
    std::filesystem::directory_iterator it(pending_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The numbered files are in the list already; leaving them out here keeps a report from
        // being posted twice in one batch.
        if (has_json_extension(name) && !report_number(name)) files.push_back(it->path().string());
    }
    size_t posted = 0;
    for (const std::string& path : files) {
        if (posted == report_retry_batch) break;
        std::optional<std::string> text = eng::fs::read_text(path);
        // Files that can't be read or parsed are passed over before posted is raised, so they take
        // no place in the batch.
        if (!text) continue;
        eng::json::Value report;
        if (!eng::json::parse(*text, report, nullptr, eng::json::default_max_depth)) continue;
        // Set by the first post, and like the open count before post_report is called: the
        // callback may run inside that call, and its "not settled" would otherwise be overwritten.
        if (posted++ == 0) batch_settled_ = true;
        ++batch_open_;
        post_report(path, report, true, [this](const QuasReply& reply) {
            --batch_open_;
            // One unsettled answer is enough to send the whole link back to the long wait, which
            // spares a service in trouble.
            if (!report_settled(reply.status)) batch_settled_ = false;
        });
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
