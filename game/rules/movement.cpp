// [SECTION] Vector helpers
// [SECTION] Stance
// [SECTION] The body and its sweeps
// [SECTION] Slide moves
// [SECTION] One movement step
// [SECTION] Ground, steps and falls
// [SECTION] Shots, walls and cannons
#include "game/rules/movement.h"

#include <algorithm>
#include <cmath>

namespace tln {

using eng::Vec3;

// [SECTION] Vector helpers ---------------------------------------------------

namespace {

constexpr float deg_to_rad = 0.017453292f;
constexpr int ladder_layer = 10;

inline Vec3 add(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 sub(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 mul(Vec3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a)
{
    return std::sqrt(dot(a, a));
}
inline float horizontal_length(Vec3 a)
{
    return std::sqrt(a.x * a.x + a.z * a.z);
}
inline Vec3 raised(Vec3 a, float dy)
{
    return {a.x, a.y + dy, a.z};
}
inline bool finite(float v)
{
    return std::isfinite(v);
}
inline bool finite(Vec3 v)
{
    return finite(v.x) && finite(v.y) && finite(v.z);
}
inline float finite_or_zero(float v)
{
    return finite(v) ? v : 0.0f;
}

// The horizontal part of a normal, made unit; zero when it has none.
inline Vec3 horizontal_unit(Vec3 n)
{
    const float len = horizontal_length(n);
    // Written as a negated comparison so that a NaN length also yields the zero vector.
    if (!(len > 1e-6f)) return {0, 0, 0};
    return {n.x / len, 0.0f, n.z / len};
}

// Stops exactly at the target instead of passing it, whatever the amount, so a blend cannot
// oscillate around 0 or 1.
inline float move_toward(float value, float target, float amount)
{
    if (value < target) return std::min(target, value + amount);
    return std::max(target, value - amount);
}

} // namespace

// [SECTION] Stance -----------------------------------------------------------

float stance_height(const MoveTuning& t, uint8_t stance)
{
    // Works from the stance bits alone: crouched in the air means tucked. body_height decides by
    // the tucked flag instead, which can lag behind on_ground when there is no room to change.
    if (!(stance & stance_crouched)) return t.stand_height;
    return (stance & stance_on_ground) ? t.crouch_height : t.tuck_height;
}

float Stance::height(const MoveTuning& t, uint8_t stance)
{
    // This is the height of the eye above the feet, not of the body. In the air it sinks by as
    // much as the body shortens from crouched to tucked.
    if (!(stance & stance_crouched)) return t.stand_eye;
    const float eye = t.crouch_eye;
    return (stance & stance_on_ground) ? eye : eye - (t.crouch_height - t.tuck_height);
}

EyeOffset Stance::eye_offset(const MoveTuning& t, float crouch, float tuck)
{
    // Non-finite blends count as 0, which is the standing eye. A crouch of 0.5 with no tuck puts
    // the eye halfway between stand_eye and crouch_eye; the tuck part is then taken off on top.
    crouch = std::clamp(finite_or_zero(crouch), 0.0f, 1.0f);
    tuck = std::clamp(finite_or_zero(tuck), 0.0f, 1.0f);
    EyeOffset out;
    out.lowering = tuck * (t.crouch_height - t.tuck_height);
    out.height = t.stand_eye + crouch * (t.crouch_eye - t.stand_eye) - out.lowering;
    return out;
}

Vec3 Stance::eye_point(const MoveTuning& t, const MoveState& s)
{
    return raised(s.pos, eye_offset(t, s.crouch_blend, s.tuck_blend).height);
}

// [SECTION] The body and its sweeps -------------------------------------------

namespace {

// The body box of one height; the tree's queries take its centre.
struct Body {
    // Both references are borrowed, so a Body must not outlive the tree or the tuning. It has a
    // fixed height: build a new one after the stance changes.
    const eng::CollisionTree& tree;
    const MoveTuning& tuning;
    float height;

    Vec3 half() const { return {tuning.radius, height * 0.5f, tuning.radius}; }
    Vec3 centre(Vec3 feet) const { return raised(feet, height * 0.5f); }
    bool free_at(Vec3 feet) const { return !tree.overlap(centre(feet), half()); }

    struct Sweep {
        float fraction;
        Vec3 feet; // where the body stopped
        Vec3 normal;
        bool started_inside;
        bool hit() const { return fraction < 1.0f; }
    };

    // Takes and returns feet positions. The tree works on box centres, so half the height is added
    // on the way in and taken off again on the way out.
    Sweep sweep(Vec3 feet, Vec3 move) const
    {
        const Vec3 from = centre(feet);
        const eng::CollisionHit h = tree.sweep(from, add(from, move), half());
        return {h.fraction, raised(h.point, -height * 0.5f), h.normal, h.started_inside};
    }
};

float body_height(const MoveTuning& t, const MoveState& s)
{
    if (!s.crouching) return t.stand_height;
    return s.tucked ? t.tuck_height : t.crouch_height;
}

// [SECTION] Slide moves --------------------------------------------------------

constexpr int slide_passes = 4;
constexpr int slide_planes = 5;

inline void zero_small(Vec3& v)
{
    if (std::fabs(v.x) < 0.01f) v.x = 0;
    if (std::fabs(v.y) < 0.01f) v.y = 0;
    if (std::fabs(v.z) < 0.01f) v.z = 0;
}

// v clipped against one touched plane; a wall too steep to stand on must not
// lift the soldier, so it clips against its horizontal normal instead.
Vec3 clip(Vec3 v, Vec3 n, float walkable)
{
    // Example: with walkable 0.7, running at (-10, 0, 0) into the normal (0.8, 0.6, 0) first gives
    // (-3.6, 4.8, 0). That would climb a slope too steep to stand on, so the clip is redone
    // against (1, 0, 0) and leaves zero.
    Vec3 out = sub(v, mul(n, dot(v, n)));
    if (n.y > 0.0f && n.y < walkable && out.y > std::max(0.0f, v.y)) {
        const Vec3 h = horizontal_unit(n);
        out = sub(v, mul(h, dot(v, h)));
    }
    zero_small(out);
    return out;
}

// Moves the body along vel for dt, bending vel along whatever it touches, in at most slide_passes
// sweeps. Both pos and vel are updated in place, and vel comes back as what is left after the
// contacts.
void slide_move(const Body& body, Vec3& pos, Vec3& vel, float dt)
{
    const Vec3 start_vel = vel;
    Vec3 planes[slide_planes];
    int count = 0;
    float remaining = 1.0f;
    for (int pass = 0; pass < slide_passes; ++pass) {
        if (dot(vel, vel) < 1e-6f) return;
        const Body::Sweep s = body.sweep(pos, mul(vel, dt * remaining));
        if (s.started_inside) {
            // Inside solid matter a sweep gives no usable direction, so the position stays and
            // only upward speed survives.
            vel = {0.0f, std::max(0.0f, vel.y), 0.0f};
            return;
        }
        if (s.fraction > 0.0f) {
            pos = s.feet;
            if (!s.hit()) return;
            // The body has moved away from the planes touched before, so only the new one still
            // constrains it. Without progress the planes pile up instead, because all of them
            // touch at the same spot.
            count = 0;
            planes[count++] = s.normal;
        } else {
            if (count == slide_planes) {
                vel = {0, 0, 0};
                return;
            }
            planes[count++] = s.normal;
        }
        // Each pass spends part of what the earlier ones left: stopping at 0.25 leaves 0.75 of the
        // time, and stopping halfway through that leaves 0.375.
        remaining *= 1.0f - s.fraction;

        const Vec3 before = vel;
        for (int i = 0; i < count; ++i)
            vel = clip(vel, planes[i], body.tuning.walkable);
        // Clipping against a later plane can turn the velocity back into an earlier one, so every
        // plane is checked again once all the clips are done.
        bool runs_into = false;
        for (int i = 0; i < count; ++i)
            if (dot(vel, planes[i]) < -1e-4f) runs_into = true;
        if (runs_into) {
            if (count != 2) {
                vel = {0, 0, 0};
                return;
            }
            // Two planes that cannot both be satisfied by clipping leave one free direction, the
            // line where they meet. The velocity from before the clips is projected onto it, as
            // the clipped one has already lost speed. Parallel planes have no such line and stop
            // the move.
            Vec3 crease = cross(planes[0], planes[1]);
            const float len = length(crease);
            if (!(len > 1e-6f)) {
                vel = {0, 0, 0};
                return;
            }
            crease = mul(crease, 1.0f / len);
            vel = mul(crease, dot(crease, before));
            zero_small(vel);
        }
        // A move that ends up heading against its starting direction is stopped, which keeps the
        // body from jittering back and forth in a corner.
        if (dot(vel, start_vel) < 0.0f) {
            vel = {0, 0, 0};
            return;
        }
    }
}

// On the ground a step up is tried beside the plain move, and whichever gets
// further across wins.
void step_slide_move(const Body& body, Vec3& pos, Vec3& vel, float dt)
{
    const Vec3 start = pos;
    const Vec3 start_vel = vel;
    slide_move(body, pos, vel, dt);

    const float step = body.tuning.step_height;
    // The second attempt begins again from the original position and velocity: up, across, then
    // down. Under a low ceiling the rise is shorter than step_height, so the way down is measured
    // from climbed, plus 2 units to reach the floor.
    const Body::Sweep up = body.sweep(start, {0.0f, step, 0.0f});
    if (up.started_inside) return;
    Vec3 stepped = up.feet;
    const float climbed = stepped.y - start.y;
    Vec3 stepped_vel = start_vel;
    slide_move(body, stepped, stepped_vel, dt);
    const Body::Sweep down = body.sweep(stepped, {0.0f, -(climbed + 2.0f), 0.0f});
    // The raised path counts only if it ends on ground that can be stood on; otherwise the plain
    // move's result, already in pos and vel, stands.
    if (!down.hit() || down.normal.y < body.tuning.walkable) return;
    stepped = down.feet;

    auto across2 = [&](Vec3 p) {
        const float dx = p.x - start.x, dz = p.z - start.z;
        return dx * dx + dz * dz;
    };
    // Squared distances are compared, and the margin makes a tie go to the plain move. The
    // vertical speed is kept from the plain move so that stepping up does not launch the soldier.
    if (across2(stepped) > across2(pos) + 0.01f) {
        pos = stepped;
        vel = {stepped_vel.x, vel.y, stepped_vel.z};
    }
}

// [SECTION] One movement step ---------------------------------------------------

void unstick(const Body& body, Vec3& pos)
{
    if (body.free_at(pos)) return;
    // Tries growing rises and takes the first that is free. If even 32 units do not help, the
    // position stays as it was.
    for (float rise : {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 24.0f, 32.0f}) {
        if (body.free_at(raised(pos, rise))) {
            pos.y += rise;
            return;
        }
    }
}

// Changes stance only where the new box fits, and uses on_ground and on_ladder as the previous
// step left them. It must run before the step's Body is built, since both the feet and the height
// may change here.
void crouch(MoveState& s, bool held, const MoveTuning& t, const eng::CollisionTree& tree)
{
    const Body standing{tree, t, t.stand_height};
    const Body crouched{tree, t, t.crouch_height};
    const Body tucked{tree, t, t.tuck_height};
    if (held && !s.crouching) {
        if (s.on_ground) {
            s.crouching = 1;
        } else {
            // In the air the legs come up and the head stays where it was.
            const float lift = t.stand_height - t.tuck_height;
            // Without room above, the feet stay where they are but the tuck still happens. The
            // blends jump to 1 because the feet moved at once; easing them would make the eye bob.
            if (tucked.free_at(raised(s.pos, lift))) s.pos.y += lift;
            s.tucked = 1;
            s.crouching = 1;
            s.crouch_blend = 1;
            s.tuck_blend = 1;
        }
        return;
    }
    if (!held && s.crouching) {
        if (!s.on_ground) {
            // Mirrors the tuck: the feet go down by the height gained, so the head stays put. If
            // the space below is blocked, standing up from the present feet position is tried
            // next, and if that fails too the soldier stays crouched.
            const float drop =
                s.tucked ? t.stand_height - t.tuck_height : t.stand_height - t.crouch_height;
            if (standing.free_at(raised(s.pos, -drop))) {
                s.pos.y -= drop;
                s.tucked = 0;
                s.crouching = 0;
                s.crouch_blend = 0;
                s.tuck_blend = 0;
                return;
            }
        }
        if (standing.free_at(s.pos)) {
            s.crouching = 0;
            s.tucked = 0;
        }
    }
    // A crouched soldier who leaves the ground, by a jump or over an edge, becomes tucked. Raising
    // the feet by the height difference while setting tuck_blend to 1 cancels out at the eye,
    // since eye_offset lowers it by the same amount.
    if (s.crouching && !s.tucked && !s.on_ground && !s.on_ladder) {
        const float lift = t.crouch_height - t.tuck_height;
        if (tucked.free_at(raised(s.pos, lift))) {
            s.pos.y += lift;
            s.tucked = 1;
            s.tuck_blend = 1;
        }
    }
    // Back on the ground the taller crouched box must fit first; until then the soldier remains
    // tucked.
    if (s.tucked && s.on_ground && crouched.free_at(s.pos)) s.tucked = 0;
}

void blend(MoveState& s, const MoveTuning& t, float dt)
{
    // A crouch_time of 0.2 with a dt of 0.05 moves the blends by 0.25, so a full change takes four
    // steps. A time of zero or less changes them at once.
    const float rate = t.crouch_time > 0.0f ? dt / t.crouch_time : 1.0f;
    s.crouch_blend = move_toward(s.crouch_blend, s.crouching ? 1.0f : 0.0f, rate);
    s.tuck_blend = move_toward(s.tuck_blend, s.tucked ? 1.0f : 0.0f, rate);
}

void ladder_contact(MoveState& s, MoveResult& r, const MoveTuning& t,
                    const eng::CollisionTree& tree, float dt)
{
    // While this timer runs no ladder can be gripped. jump sets it, as the soldier would otherwise
    // be caught again by the ladder just left.
    s.ladder_timer = std::max(0.0f, s.ladder_timer - dt);
    if (s.ladder_timer > 0.0f) {
        s.on_ladder = 0;
        return;
    }
    // The probe is a box wider than the body, reaching from ladder_below under the feet up to the
    // head. In the air the wider of the two reaches applies.
    const float reach = s.on_ground ? t.ladder_reach : std::max(t.ladder_reach, t.ladder_reach_air);
    const float half_width = t.radius + std::max(0.5f, reach);
    const float bottom = s.pos.y - std::max(0.0f, t.ladder_below);
    const float top = s.pos.y + body_height(t, s);
    const Vec3 centre{s.pos.x, (bottom + top) * 0.5f, s.pos.z};
    const Vec3 half{half_width, (top - bottom) * 0.5f, half_width};
    Vec3 normal;
    const bool was = s.on_ladder != 0;
    const bool touching = tree.layer_wall_normal(centre, half, ladder_layer, normal);
    s.on_ladder = touching ? 1 : 0;
    if (touching) {
        s.ladder_normal = normal;
        if (!was) r.took_ladder = true;
    } else if (was && s.vel.y > 0.0f) {
        // Off the top of a ladder: carried over onto what it leans on.
        const Vec3 h = horizontal_unit(s.ladder_normal);
        // The normal points away from the ladder, so subtracting it pushes the soldier towards and
        // over the top.
        s.vel.x -= h.x * t.ladder_speed;
        s.vel.z -= h.z * t.ladder_speed;
    }
}

struct Wish {
    float forward = 0;
    float side = 0;
    Vec3 dir;         // unit, or zero
    float length = 0; // of the unclamped wish vector, 0..sqrt(2)
    float top = 0;    // top speed v after its factors
    float speed = 0;  // wish speed
};

Wish make_wish(const MoveState& s, const MoveInput& in, const MoveTuning& t, float speed_factor)
{
    Wish w;
    w.forward = std::clamp(finite_or_zero(in.move[0]), -1.0f, 1.0f);
    w.side = std::clamp(finite_or_zero(in.move[1]), -1.0f, 1.0f);
    const float yaw = finite_or_zero(in.yaw) * deg_to_rad;
    const float sy = std::sin(yaw), cy = std::cos(yaw);
    // Yaw 0 faces +z and yaw 90 faces +x, with positive side to the right. air_move's atan2(x, z)
    // and ladder_move's view vector rely on the same convention.
    const Vec3 v{sy * w.forward + cy * w.side, 0.0f, cy * w.forward - sy * w.side};
    w.length = length(v);
    if (w.length > 0.0f) w.dir = mul(v, 1.0f / w.length);
    w.top = speed_factor * t.run_speed;
    // back_factor applies in proportion to how far backwards the wish points. With a factor of
    // 0.8, straight back gives 0.8, while back and sideways together give 1 - 0.2 * 0.707, about
    // 0.86.
    if (w.forward < 0.0f)
        w.top *= 1.0f + (t.back_factor - 1.0f) * std::min(1.0f, -w.forward / w.length);
    if (in.buttons & move_walk) w.top *= t.walk_factor;
    if (s.crouching && s.on_ground) w.top *= t.crouch_factor;
    // Pushing diagonally has a length of 1.41 but is no faster than straight ahead, while a
    // half-pushed stick walks at half the top speed.
    w.speed = std::min(1.0f, w.length) * w.top;
    return w;
}

// True when a jump happened.
bool jump(MoveState& s, MoveResult& r, bool held, const MoveTuning& t)
{
    // Only a new press jumps. jump_held is stored before any return, so a button kept down cannot
    // jump again on landing.
    const bool fresh = held && !s.jump_held;
    s.jump_held = held ? 1 : 0;
    if (!fresh) return false;
    if (s.on_ladder) {
        const Vec3 h = horizontal_unit(s.ladder_normal);
        // Thrown off along the ladder's normal at half the jump speed. Only took-off-from-ground
        // jumps set r.jumped.
        s.vel.x = h.x * t.ladder_jump;
        s.vel.z = h.z * t.ladder_jump;
        s.vel.y = t.jump_speed * 0.5f;
        s.on_ladder = 0;
        s.on_ground = 0;
        s.ladder_timer = t.ladder_delay;
        return true;
    }
    if (s.on_ground) {
        const float extra = s.crouching ? t.stand_height - t.crouch_height : 0.0f;
        // From v² = v0² + 2gh: the extra speed lifts a crouched jump higher by exactly the height
        // lost in crouching. With a speed of 300, gravity 800 and 20 units extra it is about 349,
        // which peaks at 76.25 instead of 56.25.
        s.vel.y = std::sqrt(t.jump_speed * t.jump_speed + 2.0f * t.gravity * extra);
        s.on_ground = 0;
        r.jumped = true;
        return true;
    }
    return false;
}

void ground_move(MoveState& s, const Wish& w, const MoveTuning& t, const Body& body, float dt)
{
    s.vel.y = 0.0f;
    const float speed = horizontal_length(s.vel);
    if (speed < 0.1f) {
        s.vel.x = 0;
        s.vel.z = 0;
    } else {
        // Friction acts on at least stop_speed, so slow movement ends instead of fading forever.
        // At speed 50 with stop_speed 100, friction 4 and dt 0.05 the loss is 20, for a scale of
        // 0.6.
        const float scale =
            std::max(0.0f, speed - std::max(t.stop_speed, speed) * t.friction * dt) / speed;
        s.vel.x *= scale;
        s.vel.z *= scale;
    }
    // Only the speed still missing along the wish direction is added, and with no wish both terms
    // are zero.
    const float gain = std::min(1e9f, w.speed) - dot(s.vel, w.dir);
    if (gain > 0.0f) s.vel = add(s.vel, mul(w.dir, std::min(gain, t.accelerate * dt * w.speed)));
    const float cap = std::max(1.0f, w.top);
    const float now = horizontal_length(s.vel);
    if (now > cap) {
        s.vel.x *= cap / now;
        s.vel.z *= cap / now;
    }
    step_slide_move(body, s.pos, s.vel, dt);
}

void air_move(MoveState& s, const Wish& w, const MoveTuning& t, const Body& body, float dt)
{
    // Without a wish the horizontal velocity is left untouched, so there is no friction in the
    // air.
    if (w.length > 0.0001f) {
        const float speed = horizontal_length(s.vel);
        const float c = t.air_control * dt;
        if (speed > 1.0f) {
            const float heading = std::atan2(s.vel.x, s.vel.z);
            const float wanted = std::atan2(w.dir.x, w.dir.z);
            float delta = wanted - heading;
            // Keeps the turn on the short side: a heading of 3.0 and a wish of -3.0 differ by
            // -6.0, which becomes a turn of about 0.28 the other way.
            if (delta > 3.14159265f) delta -= 6.28318531f;
            if (delta < -3.14159265f) delta += 6.28318531f;
            // The same air control turns a fast soldier through a smaller angle, since the limit
            // is c divided by the speed.
            const float turn = std::min(c / speed, std::fabs(delta));
            const float turned = heading + (delta < 0.0f ? -turn : turn);
            const float k = (s.vel.x * w.dir.x + s.vel.z * w.dir.z) / speed;
            // Steering against the motion brakes: at speed 300 with c 20 and k -0.5 the next speed
            // is 290. Speed is gained only up to the wish speed, and any excess over it is kept.
            float next = k < 0.0f ? std::max(0.0f, speed + c * k) : speed;
            if (w.speed > speed) next = std::max(next, std::min(speed + c, w.speed));
            s.vel.x = std::sin(turned) * next;
            s.vel.z = std::cos(turned) * next;
        } else {
            const float next = std::min(w.speed, c);
            s.vel.x = w.dir.x * next;
            s.vel.z = w.dir.z * next;
        }
    }
    // Half of gravity before the move and half after makes the distance exact for constant
    // acceleration. From rest with gravity 800 and dt 0.1 the move runs at -40 and covers 4 units,
    // while the step ends at -80.
    s.vel.y -= t.gravity * dt * 0.5f;
    slide_move(body, s.pos, s.vel, dt);
    s.vel.y = std::max(-t.max_fall_speed, s.vel.y - t.gravity * dt * 0.5f);
}

// True when the soldier still climbs (the ground move takes over otherwise).
bool ladder_move(MoveState& s, MoveResult& r, const MoveInput& in, const Wish& w,
                 const MoveTuning& t, const Body& body, float dt)
{
    const Vec3 n = horizontal_unit(s.ladder_normal);
    // Walking away from the ladder while standing on the ground lets go of it. Returning false
    // sends Movement::step on to ground_move in the same step.
    if (s.on_ground && dot(mul(w.dir, w.speed), n) > 1.0f) {
        s.on_ladder = 0;
        s.vel.y = 0;
        return false;
    }
    const float yaw = finite_or_zero(in.yaw) * deg_to_rad;
    const float pitch = finite_or_zero(in.pitch) * deg_to_rad;
    const Vec3 view{std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                    std::cos(pitch) * std::cos(yaw)};
    const Vec3 side{std::cos(yaw), 0.0f, -std::sin(yaw)};
    Vec3 climb = add(mul(view, w.forward), mul(side, w.side));
    const float len = length(climb);
    if (len > 1.0f) climb = mul(climb, 1.0f / len);
    climb = mul(climb, t.ladder_speed * ((in.buttons & move_walk) ? t.walk_factor : 1.0f));
    // The part along the normal is removed, so the soldier cannot climb off the ladder, and
    // looking up or down sets the vertical speed. Facing the ladder and looking 30 degrees up,
    // full forward rises at half of ladder_speed.
    Vec3 vel = sub(climb, mul(n, dot(climb, n)));
    const float speed = length(vel);
    if (speed > t.ladder_speed) vel = mul(vel, t.ladder_speed / speed);
    s.vel = sub(vel, mul(n, 20.0f)); // held against the rungs
    const float y0 = s.pos.y;
    slide_move(body, s.pos, s.vel, dt);
    // Measured from the real change in height, so pushing against a blocked end does not count as
    // climbing.
    if (std::fabs(s.pos.y - y0) > 0.01f) r.climbed = true;
    return true;
}

} // namespace

// Advances one soldier in place and reports the events of this step. The order matters: stance and
// ladder contact settle the box and flags, the jump sets the velocity, the move uses both, and the
// ground check comes last to fix on_ground for the next step.
MoveResult Movement::step(MoveState& s, const MoveInput& in, const MoveTuning& t,
                          const eng::CollisionTree& tree, float dt, float speed_factor)
{
    MoveResult r;
    dt = std::clamp(finite_or_zero(dt), 0.0f, 0.125f);
    speed_factor = std::clamp(finite_or_zero(speed_factor), 0.0f, 4.0f);
    const MoveState before = s;

    // 1. Unstick.
    unstick(Body{tree, t, body_height(t, s)}, s.pos);
    // 2 and 3. Crouch, tuck and their blends.
    crouch(s, (in.buttons & move_crouch) != 0, t, tree);
    blend(s, t, dt);
    // 4. Ladder contact.
    const bool ladder_at_start = s.on_ladder != 0;
    ladder_contact(s, r, t, tree, dt);
    // 5. Wish.
    const Wish w = make_wish(s, in, t, speed_factor);
    // 6. Jump.
    const bool jumped = jump(s, r, (in.buttons & move_jump) != 0, t);
    // 7. Move.
    const bool grounded = s.on_ground != 0;
    // Taken before the move because touching the floor clips the fall away. With -500 here and -20
    // afterwards, landing_speed is 500.
    const float vel_y_before = s.vel.y;
    const Body body{tree, t, body_height(t, s)};
    if (!(s.on_ladder && ladder_move(s, r, in, w, t, body, dt))) {
        if (s.on_ground)
            ground_move(s, w, t, body, dt);
        else
            air_move(s, w, t, body, dt);
    }
    // 8. Ground check.
    if (!jumped && !(s.on_ladder && s.vel.y > 1.0f)) {
        const bool was_ladder = s.on_ladder != 0;
        s.on_ground = 0;
        // A soldier who was on the ground is followed down a whole step, so stairs and slopes do
        // not make him airborne. One in the air must come within 2 units, and must not be leaving
        // the surface faster than 30.
        const float drop = (grounded && !was_ladder) ? t.step_height + 2.0f : 2.0f;
        const Body::Sweep g = body.sweep(s.pos, {0.0f, -drop, 0.0f});
        if (g.hit() && g.normal.y >= t.walkable && !g.started_inside &&
            (grounded || dot(s.vel, g.normal) <= 30.0f)) {
            s.on_ground = 1;
            s.pos = g.feet;
            if (!grounded && !ladder_at_start && !s.on_ladder) {
                r.landed = true;
                r.landing_speed = -std::min(s.vel.y, vel_y_before);
            }
            if (s.vel.y < 0.0f) s.vel.y = 0.0f;
        }
    }

    // Nothing above should leave a non-finite value, but a soldier must never
    // carry one into the next step or onto the wire.
    if (!finite(s.pos) || !finite(s.vel) || !finite(s.crouch_blend) || !finite(s.tuck_blend)) {
        s = before;
        s.vel = {0, 0, 0};
        r = MoveResult{};
    }
    return r;
}

// [SECTION] Ground, steps and falls -----------------------------------------------

float step_height(const MoveTuning& t, Vec3 from, Vec3 to)
{
    // Returns the signed height of a stair step between two positions, or 0 when the change fits a
    // slope, is 4 units or less, or is too large for a step. With walkable 0.7 and 10 units
    // across, a slope explains up to about 12.2, so a change of 12 gives 0.
    const float d = to.y - from.y;
    const float across =
        std::sqrt((to.x - from.x) * (to.x - from.x) + (to.z - from.z) * (to.z - from.z));
    const float w = std::clamp(t.walkable, 0.1f, 1.0f);
    const float slope_rise = across * std::sqrt(1.0f - w * w) / w + 2.0f;
    const float size = std::fabs(d);
    if (size <= std::max(slope_rise, 4.0f) || size > t.step_height + 4.0f) return 0.0f;
    return d;
}

Vec3 ground_below(const MoveTuning& t, const eng::CollisionTree& tree, Vec3 point)
{
    const Body body{tree, t, t.stand_height};
    Vec3 start = raised(point, 40.0f);
    bool placed = false;
    // Looks for a free standing spot from 40 units above the point upwards, in rises of 20. If
    // none of the eight fits, the sweep starts 200 above, and should that begin inside something,
    // the point comes back unchanged.
    for (int i = 0; i < 8 && !placed; ++i) {
        if (body.free_at(start))
            placed = true;
        else
            start.y += 20.0f;
    }
    if (!placed) start = raised(point, 200.0f);
    const Body::Sweep s = body.sweep(start, {0.0f, -600.0f, 0.0f});
    return s.started_inside ? point : s.feet;
}

int fall_damage(float modifier, float height)
{
    // A NaN height also does no damage. A fall of 920 with modifier -20 gives 500 * 0.22 * 0.8 =
    // 88. The clamp means a modifier can reduce damage but not raise it.
    if (!(height > 420.0f)) return 0;
    float f = 1.0f + finite_or_zero(modifier) / 100.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    return static_cast<int>(std::lround((std::min(height, 10000.0f) - 420.0f) * 0.22f * f));
}

// [SECTION] Shots, walls and cannons -------------------------------------------------

namespace {

// Entry distance of the ray into a box by the slab method; false on a miss.
bool slab(Vec3 o, Vec3 inv, Vec3 lo, Vec3 hi, float& entry)
{
    float near = -1e30f, far = 1e30f;
    const float os[3] = {o.x, o.y, o.z}, is[3] = {inv.x, inv.y, inv.z};
    const float los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
    for (int k = 0; k < 3; ++k) {
        float a = (los[k] - os[k]) * is[k];
        float b = (his[k] - os[k]) * is[k];
        // A ray parallel to an axis whose origin lies exactly on a face gives 0 times infinity.
        // Treating that NaN as unbounded keeps the axis from ruling the box out.
        if (std::isnan(a)) a = -1e30f;
        if (std::isnan(b)) b = 1e30f;
        near = std::max(near, std::min(a, b));
        far = std::min(far, std::max(a, b));
    }
    if (near > far || far < 0.0f) return false;
    // An origin inside the box enters at distance 0.
    entry = std::max(near, 0.0f);
    return true;
}

} // namespace

// inv holds the reciprocals of the ray direction, so infinite components are normal and are not
// rejected. distance is both input and output: only a hit nearer than it counts, so passing the
// same variable for several soldiers keeps the nearest. On a miss distance and zone are untouched.
bool hit_soldier(Vec3 origin, Vec3 inv, Vec3 p, uint8_t stance, const MoveTuning& t,
                 float& distance, int& zone)
{
    if (!finite(origin) || !finite(p)) return false;
    const float h = stance_height(t, stance);
    // The zones stack without gaps: for a height of 72 the legs reach 34.56, the body 46 and the
    // head 70.
    struct Box {
        int zone;
        float half;
        float bottom;
        float top;
    } const boxes[3] = {
        {zone_head, 10.0f, p.y + h - 26.0f, p.y + h - 2.0f},
        {zone_body, 20.0f, p.y + 0.48f * h, p.y + h - 26.0f},
        {zone_legs, 18.0f, p.y, p.y + 0.48f * h},
    };
    float best = distance;
    int best_zone = 0;
    for (const Box& b : boxes) {
        float entry;
        if (!slab(origin, inv, {p.x - b.half, b.bottom, p.z - b.half},
                  {p.x + b.half, b.top, p.z + b.half}, entry))
            continue;
        if (entry < best) {
            best = entry;
            best_zone = b.zone;
        }
    }
    if (best_zone == 0) return false;
    distance = best;
    zone = best_zone;
    return true;
}

int penetration_limit(const WeaponInfo& weapon)
{
    switch (weapon.weapon_class) {
    case class_rifle:
        return 40;
    case class_smg:
        return 24;
    case class_sniper:
        return 60;
    case class_machine_gun:
        return 48;
    case class_pistol:
        return 20;
    default:
        return 0; // shotguns, melee, throwing
    }
}

// Adds up the walls between two points and returns -1 once the sum passes limit. Every wall counts
// for at least 4, so a limit of 0 is stopped by the first one.
float wall_thickness(const eng::CollisionTree& tree, Vec3 from, Vec3 to, float limit)
{
    if (!finite(from) || !finite(to)) return -1.0f; // no wall can be measured: the shot is stopped
    const Vec3 span = sub(to, from);
    const float len = length(span);
    if (!(len >= 1.0f)) return 0.0f;
    // Half a unit past a surface, so that the next ray does not find the same surface again.
    const Vec3 nudge = mul(span, 0.5f / len);
    auto near_end = [&](Vec3 p) { return length(sub(to, p)) <= 1.0f; };
    float total = 0.0f;
    Vec3 at = from;
    for (int i = 0; i < 8; ++i) {
        if (near_end(at)) break;
        const eng::CollisionHit first = tree.ray_cast(at, to);
        if (first.fraction >= 1.0f) break;
        if (first.back_face) {
            // Started inside a wall: what is left of it counts as a thin one.
            at = add(first.point, nudge);
            total += 4.0f;
        } else {
            const Vec3 entry = add(first.point, nudge);
            // A wall this close to the target has no room for a second ray, so it counts as a thin
            // one.
            if (near_end(entry)) {
                total += 4.0f;
                return total > limit ? -1.0f : total;
            }
            const eng::CollisionHit exit = tree.ray_cast(entry, to);
            if (exit.fraction >= 1.0f) {
                total += 4.0f;
                return total > limit ? -1.0f : total;
            }
            // Leaving through a back face gives a real thickness: in at 100 and out at 112 adds
            // 12. Meeting another front face instead means the first surface had no back, so it
            // counts as thin and the search resumes just behind it.
            if (exit.back_face) {
                at = add(exit.point, nudge);
                total += std::max(4.0f, length(sub(exit.point, first.point)));
            } else {
                at = entry;
                total += 4.0f;
            }
        }
        if (total > limit) return -1.0f;
    }
    return total > limit ? -1.0f : total;
}

float penetration_factor(float thickness, float limit)
{
    // Any thickness of zero or less means full strength, so wall_thickness's -1 has to be handled
    // before calling this. Otherwise 12 units against a limit of 40 leaves 0.82, and the factor
    // bottoms out at 0.4.
    if (!(thickness > 0.0f) || !(limit > 0.0f)) return 1.0f;
    return 1.0f - 0.6f * std::min(1.0f, thickness / limit);
}

int blast_damage(float distance)
{
    if (distance <= 37.5f) return 75;
    // Falls in a straight line from 75 to 20, so a distance of 168.75 gives 47.5, rounded to 48.
    // Beyond 300 it drops straight to 0.
    if (distance <= 300.0f)
        return static_cast<int>(std::lround(75.0f - 55.0f * (distance - 37.5f) / 262.5f));
    return 0;
}

Vec3 cannon_ball_position(Vec3 start, Vec3 velocity, float t)
{
    Vec3 p = add(start, mul(velocity, t));
    // Equals a gravity of 400: after 2 seconds the ball is 800 below its straight path.
    p.y -= 200.0f * t * t;
    return p;
}

Vec3 cannon_aim(const Cannon& cannon, Vec3 direction)
{
    const float len = length(direction);
    // A direction that is too short or not finite falls back to the cannon's own facing.
    Vec3 d = (len >= 0.001f && finite(len)) ? mul(direction, 1.0f / len) : cannon.facing;
    // Limits the elevation to 25 degrees down and 80 degrees up.
    const float elevation =
        std::clamp(std::asin(std::clamp(d.y, -1.0f, 1.0f)), -0.43633232f, 1.3962634f);
    Vec3 facing = horizontal_unit(cannon.facing);
    Vec3 h = horizontal_unit(d);
    if (dot(h, h) == 0.0f) h = facing;
    // The arc covers 90 degrees to each side. The threshold lies a hair below zero so that
    // rounding does not reject an aim exactly at the side limit.
    if (dot(h, facing) < -4.371139e-8f) {
        // Beyond the arc: the nearer of the two side limits.
        const Vec3 right{facing.z, 0.0f, -facing.x};
        // For a facing of (1, 0, 0), right is (0, 0, -1), so an aim behind and towards +z ends at
        // (0, 0, 1). An aim exactly backwards goes to the right.
        h = dot(h, right) >= 0.0f ? right : mul(right, -1.0f);
    }
    Vec3 out = add(mul(h, std::cos(elevation)), Vec3{0.0f, std::sin(elevation), 0.0f});
    const float out_len = length(out);
    return out_len > 0.0f ? mul(out, 1.0f / out_len) : out;
}

} // namespace tln
