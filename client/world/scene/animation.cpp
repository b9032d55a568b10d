// [SECTION] Motion tables
// [SECTION] Legs
// [SECTION] Upper body
// [SECTION] Posing
#include "client/world/scene/animation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "client/app.h"
#include "game/proto/match.h"
#include "game/rules/weapons.h"

namespace tln {

// [SECTION] Motion tables

namespace {

// A row lets one weapon borrow another's motions: "jungle_machete" takes and waits with
// "shark_m10" but swings with its own strike, "u_01_shoot_jungle_machete". The size has to follow
// the rows, since a spare element would hold null pointers and melee_row would compare the key
// with a null string.
constexpr std::array<MeleeMotion, 11> melee_table = {{
    {"ax_hatchet", "ax_hatchet", "ax_hatchet"},
    {"shovel", "ax_hatchet", "ax_hatchet"},
    {"flintlock_sword_m", "ax_hatchet", "ax_hatchet"},
    {"flintlock_sword_p", "ax_hatchet", "ax_hatchet"},
    {"dragon_claw", "claw", "claw"},
    {"large_scissors", "scissors", "scissors"},
    {"shark_m10", "shark_m10", "shark_m10"},
    {"anniv_knife_a", "shark_m10", "shark_m10"},
    {"anniv_knife_b", "shark_m10", "shark_m10"},
    {"jungle_machete", "shark_m10", "jungle_machete"},
    {"machete", "shark_m10", "jungle_machete"},
}};

constexpr uint8_t melee_class = 6;
constexpr float still_speed = 20.0f; // cm/s: slower than this stands
// At 60 frames a second this is 9 degrees a frame, so a full turn from 0 to the 70 degree limit
// takes about 0.13 s.
constexpr float leg_turn_rate = 540.0f; // degrees per second
constexpr float leg_turn_limit = 70.0f;
// Bits of the soldier's ground_and_crouch: what the last frame saw.
constexpr uint16_t seen_grounded = 0x1;
constexpr uint16_t seen_crouched = 0x2;

bool is_melee(const WeaponInfo* weapon)
{
    return weapon && weapon->weapon_class == melee_class;
}

// The weapon's model key: the code stands for the model name, its name when
// the code is empty.
std::string_view weapon_model(const WeaponInfo& weapon)
{
    // The view points into the weapon's own strings, so it is good only as long as the record is.
    return weapon.code.empty() ? std::string_view(weapon.name) : std::string_view(weapon.code);
}

float wrap_degrees(float a) // into [-180, 180)
{
    // fmod keeps the sign of its input, so a negative remainder needs one more 360. 190 becomes
    // 370, then 10, then -170; -190 becomes -10, then 350, then 170.
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a - 180.0f;
}

// Motion lookups by names built into one reused buffer.
struct Lookup {
    // Both members are references: the finder and the buffer have to outlive the Lookup, and every
    // call overwrites the buffer.
    const MotionFinder& find;
    std::string& name;

    const cv::ModelAnimation* operator()(std::string_view prefix, std::string_view action,
                                         std::string_view suffix = {})
    {
        name.assign(prefix);
        name.append(action);
        name.append(suffix);
        return find(name);
    }
};

} // namespace

const MeleeMotion* melee_row(std::string_view key)
{
    // Exact match on the key. A melee weapon without a row gets null and falls back to the plain
    // take, wait and shoot motions.
    for (const MeleeMotion& row : melee_table)
        if (key == row.key) return &row;
    return nullptr;
}

std::span<const MeleeMotion> melee_motion_table()
{
    return melee_table;
}

std::string upper_group_prefix(const WeaponInfo* weapon)
{
    // Indexed by grip - 1, so grip 7 gives "04" and the prefix "u_04_". Melee weapons take "01"
    // whatever their grip; no weapon, or a grip outside 1..11, takes "05".
    static constexpr const char* groups[11] = {"02", "05", "06", "09", "10", "12",
                                               "04", "13", "01", "08", "11"};
    const char* group = "05";
    if (is_melee(weapon))
        group = "01";
    else if (weapon && weapon->grip >= 1 && weapon->grip <= 11)
        group = groups[weapon->grip - 1];
    return std::string("u_") + group + "_";
}

namespace {

// [SECTION] Legs

struct LegChoice {
    // Points at a string literal, so choosing a motion copies nothing. The defaults stand as they
    // are for a soldier who is still on a ladder.
    const char* name = "l_us";
    float rate = 1.0f;
    bool loop = true;
    bool direct = false; // time set, not advanced
    float time = 0.0f;
};

// Turns the legs toward the direction of travel and tells whether he moves
// backwards.
bool turn_legs(GameWorld::Soldier& s, float speed, float dt)
{
    // Stays 0 when he is still, in the air or on a ladder, so the legs swing back in line with his
    // aim.
    float target = 0.0f;
    bool backwards = false;
    const bool grounded = (s.flags & proto::soldier_on_ground) != 0;
    const bool ladder = (s.flags & proto::soldier_on_ladder) != 0;
    if (speed > still_speed && grounded && !ladder) {
        // The angle from his aim to his heading; adding 180 before the fmod and taking it off
        // after wraps it into [-180, 180). Aiming at 350 and heading 10 gives -160, then 200, then
        // 20.
        float a = std::atan2(s.velocity.x, s.velocity.z) * 57.29578f - s.yaw + 180.0f;
        a = std::fmod(a, 360.0f);
        if (a < 0.0f) a += 360.0f;
        a -= 180.0f;
        // The limit lies past 90, so a pure sidestep still counts as forwards and is held to 70.
        // Beyond 100 the legs face the opposite way and the motion is reversed: heading 150 off
        // his aim gives wrap_degrees(330) = -30.
        if (std::fabs(a) > 100.0f) {
            backwards = true;
            a = wrap_degrees(a + 180.0f);
        }
        target = std::clamp(a, -leg_turn_limit, leg_turn_limit);
    }
    const float step = leg_turn_rate * std::max(dt, 0.0f);
    const float delta = target - s.leg_turn;
    // The last step lands exactly on the target; adding a full step there would make the legs
    // swing to and fro around it.
    s.leg_turn = std::fabs(delta) <= step ? target : s.leg_turn + std::copysign(step, delta);
    return backwards;
}

LegChoice choose_legs(const GameWorld::Soldier& s, float speed, bool backwards,
                      const MotionFinder& find, double now)
{
    LegChoice c;
    const bool crouched = (s.flags & proto::soldier_crouched) != 0;
    // The ladder is tested before the ground, so a soldier with both flags climbs. What passes
    // neither test is in the air.
    if (s.flags & proto::soldier_on_ladder) {
        const float vy = s.velocity.y;
        if (std::fabs(vy) > still_speed) {
            c.name = "l_uwf_01";
            // The motion plays at its own pace at 115 cm/s, and backwards on the way down: -230
            // gives a rate of -2.
            c.rate = std::fabs(vy) / 115.0f * (vy < 0.0f ? -1.0f : 1.0f);
        }
        return c;
    }
    if (s.flags & proto::soldier_on_ground) {
        if (speed <= still_speed) {
            // One motion serves both ways: forwards when he crouches, from its end when he rises.
            // With a length of 0.4 and 0.1 elapsed, the time is 0.1 going down and 0.3 coming up.
            const cv::ModelAnimation* down = find("l_ud");
            const float elapsed = float(now - s.crouch_changed_at);
            if (down && elapsed < down->length) {
                c.name = "l_ud";
                c.loop = false;
                c.direct = true;
                c.time = crouched ? elapsed : down->length - elapsed;
            } else {
                c.name = crouched ? "l_ds" : "l_us";
            }
            return c;
        }
        // A walking soldier keeps the walk motion however fast he moves, so the run branches need
        // the flag clear as well as 250 cm/s.
        const bool walking = (s.flags & proto::soldier_walking) != 0;
        if (crouched) {
            c.name = "l_dwf_01";
            // Each divisor is the speed at which its motion plays at rate 1, which keeps the steps
            // in pace with the ground: 160 cm/s crouched plays at double rate.
            c.rate = speed / 80.0f;
        } else if (backwards && speed >= 250.0f && !walking) {
            c.name = "l_urb_01";
            c.rate = speed / 285.0f;
        } else if (speed < 250.0f || walking) {
            c.name = "l_uwf_01";
            c.rate = speed / 115.0f;
        } else {
            c.name = "l_urf_01";
            c.rate = speed / 385.0f;
        }
        // Walking and crouching have no motion of their own for going backwards, so they play in
        // reverse; the backwards run has one and keeps its positive rate. The names are compared
        // as string_view because == on two char pointers compares addresses.
        if (backwards && (c.name == std::string_view("l_uwf_01") ||
                          c.name == std::string_view("l_dwf_01")))
            c.rate = -c.rate;
        return c;
    }
    // In the air: the take-off, then the fall.
    const float e = float(now - s.jump_at);
    const cv::ModelAnimation* rise = find("l_uj_00");
    c.loop = false;
    c.direct = true;
    if (rise && e < rise->length) {
        c.name = "l_uj_00";
        c.time = e;
    } else {
        c.name = "l_uj_01";
        // The fall continues where the take-off ended: 0.5 s after the jump with a 0.3 s take-off
        // is 0.2 s into the fall. Without a take-off motion it starts at the jump itself.
        c.time = e - (rise ? rise->length : 0.0f);
    }
    return c;
}

// [SECTION] Upper body

struct UpperChoice {
    // Owns its text, unlike LegChoice, because the name is put together from the prefix and an
    // action.
    std::string name;
    float rate = 1.0f;
    bool loop = true;
};

// The first of the actions whose motion exists, with its motion; null when
// none does.
const char* first_existing(Lookup& look, const std::string& prefix,
                           std::initializer_list<const char*> actions,
                           const cv::ModelAnimation** motion)
{
    // The order of the list is the preference. Each try is stored through `motion`, so that ends
    // null when no action has one.
    for (const char* action : actions)
        if ((*motion = look(prefix, action))) return action;
    return nullptr;
}

// Picks by priority: reloading, taking the weapon out, a running melee swing, firing or its stop
// motion, and last the wait motion. It writes all three fields of `out` on every path, so the
// caller may pass in the last result.
void choose_upper(const GameWorld::Soldier& s, const WeaponInfo* weapon, const MotionFinder& find,
                  std::string& scratch, double now, UpperChoice& out)
{
    Lookup look{find, scratch};
    const std::string prefix = upper_group_prefix(weapon);
    // The 0.2 s floor keeps a weapon with a tiny draw time from skipping its take motion, and
    // keeps the divisor below away from 0.
    const float take_time = weapon ? std::max(weapon->draw, 0.2f) : 0.5f;
    const bool melee = is_melee(weapon);
    const MeleeMotion* row = melee ? melee_row(weapon_model(*weapon)) : nullptr;

    // The melee swing and its rate.
    std::string swing;
    // The swing is looked up before the action is chosen, because its length decides whether it is
    // still running.
    const cv::ModelAnimation* swing_motion = nullptr;
    float swing_rate = 1.0f;
    if (melee) {
        if (row && (swing_motion = look(prefix, "shoot_", row->strike))) {
            swing = std::string("shoot_") + row->strike;
        } else {
            // The parity of the shot count alternates between two swings; if the model lacks the
            // one due, the first that exists is used.
            const char* by_count = (s.shots_seen & 1) ? "shoot00" : "shoot01";
            if ((swing_motion = look(prefix, by_count)))
                swing = by_count;
            else if (const char* a =
                         first_existing(look, prefix, {"shoot00", "shoot", "shoot01"}, &swing_motion))
                swing = a;
        }
        if (swing_motion && !s.look_key.starts_with("undead:")) {
            // Long swings are sped up to their limit: 1 s and 0.59 s.
            const std::string_view name = swing;
            // A 1.5 s swing gets rate 1.5 and ends after 1 s, while one already shorter keeps rate
            // 1. Swings from a table row have other endings and keep rate 1 too.
            if (name.ends_with("shoot00"))
                swing_rate = std::max(1.0f, swing_motion->length / 1.0f);
            else if (name.ends_with("shoot01"))
                swing_rate = std::max(1.0f, swing_motion->length / 0.59f);
        }
    }

    const float since_shot = float(now - s.last_shot_at);
    const cv::ModelAnimation* motion = nullptr;
    // At most one of action and own_action names the motion. If both stay empty the wait motion is
    // used.
    const char* action = nullptr; // without the prefix
    std::string own_action;       // for actions built from a table row
    out.rate = 1.0f;
    out.loop = true;
    if (s.flags & proto::soldier_reloading) {
        action = first_existing(look, prefix, {"reload00", "reload"}, &motion);
        if (action) {
            out.loop = false;
            // Fits the motion to the weapon's reload time: a 3 s motion for a 2 s reload plays at
            // 1.5. Reload times of 0.1 s or less leave the rate at 1.
            if (weapon && weapon->reload > 0.1f) out.rate = motion->length / weapon->reload;
        }
    } else if (now - s.weapon_changed_at < take_time) {
        if (row && (motion = look(prefix, "take_", row->hold)))
            own_action = std::string("take_") + row->hold;
        else
            motion = look(prefix, action = "take");
        out.loop = false;
        // Fits the motion to the take time, so it ends as this branch stops being chosen.
        if (motion) out.rate = motion->length / take_time;
    } else if (swing_motion && since_shot < swing_motion->length / swing_rate) {
        own_action = swing;
        out.rate = swing_rate;
        out.loop = false;
    } else if (!melee) {
        // The 0.2 s after the last shot hold the firing motion through the gaps between shots,
        // when the flag may be down.
        if ((s.flags & proto::soldier_fired) || since_shot < 0.2f) {
            action = first_existing(look, prefix, {"shoot00", "shoot", "shoot01", "shoot_r"}, &motion);
            // Automatic weapons repeat the motion while firing goes on; the others play it once
            // per shot.
            out.loop = weapon && weapon->automatic;
        } else {
            action = first_existing(look, prefix, {"shoot00_stop", "shoot_stop", "shoot01_stop"},
                                    &motion);
            // The stop motion can start only once the 0.2 s above are over, so its own length is
            // counted from there. After that, action is cleared and he goes back to waiting.
            if (action && since_shot < motion->length + 0.2f)
                out.loop = false;
            else
                action = nullptr;
        }
    }
    if (action || !own_action.empty()) {
        out.name = prefix;
        out.name += action ? std::string_view(action) : std::string_view(own_action);
        return;
    }
    out.rate = 1.0f;
    // The row's own wait comes first, then the group's, then a fixed name that isn't checked here;
    // the caller copes with a motion it can't find.
    if (row && look(prefix, "wait_", row->hold))
        out.name = prefix + "wait_" + row->hold;
    else if (look(prefix, "wait"))
        out.name = prefix + "wait";
    else
        out.name = "u_04_wait";
}

// [SECTION] Posing

void finish_pose(const cv::Model& model, GameWorld::Soldier& s)
{
    // The skin matrices are built from the node matrices, so this order matters, and the pose has
    // to be final before the call.
    cv::Model::world_matrices(model, s.pose, s.node_matrices);
    cv::Model::skin_matrices(model, s.node_matrices, s.palette);
}

int node_named(const cv::Model& model, std::string_view name)
{
    return cv::Model::node_index(model, name.data(), name.size());
}

} // namespace

void animate_soldier_pose(GameWorld::Soldier& s, const WeaponInfo* weapon,
                          const MotionFinder& find, double now, float dt)
{
    thread_local std::vector<bool> upper_nodes;
    thread_local std::vector<bool> leg_nodes;
    thread_local std::string scratch;
    const cv::Model& model = *s.model;

    // Bookkeeping of the changes the motions start from.
    const bool crouched = (s.flags & proto::soldier_crouched) != 0;
    // A ladder counts as ground, so stepping from the floor onto one isn't taken for a jump.
    const bool grounded = (s.flags & (proto::soldier_on_ground | proto::soldier_on_ladder)) != 0;
    const bool was_grounded = (s.ground_and_crouch & seen_grounded) != 0;
    // Compared with the last frame's bits before they are overwritten below.
    if (crouched != ((s.ground_and_crouch & seen_crouched) != 0)) s.crouch_changed_at = now;
    // Leaving the ground counts as a jump only when he rises faster than 100 cm/s; walking off a
    // ledge leaves jump_at alone.
    if (!grounded && was_grounded && s.velocity.y > 100.0f) s.jump_at = now;
    s.ground_and_crouch = uint16_t((grounded ? seen_grounded : 0) | (crouched ? seen_crouched : 0));
    if (s.weapon != s.action_weapon) {
        // Going from or to empty hands starts no take motion, which also covers a soldier whose
        // weapon has only just become known.
        if (s.weapon != no_weapon && s.action_weapon != no_weapon) s.weapon_changed_at = now;
        s.action_weapon = s.weapon;
    }

    // Start from the bind pose each frame, so nothing is left over from the last one and a missing
    // motion still leaves a usable pose.
    cv::Model::bind_pose(model, s.pose);

    if (!s.alive) {
        // Empty means no motion has been picked for this death. It is picked once and kept while
        // he lies dead; the living path clears it for the next time.
        if (s.death_motion.empty()) {
            // Mixes time, death count and id, so soldiers who die in the same frame tend to fall
            // differently. The remainder picks one of 3 crouched or 7 standing motions, and
            // "a_ud_00" stands in for one the model lacks.
            const uint32_t h = uint32_t(uint64_t(int64_t(now * 7.0))) ^
                               (uint32_t(s.deaths) * 0x9E37u) ^ (s.id * 0x9E3779B1u);
            char name[16];
            if (crouched)
                std::snprintf(name, sizeof name, "a_dd_%02u", unsigned(h % 3));
            else
                std::snprintf(name, sizeof name, "a_ud_%02u", unsigned(h % 7));
            s.death_motion = find(name) ? name : "a_ud_00";
            s.death_started_at = now;
        }
        if (const cv::ModelAnimation* death = find(s.death_motion))
            cv::Model::pose(model, *death, float(now - s.death_started_at), false, s.pose);
        finish_pose(model, s);
        return;
    }
    s.death_motion.clear();

    const float speed = std::hypot(s.velocity.x, s.velocity.z);
    // Runs before choose_legs, which needs to know whether he goes backwards.
    const bool backwards = turn_legs(s, speed, dt);

    const LegChoice legs = choose_legs(s, speed, backwards, find, now);
    const cv::ModelAnimation* leg_motion = find(legs.name);
    if (s.leg_motion != legs.name) {
        s.leg_motion = legs.name;
        // A motion played in reverse starts from its end; from 0 its time would be negative at
        // once.
        s.leg_time = legs.rate < 0.0f && leg_motion ? leg_motion->length : 0.0f;
    }
    if (legs.direct)
        s.leg_time = std::max(legs.time, 0.0f);
    else
        s.leg_time += legs.rate * dt;

    thread_local UpperChoice upper;
    choose_upper(s, weapon, find, scratch, now, upper);
    // A new shot often picks the same motion as the last, and the name alone wouldn't restart it.
    // A burst that starts in this frame does, except for looping and stop motions.
    const bool restart = !upper.loop && upper.name.find("shoot") != std::string::npos &&
                         upper.name.find("stop") == std::string::npos && s.burst_started_at >= now;
    if (s.upper_motion != upper.name || restart) {
        s.upper_motion = upper.name;
        s.upper_time = 0.0f;
    }
    s.upper_time += dt * upper.rate;

    // Splits the skeleton into two node sets, so the leg and upper-body motions are each laid on
    // their own half without overwriting the other.
    cv::split_upper_body(model, upper_nodes, leg_nodes);
    if (leg_motion)
        cv::Model::pose(model, *leg_motion, s.leg_time, legs.loop, s.pose, &leg_nodes);
    if (const cv::ModelAnimation* motion = find(s.upper_motion))
        cv::Model::pose(model, *motion, s.upper_time, upper.loop, s.pose, &upper_nodes);

    // The legs face the way he goes; the spine gives that back and carries
    // the aim pitch, so the chest still faces where he aims.
    const float turn = s.leg_turn;
    const float pitch = std::clamp(s.pitch, -60.0f, 60.0f);
    if (std::fabs(turn) > 0.01f)
        cv::Model::turn_node(model, s.pose, s.node_matrices, node_named(model, "Bip01"), turn, 0.0f);
    if (std::fabs(turn) > 0.01f || std::fabs(pitch) > 0.01f) {
        // The shares of the three spine nodes add up to -1 for the turn and 1 for the pitch. A leg
        // turn of 50 is given back as -20, -15 and -15; a pitch of 40 bends them by 12, 12 and 16.
        cv::Model::turn_node(model, s.pose, s.node_matrices, node_named(model, "Bip01 Spine"),
                             -0.4f * turn, 0.3f * pitch);
        cv::Model::turn_node(model, s.pose, s.node_matrices, node_named(model, "Bip01 Spine1"),
                             -0.3f * turn, 0.3f * pitch);
        cv::Model::turn_node(model, s.pose, s.node_matrices, node_named(model, "Bip01 Spine2"),
                             -0.3f * turn, 0.4f * pitch);
    }

    // Done after the motions and before finish_pose: earlier the motion would overwrite it, later
    // it would miss the node matrices and the palette. A model without that node is left as it is.
    if (s.mode_mark) {
        const int head = node_named(model, "Bip01 Head");
        if (head >= 0 && size_t(head) < s.pose.size())
            for (int i = 0; i < 12; ++i)
                s.pose[head].m[i] *= 1.8f;
    }
    finish_pose(model, s);
}

void GameWorld::animate_soldier(Soldier& entry, float dt)
{
    if (!entry.model) return;
    // Ties the lookups to this soldier's look, so the same motion name can lead to different
    // motions for different looks. It holds `entry` by reference and lives only for this call.
    const MotionFinder find = [this, &entry](std::string_view name) {
        return motion(name, entry.look_key);
    };
    animate_soldier_pose(entry, weapon_by_id(entry.weapon), find, app->frame_time, dt);
}

const cv::ModelAnimation* GameWorld::motion(std::string_view name, std::string_view look) const
{
    // One key buffer, so the frame's many lookups allocate nothing.
    thread_local std::string key;
    // Keys have the form name|look. The buffer has to be separate from the caller's, since `name`
    // may be a view into the scratch string that Lookup fills.
    key.assign(name);
    key += '|';
    key.append(look);
    const auto it = motions.find(key);
    // The map keeps ownership; the caller gets a plain pointer that is good while the entry stays
    // in it.
    return it == motions.end() ? nullptr : it->second.get();
}

} // namespace tln
