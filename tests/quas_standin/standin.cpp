/*
 * Answers the program's HTTP calls from state held in memory, so a client or game server can run
 * against it. A request passes the gate and the library's parser, reaches the catch-all handler
 * and goes on to dispatch, which records it, applies a planned fault, checks the signature of
 * calls under /v1/server/, runs the route's handler and has a change saved where an accounts file
 * is set. The constructor fills the routing table, so a route set later for the same method and
 * path replaces the default. Handlers, settings and dispatch share their state under mutex_, which
 * is not recursive: some helpers take it themselves, others expect the caller to hold it.
 */
#include "tests/quas_standin/standin.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "eng/crypto.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/service/self_test_fixture.h"
#include "game/service/tickets.h"
#include "tests/quas_standin/request_gate.h"

#if defined(__SANITIZE_THREAD__)
// Debian's cpp-httplib is built without ThreadSanitizer; the only reports
// it produced came from its own worker threads, inside the library alone
// (copies and compares its interceptors saw). The stand-in's own code, and
// everything of the program's it calls, stays checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libcpp-httplib.so\n";
}
#endif

namespace tlntest {

struct QuasStandin::Impl {
    // Declared before the gate, which is built with a reference to it: members are built in this
    // order and destroyed in reverse, so the server outlives the gate that uses it.
    GatedServer server;
    RequestGate gate{server, request_body_most};
};

namespace {

uint64_t unix_now()
{
    return uint64_t(std::time(nullptr));
}

// The same phrase gives the same key pair on every run, so a key can be derived again wherever it
// is needed and none has to be stored. The phrase's SHA-256, 32 bytes or 64 hex digits, is what
// from_hex reads.
tln::KeyPair key_from_phrase(const std::string& phrase)
{
    eng::crypto::Sha256Digest seed = eng::crypto::sha256_text(phrase);
    std::string hex = eng::crypto::to_hex(seed.data(), seed.size());
    tln::KeyPair pair;
    tln::KeyPair::from_hex(hex, pair);
    return pair;
}

// With foreign_key set, the pair comes from a phrase no test_key slot uses, while the callers
// still write signing.key_id beside the signature. The result names a known key but does not
// verify against it.
tln::KeyPair signer(const StandinSigning& signing)
{
    if (signing.foreign_key) return key_from_phrase("tessaline stand-in foreign key");
    return QuasStandin::test_key(signing.key_id);
}

// A bearer token nobody can guess from the account's name.
std::string fresh_token()
{
    // 16 random bytes become 32 hex digits. The token is the key of accounts_, so two equal tokens
    // would share one account; this length rules that out in practice.
    uint8_t bytes[16];
    eng::crypto::random_bytes(bytes, sizeof bytes);
    return eng::crypto::to_hex(bytes, sizeof bytes);
}

// Faults, routes and the counts go by the path alone: "/v1/poll?x=1" gives "/v1/poll". Without a
// '?' find returns npos, and substr then takes the whole target.
std::string path_of(const std::string& target)
{
    return target.substr(0, target.find('?'));
}

// The request's bearer token; empty without one.
std::string bearer_token(const StandinRequest& request)
{
    // The scheme is matched with its capital and one space, 7 characters in all, and what follows
    // is the token. A header of another scheme reads as no token, and so does "Bearer " with
    // nothing after it.
    const std::string auth = request.header("authorization");
    return auth.starts_with("Bearer ") ? auth.substr(7) : std::string();
}

// The names the sign-in window and the code name page ask for: a username
// of 3 to 16 letters, digits or _, a code name of 2 to 16 letters and
// digits (ASCII). Either fits the accounts file, whose texts may be 256
// bytes. Empty when the name keeps the rule, else the refusal, naming the
// rule it breaks.
constexpr size_t name_most = 16;

std::string name_refusal(const std::string& name, const char* what, size_t least, bool underscore)
{
    const char* allowed = underscore ? "letters, digits or _" : "letters and digits";
    // Characters are checked before the length. A letter outside ASCII takes several bytes and is
    // refused here, so once the size is compared, bytes and characters are the same number. For
    // the username "a b" the answer is "A username has only letters, digits or _, not a space."
    for (char c : name) {
        const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || (underscore && c == '_');
        if (fits) continue;
        const unsigned char u = static_cast<unsigned char>(c);
        const std::string shown = u == ' '               ? std::string("a space")
                                  : u > 0x20 && u < 0x7f ? "\"" + std::string(1, c) + "\""
                                                         : std::string("other characters");
        return eng::format("%s has only %s, not %s.", what, allowed, shown.c_str());
    }
    // With least 3, the username "ab" gets "A username has 3 to 16 letters, digits or _; this one
    // has 2." An empty name passes the loop above and is refused here, as its size 0 is below the
    // least.
    if (name.size() < least || name.size() > name_most)
        return eng::format("%s has %zu to %zu %s; this one has %zu.", what, least, name_most,
                           allowed, name.size());
    return {};
}

// The sign-in window's password field holds 255 bytes; a longer one would
// only cost its hashing.
constexpr size_t password_most = 255;

StandinAnswer password_too_long()
{
    return StandinAnswer::error(
        400, eng::format("A password has at most %zu characters.", password_most), "bad_request");
}

// What a request kept in the record holds beyond its fixed part.
size_t recorded_bytes(const StandinRequest& request)
{
    // The same sum is added when dispatch records a request and taken off when it drops it. A
    // recorded request must therefore stay unaltered, or requests_bytes_, which is unsigned, would
    // drift and could wrap.
    size_t bytes = request.target.size() + request.body.size();
    for (const auto& [name, value] : request.headers)
        bytes += name.size() + value.size();
    return bytes;
}

} // namespace

// [SECTION] Requests and answers

std::string StandinRequest::header(const std::string& lower_name) const
{
    // The names were put in lower case when the request was taken in, so a caller must ask in
    // lower case too: "X-Quas-Time" would find nothing. Of a repeated header the first one counts,
    // and a missing one reads as an empty text.
    for (const auto& [name, value] : headers)
        if (name == lower_name) return value;
    return {};
}

eng::json::Value StandinRequest::json() const
{
    eng::json::Value value;
    // A body that does not parse gives a fresh, empty value rather than whatever the parser had
    // filled in so far. Handlers that need a document test its kind for object; the others take
    // the fallback of the field they look up.
    if (!eng::json::parse(body, value)) return {};
    return value;
}

StandinAnswer StandinAnswer::json(int status, const eng::json::Value& value)
{
    StandinAnswer answer;
    answer.status = status;
    answer.body = value.dump();
    return answer;
}

StandinAnswer StandinAnswer::error(int status, const std::string& text, const std::string& code)
{
    eng::json::Value doc;
    doc["error"] = text;
    // The code is left out of the document when it is empty, so a reader can tell an error without
    // one from an error with one.
    if (!code.empty()) doc["code"] = code;
    return json(status, doc);
}

// [SECTION] Serving

QuasStandin::QuasStandin() : impl_(std::make_unique<Impl>())
{
    heartbeat_reply_["tier"] = 0;
    // A ready account under a fixed token, so calls with a bearer token work before any sign-in;
    // drop_builtin_account takes it away. It has no entry in users_, so no name and password lead
    // to it. add_account takes mutex_ itself, as does each route call that follows.
    add_account("standin-token", StandinAccount{1001, "Tester", 0, 0, 0, 1, 0});
    add_default_routes();
}

QuasStandin::~QuasStandin()
{
    // The server's handler captured this object, so serving is stopped before the members it reads
    // are destroyed.
    stop();
}

void QuasStandin::drop_builtin_account()
{
    std::lock_guard<std::mutex> lock(mutex_);
    accounts_.erase("standin-token");
}

// Sets up the library's handlers first, then binds, then lets the gate serve: no request can
// arrive before its handler exists. False means the port could not be bound, and port_ then keeps
// its earlier value.
bool QuasStandin::start(int port)
{
    httplib::Server& server = impl_->server;
    // Catch-all routes rather than a pre-routing hook: the body has been
    // read by the time a route runs.
    httplib::Server::Handler handle = [this](const httplib::Request& req, httplib::Response& res) {
        StandinRequest request;
        request.method = req.method;
        request.target = req.target;
        request.body = req.body;
        request.at = eng::now();
        // Header names come in whatever capitals the client sent. Lower case here is what lets
        // StandinRequest::header compare them exactly.
        for (const auto& [name, value] : req.headers)
            request.headers.emplace_back(eng::to_lower(name), value);
        StandinAnswer answer = dispatch(request);
        res.status = answer.status;
        for (const auto& [name, value] : answer.headers)
            res.set_header(name, value);
        res.set_content(answer.body, answer.content_type);
    };
    server.Get(".*", handle);
    server.Post(".*", handle);
    server.Put(".*", handle);
    server.Patch(".*", handle);
    server.Delete(".*", handle);
    // The library refuses a stated length over the bound before reading the
    // body, but reads a body of no stated length whole: such a request is
    // refused before its body is read.
    server.set_payload_max_length(request_body_most);
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // A POST, PUT, PATCH or DELETE without a body must still say Content-Length: 0, or it gets
        // the 411 below. A GET or HEAD needs no length, but is refused as well when it states a
        // Transfer-Encoding.
        const bool may_carry_body = req.method != "GET" && req.method != "HEAD";
        if (!req.has_header("Transfer-Encoding") &&
            (!may_carry_body || req.has_header("Content-Length")))
            return httplib::Server::HandlerResponse::Unhandled;
        const StandinAnswer answer =
            StandinAnswer::error(411, "A request body needs its Content-Length.", "bad_request");
        res.status = answer.status;
        res.set_content(answer.body, answer.content_type);
        return httplib::Server::HandlerResponse::Handled;
    });
    // The gate reads every request whole, within its deadline and bounds,
    // before the library parses and routes it.
    const int bound = impl_->gate.listen(port);
    if (bound <= 0) return false;
    // The bound port is taken from listen rather than from the argument, and stored before serving
    // starts, so base() is right from the first request on.
    port_ = bound;
    impl_->gate.start();
    return true;
}

void QuasStandin::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex the waiters hold while they test it. Otherwise a waiter could read
        // false, miss the notification and then sleep on.
        stopping_ = true;
    }
    // Requests held by a fault are woken before the gate is stopped: a silent fault's wait has no
    // time limit and ends only through stopping_.
    stopping_cv_.notify_all();
    impl_->gate.stop();
}

std::string QuasStandin::base() const
{
    // Meaningful only after start has succeeded, since port_ is set there.
    return "http://127.0.0.1:" + std::to_string(port_);
}

// False when the stand-in stopped while waiting.
bool QuasStandin::wait_fault(const StandinFault& fault)
{
    // Takes mutex_ itself, so the caller must not hold it. The wait gives the mutex up while it
    // sleeps, and other requests are served meanwhile.
    std::unique_lock<std::mutex> lock(mutex_);
    if (fault.silent) {
        stopping_cv_.wait(lock, [this] { return stopping_; });
        return false;
    }
    if (fault.delay > 0)
        stopping_cv_.wait_for(lock, std::chrono::duration<double>(fault.delay),
                              [this] { return stopping_; });
    return !stopping_;
}

// Called on the library's worker threads, so several calls may run at once. The fault and the
// handler are copied out under mutex_ and used after it is released: wait_fault and the handlers
// lock it again, and a route or fault may be replaced meanwhile.
StandinAnswer QuasStandin::dispatch(const StandinRequest& request)
{
    const std::string path = path_of(request.target);
    std::optional<StandinFault> fault;
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        requests_bytes_ += recorded_bytes(request);
        if (request_limit_ != 0) {
            // By count and by bytes, the newest always kept.
            size_t drop = 0;
            // With a limit of 3 and a fourth request just added, 4 - 0 > 3 makes drop 1, then 4 -
            // 1 > 3 fails and one request goes. The test drop + 1 < size spares the last entry
            // even if it alone is over the byte bound. A limit of 0 skips all of this and keeps
            // every request.
            while (drop + 1 < requests_.size() && (requests_.size() - drop > request_limit_ ||
                                                   requests_bytes_ > requests_bytes_most)) {
                requests_bytes_ -= recorded_bytes(requests_[drop]);
                ++drop;
            }
            requests_.erase(requests_.begin(), requests_.begin() + std::ptrdiff_t(drop));
        }
        auto f = faults_.find(path);
        // A positive times counts down with each request and the fault ends at 0; a negative one
        // is never lowered, so it lasts until the fault is replaced or cleared. With times 2, the
        // third request to the path is served as usual. A fault goes by path alone, whatever the
        // method.
        if (f != faults_.end() && f->second.times != 0) {
            fault = f->second;
            if (f->second.times > 0) --f->second.times;
        }
        auto r = routes_.find({request.method, path});
        if (r != routes_.end()) handler = r->second;
    }
    if (fault) {
        if (!wait_fault(*fault)) return StandinAnswer::error(503, "the stand-in stopped");
        // A status of 0 means the fault only delays: the request then goes on to the signature
        // check and its handler. With a status set, the planned answer comes before both, so no
        // handler runs and nothing changes.
        if (fault->status != 0) {
            StandinAnswer answer;
            answer.status = fault->status;
            answer.body = fault->body;
            answer.content_type = fault->content_type;
            return answer;
        }
    }
    // The closing slash matters: "/v1/servers", the public list, does not start with this text and
    // needs no signature. The check comes before the test for a missing handler, so an unsigned
    // call to an unknown path below here gets 401 and not 404.
    if (path.starts_with("/v1/server/"))
        if (std::optional<StandinAnswer> refusal = check_signed(request)) return *refusal;
    if (!handler) return StandinAnswer::error(404, "no such endpoint", "not_found");
    // A GET is answered without the saving step below, so a GET handler must not change anything
    // that has to be kept.
    if (request.method == "GET") return handler(request);
    // A change and its write are one step: a change that cannot be written
    // is undone without undoing another request's, and is not agreed to.
    bool keeps = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        keeps = !accounts_path_.empty();
    }
    // Held from before the handler until after the save, so changes run one at a time when there
    // is an accounts file; without one they may overlap. saving_ is taken before mutex_, and code
    // that needs both must keep that order or two threads can block each other.
    std::unique_lock<std::mutex> keeping(saving_, std::defer_lock);
    if (keeps) {
        keeping.lock();
        std::lock_guard<std::mutex> lock(mutex_);
        // Emptied before and after, so that what is noted for one change is not taken for part of
        // the next. mutex_ is held just for this block, because the handler locks it again.
        change_events_.clear();
        noting_events_ = true;
    }
    StandinAnswer answer = handler(request);
    std::string why;
    // Without an accounts file there is nothing to save and the change counts as kept. Otherwise
    // the handler's answer, already made, is thrown away when the save fails, and the client gets
    // the 503 in its place.
    const bool kept = !keeping.owns_lock() || save_accounts_if_changed(&why);
    if (keeping.owns_lock()) {
        std::lock_guard<std::mutex> lock(mutex_);
        noting_events_ = false;
        change_events_.clear();
    }
    if (!kept)
        return StandinAnswer::error(
            503, "The service could not keep this change, so it was not made: " + why + ".",
            "not_kept");
    return answer;
}

// Returns the refusal, or nullopt when the request may go on. It works from the outside in:
// headers present, time near, server known, nonce new, signature valid, and last what this server
// may do. The caller must not hold mutex_, which is taken twice here.
std::optional<StandinAnswer> QuasStandin::check_signed(const StandinRequest& request)
{
    auto refuse = [](const char* text) { return StandinAnswer::error(401, text, "bad_signature"); };
    uint64_t id = 0, time = 0;
    std::string id_text = request.header("x-quas-server"),
                time_text = request.header("x-quas-time");
    std::string nonce = request.header("x-quas-nonce"), sig_text = request.header("x-quas-sig");
    if (id_text.empty() || time_text.empty() || nonce.size() != 32 || sig_text.empty())
        return refuse("the request is not signed");
    id = std::strtoull(id_text.c_str(), nullptr, 10);
    time = std::strtoull(time_text.c_str(), nullptr, 10);
    uint64_t now = unix_now();
    // Both ends of the window are allowed: at now = 1000, times from 700 to 1300 pass, 699 and
    // 1301 do not. A time that is not a number reads as 0 and is refused here. The first sum wraps
    // for a time near the type's end, which makes it small and refused as well.
    if (time + 300 < now || time > now + 300) return refuse("the request's time is off");

    std::vector<uint8_t> sig;
    tln::KeyPair key;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = servers_by_id_.find(id);
        if (it == servers_by_id_.end()) return refuse("this server is not registered");
        // Copied, so that the signature can be checked without the lock even if the server is
        // forgotten meanwhile.
        key = it->second;
        if (std::find(seen_nonces_.begin(), seen_nonces_.end(), nonce) != seen_nonces_.end())
            return refuse("the request's nonce was used before");
        seen_nonces_.push_back(nonce);
    }
    // The verifier gets only a pointer to the signature, not its length, so anything but 64 bytes
    // must be turned away before it.
    if (!eng::crypto::base64_decode(sig_text.data(), sig_text.size(), sig) || sig.size() != 64)
        return refuse("the request's signature is not readable");
    // The signed text covers the method, the whole target with its query, the time, the nonce and
    // the body; altering any of them on the way breaks the signature. The signer has to build the
    // same text.
    std::string text =
        tln::canonical_request(request.method, request.target, time, nonce, request.body);
    if (!eng::crypto::ed25519_verify(text.data(), text.size(), sig.data(), key.public_key.data()))
        return refuse("the request's signature does not check out");
    // A server a player started on their PC speaks for its own players alone:
    // it sets no shop of the service's, and names only accounts that took a
    // ticket to it.
    std::lock_guard<std::mutex> lock(mutex_);
    // Only servers registered through /v1/thispc have an owner. Those added by register_server
    // have none and are done here, without the limits that follow.
    if (server_owners_.count(id) == 0) return std::nullopt;
    if (path_of(request.target) == "/v1/server/qushop" && request.method != "GET")
        return StandinAnswer::error(403, "A server on a player's PC does not set the service's shop.",
                                    "no_right");
    const eng::json::Value body = request.json();
    const eng::json::Value& named = body.find("account");
    // Applies only when the body has an "account" field; a call that names nobody passes. The pair
    // of server and account must have been noted by /v1/ticket, so a ticket to one server gives
    // another server of the same player nothing.
    if (named.kind != eng::json::Kind::null &&
        this_pc_tickets_.count({id, named.as_uint(0)}) == 0)
        return StandinAnswer::error(403, "That soldier holds no ticket to this server.",
                                    "no_ticket");
    return std::nullopt;
}

// [SECTION] Settings of the tests

void QuasStandin::route(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Handlers are stored under method and path without a query. The newest one wins, which lets a
    // test put its own answer over a default; a request already being served keeps the copy it
    // took.
    routes_[{method, path}] = std::move(handler);
}

void QuasStandin::set_fault(const std::string& path, StandinFault fault)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces an earlier fault of the same path, with its remaining times. The path is given
    // without a query, since dispatch looks it up that way.
    faults_[path] = std::move(fault);
}

void QuasStandin::clear_faults()
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

std::vector<StandinRequest> QuasStandin::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy, so the caller can go through it while new requests come in. With a request limit
    // set, older ones may already have been dropped, and count and requests_to see only those
    // still kept.
    return requests_;
}

size_t QuasStandin::count(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return size_t(std::count_if(requests_.begin(), requests_.end(), [&](const StandinRequest& r) {
        return path_of(r.target) == path;
    }));
}

std::vector<StandinRequest> QuasStandin::requests_to(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<StandinRequest> out;
    for (const StandinRequest& r : requests_)
        if (path_of(r.target) == path) out.push_back(r);
    return out;
}

void QuasStandin::set_heartbeat_reply(eng::json::Value reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the whole reply, the constructor's "tier" included. The heartbeat route still adds
    // "owner" for a server with an owner, unless the reply names one itself.
    heartbeat_reply_ = std::move(reply);
}

void QuasStandin::set_reach_jobs(eng::json::Value jobs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    reach_jobs_ = std::move(jobs);
}

void QuasStandin::set_central_shop(eng::json::Value config)
{
    std::lock_guard<std::mutex> lock(mutex_);
    central_shop_ = std::move(config);
}

void QuasStandin::push_poll_reply(eng::json::Value reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Replies queue up: each is handed out once, in the order pushed, to whichever signed-in
    // client polls next.
    poll_replies_.push_back(std::move(reply));
}

void QuasStandin::set_friends(eng::json::Value document)
{
    std::lock_guard<std::mutex> lock(mutex_);
    friends_ = std::move(document);
}

void QuasStandin::set_mail(eng::json::Value document)
{
    std::lock_guard<std::mutex> lock(mutex_);
    mail_ = std::move(document);
}


void QuasStandin::clear_requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
    // Reset together with the list: the sum must match what is recorded, as dispatch subtracts
    // from it when it drops old requests.
    requests_bytes_ = 0;
}

tln::KeyPair QuasStandin::test_key(int slot)
{
    return key_from_phrase("tessaline stand-in ticket key " + std::to_string(slot));
}

void QuasStandin::publish(std::vector<int> slots)
{
    std::lock_guard<std::mutex> lock(mutex_);
    published_ = std::move(slots);
}

void QuasStandin::add_account(const std::string& token, StandinAccount account)
{
    std::lock_guard<std::mutex> lock(mutex_);
    accounts_[token] = std::move(account);
}

void QuasStandin::add_user(const std::string& username, const std::string& password,
                           const std::string& token, StandinAccount account)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A sign-in goes from the username to the user's token and from there to the account, so both
    // entries are made under one lock. A user whose token finds no account cannot sign in.
    users_[username] = make_user(password, token);
    accounts_[token] = std::move(account);
}

void QuasStandin::set_profile(uint64_t aid, eng::json::Value profile)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The document stands in for the whole profile: profile_of returns it as it is, so later
    // changes to the account do not show in it. It also serves a number no account has, through
    // /v1/server/profile.
    profiles_[aid] = std::move(profile);
}

void QuasStandin::set_ticket_plan(StandinTicketPlan plan)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ticket_plan_ = std::move(plan);
}

void QuasStandin::set_servers(eng::json::Value servers)
{
    std::lock_guard<std::mutex> lock(mutex_);
    servers_ = std::move(servers);
}

void QuasStandin::set_list_signing(StandinSigning signing)
{
    std::lock_guard<std::mutex> lock(mutex_);
    list_signing_ = signing;
}

uint64_t QuasStandin::register_server(const tln::KeyPair& key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t id = next_server_id_++;
    // No entry is made in server_owners_, so check_signed lets such a server set the central shop
    // and name accounts without a ticket.
    servers_by_id_[id] = key;
    return id;
}

std::vector<eng::json::Value> QuasStandin::reports() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
}

// [SECTION] Signing

std::string QuasStandin::make_ticket(const StandinAccount& account, uint64_t sid) const
{
    // The plan is copied under the lock and used without it, so one ticket is made from one plan
    // even if a test sets another meanwhile. As the lock is taken here, callers must have released
    // it.
    StandinTicketPlan plan;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        plan = ticket_plan_;
    }
    uint64_t now = unix_now();
    std::string nonce = plan.nonce;
    if (nonce.empty()) {
        uint8_t bytes[16];
        eng::crypto::random_bytes(bytes, sizeof bytes);
        nonce = eng::crypto::to_hex(bytes, sizeof bytes);
    }
    eng::json::Value payload;
    payload["v"] = plan.version;
    payload["aid"] = account.aid;
    payload["cn"] = account.cn;
    payload["xp"] = account.xp;
    payload["rank"] = account.rank;
    payload["grole"] = account.grole;
    // A plan's own sid, when not 0, replaces the server the player asked for, which yields a
    // ticket for another server.
    payload["sid"] = plan.sid ? plan.sid : sid;
    // The time is made signed before the offset is added, so a negative one works as a plain
    // subtraction: at now = 1000, an exp_offset of -10 gives 990, a ticket that has already run
    // out.
    payload["iat"] = int64_t(now) + plan.iat_offset;
    payload["exp"] = int64_t(now) + plan.exp_offset;
    payload["nonce"] = nonce;
    payload["rev"] = account.rev;
    payload["gmute"] = account.gmute;
    std::string ticket = tln::make_ticket(payload, signer(plan.signing), plan.signing.key_id);
    if (plan.signing.flip_bit) {
        // One bit of the payload, re-encoded: the text still reads, the
        // signature no longer fits it.
        std::string text = payload.dump();
        size_t at = text.find("\"cn\":\"");
        // The 6 characters of the search text end just before the code name, so its first letter
        // changes: "Tester" becomes "Uester", as T is 0x54 and U is 0x55. The signature part, from
        // the '.' on, is kept from the ticket that was properly signed.
        text[at == std::string::npos ? 0 : at + 6] ^= 1;
        ticket = eng::crypto::base64_encode(text.data(), text.size(), true) +
                 ticket.substr(ticket.find('.'));
    }
    return ticket;
}

// Signs the exact bytes given and returns the key's number, a '.' and the signature in base64. The
// reader needs the number to pick the public key to check with.
std::string QuasStandin::sign_detached(const std::string& bytes) const
{
    StandinSigning signing;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signing = list_signing_;
    }
    tln::KeyPair key = signer(signing);
    eng::crypto::Ed25519Signature sig = eng::crypto::ed25519_sign(
        bytes.data(), bytes.size(), key.seed.data(), key.public_key.data());
    if (signing.flip_bit) sig[0] ^= 1;
    return std::to_string(signing.key_id) + "." +
           eng::crypto::base64_encode(sig.data(), sig.size(), false);
}

// [SECTION] The endpoints

void QuasStandin::add_default_routes()
{
    route("GET", "/v1/status", [this](const StandinRequest&) {
        eng::json::Value doc;
        doc["time"] = unix_now();
        doc["registration_open"] = true;
        eng::json::Value& keys = doc["keys"];
        // Made an object at once, so that "keys" is an empty object rather than missing its kind
        // when no slot is published.
        keys = eng::json::Value(eng::json::Kind::object);
        std::vector<int> slots;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            slots = published_;
        }
        for (int slot : slots)
            keys[std::to_string(slot)] = test_key(slot).public_key_hex();
        return StandinAnswer::json(200, doc);
    });

    route("GET", "/v1/servers", [this](const StandinRequest&) {
        eng::json::Value doc;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            doc["servers"] = servers_;
        }
        doc["time"] = unix_now();
        StandinAnswer answer = StandinAnswer::json(200, doc);
        // The signature is taken over the finished body. The body must not be changed or dumped
        // again after this, or the header would no longer fit what is sent.
        answer.headers.emplace_back("X-QUAS-Sig", sign_detached(answer.body));
        return answer;
    });

    route("POST", "/v1/ticket", [this](const StandinRequest& request) {
        // A copy of the account, taken and released under the lock, because make_ticket below
        // locks mutex_ itself.
        const std::optional<StandinAccount> account = bearer(request);
        if (!account) return signed_out();
        uint64_t sid = request.json().find("server").as_uint(0);
        if (sid == 0) return StandinAnswer::error(400, "Which server?", "bad_request");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Noted before the ticket is handed out, so the server may name this account as soon
            // as the player arrives. Servers without an owner need no note, as check_signed does
            // not ask for one.
            if (server_owners_.count(sid)) this_pc_tickets_.insert({sid, account->aid});
        }
        eng::json::Value doc;
        doc["ticket"] = make_ticket(*account, sid);
        doc["blocked_packs"] = eng::json::Value(eng::json::Kind::array);
        return StandinAnswer::json(200, doc);
    });

    // The player who starts a server on this PC owns it, as with the
    // service: its heartbeat replies name them. Only a signed-in player
    // registers one, and its signed calls reach only the players who took a
    // ticket to it (check_signed).
    route("POST", "/v1/thispc", [this](const StandinRequest& request) {
        std::string hex = request.json().find("pubkey").as_string();
        tln::KeyPair key;
        if (!eng::crypto::from_hex(hex.data(), hex.size(), key.public_key.data(), 32))
            return StandinAnswer::error(400, "That key cannot be read.", "bad_request");
        key.present = true;
        std::lock_guard<std::mutex> lock(mutex_);
        const StandinAccount* owner = bearer_account(request);
        if (!owner) return signed_out();
        const uint64_t aid = owner->aid;
        // A program registers a new key each time it starts its server: the
        // oldest of a player's are forgotten past this_pc_servers_most.
        std::vector<uint64_t> owned;
        for (const auto& [sid, held_by] : server_owners_)
            if (held_by == aid) owned.push_back(sid);
        // Makes room for the one about to be added. With a limit of 4 and 4 owned, 4 + 1 - 4 drops
        // one; with 2 owned the first branch gives 0, where the unsigned sum 2 + 1 - 4 would wrap
        // to a huge number.
        const size_t drop = owned.size() < this_pc_servers_most
                                ? 0
                                : owned.size() + 1 - this_pc_servers_most; // ids rise: oldest first
        for (size_t i = 0; i < drop; ++i) {
            // Server, owner and tickets go together. Were only the owner erased, the key would
            // stay registered and check_signed would treat the server as one without limits.
            servers_by_id_.erase(owned[i]);
            server_owners_.erase(owned[i]);
            std::erase_if(this_pc_tickets_, [&](const auto& t) { return t.first == owned[i]; });
        }
        const uint64_t sid = next_server_id_++;
        servers_by_id_[sid] = key;
        server_owners_[sid] = aid;
        eng::json::Value doc;
        doc["server_id"] = sid;
        return StandinAnswer::json(200, doc);
    });

    route("POST", "/v1/server/profile", [this](const StandinRequest& request) {
        const uint64_t aid = request.json().find("account").as_uint(0);
        std::lock_guard<std::mutex> lock(mutex_);
        // Live accounts are searched first, by number, since the map is keyed by token. Number 0
        // never matches, as it is also what a missing "account" field reads as.
        for (const auto& [token, account] : accounts_)
            if (account.aid == aid && aid != 0) return StandinAnswer::json(200, profile_of(account));
        if (auto it = profiles_.find(aid); it != profiles_.end())
            return StandinAnswer::json(200, it->second);
        return StandinAnswer::error(404, "No such soldier.", "no_account");
    });

    route("POST", "/v1/server/heartbeat", [this](const StandinRequest& request) {
        if (request.json().kind != eng::json::Kind::object)
            return StandinAnswer::error(400, "That heartbeat cannot be read.", "bad_request");
        // The same header check_signed read, parsed the same way, so the number is that of the
        // server whose signature was verified.
        const uint64_t sid = std::strtoull(request.header("x-quas-server").c_str(), nullptr, 10);
        std::lock_guard<std::mutex> lock(mutex_);
        // Friends lists name the server a friend plays on.
        const eng::json::Value body = request.json();
        if (const eng::json::Value& name = body.find("name"); name.kind == eng::json::Kind::string)
            server_names_[sid] = eng::clean_text(name.text, 48);
        eng::json::Value reply = heartbeat_reply_;
        auto owner = server_owners_.find(sid);
        // An owner the test wrote into the reply is left alone; otherwise the program learns here
        // which account owns the server.
        if (owner != server_owners_.end() && reply.find("owner").kind == eng::json::Kind::null)
            reply["owner"] = owner->second;
        return StandinAnswer::json(200, reply);
    });

    route("GET", "/v1/server/reach-jobs", [this](const StandinRequest&) {
        eng::json::Value doc;
        std::lock_guard<std::mutex> lock(mutex_);
        // The jobs are not used up by being read: each call gets the same ones until
        // set_reach_jobs replaces them.
        doc["jobs"] = reach_jobs_;
        return StandinAnswer::json(200, doc);
    });

    route("GET", "/v1/server/qushop", [this](const StandinRequest&) {
        eng::json::Value doc;
        std::lock_guard<std::mutex> lock(mutex_);
        doc["config"] = central_shop_;
        return StandinAnswer::json(200, doc);
    });

    // An official server's Game Masters put up the service's own shop.
    route("POST", "/v1/server/qushop", [this](const StandinRequest& request) {
        const eng::json::Value body = request.json();
        const eng::json::Value& config = body.find("config");
        if (config.kind != eng::json::Kind::object)
            return StandinAnswer::error(400, "That document cannot be read.", "bad_request");
        std::lock_guard<std::mutex> lock(mutex_);
        // Becomes what the GET route hands to every server from now on. check_signed has already
        // refused this call to a server with an owner.
        central_shop_ = config;
        eng::json::Value doc;
        doc["ok"] = true;
        return StandinAnswer::json(200, doc);
    });

    // The lambdas outlive the loop but may keep the bare pointer, as it points to a string
    // literal. Both calls need an object as body; only presence is taken in, while reach results
    // are just acknowledged and can be read back through requests_to.
    for (const char* path : {"/v1/server/presence", "/v1/server/reach-results"})
        route("POST", path, [this, path](const StandinRequest& request) {
            const eng::json::Value body = request.json();
            if (body.kind != eng::json::Kind::object)
                return StandinAnswer::error(400, "That document cannot be read.", "bad_request");
            if (std::string_view(path) == "/v1/server/presence") {
                std::lock_guard<std::mutex> lock(mutex_);
                note_presence(std::strtoull(request.header("x-quas-server").c_str(), nullptr, 10),
                              body);
            }
            eng::json::Value doc;
            doc["ok"] = true;
            return StandinAnswer::json(200, doc);
        });

    add_account_routes();

    route("POST", "/v1/server/report", [this](const StandinRequest& request) {
        eng::json::Value report;
        if (!eng::json::parse(request.body, report) || report.kind != eng::json::Kind::object)
            return StandinAnswer::error(400, "That report cannot be read.", "bad_request");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Kept in the order of arrival; reports() hands out a copy.
            reports_.push_back(report);
        }
        eng::json::Value doc;
        doc["ok"] = true;
        return StandinAnswer::json(200, doc);
    });
}

// [SECTION] The player's account

StandinAccount* QuasStandin::bearer_account(const StandinRequest& request)
{
    const std::string token = bearer_token(request);
    if (token.empty()) return nullptr;
    auto it = accounts_.find(token);
    return it == accounts_.end() ? nullptr : &it->second;
}

StandinAnswer QuasStandin::signed_out()
{
    return StandinAnswer::error(401, "Please sign in again.", "signed_out");
}

// For handlers that change the account in place: they get a reference and run with mutex_ held
// throughout. Such a handler must not call anything that locks it again, such as bearer or
// make_ticket, or it would block on itself.
void QuasStandin::held_account_route(const char* method, const char* path, HeldAccountHandler handler)
{
    route(method, path, [this, handler = std::move(handler)](const StandinRequest& request) {
        std::lock_guard<std::mutex> lock(mutex_);
        StandinAccount* account = bearer_account(request);
        if (!account) return signed_out();
        return handler(request, *account);
    });
}

// The counterpart of bearer_account for callers without the lock: it takes mutex_ and returns a
// copy. Changes to the copy do not reach the stored account.
std::optional<StandinAccount> QuasStandin::bearer(const StandinRequest& request) const
{
    const std::string token = bearer_token(request);
    if (token.empty()) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = accounts_.find(token);
    if (it == accounts_.end()) return std::nullopt;
    return it->second;
}

// Reads several shared maps without locking, so the caller must hold mutex_. A profile set by
// set_profile wins over all that follows.
eng::json::Value QuasStandin::profile_of(const StandinAccount& account) const
{
    if (auto it = profiles_.find(account.aid); it != profiles_.end()) return it->second;
    eng::json::Value doc;
    doc["id"] = account.aid;
    doc["code_name"] = account.cn;
    doc["rev"] = account.rev;
    doc["global_role"] = account.grole;
    doc["xp"] = account.xp;
    doc["sp"] = account.sp;
    doc["coins"] = account.coins;
    // Left out while the record equals a fresh one, so an account without one gets a shorter
    // document. The clan is likewise added only when there is one.
    if (!(account.record == StandinRecord{})) doc["record"] = record_json(account.record);
    doc["now"] = unix_now();
    if (eng::json::Value clan = clan_profile(account.cn); clan.kind == eng::json::Kind::object)
        doc["clan"] = std::move(clan);
    return doc;
}

void QuasStandin::add_account_routes()
{
    // The answer to a sign-in, made under the same hold of mutex_ as the
    // account was found or made in, so a sign-out cannot come in between.
    auto signed_in = [this](const std::string& username, const std::string& token,
                            const StandinAccount& account) {
        eng::json::Value doc;
        doc["token"] = token;
        doc["username"] = username;
        doc["must_change"] = false;
        doc["me"] = profile_of(account);
        return StandinAnswer::json(200, doc);
    };
    route("POST", "/v1/session", [this, signed_in](const StandinRequest& request) {
        const eng::json::Value body = request.json();
        const std::string name = body.find("username").as_string();
        const std::string password = body.find("password").as_string();
        auto bad_login = [] {
            return StandinAnswer::error(401, "That name and password do not match.", "bad_login");
        };
        // No account has a longer one, and hashing it costs in proportion to
        // its length, under the lock.
        if (password.size() > password_most) return bad_login();
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = users_.find(name);
        // An unknown name and a user whose token has no account both end up as accounts_.end().
        // The next line tests that first, so the password is never compared through an iterator
        // that points at no user, and each case gets the same answer.
        auto held = it == users_.end() ? accounts_.end() : accounts_.find(it->second.token);
        if (held == accounts_.end() || !password_matches(it->second, password)) return bad_login();
        return signed_in(name, held->first, held->second);
    });
    route("POST", "/v1/account/create", [this, signed_in](const StandinRequest& request) {
        const eng::json::Value body = request.json();
        const std::string name = body.find("username").as_string();
        const std::string password = body.find("password").as_string();
        if (name.empty() || password.empty())
            return StandinAnswer::error(400, "Give a name and a password.", "bad_request");
        if (const std::string refusal = name_refusal(name, "A username", 3, true); !refusal.empty())
            return StandinAnswer::error(400, refusal, "bad_name");
        if (password.size() > password_most) return password_too_long();
        std::lock_guard<std::mutex> lock(mutex_);
        // The test and the insertion further down share one hold of the lock, so two requests for
        // the same name cannot both succeed.
        if (users_.count(name))
            return StandinAnswer::error(409, "That name is taken.", "name_taken");
        if (users_.size() >= users_most)
            return StandinAnswer::error(503, "This service holds no more accounts.", "full");
        const std::string token = fresh_token();
        StandinAccount account;
        account.aid = next_account_id_++;
        // The fixture's name is tested first, so that account gets its own loadout even when
        // starter_kit_ is on, and none of the starter weapons or sp.
        if (name == tln::autotest::fixture_account) {
            account.record.loadout.assign(std::begin(tln::autotest::fixture_loadout),
                                          std::end(tln::autotest::fixture_loadout));
        } else if (starter_kit_) {
            for (const char* code : starter_weapons)
                account.record.weapons[code] = {};
            account.record.loadout = {
                starter_weapons[0], starter_weapons[1], starter_weapons[2], "", "", ""};
            account.sp = starter_sp;
        }
        users_[name] = make_user(password, token);
        // The account is signed in at once: the answer carries the same token a later /v1/session
        // would return, until a sign-out replaces it.
        accounts_[token] = account;
        return signed_in(name, token, account);
    });

    // The rest needs the bearer's token.
    auto account_route = [this](const char* method, const char* path,
                                std::function<StandinAnswer(const StandinRequest&,
                                                            const StandinAccount&)>
                                    handler) {
        // The handler gets a copy of the account and runs without the lock, so it locks mutex_
        // itself. One that changes the account has to look it up again under that lock. The
        // handler is captured by value, since the route outlives this function.
        route(method, path, [this, handler](const StandinRequest& request) {
            std::optional<StandinAccount> account = bearer(request);
            if (!account) return signed_out();
            return handler(request, *account);
        });
    };
    account_route("GET", "/v1/me", [this](const StandinRequest&, const StandinAccount& account) {
        std::lock_guard<std::mutex> lock(mutex_);
        return StandinAnswer::json(200, profile_of(account));
    });
    account_route("POST", "/v1/session/end", [this](const StandinRequest& request,
                                                    const StandinAccount&) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string token = bearer_token(request);
        // A user's account outlives the token: the next sign-in hands out
        // a new one for it.
        auto held = accounts_.find(token);
        // Moves the account from the old token to a new one, so the old token stops working while
        // the progress stays. An account that no user points to, like the built-in one, is simply
        // erased below. If another request ended the same session first, held is the end and
        // nothing is moved.
        for (auto& [name, user] : users_) {
            if (user.token != token || held == accounts_.end()) continue;
            user.token = fresh_token();
            accounts_[user.token] = std::move(held->second);
            break;
        }
        accounts_.erase(token);
        return StandinAnswer::json(200, eng::json::Value(eng::json::Kind::object));
    });
    account_route("POST", "/v1/account/password",
                  [this](const StandinRequest& request, const StandinAccount&) {
                      const eng::json::Value body = request.json();
                      const std::string old_password = body.find("old").as_string();
                      const std::string new_password = body.find("new").as_string();
                      // Both refused before either is hashed under the lock,
                      // as the sign-ins refuse them.
                      if (old_password.size() > password_most)
                          return StandinAnswer::error(403, "The old password is wrong.",
                                                      "bad_password");
                      if (new_password.empty())
                          return StandinAnswer::error(400, "Give a new password.", "bad_request");
                      if (new_password.size() > password_most) return password_too_long();
                      const std::string token = bearer_token(request);
                      std::lock_guard<std::mutex> lock(mutex_);
                      // Asked again, because the session may have ended between the bearer check
                      // and this lock.
                      if (accounts_.count(token) == 0) return signed_out();
                      for (auto& [name, user] : users_) {
                          if (user.token != token) continue;
                          if (!password_matches(user, old_password))
                              return StandinAnswer::error(403, "The old password is wrong.",
                                                          "bad_password");
                          // The token is kept, so the player stays signed in after the change and
                          // other clients using it do too.
                          user = make_user(new_password, user.token);
                      }
                      eng::json::Value doc;
                      doc["ok"] = true;
                      return StandinAnswer::json(200, doc);
                  });
    account_route("POST", "/v1/account/codename",
                  [this](const StandinRequest& request, const StandinAccount&) {
                      const std::string name = request.json().find("name").as_string();
                      if (const std::string refusal = name_refusal(name, "A code name", 2, false);
                          !refusal.empty())
                          return StandinAnswer::error(400, refusal, "bad_name");
                      std::lock_guard<std::mutex> lock(mutex_);
                      // The account handed to the handler is a copy, so the stored one is fetched
                      // here under the lock to be changed.
                      StandinAccount* held = bearer_account(request);
                      if (!held) return signed_out();
                      // Capitals aside, as every lookup of a soldier by code
                      // name goes (the service's whispers, friends and cards,
                      // a game server's staff tools): two such names would be
                      // one soldier to them.
                      for (const auto& [token, other] : accounts_)
                          if (other.aid != held->aid && eng::equals_nocase(other.cn, name))
                              return StandinAnswer::error(
                                  409,
                                  "Another soldier already goes by that code name, or one that "
                                  "differs only in capitals: choose another.",
                                  "name_taken");
                      held->cn = name;
                      // The revision goes up with the name; profiles and tickets carry both, so a
                      // reader can tell that what it holds is out of date.
                      ++held->rev;
                      return StandinAnswer::json(200, profile_of(*held));
                  });
    // Agrees to any settings and stores none of them; what was sent can be read from the recorded
    // requests.
    account_route("POST", "/v1/social/settings", [](const StandinRequest&, const StandinAccount&) {
        eng::json::Value doc;
        doc["ok"] = true;
        return StandinAnswer::json(200, doc);
    });
    account_route("POST", "/v1/poll", [this](const StandinRequest& request, const StandinAccount& account) {
        eng::json::Value doc;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!poll_replies_.empty()) {
                // A pushed reply is sent alone: events and the revision are not added to it, and
                // the event list is not touched, so they wait for a later poll.
                doc = std::move(poll_replies_.front());
                poll_replies_.erase(poll_replies_.begin());
                return StandinAnswer::json(200, doc);
            }
        }
        // A sale a game server settled, or a development role, changed the
        // account behind the bearer's back: its revision is the news.
        std::lock_guard<std::mutex> lock(mutex_);
        take_events(account.aid, request.json().find("cursor").as_uint(0), doc);
        // Looked up again by number, because the account passed in was copied before this lock and
        // may hold an older revision. It can be missing by now, hence the test. The revision is
        // sent only to accounts listed in settled_for_.
        const StandinAccount* held = account_with_id(account.aid);
        if (held && settled_for_.count(held->aid)) doc["rev"] = held->rev;
        return StandinAnswer::json(200, doc);
    });
    // These take the wrapper defined above, so their routes answer 401 without a valid token
    // before any of their own code runs.
    add_social_routes(account_route);
    add_clan_routes(account_route);
    add_shop_routes(account_route);
    add_card_and_staff_routes(account_route);
    add_rewards_routes(account_route);
    add_ware_routes();
    add_gift_routes();
}

} // namespace tlntest
