// What the server reads and writes for the central service's reach checks,
// apart from the server: the jobs of a reach-jobs reply, the query datagram
// a probe sends and the nonce an answer carries.
//
// Plain functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "eng/json.h"
#include "eng/net/address.h"
#include "eng/net/host.h"

namespace tlns {

struct ReachJob {
    uint64_t server_id = 0;
    eng::net::Address address;
};

// What one reply may make the server probe, and how many probes may wait
// for their report: each job costs three datagrams of 256 bytes.
inline constexpr size_t reach_jobs_per_reply = 32;
inline constexpr size_t reach_probes_max = 64;
inline constexpr uint16_t reach_default_port = 27240;

// The usable jobs of a reply's document, in order, at most `room` of them
// and never more than reach_jobs_per_reply looked at. A job's address is
// "address" + ":" + "port" (27240 when there is no port) in dotted-quad
// form; names are never looked up.
std::vector<ReachJob> reach_jobs_from(const eng::json::Value& reply, size_t room);

// A new probe's nonce, drawn from the system's random source so that no
// one but the probed server can answer it; the probe is a status query.
uint64_t reach_nonce();
// True for an answer datagram ("QCVA", at least 12 bytes), with its nonce.
bool reach_answer_nonce(std::span<const uint8_t> bytes, uint64_t& nonce);

} // namespace tlns
