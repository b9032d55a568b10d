// [SECTION] Motion tables
// [SECTION] Legs
// [SECTION] Upper body
// [SECTION] Posing
#include "client/world/animation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "game/proto/match.h"
#include "game/rules/weapons.h"

namespace tln {

// [SECTION] Motion tables

namespace {

// Each row gives the key, then the hold name, then the strike name. A row may borrow another
// weapon's motions: "machete" is held as "shark_m10" but swings as "jungle_machete", so its swing
// is looked up as "shoot_jungle_machete". The array size is fixed at 11 and must change together
// with the rows.
constexpr std::array<MeleeMotions, 11> melee_table = {{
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
// At 60 frames a second this is 9 degrees a frame, so a full 70 degree turn takes 8 frames.
constexpr float leg_turn_rate = 540.0f; // degrees per second
constexpr float leg_turn_limit = 70.0f;

// A null weapon counts as not melee, so callers may dereference the weapon once this returns true.
bool is_melee(const WeaponInfo* weapon)
{
    return weapon && weapon->weapon_class == melee_class;
}

// The weapon's model key: the code stands for the model name, its name when
// the code is empty.
std::string_view weapon_model(const WeaponInfo& weapon)
{
    return weapon.code.empty() ? std::string_view(weapon.name) : std::string_view(weapon.code);
}

// The remainder keeps the sign of its input, so a negative one is lifted by 360 before shifting
// back. 190 becomes 370, then 10, then -170; 180 itself comes out as -180.
float wrap_degrees(float a) // into [-180, 180)
{
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a - 180.0f;
}

// Motion lookups by names built into one reused buffer.
struct Lookup {
    const MotionFinder& find;
    // Each lookup overwrites this buffer, so the view handed to find holds only until the next
    // lookup, and a prefix must never be a view into the buffer itself.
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

// The pointer goes into the constant table and so stays valid for the whole run. A melee weapon
// without a row gets null and falls back to the plain action names in choose_upper.
const MeleeMotions* melee_motions(std::string_view model)
{
    for (const MeleeMotions& row : melee_table)
        if (model == row.model) return &row;
    return nullptr;
}

std::span<const MeleeMotions> melee_motion_table()
{
    return melee_table;
}

// Melee is tested before the grip, so a melee weapon gets "u_01_" whatever its grip says.
// Otherwise grips 1 to 11 index the table from 0: grip 7 gives "u_04_". No weapon, or a grip
// outside that range, gives "u_05_".
std::string upper_group_prefix(const WeaponInfo* weapon)
{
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
    const char* name = "l_us";
    float rate = 1.0f;
    bool loop = true;
    // With direct set, time replaces the stored leg time outright and rate is ignored.
    bool direct = false; // time set, not advanced
    float time = 0.0f;
};

// Step 5's direction of travel: turns the leg turn toward its target and
// tells whether he moves backwards.
bool turn_legs(const SoldierMotionInput& in, SoldierAnimation& state, float speed, float dt)
{
    float target = 0.0f;
    bool backwards = false;
    const bool grounded = (in.flags & proto::soldier_on_ground) != 0;
    const bool ladder = (in.flags & proto::soldier_on_ladder) != 0;
    // Standing, climbing or being in the air leaves the target at 0, so the legs swing back under
    // the chest at the same limited rate.
    if (speed > still_speed && grounded && !ladder) {
        // Heading of travel minus the yaw he faces, wrapped into [-180, 180). Moving along +z
        // (heading 0) with yaw 90 gives -90, which the clamp below cuts to -70.
        float a = std::atan2(in.velocity.x, in.velocity.z) * 57.29578f - in.yaw + 180.0f;
        a = std::fmod(a, 360.0f);
        if (a < 0.0f) a += 360.0f;
        a -= 180.0f;
        // Past 100 degrees he steps backwards, with the legs turned to the opposite of his travel.
        // An angle of 150 becomes 330 and wraps to -30, so the legs turn only 30 degrees while the
        // motion runs in reverse.
        if (std::fabs(a) > 100.0f) {
            backwards = true;
            a = wrap_degrees(a + 180.0f);
        }
        target = std::clamp(a, -leg_turn_limit, leg_turn_limit);
    }
    // A negative frame time counts as 0, which keeps the step from turning the legs away from
    // their target.
    const float step = leg_turn_rate * std::max(dt, 0.0f);
    const float delta = target - state.leg_turn;
    // Within one step the turn lands exactly on the target, so it can't overshoot and jitter
    // around it.
    state.leg_turn = std::fabs(delta) <= step ? target : state.leg_turn + std::copysign(step, delta);
    return backwards;
}

// The ladder is tested before the ground, so a soldier with both flags climbs. The two stamps read
// here, crouch_at and jump_at, must already be updated for this frame.
LegChoice choose_legs(const SoldierMotionInput& in, const SoldierAnimation& state, float speed,
                      bool backwards, const MotionFinder& find, double now)
{
    LegChoice c;
    const bool crouched = (in.flags & proto::soldier_crouched) != 0;
    if (in.flags & proto::soldier_on_ladder) {
        const float vy = in.velocity.y;
        if (std::fabs(vy) > still_speed) {
            c.name = "l_uwf_01";
            // The sign follows the climb: -115 cm/s gives rate -1, the walk played backwards.
            // Slower than still_speed he keeps the default standing motion.
            c.rate = std::fabs(vy) / 115.0f * (vy < 0.0f ? -1.0f : 1.0f);
        }
        return c;
    }
    if (in.flags & proto::soldier_on_ground) {
        if (speed <= still_speed) {
            const cv::ModelAnimation* down = find("l_ud");
            // crouch_at is stamped both on crouching and on rising, so the one motion "l_ud"
            // serves both ways.
            const float elapsed = float(now - state.crouch_at);
            if (down && elapsed < down->length) {
                c.name = "l_ud";
                c.loop = false;
                c.direct = true;
                // Rising runs the crouch motion from its end. With a length of 0.3 s, 0.1 s after
                // standing up the time is 0.2.
                c.time = crouched ? elapsed : down->length - elapsed;
            } else {
                c.name = crouched ? "l_ds" : "l_us";
            }
            return c;
        }
        const bool walking = (in.flags & proto::soldier_walking) != 0;
        if (crouched) {
            c.name = "l_dwf_01";
            // The divisor is the ground speed at which the motion plays at its own pace, so the
            // feet keep up with the soldier: 40 cm/s gives rate 0.5. The other gaits use the same
            // scheme with their own divisors.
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
        // Only the two walking motions are reversed; "l_urb_01" is picked for running backwards
        // and keeps a positive rate. Comparing through string_view matters, since comparing the
        // bare pointers would compare addresses.
        if (backwards && (c.name == std::string_view("l_uwf_01") ||
                          c.name == std::string_view("l_dwf_01")))
            c.rate = -c.rate;
        return c;
    }
    // In the air: the take-off, then the fall.
    const float e = float(now - state.jump_at);
    const cv::ModelAnimation* rise = find("l_uj_00");
    c.loop = false;
    c.direct = true;
    if (rise && e < rise->length) {
        c.name = "l_uj_00";
        c.time = e;
    } else {
        c.name = "l_uj_01";
        // The fall starts where the rise ended: a rise of 0.4 s and e of 0.6 give 0.2. Without a
        // rise motion the fall starts at once.
        c.time = e - (rise ? rise->length : 0.0f);
    }
    return c;
}

// [SECTION] Upper body

struct UpperChoice {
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
    for (const char* action : actions)
        if ((*motion = look(prefix, action))) return action;
    return nullptr;
}

// Priority runs from reload to drawing the weapon, then the swing or the shot, and last the wait
// motion. The caller reuses `out` between soldiers, so name, rate and loop have to be set on every
// path.
void choose_upper(const SoldierMotionInput& in, const MotionFinder& find, std::string& scratch,
                  double now, double weapon_at, UpperChoice& out)
{
    Lookup look{find, scratch};
    const std::string prefix = upper_group_prefix(in.weapon_info);
    const WeaponInfo* weapon = in.weapon_info;
    // The floor of 0.2 s also keeps the division by take_time below from meeting zero.
    const float take_time = weapon ? std::max(weapon->draw, 0.2f) : 0.5f;
    const bool melee = is_melee(weapon);
    const MeleeMotions* row = melee ? melee_motions(weapon_model(*weapon)) : nullptr;

    // The melee swing and its rate.
    std::string swing;
    const cv::ModelAnimation* swing_motion = nullptr;
    float swing_rate = 1.0f;
    if (melee) {
        if (row && (swing_motion = look(prefix, "shoot_", row->strike))) {
            swing = std::string("shoot_") + row->strike;
        } else {
            // The count's parity alternates the two swings: odd counts take "shoot00", even ones
            // "shoot01". If the one due is missing, the first that exists is used for every swing.
            const char* by_count = (in.shots & 1) ? "shoot00" : "shoot01";
            if ((swing_motion = look(prefix, by_count)))
                swing = by_count;
            else if (const char* a =
                         first_existing(look, prefix, {"shoot00", "shoot", "shoot01"}, &swing_motion))
                swing = a;
        }
        // Long swings are sped up to fit 1 s or 0.59 s: a "shoot01" of 1.18 s runs at rate 2.
        // Shorter ones keep rate 1 and are never stretched, and so do strikes whose name has
        // neither ending.
        if (swing_motion && !in.undead) {
            const std::string_view s = swing;
            if (s.ends_with("shoot00"))
                swing_rate = std::max(1.0f, swing_motion->length / 1.0f);
            else if (s.ends_with("shoot01"))
                swing_rate = std::max(1.0f, swing_motion->length / 0.59f);
        }
    }

    const float since_shot = float(now - in.last_shot);
    const cv::ModelAnimation* motion = nullptr;
    // At most one of action and own_action supplies the name. Table names are joined at run time,
    // so they need a string that owns them.
    const char* action = nullptr; // without the prefix
    std::string own_action;       // for actions built from a table row
    out.rate = 1.0f;
    out.loop = true;
    if (in.flags & proto::soldier_reloading) {
        action = first_existing(look, prefix, {"reload00", "reload"}, &motion);
        if (action) {
            out.loop = false;
            // Fits the motion to the weapon's reload time: 3 s of motion over a 2 s reload gives
            // rate 1.5. The test against 0.1 keeps a tiny or zero reload time out of the division.
            if (weapon && weapon->reload > 0.1f) out.rate = motion->length / weapon->reload;
        }
    } else if (now - weapon_at < take_time) {
        if (row && (motion = look(prefix, "take_", row->hold)))
            own_action = std::string("take_") + row->hold;
        else
            motion = look(prefix, action = "take");
        out.loop = false;
        if (motion) out.rate = motion->length / take_time;
    } else if (swing_motion && since_shot < swing_motion->length / swing_rate) {
        own_action = swing;
        out.rate = swing_rate;
        out.loop = false;
    } else if (!melee) {
        // The 0.2 s window keeps the shot motion up between single shots, when the fired flag may
        // already be gone.
        if ((in.flags & proto::soldier_fired) || since_shot < 0.2f) {
            action = first_existing(look, prefix, {"shoot00", "shoot", "shoot01", "shoot_r"}, &motion);
            out.loop = weapon && weapon->automatic;
        } else {
            action = first_existing(look, prefix, {"shoot00_stop", "shoot_stop", "shoot01_stop"},
                                    &motion);
            // The stop motion begins once the 0.2 s shot window closes, hence the same 0.2 added
            // here: a 0.3 s motion lasts until 0.5 s after the last shot. After that action is
            // cleared and the wait motion takes over.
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
    // The weapon's own wait comes first, then the group's, and last "u_04_wait", which is used
    // without checking that it exists.
    if (row && look(prefix, "wait_", row->hold))
        out.name = prefix + "wait_" + row->hold;
    else if (look(prefix, "wait"))
        out.name = prefix + "wait";
    else
        out.name = "u_04_wait";
}

// [SECTION] Posing

void finish_pose(const cv::Model& model, SoldierPose& out)
{
    cv::Model::world_matrices(model, out.pose, out.world);
    cv::Model::skin_matrices(model, out.world, out.skin);
}

int node_named(const cv::Model& model, std::string_view name)
{
    return cv::Model::node_index(model, name.data(), name.size());
}

} // namespace

void animate_soldier_pose(const cv::Model& model, const SoldierMotionInput& in,
                          SoldierAnimation& state, SoldierPose& out, const MotionFinder& find,
                          double now, float dt)
{
    thread_local std::vector<bool> upper_nodes;
    thread_local std::vector<bool> leg_nodes;
    thread_local std::string scratch;

    // Bookkeeping of the changes the motions start from.
    const bool crouched = (in.flags & proto::soldier_crouched) != 0;
    // These stamps are taken before the alive test, so a dead soldier's changes are tracked too,
    // and before choose_legs and choose_upper, which measure time from them.
    if (crouched != state.was_crouched) {
        state.was_crouched = crouched;
        state.crouch_at = now;
    }
    const bool grounded = (in.flags & (proto::soldier_on_ground | proto::soldier_on_ladder)) != 0;
    // Only leaving the ground faster than 100 cm/s upward counts as a jump; a ladder counts as
    // ground here.
    if (!grounded && state.was_grounded && in.velocity.y > 100.0f) state.jump_at = now;
    state.was_grounded = grounded;
    if (in.weapon != state.weapon) {
        // The draw motion needs a change between two real weapons, so a soldier seen for the first
        // time does not draw.
        if (in.weapon != 0xFFFF && state.weapon != 0xFFFF) state.weapon_at = now;
        state.weapon = in.weapon;
    }

    // Laid down first so that a missing motion leaves its half of the body in the bind pose.
    cv::Model::bind_pose(model, out.pose);

    if (!in.alive) {
        // An empty name means no motion is chosen yet. It is chosen once per death and kept, as
        // the hash depends on time and would otherwise switch motions between frames.
        if (state.death_motion.empty()) {
            // The time goes through a signed integer first, because converting a negative double
            // straight to unsigned is undefined. Adding the id and death count spreads soldiers
            // who die together over different motions.
            const uint32_t h = uint32_t(uint64_t(int64_t(now * 7.0))) ^
                               (uint32_t(in.deaths) * 0x9E37u) ^ (in.id * 0x9E3779B1u);
            char name[16];
            if (crouched)
                std::snprintf(name, sizeof name, "a_dd_%02u", unsigned(h % 3));
            else
                std::snprintf(name, sizeof name, "a_ud_%02u", unsigned(h % 7));
            state.death_motion = find(name) ? name : "a_ud_00";
            state.death_at = now;
        }
        if (const cv::ModelAnimation* death = find(state.death_motion))
            cv::Model::pose(model, *death, float(now - state.death_at), false, out.pose);
        finish_pose(model, out);
        return;
    }
    // Clearing it on every living frame lets the next death choose again.
    state.death_motion.clear();

    const float speed = std::hypot(in.velocity.x, in.velocity.z);
    const bool backwards = turn_legs(in, state, speed, dt);

    const LegChoice legs = choose_legs(in, state, speed, backwards, find, now);
    const cv::ModelAnimation* leg_motion = find(legs.name);
    if (state.leg_motion != legs.name) {
        state.leg_motion = legs.name;
        // A reversed motion starts from its end; from 0 it would run straight into negative time.
        state.leg_time = legs.rate < 0.0f && leg_motion ? leg_motion->length : 0.0f;
    }
    if (legs.direct)
        state.leg_time = std::max(legs.time, 0.0f);
    else
        state.leg_time += legs.rate * dt;

    thread_local UpperChoice upper;
    choose_upper(in, find, scratch, now, state.weapon_at, upper);
    // A one-shot motion followed by itself keeps its name, so the name test alone would not replay
    // it. burst_start reaches now only in the frame that begins a burst. "stop" is excluded
    // because "shoot_stop" contains "shoot" too.
    const bool restart = !upper.loop && upper.name.find("shoot") != std::string::npos &&
                         upper.name.find("stop") == std::string::npos && in.burst_start >= now;
    if (state.upper_motion != upper.name || restart) {
        state.upper_motion = upper.name;
        state.upper_time = 0.0f;
    }
    state.upper_time += dt * upper.rate;

    cv::split_upper_body(model, upper_nodes, leg_nodes);
    if (leg_motion)
        cv::Model::pose(model, *leg_motion, state.leg_time, legs.loop, out.pose, &leg_nodes);
    if (const cv::ModelAnimation* motion = find(state.upper_motion))
        cv::Model::pose(model, *motion, state.upper_time, upper.loop, out.pose, &upper_nodes);

    // The legs face the way he goes; the spine gives that back and carries
    // the aim pitch, so the chest still faces where he aims.
    const float turn = state.leg_turn;
    const float pitch = std::clamp(in.pitch, -60.0f, 60.0f);
    if (std::fabs(turn) > 0.01f)
        cv::Model::turn_node(model, out.pose, out.world, node_named(model, "Bip01"), turn, 0.0f);
    // The spine shares add up to -1 of the turn and 1 of the pitch. A turn of 50 is undone by -20,
    // -15 and -15, and a pitch of 40 is bent in as 12, 12 and 16. Changing one share means
    // rebalancing the others, or the chest drifts off the aim.
    if (std::fabs(turn) > 0.01f || std::fabs(pitch) > 0.01f) {
        cv::Model::turn_node(model, out.pose, out.world, node_named(model, "Bip01 Spine"),
                             -0.4f * turn, 0.3f * pitch);
        cv::Model::turn_node(model, out.pose, out.world, node_named(model, "Bip01 Spine1"),
                             -0.3f * turn, 0.3f * pitch);
        cv::Model::turn_node(model, out.pose, out.world, node_named(model, "Bip01 Spine2"),
                             -0.3f * turn, 0.4f * pitch);
    }

    if (in.captain) {
        const int head = node_named(model, "Bip01 Head");
        // The sign is tested before the cast, since a negative index would turn into a huge
        // size_t.
        if (head >= 0 && size_t(head) < out.pose.size())
            for (int i = 0; i < 12; ++i)
                out.pose[head].m[i] *= 1.8f;
    }
    // Turning the nodes and scaling the head edit the local pose, so the world and skin matrices
    // are built after them.
    finish_pose(model, out);
}

} // namespace tln
