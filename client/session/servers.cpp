// The server list the central service signs: asked for (the status first
// when it is unknown or the service was down), checked against the
// service's keys, read entry by entry (a few thousand at most), ordered
// official first, and rebuilt so that the player's own entries and what the
// status answers measured survive a refresh.
#include <algorithm>
#include <unordered_map>

#include "client/session/session.h"
#include "eng/log.h"
#include "game/service/json_read.h"
#include "game/service/tickets.h"

namespace tln {

namespace {

constexpr const char* list_not_signed = "The server list did not check out as Quillon's.";
constexpr uint16_t default_port = 27240;

// The entry's "port": a count of 0 or more (a fraction cut off), held to
// 65,535 however large; 27240 when missing or not such a count (null, a
// text, a negative number), as when the member is absent.
uint16_t port_member(const eng::json::Value& port)
{
    if (port.kind != eng::json::Kind::number) return default_port;
    const double value = port.is_integer ? double(port.integer) : port.number;
    if (!(value >= 0)) return default_port; // negative, or no number at all
    if (value > UINT16_MAX) return UINT16_MAX;
    return json_read::u16(port, default_port);
}

} // namespace

ServerEntry ServerEntry::from_json(const eng::json::Value& document)
{
    ServerEntry entry;
    entry.id = document.find("id").as_uint(0);
    entry.name = json_text(document.find("name"), 48);
    entry.region = json_text(document.find("region"), 24);
    entry.description = json_text(document.find("description"), 200);
    entry.owner = json_text(document.find("owner"), 16);
    entry.motd = document.find("motd").as_string();
    entry.address = document.find("address").as_string();
    entry.port = port_member(document.find("port"));
    entry.tier = json_read::u8(document.find("tier"));
    entry.official = document.find("official").as_bool(false);
    entry.locked = document.find("locked").as_bool(false);
    entry.players = json_read::u16(document.find("players"));
    entry.slots = json_read::u16(document.find("slots"));
    entry.min_rank = json_read::u8(document.find("min_rank"));
    entry.manifest = document.find("manifest").as_string();
    entry.pack_bytes = json_read::u32(document.find("pack_bytes"));
    entry.build = json_read::u32(document.find("build"));
    return entry;
}

void Session::request_servers(double time)
{
    if (servers_pending) return;
    servers_pending = true;
    servers_error.clear();
    servers_asked_at = time;
    if (status_known && !service_down) {
        fetch_server_list();
        return;
    }
    quas.get(
        "/v1/status",
        [this](const QuReply& reply) {
            status_known = true;
            service_down = !reply.ok();
            if (!reply.ok()) {
                servers_pending = false;
                servers_error = quas_error_text(reply);
                return;
            }
            read_status(reply.json);
            fetch_server_list();
        },
        quas_timeout);
}

void Session::fetch_server_list()
{
    quas.get("/v1/servers", [this](const QuReply& reply) { on_server_list(reply); },
             quas_timeout);
}

void Session::on_server_list(const QuReply& reply)
{
    servers_pending = false;
    if (!reply.ok()) {
        servers_error = quas_error_text(reply);
        return;
    }
    // The list names the addresses players connect to: only the service's
    // own, byte for byte.
    if (!check_signature(reply.body.data(), reply.body.size(), reply.sig)) {
        servers_error = list_not_signed;
        return;
    }
    // The first old entry of each id carries its measurements over.
    std::unordered_map<uint64_t, const ServerEntry*> old_by_id;
    old_by_id.reserve(servers.size());
    for (const ServerEntry& old : servers)
        if (old.id != 0) old_by_id.emplace(old.id, &old);
    std::vector<ServerEntry> listed;
    const eng::json::Value& list = reply.json.find("servers");
    size_t read = 0;
    for (; read < list.items.size() && listed.size() < listed_servers_max; ++read) {
        ServerEntry entry = ServerEntry::from_json(list.items[read]);
        if (entry.id == 0 || entry.address.empty()) continue;
        if (const auto old = old_by_id.find(entry.id); old != old_by_id.end()) {
            entry.ping_ms = old->second->ping_ms;
            entry.online = old->second->online;
            entry.answered_at = old->second->answered_at;
            entry.current_map = old->second->current_map;
        }
        listed.push_back(std::move(entry));
    }
    if (read < list.items.size())
        eng::log_message(2, "Session: the server list holds %zu entries; %zu after the first %zu "
                            "kept are dropped",
                         list.items.size(), list.items.size() - read, listed.size());
    std::stable_sort(listed.begin(), listed.end(), [](const ServerEntry& a, const ServerEntry& b) {
        return a.official && !b.official;
    });
    for (ServerEntry& old : servers)
        if (old.saved) listed.push_back(std::move(old));
    servers = std::move(listed);
    take_service_clock(reply.json.find("time"));
    query_servers(now);
}

} // namespace tln
