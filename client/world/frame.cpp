// The match world's frame step: loading, the server's messages, the aging
// of short-lived state, grenades in flight, and the other soldiers placed
// from their buffered snapshots 0.1 s behind. Main thread.
#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"

namespace tln {

namespace {

constexpr double render_delay = 0.1;     // s: others are drawn this far behind
// Caps how far past its newest snapshot a soldier is moved: at 600 cm/s that is at most 90 cm,
// after which the soldier stands still until another snapshot arrives.
constexpr double carry_on_max = 0.15;    // s: a late soldier is carried on this far
constexpr float bullet_speed = 16000.0f; // cm/s, for the tracers' life
constexpr float gravity = 980.0f;        // cm/s^2
constexpr float bounce_keep = 0.4f;
constexpr float bounce_sound_speed = 150.0f; // cm/s
constexpr double bounce_sound_gap = 0.12;    // s

// The short arc from a to b, in degrees within [-180, 180).
float turn_between(float a, float b)
{
    // std::fmod keeps the sign of its first argument, so a negative remainder is lifted by a full
    // turn. From 350 to 10: -340 + 180 = -160, lifted to 200, less 180 gives 20 instead of -340.
    float d = std::fmod(b - a + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

} // namespace

// Messages are drained first, so the rest of the step works on the state they leave. While a
// recording is shown, the local player's movement, mode input and weapon are skipped.
void GameWorld::update(float dt)
{
    // Until ready the frame only carries the upload on; the match itself
    // runs once the messages, soldiers and weapons are handled.
    if (!is_ready) {
        finish_loading(dt);
        return;
    }
    const double now = app->frame_time;
    drain_messages();
    sounds->update(now);
    if (round_time_left > 0) round_time_left = std::max(round_time_left - dt, 0.0f);

    // A tracer lives for the flight time of its length plus 260 cm: one of 1000 cm goes after 1260
    // / 16000, about 0.08 s. The 1.5 s limit takes over for those longer than 23740 cm.
    std::erase_if(tracers, [&](const Tracer& t) {
        const double age = now - t.time;
        const float length = vec::length(vec::sub(t.end, t.start));
        return age > 1.5 || bullet_speed * float(age) > length + 260.0f;
    });
    std::erase_if(smokes, [&](const MatchEffects::Smoke& s) { return s.ends_at <= now; });
    update_grenades(dt);
    update_effects(dt, now);

    // A recording only ever moves the others and the watching camera.
    if (showing_recording) {
        update_others(dt);
        update_spectator(dt);
        return;
    }
    update_local(dt);
    mode_input();
    update_weapon(dt);
    update_others(dt);
}

// [SECTION] Grenades in flight

void GameWorld::update_grenades(float dt)
{
    const double now = app->frame_time;
    for (ThrownGrenade& g : grenades) {
        g.fuse -= dt;
        const eng::Vec3 from = g.position;
        // The step uses the velocity from before this frame's gravity; a bounce below reflects the
        // velocity with gravity already added.
        const eng::Vec3 to = vec::add(from, vec::scale(g.velocity, dt));
        g.velocity.y -= gravity * dt;
        if (collision) {
            ++effect_rays;
            const eng::CollisionHit hit = collision->ray_cast(from, to);
            if (vec::blocked(hit)) {
                // The speed is the one before the bounce damps it. The gap in time keeps a grenade
                // that hits surfaces on successive frames from sounding on each of them.
                if (vec::length(g.velocity) > bounce_sound_speed && now - g.bounced_at > bounce_sound_gap) {
                    sounds->play_grenade_bounce(hit.point, vec::sub(to, from));
                    g.bounced_at = now;
                }
                // Resting 2 cm off the surface keeps the next frame's ray from starting in it. The
                // rest of this frame's travel is dropped.
                g.position = vec::add(hit.point, vec::scale(hit.normal, 2.0f));
                const float along = vec::dot(g.velocity, hit.normal);
                // Mirrors the velocity about the surface, then keeps 0.4 of it. On a floor with
                // normal (0, 1, 0), (300, -500, 0) has along = -500 and becomes (120, 200, 0).
                g.velocity = vec::scale(vec::sub(g.velocity, vec::scale(hit.normal, 2.0f * along)), bounce_keep);
                continue;
            }
        }
        g.position = to;
    }

    bool any_spent = false;
    // Spent grenades stay in the list until the explosion sounds have been played from it, and are
    // erased last. One whose weapon is unknown still gets its effect and sound, but no blinding
    // and no claim.
    for (const ThrownGrenade& g : grenades) {
        if (g.fuse > 0) continue;
        any_spent = true;
        grenade_effect(g.position, g.weapon);
        const WeaponInfo* weapon = weapon_by_id(g.weapon);
        if (!weapon) continue;
        const float radius = weapon->blast_radius;

        if (weapon->grenade == grenade_flash && alive && radius > 0) {
            const eng::Vec3 to_grenade = vec::sub(g.position, camera.eye);
            const float distance = vec::length(to_grenade);
            // Degrees to radians. Yaw 0 with pitch 0 looks along +z, and yaw 90 along +x.
            const float a = yaw * 0.017453292f, e = pitch * 0.017453292f;
            const eng::Vec3 view{std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)};
            // A cosine above 0.2 takes in grenades up to about 78 degrees off the view direction.
            // The distance test comes first to avoid dividing by zero.
            const bool facing = distance > 0 && vec::dot(view, to_grenade) / distance > 0.2f;
            bool clear = true;
            if (facing && distance < radius && collision) {
                ++effect_rays;
                // Aims 10 cm above the grenade so that the floor it lies on does not block the
                // ray.
                clear = !vec::blocked(collision->ray_cast(camera.eye, vec::add(g.position, {0, 10, 0})));
            }
            // Blinding falls off linearly, from 3 s at the eye to 1.5 s at half the radius. The
            // max keeps a weaker flash from cutting a longer one short.
            if (facing && distance < radius && clear)
                blinded_until = std::max(blinded_until, now + 3.0 * (1.0 - distance / radius));
        }

        if (g.own && weapon->damage > 0 && !watch_only) app->session.send_shoot(grenade_claim(g, radius));
    }
    if (!any_spent) return;
    for (const ThrownGrenade& g : grenades)
        if (g.fuse <= 0) sounds->play_explosion(g.weapon, g.position);
    std::erase_if(grenades, [](const ThrownGrenade& g) { return g.fuse <= 0; });
}

proto::Shoot GameWorld::grenade_claim(const ThrownGrenade& g, float radius) const
{
    proto::Shoot claim;
    claim.step = int32_t(step_counter);
    claim.weapon = int16_t(g.weapon);
    claim.origin = g.position;
    claim.direction = {0, 1, 0};
    claim.end = g.position;
    const eng::Vec3 from = vec::add(g.position, {0, 10, 0});
    // The hit limit is tested first, so a full claim casts no more rays. Range is measured to the
    // soldier's position, but sight to a point 90 cm above it.
    auto consider = [&](uint32_t id, eng::Vec3 at) {
        if (claim.hits.size() >= proto::shot_hits_max) return;
        if (vec::length(vec::sub(at, g.position)) > radius) return;
        if (collision && vec::blocked(collision->ray_cast(from, vec::add(at, {0, 90, 0})))) return;
        claim.hits.push_back({int32_t(id), 2, at, 0});
    };
    for (const auto& [id, s] : soldiers)
        if (id != own_id && s.alive) consider(id, s.position);
    // The thrower can be hit too. Their place comes from move.pos, since update_others never moves
    // the own_id entry.
    if (alive) consider(own_id, move.pos);
    return claim;
}

// [SECTION] The other soldiers

void GameWorld::update_others(float dt)
{
    const double now = app->frame_time;
    const double shown_at = now - render_delay;
    for (auto& [id, s] : soldiers) {
        if (id == own_id) continue;
        std::deque<SoldierSnapshot>& buffer = s.snapshots;
        if (!buffer.empty()) {
            while (buffer.size() >= 3 && buffer[1].time <= shown_at) buffer.pop_front();
            // Trimming has left the newest snapshot not later than shown_at in front, if there is
            // one, and at least two entries where there were two. The else branch therefore serves
            // a lone snapshot or a buffer that has run dry.
            if (buffer.size() >= 2 && shown_at <= buffer[1].time) {
                const SoldierSnapshot& a = buffer[0];
                const SoldierSnapshot& b = buffer[1];
                // Snapshots at 10.00 and 10.05 with now at 10.12 give shown_at 10.02 and t = 0.4.
                // The 0.001 floor guards against two with equal times, and a shown_at before the
                // first holds its pose.
                const float t = float(std::clamp((shown_at - a.time) / std::max(b.time - a.time, 0.001), 0.0, 1.0));
                s.position = vec::lerp(a.position, b.position, t);
                s.velocity = vec::lerp(a.velocity, b.velocity, t);
                s.yaw = a.yaw + turn_between(a.yaw, b.yaw) * t;
                s.pitch = a.pitch + (b.pitch - a.pitch) * t;
                // Flags cannot be blended, so they switch halfway.
                s.flags = t < 0.5f ? a.flags : b.flags;
            } else {
                const SoldierSnapshot& newest = buffer.back();
                // A lone snapshot still ahead of shown_at gives 0 here, so the soldier waits at
                // its position.
                const float carried = float(std::clamp(shown_at - newest.time, 0.0, carry_on_max));
                s.position = vec::add(newest.position, vec::scale(newest.velocity, carried));
                s.velocity = newest.velocity;
                s.yaw = newest.yaw;
                s.pitch = newest.pitch;
                s.flags = newest.flags;
            }
            // The alive bit follows s.alive, not the delayed snapshot, which may still tell of the
            // state before a death or a respawn.
            s.flags = uint16_t((s.flags & ~proto::soldier_alive) | (s.alive ? proto::soldier_alive : 0));
        }
        // With an empty buffer the last shown pose stays.
        animate_soldier(s, dt);

        if (!s.alive || s.hidden) {
            sounds->forget_footsteps(id);
            continue;
        }
        const bool quiet = (s.flags & (proto::soldier_crouched | proto::soldier_walking)) != 0;
        const uint32_t step =
            sounds->play_footstep(id, s.position, s.velocity, (s.flags & proto::soldier_on_ground) != 0,
                                  (s.flags & proto::soldier_on_ladder) != 0, quiet, now, false);
        // Bit 0 alone is counted, while bit 0 or bit 8 brings the effect, with the top byte passed
        // on: 0x05000100 is not counted but calls footstep_effect with 5 and true.
        if (step & 1u) ++others_footsteps;
        if (step & 0x101u) footstep_effect(s.position, uint8_t(step >> 24), (step & 0x100u) != 0);
    }
}

} // namespace tln
