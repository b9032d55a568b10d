// Status queries: a short datagram outside any connection that a client
// listing this server, or another server probing its reach, sends to the
// game port. Queries get the server's state back, a few per address and
// second so that the answers cannot be turned on a stranger; answers to
// this server's own probes mark its reach jobs.
#include <algorithm>
#include <cstring>

#include "server/server.h"

namespace tlns {

namespace {

constexpr uint32_t answers_per_window = 5;
constexpr double window_seconds = 1.0;

} // namespace

void Server::answer_query(const eng::net::Address& sender, std::span<const uint8_t> bytes)
{
    if (bytes.size() < 12) return;
    if (std::memcmp(bytes.data(), "QCVQ", 4) != 0) {
        mark_reach_answer(sender, bytes);
        return;
    }
    uint64_t nonce = 0;
    if (!tln::proto::read_status_query(bytes, nonce)) return;
    if (clock - query_window_at > window_seconds) {
        query_counts.clear();
        query_window_at = clock;
    }
    // The address alone: two ports of one machine share its count.
    if (query_counts[eng::net::Address{sender.ip, 0}]++ >= answers_per_window) return;
    const tln::proto::Bytes answer = tln::proto::encode_status_answer(status_answer(nonce));
    host.socket.send_to(sender, answer.data(), answer.size());
}

tln::proto::StatusAnswer Server::status_answer(uint64_t nonce) const
{
    tln::proto::StatusAnswer answer;
    answer.nonce = nonce;
    answer.protocol = tln::proto::protocol_version;
    answer.build = 1;
    answer.players = uint16_t(std::min<uint32_t>(joined_players(), 0xFFFF));
    answer.slots = uint16_t(std::min<uint32_t>(options.slots, 0xFFFF));
    answer.min_rank = uint8_t(options.min_rank & 0xFF);
    answer.pack_bytes = uint32_t(std::min<uint64_t>(packs.total_bytes(), 0xFFFFFFFFu));
    answer.locked = !options.password.empty();
    // The busiest room; of equal ones the lowest number.
    const Room* busiest = nullptr;
    for (const auto& [number, room] : rooms)
        if (!busiest || room->seats.size() > busiest->seats.size()) busiest = room.get();
    if (busiest) answer.map = busiest->settings.map;
    answer.name = options.name;
    answer.digest = packs.digest;
    return answer;
}

uint32_t Server::joined_players() const
{
    uint32_t players = 0;
    for (const auto& [id, peer] : peers)
        if (peer.state == 5 && peer.account) ++players;
    return players;
}

} // namespace tlns
