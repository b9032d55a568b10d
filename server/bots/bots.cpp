// The server's bots: their creation with the match, the update that runs
// their decision steps thirty times a second, where they spawn, what a
// respawn resets in their brain, and the two self-test hooks.
//
// [SECTION] Creation
// [SECTION] Update
// [SECTION] Spawns and respawns
// [SECTION] Self-test hooks
//
// Bots need the server map: without one they stand where they are. Server
// thread only.
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <numbers>
#include <string>

#include "eng/log.h"
#include "game/rules/forces.h"
#include "game/rules/modes.h"
#include "game/rules/ranks.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/match/spawns.h"

namespace tlns {
namespace {

constexpr uint32_t bot_id_bit = 0x80000000u;
constexpr uint64_t golden_gamma = 0x9E3779B97F4A7C15ull;
constexpr size_t shown_ranks = 12;

constexpr double bot_step_min = 1.0 / 30.0;
constexpr double bot_step_max = 0.1;
constexpr double status_interval = 10.0;

// Target-level spawns score each point by its distance to the humans plus
// up to this much chance, so equal spots are not always taken in order.
constexpr uint32_t spawn_jitter = 400;

// Self-test dummies stand no closer than this to the wall the player looks at.
constexpr float front_min = 120.0f;
constexpr float front_wall_gap = 60.0f;
constexpr float front_spacing = 90.0f;

constexpr uint8_t spawn_kind_red = 0;
constexpr uint8_t spawn_kind_blue = 1;
constexpr uint8_t spawn_kind_personal = 2;

float radians(float degrees) { return degrees * (std::numbers::pi_v<float> / 180.0f); }

eng::Vec3 along(eng::Vec3 from, eng::Vec3 direction, float amount)
{
    return {from.x + direction.x * amount, from.y + direction.y * amount,
            from.z + direction.z * amount};
}

double distance_between(eng::Vec3 a, eng::Vec3 b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

uint64_t bot_rng_seed(uint32_t bot_id, uint32_t match_seed)
{
    const uint64_t state = (uint64_t(bot_id) * golden_gamma) ^ uint64_t(match_seed);
    return state ? state : golden_gamma;
}

} // namespace

// [SECTION] Creation

void Match::add_bots()
{
    size_t present = 0;
    for (const auto& [pid, p] : players)
        present += !p.left;
    const size_t limit = settings.max_players;
    const size_t free_seats = limit > present ? limit - present : 0;
    const size_t n = std::min<size_t>(settings.bots, free_seats);
    if (n == 0) return;

    const uint8_t level = std::min<uint8_t>(settings.bot_level, bot_level_target);
    const size_t force_count = std::max<size_t>(tln::forces().size(), 1);
    for (size_t i = 0; i < n; ++i) {
        MatchPlayer bot;
        ++bot_serial;
        bot.id = bot_serial | bot_id_bit;
        bot.account_id = 0;
        // The name the room listed it under, so that the room, the scoreboard
        // and the kill lines speak of one soldier; the serial counts as the
        // room's list does and never repeats in a match.
        bot.name = tln::bot_name(settings.bot_level, bot_serial);

        if (mode_info.teams) {
            size_t red = 0, blue = 0;
            for (const auto& [pid, p] : players) {
                if (p.left) continue;
                red += p.team == 0;
                blue += p.team == 1;
            }
            bot.team = red > blue ? 1 : 0;
        } else {
            bot.team = 2;
        }
        // Slots are one byte on the wire; a team never holds 256 players.
        for (unsigned slot = 0; slot < 256; ++slot) {
            const bool taken = std::any_of(players.begin(), players.end(), [&](const auto& entry) {
                return entry.second.team == bot.team && entry.second.slot == slot;
            });
            if (!taken) {
                bot.slot = uint8_t(slot);
                break;
            }
        }
        bot.force = uint8_t(rng() % force_count);
        bot.owned_loadout = tln::Loadout::unpack(tln::default_loadout());
        bot.loadout = bot.owned_loadout;
        bot.shown_xp = tln::rank_xp(int(rng() % shown_ranks));
        bot.loaded = 1; // bots never send LoadDone

        auto brain = std::make_shared<BotBrain>();
        brain->level = level;
        brain->rng = bot_rng_seed(bot.id, seed);
        brain->stand_still = settings.bot_level >= bot_level_target && i % 2 == 0;
        bot.brain = std::move(brain);
        players.insert_or_assign(bot.id, std::move(bot));
    }
    eng::log_message(1, "Match %u: %d %s bot(s)", id, int(n), tln::bot_level_name(level));
}

// [SECTION] Update

void Match::update_bots(double now)
{
    if (!map) return;
    const double since = now - bots_updated_at;
    if (since < bot_step_min) return;
    const double step = std::min(bot_step_max, since);
    bots_updated_at = now;

    const bool log_due = now - bots_logged_at >= status_interval;
    if (log_due) bots_logged_at = now;

    for (auto& [pid, bot] : players) {
        if (!bot.is_bot() || bot.left) continue;
        if (log_due) {
            const BotBrain& brain = *bot.brain;
            int sees = 0;
            for (const auto& [enemy, until] : bot.sight)
                sees += until > now;
            std::string objective;
            eng::Vec3 at;
            bool use = false;
            if (bot_objective(bot, at, use)) {
                char text[128];
                std::snprintf(text, sizeof text, ", objective (%.0f %.0f %.0f)%s", double(at.x),
                              double(at.y), double(at.z), use ? " using" : "");
                objective = text;
            }
            eng::log_message(
                1,
                "bot %s: %s at (%.0f %.0f %.0f), %s path, target %s, sees %d, %u shots %u hits, "
                "%u kills %u deaths%s",
                bot.name.c_str(), bot.alive ? "alive" : "down", double(bot.position.x),
                double(bot.position.y), double(bot.position.z),
                brain.follower.next < brain.follower.path.size() ? "on a" : "no",
                brain.target ? "yes" : "none", sees, bot.shots, bot.hits, unsigned(bot.kills),
                unsigned(bot.deaths), objective.c_str());
        }
        const bool playing = state == State::playing;
        if (!bot.alive) {
            if (!playing || bot.respawn_at <= 0 || bot.respawn_at > now) continue;
            spawn(bot, now);
        }
        // A decision may end the round (a kill, a plant), and the next
        // bots then wait for the next round.
        if (bot.alive && state == State::playing) think_bot(bot, step, now);
    }
}

// [SECTION] Spawns and respawns

eng::Vec3 Match::place_bot(MatchPlayer& bot, uint32_t spawn_index)
{
    if (!map) return bot.position;

    std::vector<const cv::MapSpawn*> candidates;
    if (settings.mode == game_mode::hr2) {
        const auto& own = bot.team == 0 ? map->zombie_spawns : map->human_spawns;
        for (const cv::MapSpawn& s : own)
            candidates.push_back(&s);
    }
    if (candidates.empty()) {
        const uint8_t kind = !mode_info.teams ? spawn_kind_personal
                             : bot.team == 0  ? spawn_kind_red
                                              : spawn_kind_blue;
        for (const cv::MapSpawn& s : map->spawns)
            if (s.team == kind) candidates.push_back(&s);
    }
    if (candidates.empty())
        for (const cv::MapSpawn& s : map->spawns)
            candidates.push_back(&s);
    if (candidates.empty()) return bot.position;

    const cv::MapSpawn* chosen = candidates[spawn_index % candidates.size()];
    if (bot.brain && bot.brain->level == bot_level_target) {
        double best = 0;
        chosen = nullptr;
        for (const cv::MapSpawn* s : candidates) {
            double nearest = 1e30;
            for (const auto& [pid, p] : players) {
                if (p.is_bot() || p.left || !p.alive) continue;
                nearest = std::min(nearest, distance_between(s->position, p.position));
            }
            const double score = nearest + tln::xorshift_draw(bot.brain->rng) % spawn_jitter;
            if (!chosen || score > best) {
                best = score;
                chosen = s;
            }
        }
    }
    return tln::ground_below(tuning, map->world, chosen->position);
}

bool Match::bot_respawns_soon(const MatchPlayer& bot) const
{
    // The brain keeps no state of its own; the self-test dummies are the
    // bots that come straight back.
    return bot.brain && bot.brain->level == bot_level_target;
}

void Match::respawn_brain(MatchPlayer& bot, const tln::proto::Spawn& record)
{
    if (!bot.brain) return;
    BotBrain& brain = *bot.brain;
    brain.follower.path.clear();
    brain.follower.next = 0;
    brain.replan_at = 0;
    brain.target = 0;
    if (const tln::WeaponInfo* primary = tln::weapon_by_id(bot.loadout.weapons[0])) {
        brain.ammo = primary->magazine;
        brain.reload_until = 0;
    }
    brain.yaw = record.placed ? record.yaw : float(tln::xorshift_draw(brain.rng) % 360);
}

// [SECTION] Self-test hooks

void Match::set_bot_mode(uint8_t mode)
{
    for (auto& [pid, p] : players)
        if (p.is_bot()) p.brain->test_mode = mode;
}

void Match::put_bots_in_front(uint32_t player_id, float distance)
{
    const MatchPlayer* player = find_player(player_id);
    if (!player || !map) return;
    const float yaw = radians(player->yaw);
    const eng::Vec3 ahead{std::sin(yaw), 0.0f, std::cos(yaw)};
    const eng::Vec3 across{std::cos(yaw), 0.0f, -std::sin(yaw)};

    float d = std::isfinite(distance) ? distance : front_min;
    const eng::Vec3 eye{player->position.x, player->position.y + tuning.stand_eye,
                        player->position.z};
    const eng::CollisionHit hit = map->world.ray_cast(eye, along(eye, ahead, d));
    if (hit.fraction < 1.0f) d = std::max(front_min, hit.fraction * d - front_wall_gap);

    float k = 0;
    for (auto& [pid, bot] : players) {
        if (!bot.is_bot() || bot.left || !bot.alive) continue;
        bot.brain->level = bot_level_target;
        bot.brain->stand_still = 1;
        const eng::Vec3 spot = along(along(player->position, ahead, d), across, k);
        bot.motion = {};
        bot.motion.pos = tln::ground_below(tuning, map->world, spot);
        bot.position = bot.motion.pos;
        bot.brain->yaw = player->yaw + 180.0f;
        bot.yaw = bot.brain->yaw;
        k += front_spacing;
    }
}

} // namespace tlns
