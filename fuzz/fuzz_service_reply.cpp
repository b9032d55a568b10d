// What the central service sends back, as both service clients read it: a
// status and a body become a reply, the "x-quas-sig" header is checked over
// the body, and a status document's "keys" are taken as a local service's
// published keys. Layout of an input: 2 bytes status (little-endian), 1 byte
// length n of the signature header, n bytes of it, then the body.
#include "game/service/quas_client.h"
#include "game/service/quas_link.h"
#include "game/service/tickets.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    eng::net::HttpResponse response;
    response.status = int32_t(data[0] | (data[1] << 8));
    size_t sig_length = data[2];
    if (3 + sig_length > size) return 0;
    std::string sig(reinterpret_cast<const char*>(data) + 3, sig_length);
    response.body.assign(reinterpret_cast<const char*>(data) + 3 + sig_length,
                         size - 3 - sig_length);
    response.headers.emplace_back("x-quas-sig", sig);

    tln::QuReply reply = tln::QuasClient::make_reply(response);
    if (reply.ok() && (!reply.error.empty() || !reply.code.empty())) abort();
    if (!reply.ok() && reply.error.empty() &&
        reply.json.find("error").kind != eng::json::Kind::string)
        abort();
    if (reply.sig != sig || reply.body != response.body) abort();
    if (tln::quas_error_text(reply).empty()) abort();

    tlns::QuasReply link_reply = tlns::QuasLink::parse_reply(response);
    // The two ends differ only on a status of 0 with a body that is not JSON.
    if (response.status != 0 && link_reply.status != reply.status) abort();
    if (link_reply.ok() != reply.ok() || (link_reply.ok() && !link_reply.error.empty())) abort();

    tln::check_signature(response.body.data(), response.body.size(), sig);
    if (reply.status != 502) {
        tln::ticket_keys_from_config("http://127.0.0.1", reply.json.find("keys"));
        if (!tln::ticket_keys().present[1]) abort(); // a built-in slot stays unless replaced
        tln::forget_ticket_keys();
    }
    return 0;
}
