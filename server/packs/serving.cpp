// [SECTION] The manifest in parts
// [SECTION] A player's request
// [SECTION] The sending pass
//
// The server's side of a joining player's pack download. Admission sends
// the manifest; a player in the admitted state asks for one pack at a time
// by its digest and the offset it holds; every tick the sending pass cuts
// chunks from the packs in memory for the first players of the queue, who
// take turns at an upload budget shared by all, and tells the others their
// place.
//
// The upload is a token bucket of one second of the upload rate that may go
// into deficit, so a whole chunk goes whenever any budget is left and the
// long-run rate stays the configured one. A served player gets at most 4
// chunks a tick, and none while 8 or more reliable pieces (the connection
// layer's pieces of at most 1,000 bytes, not messages) wait for its
// acknowledgement: one chunk is then about one acknowledgement round.
//
// A served player that acknowledges too slowly gives his place up to the
// queue; one that keeps doing it is refused once his turns add up past what
// the pack takes at the least rate (see PackDownload). Without this, a few
// players acknowledging every few seconds hold every place for good.
//
// Server thread only. Nothing is read from disk; a request costs one lookup
// and at most one small reply, a cancel nothing at all.
#include <algorithm>

#include "eng/log.h"
#include "game/proto/content.h"
#include "server/server.h"

namespace tlns {
namespace {

constexpr size_t chunks_per_tick = 4;
constexpr uint64_t max_pending_pieces = 8;
constexpr double queue_notice_interval = 1.0;
constexpr uint32_t rate_unit = 128;

const char* const no_such_pack = "This server has no such pack.";
const char* const offset_past_end = "That offset is past the pack's end.";

} // namespace

double least_rate_for(uint32_t upload_rate, uint32_t served)
{
    const double share = double(upload_rate) * rate_unit / double(std::max<uint32_t>(served, 1));
    return std::min(least_download_rate, share / 2);
}

double download_time_limit(uint32_t size, double least_rate)
{
    return download_time_grace + double(size) / least_rate;
}

void Server::send_manifest_part(uint32_t link_id, const tln::proto::ManifestPart& part,
                                bool reliable)
{
    host.send(link_id, tln::proto::encode_manifest_part(part), reliable);
}

void Server::send_content_chunk(uint32_t link_id, const tln::proto::ContentChunk& chunk,
                                bool reliable)
{
    host.send(link_id, tln::proto::encode_content_chunk(chunk), reliable);
}

// [SECTION] The manifest in parts

void Server::send_manifest(Peer& peer)
{
    static const std::string none;
    const std::string& text = packs.entries.empty() ? none : packs.manifest;
    const size_t count = tln::proto::manifest_piece_count(text.size());
    const uint32_t faults = options.pack_faults;
    tln::proto::ManifestPart part;
    for (size_t i = 0; i < count; ++i) {
        const size_t from = i * tln::proto::manifest_piece_max;
        const size_t n = std::min(tln::proto::manifest_piece_max, text.size() - from);
        part.index = uint16_t(i);
        part.count = (faults & fault_manifest_65_parts) ? 65 : uint16_t(count);
        part.data.assign(text.begin() + long(from), text.begin() + long(from + n));
        if ((faults & fault_manifest_flip_bit) && !part.data.empty())
            part.data[part.data.size() / 2] ^= 0x20;
        send_manifest_part(peer.link_id, part, true);
    }
}

// [SECTION] A player's request

void Server::on_content_request(Peer& peer, const tln::proto::ContentRequest& request)
{
    if (request.cancel) {
        peer.pack_download.reset();
        return;
    }
    const PackEntry* entry = packs.find(request.pack);
    const char* refusal = !entry                         ? no_such_pack
                          : request.offset > entry->size ? offset_past_end
                                                         : nullptr;
    if (refusal) {
        // The running download, if any, goes on.
        tln::proto::ContentChunk chunk;
        chunk.pack = request.pack;
        chunk.error = refusal;
        send_content_chunk(peer.link_id, chunk, true);
        return;
    }
    // A new request replaces the old one and goes to the back of the queue.
    peer.pack_download = PackDownload{entry->sha256, request.offset, clock, clock};
}

// [SECTION] The sending pass

void Server::pump_pack_downloads(double now)
{
    download_order_.clear();
    for (auto& [id, peer] : peers)
        if (peer.pack_download) download_order_.push_back(&peer);
    if (download_order_.empty()) return;
    // Link ids break ties, so the order never depends on the peer table's.
    std::sort(download_order_.begin(), download_order_.end(), [](const Peer* a, const Peer* b) {
        if (a->pack_download->requested_at != b->pack_download->requested_at)
            return a->pack_download->requested_at < b->pack_download->requested_at;
        return a->link_id < b->link_id;
    });

    const double rate = double(options.upload_rate) * rate_unit;
    packs.upload_tokens = std::min(
        rate, packs.upload_tokens + std::max(0.0, now - packs.upload_refilled) * rate);
    packs.upload_refilled = now;

    const uint32_t faults = options.pack_faults;
    const size_t served = options.downloads_per_tick;
    const double least = least_rate_for(options.upload_rate, options.downloads_per_tick);
    tln::proto::ContentChunk chunk;
    for (size_t i = served; i < download_order_.size(); ++i) {
        Peer& peer = *download_order_[i];
        PackDownload& download = *peer.pack_download;
        if (download.held_at >= 0) {
            download.held_for += download.window;
            download.window = 0;
            download.held_at = -1;
        }
        if (now - download.last_sent > queue_notice_interval) {
            chunk = {};
            chunk.pack = download.pack;
            chunk.queue_place = uint16_t(std::min<size_t>(i - served + 1, 0xFFFF));
            send_content_chunk(peer.link_id, chunk, true);
            download.last_sent = now;
        }
    }

    // The served take turns at the shared budget: a pass starts at the one
    // after the last that was sent something, so when the budget is what
    // holds them back each gets its share instead of the first taking all.
    const size_t serving = std::min(served, download_order_.size());
    const size_t first = serving == 0 ? 0 : packs.serve_turn % serving;
    for (size_t k = 0; k < serving; ++k) {
        const size_t place = (first + k) % serving;
        Peer& peer = *download_order_[place];
        PackDownload& download = *peer.pack_download;
        const PackEntry* entry = packs.find(download.pack);
        if (!entry) {
            peer.pack_download.reset();
            continue;
        }
        if (faults & fault_no_chunks) continue;
        if (download.held_at < 0) {
            download.window = 0;
            download.window_from = download.offset;
        } else if (packs.upload_tokens > 0 ||
                   host.pending_reliable(peer.link_id) >= max_pending_pieces) {
            download.window += now - download.held_at;
        }
        download.held_at = now;
        size_t sent = 0;
        for (; sent < chunks_per_tick && packs.upload_tokens > 0 && download.offset < entry->size &&
               host.pending_reliable(peer.link_id) < max_pending_pieces;
             ++sent) {
            const uint32_t n = std::min<uint32_t>(entry->size - download.offset,
                                                  uint32_t(tln::proto::pack_part_max));
            chunk = {};
            chunk.pack = entry->sha256;
            chunk.size = entry->size;
            chunk.offset = download.offset;
            chunk.data.assign(entry->bytes.begin() + download.offset,
                              entry->bytes.begin() + download.offset + n);
            if (faults & fault_chunk_invert_first) chunk.data[0] = uint8_t(~chunk.data[0]);
            send_content_chunk(peer.link_id, chunk, true);
            download.offset += n;
            download.last_sent = now;
            packs.upload_tokens -= double(n);
        }
        if (sent > 0) packs.serve_turn = place + 1;
        if (download.offset >= entry->size) {
            peer.pack_download.reset();
            continue;
        }
        judge_download(peer, entry->size, least, now);
    }
}

void Server::judge_download(Peer& peer, uint32_t size, double least_rate, double now)
{
    PackDownload& download = *peer.pack_download;
    if (download.held_for + download.window > download_time_limit(size, least_rate)) {
        eng::log_message(
            1, "Server: pack download of peer %u refused after %.0f s held, at byte %u of %u",
            unsigned(peer.link_id), download.held_for + download.window, unsigned(download.offset),
            unsigned(size));
        tln::proto::ContentChunk refusal;
        refusal.pack = download.pack;
        refusal.error = download_too_slow;
        send_content_chunk(peer.link_id, refusal, true);
        peer.pack_download.reset();
        kick(peer.link_id, download_too_slow);
        return;
    }
    if (download.window < download_window) return;
    const double bytes = double(download.offset - download.window_from);
    download.held_for += download.window;
    if (bytes < least_rate * download.window) {
        eng::log_message(0, "Server: peer %u gives its download place up (%.0f bytes in %.1f s)",
                         unsigned(peer.link_id), bytes, download.window);
        download.requested_at = now;
        download.held_at = -1;
    }
    download.window = 0;
    download.window_from = download.offset;
}

} // namespace tlns
