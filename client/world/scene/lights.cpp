// The frame's lights for the finishing passes: a lamp for each muzzle flash
// and each grenade flash or blast still burning, a lamp for each map lamp
// near, ahead and in sight of the eye, and a corona over the visible map
// lamps. Map lamps are culled by distance and a half-space behind the eye
// before each costs a ray. Main thread.
#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"

namespace tln {

namespace {

// Must stay the square of lamp_reach: culling compares squared distances, while the corona's fade
// divides by the plain one.
constexpr float lamp_reach_squared = 9000000.0f; // 3000 cm
constexpr float lamp_reach = 3000.0f;
// Depth along the view direction. Lamps up to 600 cm behind the eye stay in, since their light can
// still fall on what is ahead.
constexpr float behind_eye = -600.0f;
constexpr double muzzle_lit = 0.06; // s after a shot
constexpr double drawn_fresh = 0.25;

} // namespace

// Takes red from the high byte and scales the colour so its strongest channel is 1, keeping hue
// and dropping brightness: 0x804020 becomes 1, 0.5, 0.25. Black, and whites whose weakest channel
// stays above 0.85, become one warm white.
eng::Vec3 lamp_colour(uint32_t colour)
{
    float r = float((colour >> 16) & 0xFF), g = float((colour >> 8) & 0xFF), b = float(colour & 0xFF);
    const float m = std::max({r, g, b});
    if (m > 1) {
        r /= m;
        g /= m;
        b /= m;
    } else {
        r = g = b = 1;
    }
    if (std::min({r, g, b}) > 0.85f) return {1.0f, 0.93f, 0.78f};
    return {r, g, b};
}

// True when nothing blocks the line from the eye. Without a collision world, or within 40 cm, the
// answer is true with no ray; the distance test also keeps the division below away from zero. A
// point 200 cm off is tested over the first 180 cm.
bool GameWorld::in_sight(eng::Vec3 point) const
{
    const eng::Vec3 d = vec::sub(point, camera.eye);
    const float l = vec::length(d);
    if (!collision || l < 40.0f) return true;
    // Stopping short keeps the surface a lamp or a mark sits on from hiding it.
    return !vec::blocked(
        collision->ray_cast(camera.eye, vec::sub(point, vec::scale(d, 20.0f / l))));
}

void GameWorld::add_frame_lights(double now)
{
    FramePipe& pipe = app->frame_pipe;
    FrameLightPasses passes;
    passes.finishing = app->settings.fidelity && pipe.finishing();
    passes.lamps_bound = pipe.surface_bound();
    passes.lamps = &pipe.lamps;
    passes.corona = pipe.corona_picture;
    add_frame_lights(now, passes);
}

void GameWorld::add_frame_lights(double now, const FrameLightPasses& passes)
{
    if (!passes.finishing || !passes.lamps) return;
    // The first picture offered is kept, so a later call without one can still draw coronas.
    if (!corona_picture) corona_picture = passes.corona;
    const FidelityStyle& style = app->settings.fidelity_style;
    const bool lamps = style.lights && passes.lamps_bound;
    const bool coronas = corona_picture && style.coronas;
    if (!lamps && !coronas) return;
    // Lamps are appended to the list; it is not cleared here.
    std::vector<FrameLamp>& out = *passes.lamps;
    const eng::Vec3 eye = camera.eye;

    auto lamp = [&](eng::Vec3 p, float radius, eng::Vec3 colour, float fourth) {
        out.push_back({p.x, p.y, p.z, radius, colour.x, colour.y, colour.z, fourth});
    };

    const eng::Vec3 forward = vec::direction(camera.yaw, camera.pitch);

    if (lamps) {
        const eng::Vec3 muzzle_colour{2.6f, 1.924f, 1.092f};
        for (const auto& [id, s] : soldiers) {
            if (!s.alive) continue;
            const WeaponInfo* weapon = weapon_by_id(s.weapon);
            if (!weapon || weapon->weapon_class == class_melee || weapon->weapon_class == class_throwing)
                continue;
            // The own shot in first person is lit from the eye and needs no sight test. The
            // continue stands outside the time test so that his body's muzzle point isn't used as
            // well.
            if (id == own_id && !third_person_view()) {
                if (now - last_shot_at <= muzzle_lit)
                    lamp(vec::add(vec::add(eye, vec::scale(forward, 70.0f)), {0, -8, 0}), 520.0f,
                         muzzle_colour, 1.0f);
                continue;
            }
            // Others need a recent shot and a recent drawing, so a soldier who hasn't been drawn
            // lately gives no flash at a stale muzzle point.
            if (now - s.last_shot_at > muzzle_lit || now - s.drawn_at > drawn_fresh) continue;
            const eng::Vec3 q = vec::add(s.muzzle_point, vec::scale(s.muzzle_direction, 8.0f));
            if (in_sight(q)) lamp(q, 520.0f, muzzle_colour, 1.0f);
        }
        for (const MatchEffects::Blast& b : effects.blasts) {
            const float duration = b.explosive ? 0.6f : 0.3f;
            const float age = float(now - b.time);
            if (!(age < duration)) continue;
            const eng::Vec3 q = vec::add(b.position, {0, 45, 0});
            if (!in_sight(q)) continue;
            // Falls from 1 to 0 over the burn. An explosion halfway through has f = 0.5 and g =
            // 3.6 * 0.5 * 0.707, about 1.27, so it dims faster than the linear white flash.
            const float f = 1.0f - age / duration;
            if (!b.explosive) {
                lamp(q, 1500.0f, {4 * f, 4 * f, 4 * f}, 1.0f);
            } else {
                const float g = 3.6f * f * std::sqrt(f);
                lamp(q, 950.0f, {g, 0.6f * g, 0.26f * g}, 1.0f);
            }
        }
    }

    // The counters tell, in order, how many map lamps passed the cull, were in sight, and got a
    // corona.
    corona_counts[0] = corona_counts[1] = corona_counts[2] = 0;
    if (!map) return;
    for (const cv::MapLamp& m : map->lamps) {
        const eng::Vec3 d = vec::sub(m.position, eye);
        if (vec::dot(d, d) > lamp_reach_squared || vec::dot(d, forward) < behind_eye) continue;
        ++corona_counts[0];
        const eng::Vec3 q = m.beam ? vec::add(m.position, vec::scale(m.direction, 14.0f)) : m.position;
        if (!in_sight(q)) continue;
        ++corona_counts[1];
        const eng::Vec3 c = lamp_colour(m.color);
        if (lamps) {
            // A beam's lamp sits along its direction, not at the fitting: size1 800 puts it 360
            // out with radius 560. Radii are held between 260 and 700 here and 260 and 600 for the
            // rest.
            if (m.beam)
                lamp(vec::add(m.position, vec::scale(m.direction, 0.45f * m.size1)),
                     std::max(std::min(0.7f * m.size1, 700.0f), 260.0f), vec::scale(c, 1.2f), 0.35f);
            else
                lamp(m.position, std::max(std::min(m.size1 + 1.5f * m.size2, 600.0f), 260.0f), c, 0.3f);
        }
        if (!coronas || !(m.beam || m.size1 < 90.0f)) continue;
        const float dist = std::max(vec::length(d), 1.0f);
        const eng::Vec3 toward = vec::scale(d, -1.0f / dist);
        // A beam looks brightest from in front: facing the eye gives 1, side-on 0.2, and from
        // behind 0.
        const float facing =
            m.beam ? std::clamp(1.3f * vec::dot(m.direction, toward) + 0.2f, 0.0f, 1.0f) : 0.7f;
        // Fades to nothing at lamp_reach. A plain lamp at 1500 cm gives 0.5 * 0.7 = 0.35, packed
        // below as alpha 82.
        const float a = std::clamp(1.0f - dist / lamp_reach, 0.0f, 1.0f) * facing;
        if (!(a > 0.02f)) continue;
        auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
        // Red goes in the low byte here, the reverse of the map colour that lamp_colour reads.
        const uint32_t packed = byte(c.x) | byte(c.y) << 8 | byte(c.z) << 16 |
                                uint32_t(std::clamp(a * 235.0f, 0.0f, 255.0f)) << 24;
        // The sprite is moved 12 cm towards the eye to clear the fitting, and its size grows with
        // distance (doubled at 1500 cm) so that it shrinks more slowly on screen.
        renderer.add_sprite(corona_picture, vec::add(q, vec::scale(toward, 12.0f)), packed, nullptr,
                            blend_additive, (m.beam ? 85.0f : 55.0f) * (dist / 1500.0f + 1.0f), 0.0f, 1.0f);
        ++corona_counts[2];
    }
}

} // namespace tln
