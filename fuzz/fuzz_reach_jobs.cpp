// A reach-jobs reply of the central service, as JSON text, read into the
// jobs a server would probe, and the answer datagram's nonce on the same
// bytes. Whatever comes, the jobs stay within their bounds and every kept
// address can be probed.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "eng/json.h"
#include "server/central.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint64_t nonce = 0;
    const bool answer = tlns::reach_answer_nonce(std::span<const uint8_t>(data, size), nonce);
    if (answer && size < 12) abort();

    eng::json::Value reply;
    if (!eng::json::parse(reinterpret_cast<const char*>(data), size, reply, nullptr, 64)) return 0;
    const size_t room = size % (tlns::reach_probes_max + 1);
    const std::vector<tlns::ReachJob> jobs = tlns::reach_jobs_from(reply, room);
    if (jobs.size() > room || jobs.size() > tlns::reach_jobs_per_reply) abort();
    for (const tlns::ReachJob& job : jobs)
        if (job.address.ip == 0 || job.address.port == 0) abort();
    return 0;
}
