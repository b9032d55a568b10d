// HTTP client over libcurl loaded at run time, and the worker pool.
//
// Sections:
//   [SECTION] URL gate
//   [SECTION] libcurl loader     dlopen once per process; nine entry points
//   [SECTION] One request        one transfer per request, nothing reused
//   [SECTION] Pool
//
// The libcurl headers are used for their types and option numbers only; no
// libcurl symbol is linked, so the program starts without the library.
#include "eng/http.h"

#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include "eng/log.h"
#include "eng/text.h"

namespace eng::net {

std::string HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key == name) return value;
    return {};
}

// [SECTION] URL gate

namespace {

// Exactly four decimal parts of 0-255 without leading zeros, the first 127.
// Shorter forms ("127.1") and leading zeros (octal to the resolver) would
// name other addresses, and anything else is a name that DNS may point
// anywhere.
bool is_loopback_ipv4(std::string_view host) {
    int parts = 0;
    size_t at = 0;
    for (;;) {
        size_t end = host.find('.', at);
        std::string_view part = host.substr(at, end == std::string_view::npos ? end : end - at);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255 || (parts == 0 && value != 127)) return false;
        ++parts;
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return parts == 4;
}

} // namespace

bool check_url(const std::string& url, std::string* error) {
    auto refuse = [&](const char* why) {
        if (error) *error = why + url;
        return false;
    };
    const char* not_web = "not a web address: ";
    std::string_view rest(url);
    bool secure;
    if (rest.starts_with("https://")) {
        secure = true;
        rest.remove_prefix(8);
    } else if (rest.starts_with("http://")) {
        secure = false;
        rest.remove_prefix(7);
    } else {
        return refuse(not_web);
    }
    std::string_view authority = rest.substr(0, rest.find('/'));
    if (authority.empty()) return refuse(not_web);

    std::string_view host, port;
    bool has_port = false;
    bool bracketed = authority.front() == '[';
    if (bracketed) {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return refuse(not_web);
        host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') {
            port = authority.substr(close + 2);
            has_port = true;
        }
    } else {
        size_t colon = authority.rfind(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            port = authority.substr(colon + 1);
            has_port = true;
        }
        if (host.empty()) return refuse(not_web);
    }
    if (has_port) {
        int value = 0;
        if (!parse_int(port, value) || value < 1 || value > 65535) return refuse(not_web);
    }
    if (secure) return true;
    // With user information ("127.0.0.1@example.com") the host libcurl
    // connects to is not the one judged above, so plain http refuses it.
    bool local = authority.find('@') == std::string_view::npos &&
                 (bracketed ? host == "::1" : host == "localhost" || is_loopback_ipv4(host));
    if (!local) return refuse("only https may be used off this machine: ");
    return true;
}

// [SECTION] libcurl loader

namespace {

struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

struct CurlLoader {
    bool loaded = false;
    std::string error;
    CurlApi api;
};

struct Settings {
    std::mutex mutex;
    std::string user_agent = "Tessaline";
    std::vector<std::string> library_names = {"libcurl.so.4", "libcurl.so", "libcurl-gnutls.so.4",
                                              "libcurl-nss.so.4"};
    std::string authority_file;
};

Settings& settings() {
    static Settings s;
    return s;
}

template <typename Fn>
bool bind(void* library, const char* name, Fn& out) {
    void* symbol = dlsym(library, name);
    out = reinterpret_cast<Fn>(symbol);
    return symbol != nullptr;
}

CurlLoader open_curl() {
    CurlLoader loader;
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(settings().mutex);
        names = settings().library_names;
    }
    void* library = nullptr;
    for (const std::string& name : names)
        if ((library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
    if (!library) {
        loader.error = "libcurl is not installed (the system package curl or libcurl4 provides it)";
        return loader;
    }
    CurlApi& a = loader.api;
    bool all = bind(library, "curl_global_init", a.global_init) &&
               bind(library, "curl_easy_init", a.easy_init) &&
               bind(library, "curl_easy_setopt", a.easy_setopt) &&
               bind(library, "curl_easy_perform", a.easy_perform) &&
               bind(library, "curl_easy_getinfo", a.easy_getinfo) &&
               bind(library, "curl_easy_cleanup", a.easy_cleanup) &&
               bind(library, "curl_easy_strerror", a.easy_strerror) &&
               bind(library, "curl_slist_append", a.slist_append) &&
               bind(library, "curl_slist_free_all", a.slist_free_all);
    if (!all) {
        // The library stays open; a failed load is never retried anyway.
        loader.api = {};
        loader.error = "this libcurl is missing functions the game needs";
        return loader;
    }
    a.global_init(CURL_GLOBAL_ALL);
    loader.loaded = true;
    return loader;
}

// Built once, by whichever thread asks first; the others wait for it.
const CurlLoader& curl_loader() {
    static const CurlLoader loader = open_curl();
    return loader;
}

} // namespace

bool load_curl() { return curl_loader().loaded; }

void set_user_agent(const std::string& text) {
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().user_agent = text;
}

void set_curl_library_names(std::vector<std::string> names) {
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().library_names = std::move(names);
}

void set_authority_file(const std::string& path) {
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().authority_file = path;
}

// [SECTION] One request

long http_timeout_ms(double seconds) {
    // Written so that NaN takes the floor too.
    if (!(seconds >= 1.0)) return 1000;
    if (seconds >= 300.0) return 300000;
    return long(seconds * 1000.0);
}

bool split_header_line(std::string_view line, std::pair<std::string, std::string>& out) {
    line = trim(line);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    out.first = to_lower(trim(line.substr(0, colon)));
    out.second = std::string(trim(line.substr(colon + 1)));
    return true;
}

namespace {

size_t receive_body(char* data, size_t size, size_t count, void* target) {
    auto* response = static_cast<HttpResponse*>(target);
    size_t n = size * count;
    // Returning less than was offered makes libcurl end with its write error.
    if (n > http_body_limit - response->body.size()) return 0;
    response->body.append(data, n);
    return n;
}

size_t receive_header(char* data, size_t size, size_t count, void* target) {
    auto* response = static_cast<HttpResponse*>(target);
    size_t n = size * count;
    std::pair<std::string, std::string> field;
    if (split_header_line(std::string_view(data, n), field)) response->headers.push_back(std::move(field));
    return n;
}

} // namespace

// The sockets a request has open, so that an abort from another thread can
// shut them: libcurl then wakes from its wait at once instead of at its
// time-out. A socket leaves the list under the lock before it is closed,
// so an abort never touches a number the system has given out again.
struct HttpAbortSockets {
    // libcurl's own sockets are inherited by every program started while a
    // request is open; this one is made close-on-exec.
    static curl_socket_t open(void* data, curlsocktype, curl_sockaddr* address) {
        auto* abort = static_cast<HttpAbort*>(data);
        const int type = address->socktype | SOCK_CLOEXEC;
        if (!abort) return ::socket(address->family, type, address->protocol);
        std::lock_guard<std::mutex> lock(abort->mutex_);
        if (abort->aborted_) return CURL_SOCKET_BAD;
        const int fd = ::socket(address->family, type, address->protocol);
        if (fd >= 0) abort->sockets_.push_back(fd);
        return fd;
    }
    static int close(void* data, curl_socket_t fd) {
        if (auto* abort = static_cast<HttpAbort*>(data)) {
            std::lock_guard<std::mutex> lock(abort->mutex_);
            std::erase(abort->sockets_, fd);
        }
        return ::close(fd);
    }
    // Asked by libcurl about once a second at least, and in the name
    // lookup, which has no socket to shut yet.
    static int progress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<HttpAbort*>(data)->aborted() ? 1 : 0;
    }
};

void HttpAbort::abort() {
    std::lock_guard<std::mutex> lock(mutex_);
    aborted_ = true;
    for (int fd : sockets_) ::shutdown(fd, SHUT_RDWR);
}

bool HttpAbort::aborted() {
    std::lock_guard<std::mutex> lock(mutex_);
    return aborted_;
}

namespace {

// A line break in a field would let its text start a header of its own.
bool breaks_line(const std::string& text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

} // namespace

HttpResponse http_request(const HttpRequest& request, HttpAbort* abort) {
    HttpResponse response;
    if (!check_url(request.url, &response.error)) return response;
    for (const auto& [name, value] : request.headers) {
        if (breaks_line(name) || breaks_line(value)) {
            response.error = "a request header holds a line break";
            return response;
        }
    }
    if (breaks_line(request.method)) {
        response.error = "the request method holds a line break";
        return response;
    }
    const CurlLoader& loader = curl_loader();
    if (!loader.loaded) {
        response.error = loader.error;
        return response;
    }
    const CurlApi& c = loader.api;
    CURL* curl = c.easy_init();
    if (!curl) {
        response.error = "the web client could not start";
        return response;
    }

    curl_slist* list = nullptr;
    bool has_type = false;
    for (const auto& [name, value] : request.headers) {
        list = c.slist_append(list, (name + ": " + value).c_str());
        if (equals_nocase(name, "content-type")) has_type = true;
    }
    const bool posts = !request.body.empty() || request.method == "POST";
    if (!request.body.empty() && !has_type) list = c.slist_append(list, "Content-Type: application/json");
    // An empty POST body would otherwise be labelled as form data by
    // libcurl; a name with nothing after the colon removes its own header.
    if (request.body.empty() && posts && !has_type) list = c.slist_append(list, "Content-Type:");

    std::string user_agent, authority_file;
    {
        std::lock_guard<std::mutex> lock(settings().mutex);
        user_agent = settings().user_agent;
        authority_file = settings().authority_file;
    }

    const long timeout = http_timeout_ms(request.timeout);
    c.easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    c.easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
    c.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    c.easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &HttpAbortSockets::open);
    c.easy_setopt(curl, CURLOPT_OPENSOCKETDATA, abort);
    if (abort) {
        c.easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &HttpAbortSockets::close);
        c.easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, abort);
        c.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpAbortSockets::progress);
        c.easy_setopt(curl, CURLOPT_XFERINFODATA, abort);
        c.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    c.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    c.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    c.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!authority_file.empty()) c.easy_setopt(curl, CURLOPT_CAINFO, authority_file.c_str());
    c.easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
    c.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    c.easy_setopt(curl, CURLOPT_WRITEFUNCTION, &receive_body);
    c.easy_setopt(curl, CURLOPT_WRITEDATA, &response);
    c.easy_setopt(curl, CURLOPT_HEADERFUNCTION, &receive_header);
    c.easy_setopt(curl, CURLOPT_HEADERDATA, &response);
    if (list) c.easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    if (request.method != "GET") c.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (posts) {
        c.easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        c.easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
    }

    CURLcode result = c.easy_perform(curl);
    if (abort && abort->aborted()) {
        response.error = http_aborted_text;
    } else if (result == CURLE_OK) {
        long code = 0;
        c.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        response.status = int32_t(code);
    } else {
        const char* text = c.easy_strerror(result);
        // 35 the TLS handshake failed; 51 and 60 the certificate did not
        // verify (51 under older libcurl, 60 under newer).
        if (result == 35 || result == 51 || result == 60)
            response.error = std::string("the server's certificate did not check out (") + text + ")";
        else
            response.error = text;
    }
    c.slist_free_all(list);
    c.easy_cleanup(curl);
    return response;
}

// [SECTION] Pool

HttpPool::~HttpPool() {
    if (!threads_.empty()) stop();
}

void HttpPool::start(int workers) {
    // A second start would clear the queue under running workers and add
    // threads the pool never meant to have.
    if (!threads_.empty()) {
        log_message(2, "HTTP: the pool is already running; start ignored");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
        done_.clear();
        running_ = 0;
        quit_ = false;
    }
    int count = workers < 1 ? 1 : workers;
    for (int i = 0; i < count; ++i) threads_.emplace_back(&HttpPool::worker, this);
}

void HttpPool::submit(HttpRequest request, Callback callback) {
    auto job = std::make_unique<Job>();
    job->request = std::move(request);
    job->callback = std::move(callback);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void HttpPool::worker() {
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            if (quit_ && queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
            running_jobs_.push_back(job.get());
        }
        job->response = http_request(job->request, &job->abort);
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
        std::erase(running_jobs_, job.get());
        done_.push_back(std::move(job));
    }
}

void HttpPool::poll() {
    std::deque<std::unique_ptr<Job>> finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished.swap(done_);
    }
    for (std::unique_ptr<Job>& job : finished) {
        if (job->callback) job->callback(std::move(job->response));
        job.reset();
    }
}

unsigned HttpPool::busy_count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return unsigned(queue_.size() + running_ + done_.size());
}

void HttpPool::drain(double seconds) {
    const double deadline = now() + seconds;
    while (now() < deadline) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (running_ == 0 && queue_.empty()) break;
        }
        sleep_for(0.005);
    }
    poll();
}

void HttpPool::stop() {
    std::deque<std::unique_ptr<Job>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        dropped.swap(queue_);
        // Nothing waits for an answer that may never come: a service that
        // holds its connections open would hold the program's end.
        for (Job* job : running_jobs_) job->abort.abort();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    std::deque<std::unique_ptr<Job>> unpolled;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        unpolled.swap(done_);
    }
    // Dropped here, outside the lock, in case a callback's captures reach
    // back into the pool as they go.
}

} // namespace eng::net
