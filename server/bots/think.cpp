// One decision step of a server bot, and the goal of its next path search.
//
// Index:
//   [SECTION] Angles and draws
//   [SECTION] Decision step: target, claws and skills, aim and fire, path,
//             objective use, facing, stuck check, movement, publish
//   [SECTION] Goal choice, and whether a cell can be reached
//
// Everything the bot keeps between steps lives in its brain; each step reads
// the match and the server map and changes only the bot (and, through the
// shot, claw and skill calls, whom it hits). The draws come from the brain's
// own generator in a fixed order, so the same seed and the same match give
// the same bot. Server thread only, inside the bot update.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/proto/match.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"

namespace tlns {
namespace {

// [SECTION] Angles and draws

constexpr float degrees_per_radian = 57.29577951308232f;

// Into [-180, 180).
float wrap(float a)
{
    float r = std::fmod(a + 180.0f, 360.0f);
    if (r < 0) r += 360.0f;
    return r - 180.0f;
}

float turn_toward(float from, float to, float turn)
{
    return wrap(from + std::clamp(wrap(to - from), -turn, turn));
}

float yaw_between(eng::Vec3 from, eng::Vec3 to)
{
    return std::atan2(to.x - from.x, to.z - from.z) * degrees_per_radian;
}

float distance3(eng::Vec3 a, eng::Vec3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float horizontal_distance(eng::Vec3 a, eng::Vec3 b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

eng::Vec3 raised(eng::Vec3 p, float by) { return {p.x, p.y + by, p.z}; }

uint32_t draw(BotBrain& brain) { return tln::xorshift_draw(brain.rng); }

// A draw's fraction in thousandths, 0..0.999.
double thousandths(BotBrain& brain) { return double(draw(brain) % 1000) / 1000.0; }

// The table's chances are floats (0.05f lies just above 0.05): compare whole
// thousandths, so that "50 in 1000" is exactly 50 of the 1000 outcomes.
bool chance_per_mille(float per_mille, uint32_t r)
{
    return long(std::lround(double(per_mille))) > long(r % 1000);
}

bool is_undead(const MatchPlayer& p) { return p.role == role_host_zombie || p.role == role_zombie; }

} // namespace

// [SECTION] Decision step

void Match::think_bot(MatchPlayer& bot, double dt, double now)
{
    if (!bot.brain || !map) return;
    BotBrain& brain = *bot.brain;
    const BotLevel& row = bot_level(brain.level);
    const tln::WeaponInfo* weapon = tln::weapon_by_id(bot.loadout.weapons[0]);
    const eng::Vec3 eye = tln::Stance::eye_point(tuning, bot.motion);
    const bool zombie = is_undead(bot);
    const float fdt = float(dt);

    // 1. Recovery.
    if (weapon) {
        brain.recoil = std::max(0.0f, brain.recoil - weapon->recoil.recover * fdt);
        brain.spread = std::max(0.0f, brain.spread - weapon->spread.recover * fdt);
    } else {
        brain.recoil = std::max(0.0f, brain.recoil - 10.0f * fdt);
    }

    // 2. Target scan: the nearest enemy seen; the unseen who fire may be heard.
    MatchPlayer* target = nullptr;
    float target_distance = 1e30f;
    for (auto& [id, other] : players) {
        if (id == bot.id || other.left || !other.alive || other.team == 3) continue;
        if (!is_enemy(bot, other)) continue;
        const float d = distance3(bot.position, other.position);
        const auto seen = bot.sight.find(id);
        if (seen != bot.sight.end() && seen->second > now) {
            if (d < target_distance) {
                target = &other;
                target_distance = d;
            }
        } else if (brain.level < bot_level_target && d < 3000.0f &&
                   now - other.fired_last_at < 0.2) {
            if (chance_per_mille(row.hearing * 60.0f, draw(brain))) {
                brain.search_at = other.position;
                brain.search_until = now + 4.0;
            }
        }
    }

    // 3. Engage the target, or remember where the lost one was.
    bool engaging = false;
    bool may_fire = false;
    if (target) {
        if (target->id != brain.target) {
            brain.target = target->id;
            brain.target_since = now;
            brain.fire_after = now + (0.75 + 0.5 * thousandths(brain)) * row.reaction;
            brain.aim_head = chance_per_mille(row.head_chance * 1000.0f, draw(brain)) ? 1 : 0;
            const float a = float(draw(brain) % 6283) / 1000.0f;
            brain.aim_offset = {row.aim_error * std::cos(a), 0.6f * row.aim_error * std::sin(a)};
        }
        engaging = true;
        may_fire = brain.level != bot_level_target;
    } else {
        if (brain.target != 0) {
            const MatchPlayer* lost = find_player(brain.target);
            if (lost && !lost->left && lost->alive) {
                brain.search_at = lost->position;
                brain.search_until = now + 6.0;
            }
        }
        brain.target = 0;
        target_distance = 1e30f;
    }

    // 4. Claws and skills of the undead.
    if (zombie && engaging) {
        if (target_distance < 170.0f && now >= brain.next_attack_at) {
            brain.next_attack_at = now + 0.9;
            bot.fired_last_at = now;
            apply_damage(bot, *target, 1, 2, bot.loadout.weapons[2], now, false, 0);
        }
        if (target_distance < 2500.0f) {
            const tln::HorrorClassInfo& info = tln::horror_class_info(bot.horror_class);
            if (draw(brain) % 90 == 0) {
                for (size_t slot = 0; slot < 5; ++slot) {
                    const uint8_t skill = info.skills[slot];
                    if (skill == 0 || skill == 5 || bot.skill_ready_at[slot] > now) continue;
                    eng::Vec3 d{target->position.x - bot.position.x,
                                target->position.y - bot.position.y,
                                target->position.z - bot.position.z};
                    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                    d = length < 1e-8f ? eng::Vec3{} : eng::Vec3{d.x / length, d.y / length,
                                                                  d.z / length};
                    use_skill(bot, skill, d, now);
                    break;
                }
            }
        }
    }

    // 5. Aim, and fire in bursts once the reaction time has passed.
    bool clear_shot = false;
    const float turn = row.turn_rate * fdt;
    if (engaging) {
        const float aim_height = brain.aim_head
                                     ? tln::Stance::height(tuning, uint8_t(target->input_flags))
                                     : 0.6f * tln::stance_height(tuning, uint8_t(target->input_flags));
        const eng::Vec3 aim = raised(target->position, aim_height);
        if (may_fire) clear_shot = map->world.ray_cast(eye, aim).fraction >= 0.999f;
        const float w = float(
            std::max(0.25, 1.0 - 0.75 * (now - brain.target_since) / row.error_decay));
        const float yaw_to = yaw_between(eye, aim);
        const float pitch_to =
            std::atan2(aim.y - eye.y, horizontal_distance(eye, aim)) * degrees_per_radian;
        brain.yaw = wrap(brain.yaw + std::clamp(wrap(yaw_to + w * brain.aim_offset[0] - brain.yaw),
                                                -turn, turn));
        brain.pitch = std::clamp(
            brain.pitch + std::clamp(pitch_to + w * brain.aim_offset[1] -
                                         row.recoil_compensation * brain.recoil - brain.pitch,
                                     -turn, turn),
            -89.0f, 89.0f);
        if (may_fire && now >= brain.fire_after) {
            const float tolerance =
                std::max(1.0f, 1.5f * std::atan2(30.0f, target_distance) * degrees_per_radian);
            const bool aligned = clear_shot &&
                                 std::fabs(wrap(brain.yaw - yaw_to)) < tolerance &&
                                 std::fabs(brain.recoil + brain.pitch - pitch_to) < tolerance;
            if (brain.burst_until > now) {
                if (aligned) bot_fire(bot, now);
            } else if (brain.burst_until != 0) {
                brain.next_burst_at = now + (0.6 + 0.8 * thousandths(brain)) * row.burst_pause;
                brain.burst_until = 0;
            } else if (now >= brain.next_burst_at && aligned) {
                brain.burst_until = now + (0.6 + 0.8 * thousandths(brain)) * row.burst_length;
                bot_fire(bot, now);
            }
        }
    }

    // 6. Path: search again when due, then steer along it.
    tln::MoveInput input;
    input.yaw = brain.yaw;
    input.pitch = brain.pitch;
    bool following = false;
    const tln::NavGrid& grid = map->nav;
    if (!grid.cells.empty() && !brain.stand_still) {
        tln::PathFollower& follower = brain.follower;
        if (follower.next >= follower.path.size())
            brain.replan_at = std::min(brain.replan_at, now + 0.4);
        if (now >= brain.replan_at) {
            const int32_t goal = choose_bot_goal(bot, now);
            const int32_t start = grid.cell_at(bot.motion.pos);
            std::vector<int32_t> path;
            if (goal >= 0 && start >= 0 && goal != start && bot_can_reach(start, goal))
                grid.find_path(start, goal, path);
            follower.set_path(std::move(path));
            brain.goal = goal;
            const bool on_path = follower.next < follower.path.size();
            brain.replan_at = now + (on_path ? 6.0 : 2.5) + double(draw(brain) % 2000) / 1000.0;
        }
        following = follower.steer(grid, map->world, tuning, bot.motion, input, false);
        if (brain.level == bot_level_target) input.buttons |= tln::move_walk;
    }

    // 7. Hold the use key at an objective the mode wants used.
    eng::Vec3 objective;
    bool use = false;
    if (!may_fire && bot_objective(bot, objective, use) && use) {
        input.move[0] = input.move[1] = 0;
        if (!(bot.action_flags & tln::proto::key_use)) bot.use_held_since = now;
        bot.action_flags |= tln::proto::key_use;
        following = false;
    } else {
        bot.action_flags &= uint16_t(~tln::proto::key_use);
        bot.use_held_since = 0;
    }

    // 8. Facing and fighting moves.
    if (zombie && engaging && target_distance < 2000.0f) {
        brain.yaw = turn_toward(brain.yaw, yaw_between(bot.position, target->position), turn);
        input.move[0] = 1;
        input.move[1] = 0;
        following = true;
    } else if (target_distance < 2500.0f && clear_shot) {
        if (now >= brain.strafe_until) {
            brain.strafe_dir = (draw(brain) & 1) ? -1 : 1;
            brain.strafe_until = now + 0.4 + double(draw(brain) % 800) / 1000.0;
        }
        input.move[0] = 0;
        input.move[1] = float(brain.strafe_dir);
        input.buttons &= uint16_t(~tln::move_crouch);
    } else if (engaging) {
        // A target far off or behind cover: keep the aim, walk on. A Target
        // level bot never fires but keeps turning to whom it sees, at its
        // own rate, instead of looking around.
    } else {
        float wanted = brain.yaw + 40.0f * fdt;
        if (now < brain.search_until && !following)
            wanted = yaw_between(bot.position, brain.search_at);
        else if (following)
            wanted = brain.follower.desired_yaw;
        const float slow = row.turn_rate * 0.5f * fdt;
        brain.yaw = turn_toward(brain.yaw, wanted, slow);
        brain.pitch = wrap(brain.pitch + std::clamp(-brain.pitch, -slow, slow));
    }
    input.yaw = brain.yaw;
    input.pitch = brain.pitch;

    // 9. Stuck check: strikes back the bot off, the fifth sends it wandering.
    if (!following || engaging) {
        brain.stuck_pos = bot.motion.pos;
        brain.stuck_since = now;
    } else if (distance3(bot.motion.pos, brain.stuck_pos) > 60.0f) {
        brain.stuck_pos = bot.motion.pos;
        brain.stuck_since = now;
        brain.stuck_count = 0;
    } else if (now - brain.stuck_since > 1.5) {
        brain.stuck_since = now;
        const int32_t c = brain.stuck_count;
        brain.stuck_count = c + 1;
        if (c < 4) {
            brain.follower.start_backoff(c % 2 == 0);
        } else {
            brain.stuck_count = 0;
            brain.wander_until = now + 12.0;
        }
        brain.replan_at = 0;
    }

    // 10. Self-test mode: sway from side to side, crouched in mode 1.
    if (brain.test_mode != 0) {
        input.move[0] = 0;
        input.move[1] = std::fmod(now, 2.0) < 1.0 ? 1.0f : -1.0f;
        input.buttons = brain.test_mode == 1 ? tln::move_crouch : 0;
    }

    // 11. Speed factor.
    float speed = 1;
    if (zombie) {
        speed = tln::horror_class_info(bot.horror_class).speed *
                (bot.speed_until > now ? 1.5f : 1.0f);
    } else {
        const tln::ForceInfo* force = tln::force_by_id(bot.force);
        speed = (weapon ? weapon->move_speed : 0.95f) * (force ? force->speed : 1.0f);
    }

    // 12. Move the body with the players' own rules.
    tln::Movement::step(bot.motion, input, tuning, map->world, fdt, speed);

    // 13. Publish as a human's Input would.
    bot.position = bot.motion.pos;
    bot.velocity = bot.motion.vel;
    bot.yaw = brain.yaw;
    bot.pitch = brain.pitch;
    bot.held = 0;
    uint16_t flags = tln::proto::soldier_alive;
    if (bot.motion.crouching) flags |= tln::proto::soldier_crouched;
    if (bot.motion.on_ground) flags |= tln::proto::soldier_on_ground;
    if (bot.motion.on_ladder) flags |= tln::proto::soldier_on_ladder;
    if (input.buttons & tln::move_walk) flags |= tln::proto::soldier_walking;
    if (now - bot.fired_last_at < 0.15) flags |= tln::proto::soldier_fired;
    if (brain.reload_until > now) flags |= tln::proto::soldier_reloading;
    bot.input_flags = flags;
    bot.last_input_at = now;
    track_fall(bot, now);
}

// [SECTION] Goal choice

bool Match::bot_can_reach(int32_t from, int32_t to)
{
    if (!map) return false;
    if (bot_reach_map != map) {
        bot_reach.build(map->nav);
        bot_reach_map = map;
    }
    return bot_reach.reaches(from, to);
}

int32_t Match::choose_bot_goal(MatchPlayer& bot, double now)
{
    if (!bot.brain || !map) return -1;
    BotBrain& brain = *bot.brain;
    const tln::NavGrid& grid = map->nav;
    const eng::Vec3 at = bot.motion.pos;
    const int32_t here = grid.cell_at(at);
    if (here < 0) return -1;
    const int32_t region = grid.cells[size_t(here)].region;
    auto in_region = [&](int32_t cell) {
        return cell >= 0 && grid.cells[size_t(cell)].region == region;
    };

    if (brain.wander_until > now || brain.level == bot_level_target)
        return grid.random_cell(brain.rng, here);

    eng::Vec3 objective;
    bool use = false;
    if (bot_objective(bot, objective, use)) {
        const bool pursued = horizontal_distance(at, objective) < 200.0f || (draw(brain) & 3) != 0;
        if (pursued) {
            if (distance3(objective, brain.objective_at) <= 60.0f && brain.objective_cell >= 0)
                return brain.objective_cell;
            brain.objective_at = objective;
            brain.objective_cell = -1;
            // Within the grid a search succeeds exactly when the cell can be
            // reached, so the reach test stands for the search.
            for (int32_t cell : grid.cells_within(objective, region, 16, 400.0f, 250.0f)) {
                if (cell == here || bot_can_reach(here, cell)) {
                    brain.objective_cell = cell;
                    return cell;
                }
            }
        }
    }

    if (is_undead(bot)) {
        const MatchPlayer* nearest = nullptr;
        float best = 0;
        for (const auto& [id, other] : players) {
            if (id == bot.id || other.left || !other.alive || !is_enemy(bot, other)) continue;
            const float d = distance3(at, other.position);
            if (!nearest || d < best) {
                nearest = &other;
                best = d;
            }
        }
        if (nearest) {
            const int32_t cell = grid.cell_at(raised(nearest->position, 20.0f));
            if (cell >= 0) return cell;
        }
    }

    if (brain.search_until > now) {
        const int32_t cell = grid.cell_at(brain.search_at);
        if (cell >= 0) return cell;
    }

    std::vector<const cv::MapSpawn*> spawns;
    const uint8_t kind = bot.team == 0 ? 1 : 0;
    for (const cv::MapSpawn& s : map->spawns)
        if (!mode_info.teams || s.team == kind) spawns.push_back(&s);
    if (spawns.empty()) return grid.random_cell(brain.rng, here);
    const cv::MapSpawn& pick = *spawns[draw(brain) % spawns.size()];
    const int32_t cell = grid.cell_at(raised(pick.position, 20.0f));
    if (in_region(cell)) return cell;
    return grid.random_cell(brain.rng, here);
}

} // namespace tlns
