/*
 * Converts between IPv4 addresses and text, lists this machine's addresses, and holds the
 * process-wide network state. System structures carry addresses in network order, so ntohl turns
 * them round as they come in and the rest works on host order. The reference count is bookkeeping
 * under a mutex: resolve holds one reference during its look-up, but nothing here starts or stops
 * with the count.
 */
#include "eng/net/address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace eng::net {

namespace {

std::atomic<bool> g_loopback_only{false};

struct RefCount {
    std::mutex mutex;
    int count = 0;
};

RefCount& ref_count() {
    // Made on first use, so a static object elsewhere may take a reference before main starts.
    static RefCount rc;
    return rc;
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

} // namespace

std::string ip_text(Address a) {
    char buf[16];
    snprintf(buf, sizeof buf, "%u.%u.%u.%u", (a.ip >> 24) & 0xFF, (a.ip >> 16) & 0xFF,
             (a.ip >> 8) & 0xFF, a.ip & 0xFF);
    return buf;
}

std::string address_text(Address a) { return ip_text(a) + ":" + std::to_string(a.port); }

Address resolve(std::string_view text, uint16_t default_port, bool* ok) {
    if (ok) *ok = false;
    std::string_view t = trim_blanks(text);
    Address out;
    std::string host;
    size_t colon = t.rfind(':');
    if (colon != std::string_view::npos) {
        std::string port_text(t.substr(colon + 1));
        // Text without leading digits, as in "host:", gives 0 and fails the range check; the
        // default port is only for text with no colon.
        long port = strtol(port_text.c_str(), nullptr, 10);
        // The whole value is range-checked, so "host:65617" cannot wrap to port 81.
        if (port < 1 || port > 65535) return Address{};
        out.port = uint16_t(port);
        host.assign(t.substr(0, colon));
    } else {
        out.port = default_port;
        host.assign(t);
    }
    if (host.empty()) host = "127.0.0.1";

    net_acquire();
    addrinfo hints{};
    // IPv4 results only, which the sockaddr_in cast below relies on.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) == 0 && result) {
        const auto* sin = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
        out.ip = ntohl(sin->sin_addr.s_addr);
        if (ok) *ok = true;
    }
    if (result) freeaddrinfo(result);
    net_release();
    return out;
}

bool is_private_ip(uint32_t ip) {
    return (ip >> 24) == 10 || (ip >> 20) == (0xAC10u >> 4) || (ip >> 16) == 0xC0A8 ||
           (ip >> 22) == (0x6440u >> 6) || (ip >> 16) == 0xA9FE;
}

void set_loopback_only(bool on) { g_loopback_only.exchange(on); }
bool loopback_only() { return g_loopback_only.load(); }

bool net_acquire() {
    std::lock_guard<std::mutex> lock(ref_count().mutex);
    ++ref_count().count;
    return true;
}

void net_release() {
    std::lock_guard<std::mutex> lock(ref_count().mutex);
    // An unmatched release leaves the count at 0.
    if (ref_count().count > 0) --ref_count().count;
}

int net_reference_count() {
    std::lock_guard<std::mutex> lock(ref_count().mutex);
    return ref_count().count;
}

std::vector<uint32_t> local_ipv4_addresses() {
    std::vector<uint32_t> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may have no address at all, so the null test comes first.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        if ((ip >> 24) == 127) continue;
        out.push_back(ip);
    }
    freeifaddrs(list);
    return out;
}

void seed_random_device(std::optional<std::random_device>& device) { device.emplace("/dev/urandom"); }

uint64_t random64() {
    static std::optional<std::random_device> device;
    // Initialisation of a static runs once even when threads race here; if opening the device
    // throws, the next call tries again.
    static const bool seeded = (seed_random_device(device), true);
    (void)seeded;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ns = uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
    uint64_t hi = (*device)();
    uint64_t lo = (*device)();
    return (ns * 0x9E3779B97F4A7C15ull) ^ uint64_t(pthread_self()) ^ ((hi << 32) | (lo & 0xFFFFFFFFull));
}

} // namespace eng::net
