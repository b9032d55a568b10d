// A status answer datagram as a listed server (or anyone) may send to the
// client's status socket: read alone, and through a session that has a
// query pending whose nonce and sender match. Whatever comes, a read answer
// keeps its texts within their bounds and writes back to what was read, and
// the session's entries only ever take bounded, cleaned texts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "client/session/session.h"
#include "game/proto/status.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    tln::proto::StatusAnswer answer;
    const bool read = tln::proto::read_status_answer(bytes, answer);
    if (read) {
        if (size < tln::proto::status_answer_min || size > tln::proto::status_datagram_size)
            abort();
        if (answer.map.size() > tln::proto::status_map_max ||
            answer.name.size() > tln::proto::status_name_max ||
            answer.digest.size() > tln::proto::status_digest_max)
            abort();
        tln::proto::StatusAnswer again;
        if (!tln::proto::read_status_answer(tln::proto::encode_status_answer(answer), again) ||
            !(again == answer))
            abort();
    }

    // The same bytes as the answer to a pending query of two entries.
    static tln::Session* session = new tln::Session;
    const eng::net::Address from{0x7F000001u, 27240};
    tln::ServerEntry listed, typed;
    listed.id = 5;
    listed.address = typed.address = "127.0.0.1";
    typed.saved = true;
    session->servers = {listed, typed};
    uint64_t nonce = 0;
    if (size >= 12) std::memcpy(&nonce, data + 4, 8);
    session->status_queries = {{from, nonce, 1.0, 5, "127.0.0.1:27240"},
                               {from, nonce, 1.0, 0, "127.0.0.1:27240"}};
    const bool taken = session->read_status_answer(from, bytes, 1.5);
    if (taken != read) abort();
    // The first pending query, by id, names the listed entry only; the
    // same bytes again answer the second, by address, for the typed one.
    if (taken && (!session->servers[0].online || session->servers[0].ping_ms != 500)) abort();
    if (session->read_status_answer(from, bytes, 1.5) != read) abort();
    if (taken && !session->servers[1].online) abort();
    for (const tln::ServerEntry& entry : session->servers)
        if (entry.current_map.size() > 32 || entry.name.size() > 48) abort();
    return 0;
}
