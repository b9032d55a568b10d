// The end-of-match report: what the central service counts of a finished
// match (who played on which side, with which result, statistics and wear,
// the forfeits, and the recording's digest), and its hand-over to the
// server's central-service link, which keeps it on disk until the service
// has taken it.
//
// Server thread only.
#include "server/match/match.h"

#include <algorithm>

#include "eng/crypto.h"
#include "eng/files.h"
#include "game/rules/modes.h"
#include "server/match/rounds.h"
#include "server/server.h"

namespace tlns {
namespace {

constexpr uint8_t observer_team = 3;

eng::json::Value wear_object(const std::map<std::string, int32_t>& wear)
{
    eng::json::Value out(eng::json::Kind::object);
    for (const auto& [code, amount] : wear) out[code] = amount;
    return out;
}

eng::json::Value number_array(std::span<const uint16_t> values)
{
    eng::json::Value out(eng::json::Kind::array);
    for (uint16_t v : values) out.push_back(v);
    return out;
}

} // namespace

uint64_t report_match_id(uint64_t started_unix, uint32_t match_id)
{
    return (started_unix << 20) | (match_id & 0xFFFFFu);
}

void add_recording_digest(eng::json::Value& report, const std::string& path)
{
    // A recording that cannot be read only leaves the digest out.
    auto bytes = eng::fs::read_file(path);
    if (!bytes) return;
    const eng::crypto::Sha256Digest digest = eng::crypto::sha256(bytes->data(), bytes->size());
    std::vector<std::pair<std::string, eng::json::Value>> after;
    for (const char* key : {"clan_battle", "players"}) {
        if (!report.has(key)) continue;
        after.emplace_back(key, report.find(key));
        report.erase(key);
    }
    report["recording"] = eng::crypto::to_hex(digest.data(), digest.size());
    for (auto& [key, value] : after)
        report[key] = std::move(value);
}

eng::json::Value Match::build_report(double now, uint32_t minutes, int64_t ended_unix)
{
    namespace json = eng::json;
    const bool teams = mode_info.teams != 0;
    const uint8_t kind = mode_info.result_kind;
    const uint32_t rounds = std::max<uint32_t>(round, 1);

    uint32_t bots = 0;
    for (const auto& [pid, p] : players)
        if (p.is_bot()) ++bots;

    json::Value doc(json::Kind::object);
    doc["match_id"] = report_match_id(started_unix, id);
    doc["ended"] = ended_unix;
    doc["mode"] = settings.mode;
    doc["map"] = settings.map;
    doc["minutes"] = minutes;
    doc["seconds"] = std::max<int64_t>(int64_t(now - started_at), 1);
    doc["rounds"] = rounds;
    doc["teams"] = teams;
    doc["winner"] = winner;
    doc["bots"] = bots;

    if (settings.clan_match == 1) {
        uint64_t red = 0, blue = 0;
        for (const auto& [pid, p] : players) {
            if (p.left || p.account_id == 0) continue;
            const Account* account = server->accounts.find(p.account_id);
            if (!account || account->clan_id == 0) continue;
            if (p.team == 0 && account->clan_name == settings.clan_names[0]) red = account->clan_id;
            if (p.team == 1 && account->clan_name == settings.clan_names[1]) blue = account->clan_id;
        }
        json::Value& clan = doc["clan_battle"];
        clan["red"] = red;
        clan["blue"] = blue;
        clan["red_score"] = red_score;
        clan["blue_score"] = blue_score;
        clan["bots"] = bots;
    }

    json::Value& list = doc["players"];
    list = json::Value(json::Kind::array);
    for (auto& [pid, p] : players) {
        if (p.left || p.is_bot() || p.account_id == 0 || p.team == observer_team) continue;
        bool won = false;
        if (kind == goal_rounds_played) won = 2u * p.horror_wins >= rounds;
        else if (teams) won = p.team == winner;
        else won = p.account_id == top_account;
        const uint16_t bot_kills = std::min(p.bot_kills, p.kills);
        const uint16_t kills = uint16_t(p.kills - bot_kills);
        const uint16_t bot_deaths = std::min(p.bot_deaths, p.deaths);

        json::Value row(json::Kind::object);
        row["account"] = p.account_id;
        row["team"] = p.team;
        row["won"] = won;
        row["kills"] = kills;
        row["bot_kills"] = bot_kills;
        row["deaths"] = uint16_t(p.deaths - bot_deaths);
        row["bot_deaths"] = bot_deaths;
        row["headshots"] = std::min(p.headshots, kills);
        row["score"] = p.score;
        row["rounds"] = p.rounds_played;
        row["survived"] = p.rounds_survived;
        row["missions"] = p.missions;
        row["team_kills"] = p.team_kills;
        row["shots"] = p.shots;
        row["hits"] = std::min(p.hits, p.shots);
        row["special_sp"] = p.special_sp;
        row["multi_kills"] = p.multi_kills;
        row["class_kills"] = number_array(p.class_kills);
        row["holy_bless"] = p.holy_bless != 0;
        row["force"] = p.force;
        row["wear"] = wear_object(weapon_wear(p, 0));
        row["horror_used"] = number_array(p.horror_used);
        list.push_back(std::move(row));
    }
    // The map keeps the departed in account-id order already.
    for (const auto& [account, d] : departed) {
        if (!d.forfeit) continue;
        json::Value row(json::Kind::object);
        row["account"] = account;
        row["team"] = d.team;
        row["forfeit"] = true;
        row["force"] = d.force;
        row["wear"] = wear_object(d.weapon_wear);
        row["horror_used"] = number_array(d.horror_used);
        list.push_back(std::move(row));
    }
    return doc;
}

void Match::send_report(double now, uint32_t minutes)
{
    eng::json::Value doc = build_report(now, minutes, Server::now());

    std::map<uint64_t, uint32_t> accounts;
    for (const auto& [pid, p] : players)
        if (!p.is_bot() && p.account_id != 0) accounts[p.account_id] = p.id;

    const uint64_t report_id = doc.find("match_id").as_uint(0);
    Server* owner = server;
    const uint32_t match = id;
    // The digest needs the closed file and storing the report an fsync: both
    // wait on the writer thread, behind the recording's last block; the post
    // comes back to the server thread.
    auto report = std::make_shared<eng::json::Value>(std::move(doc));
    auto file = std::make_shared<std::string>();
    server->disk.post(
        [report, file, replay = server->replay_path(id),
         pending = server->central.pending_folder(), report_id] {
            if (!replay.empty()) add_recording_digest(*report, replay);
            *file = QuasLink::store_report(pending, report_id, *report);
        },
        [owner, report, file, match, accounts = std::move(accounts)] {
            owner->central.post_stored_report(
                *file, *report, [owner, match, accounts](const QuasReply& reply) {
                    owner->apply_report_reply(match, accounts, reply);
                });
        });
}

// Until the rewards of a report's reply are handed out: the reply is taken
// and dropped.
void Server::apply_report_reply(uint32_t match_id, const std::map<uint64_t, uint32_t>& players,
                                const QuasReply& reply)
{
    (void)match_id, (void)players, (void)reply;
}

} // namespace tlns
