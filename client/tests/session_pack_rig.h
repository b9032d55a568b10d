// A scripted game server for the session's pack step, over real loopback
// sockets: an eng::net::Host that sends the manifest when Join arrives,
// serves ContentRequests in chunks the way a game server does, and can be
// told to misbehave. The rig drives both ends on one simulated clock. Test
// code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/session/session.h"
#include "eng/net/host.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/pack_file.h"
#include "game/proto/content.h"
#include "game/proto/join.h"

namespace tln::test {

inline std::vector<uint8_t> filler(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = 0x9E3779B9u ^ seed;
    for (uint8_t& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = uint8_t(x >> 24);
    }
    return bytes;
}

struct OfferedPack {
    std::string id;
    std::vector<uint8_t> bytes;
    std::string sha256;
};

inline OfferedPack offered(const std::string& id, std::vector<uint8_t> bytes)
{
    OfferedPack pack{id, std::move(bytes), {}};
    pack.sha256 = sha256_hex(pack.bytes.data(), pack.bytes.size());
    return pack;
}

// The manifest's "packs" array only: the session reads nothing else.
inline std::string manifest_of(const std::vector<OfferedPack>& packs)
{
    std::string text = "{\"format\":1,\"packs\":[";
    for (size_t i = 0; i < packs.size(); ++i) {
        if (i) text += ",";
        text += "{\"id\":\"" + packs[i].id + "\",\"version\":1,\"sha256\":\"" + packs[i].sha256 +
                "\",\"size\":" + std::to_string(packs[i].bytes.size()) + "}";
    }
    return text + "]}";
}

struct ScriptedServer {
    eng::net::Host host;
    std::vector<OfferedPack> packs;
    std::string manifest;
    // Replaces the pieces made from `manifest` when not empty.
    std::vector<proto::ManifestPart> pieces;
    // 0x02 count 65, 0x04 a flipped manifest bit, 0x08 first byte inverted, 0x10 no data.
    uint32_t faults = 0;
    uint16_t queue_place = 0; // non-zero: the peer waits in the queue
    std::function<void(proto::ContentChunk&)> edit_chunk;
    std::function<bool(const proto::ContentRequest&)> on_request; // false: not served

    std::vector<proto::ContentRequest> requests;
    std::vector<std::string> readies;
    std::vector<proto::Bytes> received; // every message, in order
    uint32_t peer = 0;
    std::optional<proto::ContentRequest> serving;
    double last_notice = -10.0;

    bool start() { return host.start(0, 8, proto::protocol_version, 0x7F000001u); }
    eng::net::Address address() const { return {0x7F000001u, host.socket.local_port}; }

    void send_manifest()
    {
        std::vector<proto::ManifestPart> out = pieces;
        if (out.empty()) {
            for (const proto::Bytes& message : proto::encode_manifest_parts(manifest)) {
                proto::ManifestPart piece;
                EXPECT_TRUE(proto::decode_manifest_part(message, piece));
                out.push_back(piece);
            }
        }
        for (proto::ManifestPart& piece : out) {
            if (faults & 0x02) piece.count = 65;
            if ((faults & 0x04) && !piece.data.empty()) piece.data[piece.data.size() / 2] ^= 0x20;
            host.send(peer, proto::encode_manifest_part(piece), true);
        }
    }

    const OfferedPack* find(const std::string& sha) const
    {
        for (const OfferedPack& pack : packs)
            if (pack.sha256 == sha) return &pack;
        return nullptr;
    }

    void step(double now)
    {
        std::vector<eng::net::Event> events;
        host.poll(events, now);
        for (const eng::net::Event& event : events) {
            if (event.kind == eng::net::Event::kConnected) peer = event.peer;
            if (event.kind != eng::net::Event::kMessage || event.bytes.empty()) continue;
            received.push_back(event.bytes);
            const proto::Msg id = proto::Msg(event.bytes[0]);
            if (id == proto::Msg::Join) {
                send_manifest();
            } else if (id == proto::Msg::ContentRequest) {
                proto::ContentRequest request;
                if (!proto::decode_content_request(event.bytes, request)) continue;
                requests.push_back(request);
                if (request.cancel) {
                    serving.reset();
                } else if (!on_request || on_request(request)) {
                    const OfferedPack* pack = find(request.pack);
                    proto::ContentChunk refusal;
                    refusal.pack = request.pack;
                    if (!pack) {
                        refusal.error = "This server has no such pack.";
                        host.send(peer, proto::encode_content_chunk(refusal), true);
                    } else if (request.offset > pack->bytes.size()) {
                        refusal.error = "That offset is past the pack's end.";
                        host.send(peer, proto::encode_content_chunk(refusal), true);
                    } else {
                        serving = request;
                    }
                }
            } else if (id == proto::Msg::Ready) {
                std::string digest;
                if (proto::decode_ready(event.bytes, digest)) readies.push_back(digest);
                proto::Welcome welcome;
                welcome.id = 5;
                welcome.server_name = "Scripted";
                host.send(peer, proto::encode_welcome(welcome), true);
            }
        }
        pump(now);
        host.flush(now);
    }

    void pump(double now)
    {
        if (!serving) return;
        const OfferedPack* pack = find(serving->pack);
        if (!pack) return;
        if (queue_place) {
            if (now - last_notice > 1.0) {
                proto::ContentChunk notice;
                notice.pack = pack->sha256;
                notice.queue_place = queue_place;
                host.send(peer, proto::encode_content_chunk(notice), true);
                last_notice = now;
            }
            return;
        }
        if (faults & 0x10) return;
        for (int i = 0;
             i < 4 && serving->offset < pack->bytes.size() && host.pending_reliable(peer) < 8;
             ++i) {
            const size_t n = std::min<size_t>(pack->bytes.size() - serving->offset, 24576);
            proto::ContentChunk chunk;
            chunk.pack = pack->sha256;
            chunk.size = uint32_t(pack->bytes.size());
            chunk.offset = serving->offset;
            chunk.data.assign(pack->bytes.begin() + serving->offset,
                              pack->bytes.begin() + serving->offset + n);
            if (faults & 0x08) chunk.data[0] ^= 0xFF;
            if (edit_chunk) edit_chunk(chunk);
            host.send(peer, proto::encode_content_chunk(chunk), true);
            serving->offset += uint32_t(n);
        }
        if (serving->offset >= pack->bytes.size()) serving.reset();
    }
};

// One session joining the scripted server, both driven on one clock.
struct PackRig {
    engtest::TempFolder scratch{"session-packs"};
    ScriptedServer server;
    double now = 100.0;
    // What the hook sees; declared first, since the session's destructor
    // calls the hook once more.
    std::vector<std::vector<std::string>> mounts; // every call of the hook
    bool mount_answer = true;
    std::string mount_error;
    Session session;

    PackRig()
    {
        session.cache_folder = scratch.path + "/content";
        session.mount_packs = [this](const std::vector<std::string>& files, const eng::json::Value&,
                                     const std::string&, std::string* error) {
            mounts.push_back(files);
            if (!files.empty() && !mount_answer && error) *error = mount_error;
            return files.empty() || mount_answer;
        };
    }

    void offer(std::vector<OfferedPack> packs)
    {
        server.packs = std::move(packs);
        server.manifest = manifest_of(server.packs);
    }

    // Connects with the server's digest announced, as after ServerInfo, and
    // hands the session the ticket reply.
    void join(const std::string& announced, const std::vector<std::string>& blocked = {})
    {
        ASSERT_TRUE(server.start());
        proto::ServerInfo info;
        info.id = 7;
        info.manifest = announced;
        session.server_info = info;
        ASSERT_TRUE(session.link.connect(server.address(), proto::protocol_version, now));
        session.state = Session::connecting;
        session.join_phase = Session::phase_ticket;
        session.now = now; // as after a frame's update
        session.join_started_at = now; // as the connect does
        QuReply reply;
        reply.status = 200;
        reply.json = eng::json::Value(eng::json::Kind::object);
        reply.json["ticket"] = "signed ticket";
        eng::json::Value list(eng::json::Kind::array);
        for (const std::string& digest : blocked)
            list.push_back(digest);
        reply.json["blocked_packs"] = std::move(list);
        session.on_ticket_reply(reply, 7);
    }
    void join() { join(sha256_hex(server.manifest.data(), server.manifest.size())); }

    // Steps this long in steps of `dt`, or until the join fails.
    void wait(double seconds, double dt = 0.01)
    {
        const double end = now + seconds;
        while (now < end - 1e-9 && session.state != Session::failed)
            step(dt);
    }
    // A chunk of the current request's pack from this offset, sent by the
    // test rather than the server's own pass.
    void send_chunk(uint32_t offset, uint32_t shift = 0)
    {
        const OfferedPack& pack = server.packs.at(0);
        const size_t n = std::min<size_t>(pack.bytes.size() - offset, 24576);
        proto::ContentChunk chunk;
        chunk.pack = pack.sha256;
        chunk.size = uint32_t(pack.bytes.size());
        chunk.offset = offset + shift;
        chunk.data.assign(pack.bytes.begin() + offset, pack.bytes.begin() + offset + n);
        server.host.send(server.peer, proto::encode_content_chunk(chunk), true);
    }

    void step(double dt = 0.01)
    {
        now += dt;
        server.step(now);
        session.update(now);
        session.flush(now);
    }

    // Runs until the join ends (welcomed, failed, or waiting for the
    // player), at most `seconds` of simulated time.
    void run(double seconds = 20.0)
    {
        const double end = now + seconds;
        while (now < end && !session.welcomed && session.state != Session::failed &&
               session.join_phase != Session::phase_asking)
            step();
        // Let the last messages of both ends go out.
        for (int i = 0; i < 5 && session.state != Session::failed; ++i)
            step();
    }
};

} // namespace tln::test
