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
#include "eng/log.h"
#include "eng/text.h"
#include "game/proto/round_score.h"
#include "game/rules/boxes.h"
#include "game/rules/modes.h"
#include "server/match/rounds.h"
#include "server/server.h"

namespace tlns {
namespace {

// Members of this team play no side: build_report gives them no row, as finish gives them no
// pending reward.
constexpr uint8_t observer_team = 3;

// Starts out as an object, so a player without wear still sends an empty object under "wear".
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

// The start second sits above the low 20 bits of the match number. Start 1000 with match 5 gives
// 1000 * 1048576 + 5 = 1048576005. Match 1048581 has the same low 20 bits, so two matches begun in
// the same second need numbers that differ within those bits.
uint64_t report_match_id(uint64_t started_unix, uint32_t match_id)
{
    return (started_unix << 20) | (match_id & 0xFFFFFu);
}

// Runs on the writer thread, before the report is stored. It lifts "clan_battle" and "players"
// out, adds "recording" and then adds the two again, so the digest is inserted ahead of both.
void add_recording_digest(eng::json::Value& report, const std::string& path)
{
    // A recording that cannot be read only leaves the digest out.
    auto bytes = eng::fs::read_file(path);
    if (!bytes) return;
    const eng::crypto::Sha256Digest digest = eng::crypto::sha256(bytes->data(), bytes->size());
    std::vector<std::pair<std::string, eng::json::Value>> after;
    for (const char* key : {"clan_battle", "players"}) {
        // "clan_battle" is there just for a clan match; without this check a plain match would
        // gain an empty one.
        if (!report.has(key)) continue;
        // The pair holds a Value of its own, so the erase below does not lose the data.
        after.emplace_back(key, report.find(key));
        report.erase(key);
    }
    report["recording"] = eng::crypto::to_hex(digest.data(), digest.size());
    for (auto& [key, value] : after)
        report[key] = std::move(value);
}

// Reads winner and top_account, so finish must have set both before this is called.
eng::json::Value Match::build_report(double now, uint32_t minutes, int64_t ended_unix)
{
    namespace json = eng::json;
    const bool teams = mode_info.teams != 0;
    const uint32_t rounds = std::max<uint32_t>(round, 1);

    // Counts each bot in the map, whatever its team and even if marked as left.
    uint32_t bots = 0;
    for (const auto& [pid, p] : players)
        if (p.is_bot()) ++bots;

    json::Value doc(json::Kind::object);
    doc["match_id"] = report_match_id(started_unix, id);
    doc["ended"] = ended_unix;
    doc["mode"] = settings.mode;
    doc["map"] = settings.map;
    doc["minutes"] = minutes;
    // Cuts the fraction and reports at least 1, while `minutes` was rounded by match_minutes: a
    // match of 95.7 seconds reports 95 seconds and 2 minutes.
    doc["seconds"] = std::max<int64_t>(int64_t(now - started_at), 1);
    doc["rounds"] = rounds;
    doc["teams"] = teams;
    doc["winner"] = winner;
    doc["bots"] = bots;

    if (settings.clan_match == 1) {
        // A side's clan id stays 0 unless a present player of that side has an account whose clan
        // name matches the room's. swap_sides exchanges the names along with the teams, so index 0
        // stays red's clan after half-time.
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
    // Made an array before any row exists, so a match with nobody to count still carries an empty
    // list.
    list = json::Value(json::Kind::array);
    for (auto& [pid, p] : players) {
        if (p.left || p.is_bot() || p.account_id == 0 || p.team == observer_team) continue;
        bool won = false;
        // On a draw winner is 2, so neither team 0 nor team 1 has won. Without teams the top
        // account wins; if the top player has account 0 nobody does, because each row here has a
        // nonzero account.
        if (teams) won = p.team == winner;
        else won = p.account_id == top_account;
        // Capped at the total so the unsigned subtraction below cannot wrap: 12 kills with 4 on
        // bots leave 8, and 5 kills with 7 on bots become 5 and 0.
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
        // Measured against the kills left after bots are taken off: with 8 of those, 10 headshots
        // are reported as 8.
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
        // Those who left without a forfeit get no row. A forfeit row has no "won" and no combat
        // statistics, just the side, force, wear and horror items used.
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

// finish calls this after closing the recording. The posted lambdas hold copies and the server
// pointer, nothing of the Match itself, so they do not need it to exist when they run.
void Match::send_report(double now, uint32_t minutes)
{
    eng::json::Value doc = build_report(now, minutes, Server::now());

    // Wider than the report's rows: observers and players marked as left are in it too. Whether
    // they are still connected is checked when the reply arrives.
    std::map<uint64_t, uint32_t> accounts;
    for (const auto& [pid, p] : players)
        if (!p.is_bot() && p.account_id != 0) accounts[p.account_id] = p.id;

    // Read before doc is moved into the shared report below.
    const uint64_t report_id = doc.find("match_id").as_uint(0);
    Server* owner = server;
    const uint32_t match = id;
    // The digest needs the closed file and storing the report an fsync: both
    // wait on the writer thread, behind the recording's last block; the post
    // comes back to the server thread.
    auto report = std::make_shared<eng::json::Value>(std::move(doc));
    // Shared by both lambdas: the first writes the stored file's name on the writer thread, the
    // second reads it afterwards on the server thread.
    auto file = std::make_shared<std::string>();
    // The path and folder captures are worked out here on the server thread. With an empty replay
    // path the report is stored without a digest; otherwise the digest goes in first, so the
    // stored copy has it.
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

// [SECTION] The service's reply

namespace {

// A member read as an unsigned number up to `max`; one that is missing, of
// another kind or past it gives the fallback.
uint64_t bounded(const eng::json::Value& v, const char* key, uint64_t max, uint64_t fallback)
{
    // The fallback is returned as it is, even when it lies past `max`, which lets box_none serve
    // as one. An "sp_pct" of 70000 gives 100.
    const uint64_t value = v.find(key).as_uint(fallback);
    return value > max ? fallback : value;
}

// The same, cut to `max` instead.
uint64_t clamped(const eng::json::Value& v, const char* key, uint64_t max, uint64_t fallback)
{
    // Here the fallback is cut as well. 300 bags become 255 instead of falling back to 0.
    return std::min(v.find(key).as_uint(fallback), max);
}

tln::proto::RewardRow reward_row(const eng::json::Value& reward, uint32_t peer_id)
{
    tln::proto::RewardRow row;
    row.id = int32_t(peer_id);
    // The wire's 32- and 16-bit fields carry the service's unsigned values.
    row.xp = int32_t(uint32_t(bounded(reward, "xp", UINT32_MAX, 0)));
    // Going through uint32_t keeps the bits: 3000000000 is stored as -1294967296, and a reader
    // gets it back by casting to unsigned.
    row.sp = int32_t(uint32_t(bounded(reward, "sp", UINT32_MAX, 0)));
    row.ranked_up = reward.find("ranked_up").as_bool(false) ? 1 : 0;
    row.bags = uint8_t(clamped(reward, "bags", 255, 0));
    // An unknown kind becomes box_none; cutting it to the last kind would show a box the player
    // did not get.
    row.dropped = uint8_t(bounded(reward, "dropped", tln::box_kind_count - 1, tln::box_none));
    row.sp_pct = uint16_t(bounded(reward, "sp_pct", UINT16_MAX, 100));
    row.xp_pct = uint16_t(bounded(reward, "xp_pct", UINT16_MAX, 100));
    row.won = reward.find("won").as_bool(false) ? 1 : 0;
    row.special = int16_t(uint16_t(bounded(reward, "special", UINT16_MAX, 0)));
    row.set = uint8_t(bounded(reward, "set", 255, 0));
    row.clan_points = int16_t(uint16_t(bounded(reward, "clan_points", UINT16_MAX, 0)));
    row.xp_capped = reward.find("xp_capped").as_bool(false) ? 1 : 0;
    row.levels_left = uint8_t(clamped(reward, "levels_left", 255, 25));
    return row;
}

} // namespace

void Server::apply_report_reply(uint32_t match_id, const std::map<uint64_t, uint32_t>& players,
                                const QuasReply& reply)
{
    tln::proto::MatchRewards record;
    // Each player's reward element in the reply's order, the first one the
    // reply gives him.
    std::vector<std::pair<uint64_t, const eng::json::Value*>> rewards;
    if (reply.ok()) {
        // Settled on success and on refusal, but not in the last branch, where the report still
        // has to be counted.
        settle_report(match_id);
        for (const eng::json::Value& reward : reply.json.find("rewards").items) {
            const uint64_t account = reward.find("account").as_uint(0);
            auto player = players.find(account);
            // Drops accounts that were not in the match and repeated ones. A missing account reads
            // as 0, which send_report leaves out of the map, so it is dropped too.
            if (player == players.end() ||
                std::any_of(rewards.begin(), rewards.end(),
                            [&](const auto& r) { return r.first == account; }))
                continue;
            // Points into reply.json, which outlives this call, so nothing is copied.
            rewards.emplace_back(account, &reward);
            // A forfeit gets no row on the result page but stays in `rewards`, so its notices
            // below still go out.
            if (!reward.find("forfeit").as_bool(false))
                record.rows.push_back(reward_row(reward, player->second));
        }
    } else if (reply.status >= 1 && reply.status <= 499) {
        // A status such as 404 lands here; 0 or 503 goes to the branch below.
        settle_report(match_id);
        record.text = "Quillon refused this match's report: " + reply.error;
        eng::log_message(3, "QUAS: match %u's report refused: %s", match_id, reply.error.c_str());
    } else {
        record.text = "Quillon's services are down: this match is kept and counted as soon as "
                      "they are back.";
    }

    // Only to a soldier still here under the same account.
    auto still_here = [this](uint64_t account, uint32_t link) {
        // The link alone is not enough: by the time the reply comes it may be gone or belong to
        // another account.
        const Peer* peer = find_peer(link);
        return peer && peer->account && peer->account->id == account;
    };
    // Encoded once, so everyone gets the same rows, or just the text when the report was refused
    // or the service is down.
    const eng::net::Bytes bytes = tln::proto::encode_match_rewards(record);
    for (const auto& [account, link] : players)
        if (still_here(account, link)) host.send(link, bytes, true);

    for (const auto& [account, reward] : rewards) {
        // Cannot throw, since `rewards` holds just accounts found in `players`.
        const uint32_t link = players.at(account);
        if (!still_here(account, link)) continue;
        for (const eng::json::Value& worn : reward->find("worn").items) {
            const std::string name = worn.find("name").as_string();
            // A missing "left" reads as 0 and is announced as broken.
            const uint64_t left = worn.find("left").as_uint(0);
            if (left != 0)
                notice(link, 2,
                       eng::format("Your %s is wearing out: %u%% left. Mend it in your inventory.",
                                   name.c_str(), unsigned(std::min<uint64_t>(left, UINT32_MAX))));
            else
                notice(link, 2,
                       "Your " + name + " is broken: it stays behind until it is mended (Inventory).");
        }
        // Same limit as in reward_row, so the notice and the result page name the same number.
        const uint64_t bags = clamped(*reward, "bags", 255, 0);
        if (bags > 0)
            notice(link, 1,
                   eng::format("Promoted! %u Duffle Bag%s in your inventory's Gift tab.",
                               unsigned(bags), bags == 1 ? "" : "s"));
        for (const eng::json::Value& quest : reward->find("quests_done").items)
            if (quest.kind == eng::json::Kind::string)
                notice(link, 1, "Quest done: " + quest.text + ". Collect it under Rewards.");
        // The bound also keeps box_kind_info from being asked for a kind past the last.
        const uint64_t dropped = bounded(*reward, "dropped", tln::box_kind_count - 1, tln::box_none);
        if (dropped != tln::box_none)
            notice(link, 1,
                   std::string("You found a ") + tln::box_kind_info(unsigned(dropped)).display_name +
                       "! It is in your inventory's Gift tab.");
        if (reward->find("xp_capped").as_bool(false))
            notice(link, 0, "Daily experience limit reached: SP still counts; resets at 00:00 UTC.");
        // Reached just for accounts the reply rewards, forfeits included; after a refusal or an
        // outage no profile is fetched here.
        fetch_profile(link, account, false);
    }
}

} // namespace tlns
