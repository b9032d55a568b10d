// IPv4 addresses, their text forms and name resolution, the process-wide
// network switches and the random values used for tokens, nonces and seeds.
//
// IPv4 only. Any thread may call: the reference count has its own mutex, the
// loopback-only switch is one atomic byte, the random device is made once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace eng::net {

struct Address {
    uint32_t ip = 0;   // host order, first dotted number in the top byte; 0 = none / any
    uint16_t port = 0; // host order

    bool operator==(const Address&) const = default;
};

struct AddressHash {
    size_t operator()(const Address& a) const {
        return std::hash<uint64_t>()((uint64_t(a.ip) << 16) | a.port);
    }
};

// A relay-form address names a peer behind a relay: the top byte of `ip` is
// 0, the rest is the peer's 24-bit id, and the port is 1.
inline bool is_relay_form(const Address& a) {
    return a.ip >= 1 && a.ip <= 0xFFFFFF && a.port == 1;
}

std::string ip_text(Address a);
std::string address_text(Address a);

// "host", "host:port" or ":port", blanks and tabs around it ignored; an empty
// host is 127.0.0.1. A bad port fails before any look-up; a failed look-up
// still returns the port. `ok` (when given) tells which.
Address resolve(std::string_view text, uint16_t default_port, bool* ok = nullptr);

bool is_private_ip(uint32_t ip);

// Once set, sockets opened without a bind address bind 127.0.0.1 only.
void set_loopback_only(bool on);
bool loopback_only();

bool net_acquire();
void net_release();
int net_reference_count();

// Interface addresses of this machine, loopback left out.
std::vector<uint32_t> local_ipv4_addresses();

void seed_random_device(std::optional<std::random_device>& device);
uint64_t random64();

} // namespace eng::net
