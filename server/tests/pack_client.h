// The client's side of the pack transfer, scripted for server tests and
// benchmarks: it takes a TestPlayer's ManifestPart and ContentChunk
// messages, joins the manifest, asks for the packs it is given one after
// another from the bytes it holds, and keeps what a test checks: every
// chunk's head, queue notices, refusals, chunks that did not fit, and each
// finished pack's bytes and whether its digest matched. It checks no more
// than a test needs; the real client's checks live with the session.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eng/json.h"
#include "game/pack/pack_file.h"
#include "game/proto/content.h"
#include "server/tests/test_player.h"

namespace tlns::test {

struct WantedPack {
    std::string sha256;
    uint32_t size = 0;
};

struct ChunkHead {
    std::string pack;
    uint32_t size = 0, offset = 0, length = 0;
    std::string error;
    uint16_t queue_place = 0;
    double at = 0; // the player's clock when it came
};

class PackClient {
public:
    explicit PackClient(TestPlayer& p) : player(p)
    {
        player.take = [this](const eng::net::Bytes& m, double now) { return take(m, now); };
    }
    ~PackClient() { player.take = nullptr; }
    PackClient(const PackClient&) = delete;
    PackClient& operator=(const PackClient&) = delete;

    TestPlayer& player;
    std::vector<tln::proto::ManifestPart> parts; // as they came
    bool manifest_done = false;                  // the part with index count - 1 came
    std::string manifest;                        // the parts joined in index order

    std::vector<WantedPack> wanted;
    size_t next = 0;            // index in `wanted` being fetched
    std::vector<uint8_t> buffer; // what arrived of it
    std::vector<std::vector<uint8_t>> finished;
    std::vector<bool> digest_ok;
    bool keep_bytes = true; // off: finished packs keep no bytes (large transfers)
    bool keep_heads = true; // off: no ChunkHead per data chunk

    std::vector<ChunkHead> heads; // every ContentChunk, data or not
    std::vector<uint16_t> queue_places;
    std::vector<std::string> errors;
    size_t unfit = 0; // data chunks of the wrong pack, total or offset
    uint64_t data_bytes = 0;
    double first_data_at = -1, last_data_at = -1;

    // The packs the manifest lists, in order.
    std::vector<WantedPack> manifest_packs() const
    {
        std::vector<WantedPack> out;
        eng::json::Value doc;
        if (!eng::json::parse(manifest, doc)) return out;
        for (const eng::json::Value& p : doc.find("packs").items)
            out.push_back({p.find("sha256").as_string(), uint32_t(p.find("size").as_uint(0))});
        return out;
    }

    void fetch(std::vector<WantedPack> packs, double now)
    {
        wanted = std::move(packs);
        next = 0;
        buffer.clear();
        if (!done()) request(wanted[0].sha256, 0, now);
    }
    bool done() const { return next >= wanted.size(); }

    void request(const std::string& sha256, uint32_t offset, double now)
    {
        player.send(tln::proto::encode_content_request({sha256, offset, false}), now);
    }
    void cancel(double now)
    {
        const std::string pack = done() ? std::string() : wanted[next].sha256;
        player.send(tln::proto::encode_content_request({pack, 0, true}), now);
    }

private:
    bool take(const eng::net::Bytes& message, double now)
    {
        if (message.empty()) return false;
        if (message[0] == uint8_t(tln::proto::Msg::ManifestPart)) {
            tln::proto::ManifestPart part;
            if (!tln::proto::decode_manifest_part(message, part)) return false;
            parts.push_back(part);
            if (part.count != 0 && part.index + 1 == part.count) join_parts();
            return true;
        }
        if (message[0] != uint8_t(tln::proto::Msg::ContentChunk)) return false;
        tln::proto::ContentChunk c;
        if (!tln::proto::decode_content_chunk(message, c)) return false;
        const bool data = !c.data.empty();
        if (!data || keep_heads)
            heads.push_back({c.pack, c.size, c.offset, uint32_t(c.data.size()), c.error,
                             c.queue_place, now});
        if (!c.error.empty()) {
            errors.push_back(c.error);
            return true;
        }
        if (!data) {
            queue_places.push_back(c.queue_place);
            return true;
        }
        data_bytes += c.data.size();
        if (first_data_at < 0) first_data_at = now;
        last_data_at = now;
        if (done() || c.pack != wanted[next].sha256 || c.size != wanted[next].size ||
            c.offset != buffer.size() || uint64_t(c.offset) + c.data.size() > c.size) {
            ++unfit;
            return true;
        }
        if (buffer.empty()) buffer.reserve(c.size);
        buffer.insert(buffer.end(), c.data.begin(), c.data.end());
        if (buffer.size() < wanted[next].size) return true;
        digest_ok.push_back(tln::sha256_hex(buffer.data(), buffer.size()) == wanted[next].sha256);
        finished.push_back(keep_bytes ? std::move(buffer) : std::vector<uint8_t>());
        buffer = {};
        if (++next < wanted.size()) request(wanted[next].sha256, 0, now);
        return true;
    }

    void join_parts()
    {
        std::vector<const tln::proto::ManifestPart*> by_index(parts.back().count, nullptr);
        for (const tln::proto::ManifestPart& p : parts)
            if (p.count == parts.back().count && p.index < p.count) by_index[p.index] = &p;
        manifest.clear();
        for (const tln::proto::ManifestPart* p : by_index)
            if (p) manifest.append(p->data.begin(), p->data.end());
        manifest_done = true;
    }
};

} // namespace tlns::test
