// Status queries of listed servers: one 256-byte datagram to each server's
// own address from a socket of the session's own, a bounded number per
// update, and the answers read at every update into the list's entries.
// Nothing is broadcast.
#include <algorithm>

#include "client/session/session.h"
#include "eng/crypto.h"
#include "eng/text.h"
#include "game/proto/status.h"

namespace tln {

void Session::query_server(const ServerEntry& entry, double time)
{
    // This PC's own server is asked nothing: the application knows it.
    if (entry.this_pc) return;
    const std::string text = entry.address_text();
    bool resolved = false;
    const eng::net::Address address = eng::net::resolve(text, default_port, &resolved);
    if (!resolved) return;
    if (!status_socket.is_open() && !status_socket.open(0, 0, false)) return;
    uint64_t nonce = 0;
    eng::crypto::random_bytes(&nonce, sizeof nonce);
    const proto::Bytes query = proto::encode_status_query(nonce);
    status_socket.send_to(address, query.data(), query.size());
    status_queries.push_back({address, nonce, time, entry.id, text});
}

void Session::query_servers(double time)
{
    status_queries.clear();
    status_next = 0;
    status_end = servers.size();
    query_due_servers(time);
}

void Session::query_due_servers(double time)
{
    // Each query resolves an address and sends a datagram on this thread.
    const size_t end = std::min({servers.size(), status_end,
                                 status_next + status_queries_per_update});
    for (; status_next < end; ++status_next) {
        ServerEntry& entry = servers[status_next];
        const size_t pending = status_queries.size();
        query_server(entry, time);
        // An address that does not resolve will never answer this refresh.
        if (!entry.this_pc && status_queries.size() == pending) {
            entry.online = false;
            entry.ping_ms = -1;
        }
    }
}

template <typename Each> void Session::for_each_named(const StatusQuery& query, Each&& each)
{
    const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
    StatusIndex& index = status_index;
    if (query.server_id != 0) {
        if (!index.id_built) {
            index.by_id.clear();
            for (size_t i = 0; i < servers.size(); ++i)
                index.by_id.emplace_back(servers[i].id, uint32_t(i));
            std::sort(index.by_id.begin(), index.by_id.end());
            index.id_built = true;
        }
        const auto [first, last] =
            std::equal_range(index.by_id.begin(), index.by_id.end(),
                             std::pair<uint64_t, uint32_t>(query.server_id, 0), by_key);
        for (auto it = first; it != last; ++it)
            each(servers[it->second]);
        return;
    }
    if (!index.address_built) {
        index.by_address.clear();
        for (size_t i = 0; i < servers.size(); ++i)
            index.by_address.emplace_back(servers[i].address_text(), uint32_t(i));
        std::sort(index.by_address.begin(), index.by_address.end());
        index.address_built = true;
    }
    const auto [first, last] =
        std::equal_range(index.by_address.begin(), index.by_address.end(),
                         std::pair<std::string, uint32_t>(query.address_text, 0), by_key);
    for (auto it = first; it != last; ++it)
        each(servers[it->second]);
}

void Session::status_query_lost(const StatusQuery& query)
{
    // An entry asked again meanwhile may have answered the later query.
    for_each_named(query, [&](ServerEntry& entry) {
        if (entry.answered_at >= query.sent) return;
        entry.online = false;
        entry.ping_ms = -1;
    });
}

void Session::read_status_socket(double time)
{
    if (status_socket.is_open()) {
        uint8_t buffer[512];
        eng::net::Address from;
        // Anyone can send to this socket: a flood that refills it as fast
        // as it is read must not hold the frame, so one update reads at most
        // a bounded number and leaves the rest in the socket for the next.
        int size = 0;
        reading_status_socket = true;
        for (int read = 0; read < status_answers_per_update &&
                           (size = status_socket.receive(from, buffer, sizeof buffer)) >= 0;
             ++read)
            read_status_answer(from, std::span<const uint8_t>(buffer, size_t(size)), time);
        reading_status_socket = false;
        status_index.id_built = status_index.address_built = false;
    }
    // What carried over from an earlier answer stands until this query's
    // time runs out, so an answering server's row does not flicker; one
    // that has gone still is then shown as not answering.
    std::erase_if(status_queries, [&](const StatusQuery& query) {
        if (query.sent >= time - status_query_life) return false;
        status_query_lost(query);
        return true;
    });
    status_index.id_built = status_index.address_built = false;
    query_due_servers(time);
}

bool Session::read_status_answer(const eng::net::Address& from,
                                 std::span<const uint8_t> datagram, double time)
{
    proto::StatusAnswer answer;
    if (!proto::read_status_answer(datagram, answer)) return false;
    auto query = std::find_if(status_queries.begin(), status_queries.end(),
                              [&](const StatusQuery& q) {
                                  return q.nonce == answer.nonce && q.address == from;
                              });
    if (query == status_queries.end()) return false;
    const int32_t ping = int32_t(std::max(0.0, time - query->sent) * 1000.0);
    const std::string map = eng::clean_text(answer.map, proto::status_map_max);
    const std::string name = eng::clean_text(answer.name, proto::status_name_max);
    const auto fill = [&](ServerEntry& entry) {
        entry.online = true;
        entry.answered_at = time;
        entry.ping_ms = ping;
        entry.players = answer.players;
        entry.slots = answer.slots;
        entry.min_rank = answer.min_rank;
        entry.pack_bytes = answer.pack_bytes;
        entry.locked = answer.locked;
        entry.build = answer.build;
        entry.current_map = map;
        entry.manifest = answer.digest;
        // A listed server keeps the service's name; one the player added
        // keeps the player's, and its answer's is shown beside it.
        if (entry.saved && !name.empty()) entry.answered_name = name;
    };
    for_each_named(*query, fill);
    // Pending queries keep no order: the last fills the gap, so a burst of
    // answers does not shift the whole list once for each.
    if (query != status_queries.end() - 1) *query = std::move(status_queries.back());
    status_queries.pop_back();
    if (!reading_status_socket) status_index.id_built = status_index.address_built = false;
    return true;
}

} // namespace tln
