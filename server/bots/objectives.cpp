// Where a bot's mode sends him and whether he holds use there: the bomb and
// its sites, the item brought home, the escape zone, the Occupy consoles,
// the girl of Horror Mode 2, the pirate treasure and strongholds. The bot
// decisions walk to the point and hold use when told, so planting,
// defusing, rescuing and opening all go through the mode tick's ordinary
// rules, exactly as for a human.
//
// Reads the match and changes nothing. Server thread, inside the bot update.
//
// [SECTION] Helpers
// [SECTION] Team Battle
// [SECTION] Occupy, Horror Mode 2 and Pirate Mode
// [SECTION] The objective
#include <cmath>

#include "server/match/match.h"
#include "server/modes/objectives.h"
#include "server/match/spawns.h"

namespace tlns {
namespace {

constexpr uint8_t mission_destroy = 1;
constexpr uint8_t mission_take_back = 2;
constexpr uint8_t mission_escape = 3;
constexpr uint8_t mission_dual = 4;

// A bot counts as near an object a little inside the reach the mode tick
// checks, so that a bot stopping short of the exact point still gets there.
constexpr float near_share = 0.8f;
constexpr float near_height = 200.0f;
constexpr float site_reach = 250.0f;
constexpr float defuse_near = 160.0f;
constexpr float escort_offset = 150.0f;
constexpr float treasure_range = 2500.0f;

// The answer being built: where to go and whether to hold use.
struct Goal {
    eng::Vec3& target;
    bool& use;
};

bool is_planted(const ModeObject& bomb)
{
    return bomb.state == 2 || bomb.state == 3;
}

bool is_near(eng::Vec3 bot, eng::Vec3 point, float radius)
{
    return within_reach(bot, point, near_share * radius, near_height);
}

float distance3(eng::Vec3 a, eng::Vec3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// [SECTION] Helpers

bool go_to_point(const MatchPlayer& bot, eng::Vec3 point, bool press, float radius, Goal goal)
{
    goal.target = point;
    goal.use = press && is_near(bot.position, point, radius);
    return true;
}

// The bot walks to the cell found for the object but is near by the object
// itself, which is where the mode tick measures reach.
bool go_to_object(const MatchPlayer& bot, const ModeObject& object, bool press, float radius,
                  Goal goal)
{
    goal.target = object.goal_point;
    goal.use = press && is_near(bot.position, object.position, radius);
    return true;
}

const ModeObject* first_object(const Match& m, uint8_t kind)
{
    for (const ModeObject& o : m.objects)
        if (o.kind == kind) return &o;
    return nullptr;
}

// The nearest object that passes `keep`; on equal distances the earlier one.
template <typename Keep>
const ModeObject* nearest_object(const Match& m, eng::Vec3 from, Keep keep)
{
    const ModeObject* best = nullptr;
    float best_distance = 1e30f;
    for (const ModeObject& o : m.objects) {
        if (!keep(o)) continue;
        const float d = distance3(from, o.position);
        if (d < best_distance) {
            best_distance = d;
            best = &o;
        }
    }
    return best;
}

// The site this red bot is sent to plant at: half the bots go to each.
const ModeObject* nearest_site_for(const Match& m, const MatchPlayer& bot)
{
    return nearest_object(m, bot.position, [&](const ModeObject& o) {
        return o.kind == object_bomb_site && o.index == bot.id % 2;
    });
}

const ModeObject* nearest_site(const Match& m, const MatchPlayer& bot)
{
    return nearest_object(m, bot.position,
                          [](const ModeObject& o) { return o.kind == object_bomb_site; });
}

// [SECTION] Team Battle

bool destroy_objective(const Match& m, const MatchPlayer& bot, Goal goal)
{
    const bool red = bot.team == 0;
    if (const ModeObject* bomb = first_object(m, object_bomb)) {
        if (red) {
            if (is_planted(*bomb)) {
                goal.target = bomb->position; // guard it
                return true;
            }
            // The planter keeps holding use; the others gather at the bomb.
            return go_to_point(bot, bomb->position, bomb->holder == bot.id, site_reach, goal);
        }
        if (is_planted(*bomb)) {
            goal.target = bomb->position;
            goal.use = within_reach(bot.position, bomb->position, defuse_near, near_height);
            return true;
        }
    }
    if (red) {
        const ModeObject* site = nearest_site_for(m, bot);
        if (!site) site = nearest_site(m, bot);
        if (!site) return false;
        return go_to_object(bot, *site, true, site_reach, goal);
    }
    // Defenders spread over the sites by pairs of ids.
    const uint32_t guarded = (bot.id / 2) % 2;
    const ModeObject* site = nearest_object(m, bot.position, [&](const ModeObject& o) {
        return o.kind == object_bomb_site && o.index == guarded;
    });
    if (!site) return false;
    goal.target = site->goal_point;
    return true;
}

const ModeObject* first_base(const Match& m, uint8_t team)
{
    for (const ModeObject& o : m.objects)
        if (o.kind == object_base && o.team == team) return &o;
    return nullptr;
}

bool item_objective(const Match& m, const MatchPlayer& bot, Goal goal)
{
    const ModeObject* item = first_object(m, object_item);
    if (!item) return false;
    if (item->state == 1 && item->holder == bot.id) {
        const ModeObject* base = first_base(m, bot.team);
        if (!base) return false;
        goal.target = base->position;
        return true;
    }
    if (item->state == 1) {
        const MatchPlayer* carrier = m.find_player(item->holder);
        if (carrier && !carrier->left) {
            goal.target = carrier->position;
            if (carrier->team == bot.team) goal.target.x += escort_offset;
            return true;
        }
    }
    goal.target = item->state == 0 ? item->goal_point : item->position;
    return true;
}

bool escape_objective(const Match& m, Goal goal)
{
    const ModeObject* base = first_base(m, 0);
    if (!base) return false;
    goal.target = base->position;
    return true;
}

bool team_battle_objective(const Match& m, const MatchPlayer& bot, Goal goal)
{
    if (!m.map) return false;
    switch (m.map->game_types.mission) {
    case mission_destroy:
        return destroy_objective(m, bot, goal);
    case mission_take_back:
    case mission_dual:
        return item_objective(m, bot, goal);
    case mission_escape:
        return escape_objective(m, goal);
    default:
        return false;
    }
}

// [SECTION] Occupy, Horror Mode 2 and Pirate Mode

bool occupy_objective(const Match& m, const MatchPlayer& bot, Goal goal)
{
    const auto console = [&]() {
        const ModeObject* c = nearest_object(m, bot.position, [](const ModeObject& o) {
            return o.kind == object_console && o.team != 0;
        });
        if (!c) return false;
        goal.target = c->goal_point;
        return true;
    };
    const bool blue_odd = bot.team == 1 && bot.id % 2 == 1;
    const ModeObject* item = first_object(m, object_item);
    if (!item) return blue_odd ? false : console();
    if (item->state == 1 && item->holder == bot.id) {
        const ModeObject* c = nearest_object(
            m, bot.position, [](const ModeObject& o) { return o.kind == object_console; });
        if (c) {
            goal.target = c->goal_point;
            return true;
        }
    }
    if (bot.team == 0) {
        if (item->state == 1 || item->state == 3 || bot.slot % 2 == 0) return console();
        goal.target = item->state == 0 ? item->goal_point : item->position;
        return true;
    }
    return blue_odd ? false : console();
}

bool horror2_objective(const Match& m, const MatchPlayer& bot, Goal goal)
{
    if (bot.role == role_host_zombie || bot.role == role_zombie) return false;
    const ModeObject* girl = first_object(m, object_girl);
    if (!girl || girl->state != 0) return false;
    return go_to_object(bot, *girl, true, girl->radius, goal);
}

bool pirate_objective(const Match& m, const MatchPlayer& bot, Goal goal)
{
    const ModeObject* box = first_object(m, object_treasure);
    if (box && (box->state == 1 || box->state == 2) &&
        distance3(bot.position, box->position) < treasure_range)
        return go_to_point(bot, box->position, true, box->radius, goal);
    const ModeObject* hold = nearest_object(m, bot.position, [&](const ModeObject& o) {
        return o.kind == object_stronghold && o.team != bot.team;
    });
    if (!hold) return false;
    goal.target = hold->goal_point;
    return true;
}

} // namespace

// [SECTION] The objective

bool Match::bot_objective(const MatchPlayer& bot, eng::Vec3& target, bool& use) const
{
    use = false;
    const Goal goal{target, use};
    bool given = false;
    switch (settings.mode) {
    case game_mode::tb:
        given = team_battle_objective(*this, bot, goal);
        break;
    case game_mode::occ:
        given = occupy_objective(*this, bot, goal);
        break;
    case game_mode::hr2:
        given = horror2_objective(*this, bot, goal);
        break;
    case game_mode::pir:
        given = pirate_objective(*this, bot, goal);
        break;
    default:
        break;
    }
    if (!given) use = false;
    return given;
}

} // namespace tlns
