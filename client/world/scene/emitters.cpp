// What adds to the match effects when something happens: a spent case, a
// shot's mark and dust, blood, a footstep, a grenade going off, the spray;
// and the self-test's hooks. Every random number comes from effects_rng in
// the order written here, so the same events give the same picture.
// Positions and directions come from the server as often as from the local
// soldier: anything not finite is refused before it reaches a pool. Main
// thread.
//
// [SECTION] Pool limits
// [SECTION] Cases, marks and blood
// [SECTION] Footsteps
// [SECTION] Grenades
// [SECTION] Spray
// [SECTION] Self-test hooks
#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "game/proto/match.h"
#include "game/rules/wares.h"
#include "ui/kit/toasts.h"

namespace tln {

namespace {

// Game events become timed entries in the effect pools here. An event that fails a check on the
// options, its numbers, the pictures or the collision data returns early; otherwise random values
// are drawn, an entry is filled and appended, and the pool is cut back to its limit. Ageing and
// drawing happen later from the stored start times. The random draws share one generator, so
// moving, adding or removing one changes the look of later effects. Grenades also shake the
// camera, and a live spray goes to the server instead of into the local list.
constexpr float two_pi = 6.2831853f;
constexpr float step_reach_squared = 16000000.0f; // 4000 cm

// Returns a unit vector: yaw 0 looks along +z, yaw 90 along +x, and a positive pitch looks up.
eng::Vec3 view_direction(float yaw_degrees, float pitch_degrees)
{
    const float a = yaw_degrees * 0.017453292f, e = pitch_degrees * 0.017453292f;
    return {std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)};
}

// One row of the step effects.
struct StepPuff {
    uint8_t picture; // effect_art slot; step_dust picks one of three
    // Ranges for footstep_velocity(); a landing multiplies these and both sizes by 1.7 but leaves
    // life and lift alone.
    float horizontal_lo, horizontal_hi, vertical_lo, vertical_hi;
    float life, start_size, end_size, lift;
    uint32_t colour;
};
struct StepRow {
    int material;
    // Puffs for an ordinary step; a landing adds two more.
    int count;
    StepPuff puff;
};

// Columns are the material, the count and then StepPuff in field order. A material that has no row
// here and is not water makes no puffs.
constexpr StepRow step_rows[] = {
    {0, 2, {effect_art::step_dust, 15, 35, 12, 30, 0.75f, 10, 44, 6, effect_colour(168, 148, 118, 165)}},
    {2, 3, {effect_art::grass, 20, 45, 35, 70, 0.45f, 7, 11, 8, effect_colour(225, 235, 205, 235)}},
    {6, 2, {effect_art::snow, 15, 40, 18, 40, 0.7f, 8, 32, 6, effect_colour(242, 246, 252, 140)}},
    {7, 2, {effect_art::step_dust, 10, 25, 4, 12, 0.4f, 8, 26, 3, effect_colour(88, 72, 54, 190)}},
    {12, 2, {effect_art::step_dust, 20, 45, 15, 35, 0.85f, 12, 52, 6, effect_colour(214, 192, 148, 175)}},
};
// Kept out of the table because a step in water mixes two kinds of puff: one splash and several
// drops.
constexpr int water = 3;
// Emitted with a fixed velocity, so it rises straight up at vertical_lo and its other speeds are
// not read.
constexpr StepPuff water_splash{effect_art::water_splash, 0, 0, 45, 45, 0.4f, 16, 54, 2,
                                effect_colour(220, 232, 242, 210)};
constexpr StepPuff water_drop{effect_art::water_drops, 40, 90, 90, 160, 0.35f, 4, 7, 6,
                              effect_colour(230, 240, 250, 230)};

} // namespace

// [SECTION] Pool limits

namespace {

// Called after a whole batch, so the pool may pass its limit for a moment inside an emitter. With
// 412 puffs the first 12, the oldest, go.
void keep_puffs(MatchEffects& effects)
{
    if (effects.puffs.size() > puffs_kept)
        effects.puffs.erase(effects.puffs.begin(),
                            effects.puffs.begin() + ptrdiff_t(effects.puffs.size() - puffs_kept));
}

// Marks should be added through here, since this is where their limit is kept; ageing does not
// remove them.
void add_mark(MatchEffects& effects, const MatchEffects::Mark& mark)
{
    effects.marks.push_back(mark);
    while (effects.marks.size() > marks_kept) effects.marks.pop_front();
}

} // namespace

// [SECTION] Cases, marks and blood

void GameWorld::eject_case(eng::Vec3 point, const eng::Vec3 axes[3], eng::Vec3 velocity, uint16_t weapon_id)
{
    const WeaponInfo* weapon = weapon_by_id(weapon_id);
    if (!weapon || !app->settings.spent_cases) return;
    // These weapon classes and weapons without a magazine leave no case.
    if (weapon->weapon_class == 6 || weapon->weapon_class == 7 || weapon->magazine == 0) return;
    const bool shell = weapon->weapon_class == 4;
    // Without the uploaded cartridge the case could not be drawn, so it is not given a place in
    // the pool.
    if (!(shell ? shotgun_cartridge_render_model : cartridge_render_model)) return;
    const eng::Vec3 forward = axes[0], right = axes[1], up = axes[2];
    // Refused before the first random draw, so a bad event leaves the generator where it was.
    if (!finite3(point) || !finite3(forward) || !finite3(right) || !finite3(up) || !finite3(velocity)) return;

    // Drawn in the order sideways, up, back; the initialisers of one declaration run from left to
    // right.
    const float s1 = effects_uniform(150, 230), s2 = effects_uniform(140, 220), s3 = effects_uniform(10, 50);
    MatchEffects::SpentCase c;
    c.position = point;
    // Thrown to the right and upwards and a little backwards, with the velocity passed in added on
    // top.
    c.velocity = vec::add(vec::sub(vec::add(vec::scale(right, s1), vec::scale(up, s2)), vec::scale(forward, s3)),
                          velocity);
    c.yaw = std::atan2(right.x, right.z);
    c.tilt = effects_uniform(-0.3f, 0.3f);
    c.tilt_rate = effects_uniform(14, 26);
    // One random bit decides which way the case tumbles, giving rates of 14 to 26 either way.
    if ((effects_rng()() & 1u) == 0) c.tilt_rate = -c.tilt_rate;
    c.yaw_rate = effects_uniform(-8, 8);
    c.born = app->frame_time;
    c.shotgun_shell = shell ? 1 : 0;
    effects.cases.push_back(c);
    // One case in and at most one out, so the limit holds after each call.
    if (effects.cases.size() > cases_kept) effects.cases.erase(effects.cases.begin());
}

void GameWorld::add_bullet_mark(eng::Vec3 point, eng::Vec3 normal)
{
    if (!finite3(point) || !finite3(normal)) return;
    const double now = app->frame_time;
    // Drawn before the option and the picture are tested, because the picture number decides which
    // slot is tested.
    const uint8_t picture = uint8_t(effect_art::bullet_mark + effects_rng()() % 3u);
    if (effect_pictures[picture] && app->settings.bullet_marks) {
        MatchEffects::Mark mark;
        mark.position = point;
        mark.normal = normal;
        mark.picture = picture;
        mark.size = effects_uniform(7, 10);
        mark.rotation = effects_uniform(0, 6.28f);
        mark.colour = effect_colour(34, 31, 28, 235);
        add_mark(effects, mark);
    }
    if (!app->settings.impact_dust) return;
    MatchEffects::Puff dust;
    // Set 2 off the surface along its normal so that the puff starts in front of the wall, not in
    // it.
    dust.position = vec::add(point, vec::scale(normal, 2.0f));
    dust.velocity = vec::add(vec::scale(normal, 30.0f), {0, 12, 0});
    dust.picture = effect_art::impact_dust;
    dust.start = now;
    dust.life = 0.45f;
    dust.start_size = 6;
    dust.end_size = 26;
    dust.rotation = effects_uniform(0, 6.28f);
    dust.colour = effect_colour(200, 192, 180, 220);
    effects.puffs.push_back(dust);
    // Copied from the dust, so position, start time and rotation are shared and only what differs
    // is set below.
    MatchEffects::Puff smoke = dust;
    smoke.velocity = vec::add(vec::scale(normal, 18.0f), {0, 20, 0});
    smoke.picture = effect_art::crash_smoke;
    smoke.life = 1.1f;
    smoke.start_size = 10;
    smoke.end_size = 48;
    smoke.spin = effects_uniform(-0.6f, 0.6f);
    smoke.colour = effect_colour(170, 165, 158, 150);
    effects.puffs.push_back(smoke);
    keep_puffs(effects);
}

void GameWorld::add_blood_mark(eng::Vec3 point, eng::Vec3 direction, bool show)
{
    if (!app->settings.blood || !finite3(point) || !finite3(direction)) return;
    const double now = app->frame_time;
    const float squared = vec::dot(direction, direction);
    // A direction with hardly any length is replaced by +z, which avoids dividing by zero.
    const eng::Vec3 n = squared > 1e-6f ? vec::scale(direction, 1.0f / std::sqrt(squared)) : eng::Vec3{0, 0, 1};
    // The flag governs just the airborne puffs; the mark on the wall or floor is tried either way.
    if (show) {
        MatchEffects::Puff spray;
        spray.position = point;
        spray.velocity = vec::scale(n, 60.0f);
        spray.picture = effect_art::blood_spray;
        spray.start = now;
        spray.life = 0.35f;
        spray.start_size = 18;
        spray.end_size = 62;
        spray.rotation = effects_uniform(0, 6.28f);
        spray.colour = effect_colour(255, 255, 255, 240);
        effects.puffs.push_back(spray);
        MatchEffects::Puff cloud = spray;
        // Twice as fast as the spray and pulled down: a hit along +x gives the spray 60 forward
        // and the cloud 120 forward with 40 downwards.
        cloud.velocity = {120 * n.x, 120 * n.y - 40, 120 * n.z};
        cloud.picture = effect_art::blood_cloud;
        cloud.life = 0.5f;
        cloud.start_size = 10;
        cloud.end_size = 40;
        cloud.rotation = effects_uniform(0, 6.28f);
        effects.puffs.push_back(cloud);
        keep_puffs(effects);
    }
    if (!collision) return;
    const uint8_t picture = uint8_t(effect_art::blood_mark + effects_rng()() % 6u);
    if (!effect_pictures[picture]) return;
    ++effect_rays;
    // Looks first for a wall within 170 along the hit direction. Failing that, the ray below drops
    // 260 from a point 40 further on to find the floor, and with neither there is no mark.
    eng::CollisionHit hit = collision->ray_cast(point, vec::add(point, vec::scale(n, 170.0f)));
    // Drawn before the result is known, so a floor mark takes a second size draw. Wall marks are
    // 50 to 80 across, floor marks 40 to 65.
    float size = 50.0f + 30.0f * effects_unit();
    if (!vec::blocked(hit)) {
        const eng::Vec3 ahead = vec::add(point, vec::scale(n, 40.0f));
        ++effect_rays;
        hit = collision->ray_cast(ahead, vec::sub(ahead, {0, 260, 0}));
        size = 40.0f + 25.0f * effects_unit();
        if (!vec::blocked(hit)) return;
    }
    MatchEffects::Mark mark;
    mark.position = hit.point;
    mark.normal = hit.normal;
    mark.picture = picture;
    mark.size = size;
    mark.rotation = effects_uniform(0, 6.28f);
    mark.colour = effect_colour(255, 255, 255, 230);
    add_mark(effects, mark);
}

// [SECTION] Footsteps

void GameWorld::add_footstep_puff(uint8_t picture, eng::Vec3 foot, eng::Vec3 velocity, uint32_t colour, float life,
                                  float start_size, float end_size, float lift)
{
    // Adds one puff without checking the pool's limit; footstep_effect() trims after its whole
    // batch, and a new caller would have to do the same.
    if (!effect_pictures[picture]) return;
    MatchEffects::Puff p;
    // Separate statements keep the x offset drawn before the z offset.
    const float dx = effects_uniform(-7, 7);
    const float dz = effects_uniform(-7, 7);
    p.position = vec::add(foot, {dx, lift, dz});
    p.velocity = velocity;
    p.picture = picture;
    p.rotation = effects_uniform(0, 6.28f);
    p.spin = effects_uniform(-0.8f, 0.8f);
    p.start = app->frame_time;
    p.life = life;
    p.start_size = start_size;
    p.end_size = end_size;
    p.colour = colour;
    effects.puffs.push_back(p);
}

void GameWorld::footstep_effect(eng::Vec3 position, uint8_t surface, bool landing)
{
    if (!app->settings.step_effects || !finite3(position)) return;
    const eng::Vec3 off = vec::sub(position, camera.eye);
    // Compares squared distances, which spares a square root for each step heard of in the match.
    if (vec::dot(off, off) > step_reach_squared) return;
    const float k = landing ? 1.7f : 1.0f;
    // The surface is a byte and can exceed the 13 counters, so it is checked before it is used as
    // an index.
    if (surface < ground_materials) ++effects.footsteps_seen[surface];

    auto emit = [&](const StepPuff& row, bool fixed) {
        uint8_t picture = row.picture;
        // Each puff picks its own dust picture, so one step can show different ones.
        if (picture == effect_art::step_dust) picture = uint8_t(picture + effects_rng()() % 3u);
        const eng::Vec3 velocity =
            fixed ? eng::Vec3{0, row.vertical_lo * k, 0}
                  : footstep_velocity(row.horizontal_lo * k, row.horizontal_hi * k, row.vertical_lo * k,
                                      row.vertical_hi * k);
        add_footstep_puff(picture, position, velocity, row.colour, row.life, row.start_size * k, row.end_size * k,
                          row.lift);
    };
    const int extra = landing ? 2 : 0;
    if (surface == water) {
        emit(water_splash, true);
        // A step in water gives one splash and four drops, a landing one splash and six.
        for (int i = 0; i < 4 + extra; ++i) emit(water_drop, false);
    } else {
        for (const StepRow& row : step_rows) {
            if (row.material != surface) continue;
            // A landing on material 2 gives 3 + 2 = 5 puffs, each growing to 11 * 1.7 = 18.7.
            for (int i = 0; i < row.count + extra; ++i) emit(row.puff, false);
        }
    }
    keep_puffs(effects);
}

// [SECTION] Grenades

void GameWorld::grenade_effect(eng::Vec3 point, uint16_t weapon_id)
{
    if (!finite3(point)) return;
    const double now = app->frame_time;
    const WeaponInfo* weapon = weapon_by_id(weapon_id);
    // An unknown weapon id is treated as an ordinary blast, so the event is still shown.
    const uint8_t kind = weapon ? weapon->grenade : uint8_t(grenade_blast);
    if (kind == grenade_smoke) {
        // The struct's order is centre, end, start, so the end time comes first here. Smoke lasts
        // 16 s and causes neither kick nor scorch.
        smokes.push_back({point, now + 16.0, now});
        return;
    }
    const bool flash = kind == grenade_flash;
    effects.blasts.push_back({point, now, !flash});

    const float d = vec::length(vec::sub(point, camera.eye));
    // With a blast radius of 400 the reach is 1000; a camera 250 away then gets a level of 0.75,
    // or 0.3 for a flash.
    const float reach = weapon && weapon->blast_radius > 0 ? 2.5f * weapon->blast_radius : 1200.0f;
    if (d < reach) {
        const float level = (1.0f - d / reach) * (flash ? 0.4f : 1.0f);
        // Taking the larger value keeps a distant blast from cutting short the kick of a near one.
        camera_kick = std::max(camera_kick, level);
        if (!showing_recording) app->rumble(level, 0.35f);
    }
    // A flash leaves no smoke and no scorch on the ground.
    if (flash) return;

    for (int i = 0; i < 10; ++i) {
        // Ten even steps of 36 degrees, each shifted by up to 0.2 radians, so the ring has no gaps
        // yet does not look regular.
        const float a = two_pi * float(i) / 10.0f + effects_uniform(-0.2f, 0.2f);
        const float r = effects_uniform(0.15f, 0.5f);
        const float s = effects_uniform(180, 320);
        const float delay = effects_uniform(0, 0.08f);
        MatchEffects::Puff p;
        p.life = effects_uniform(2.2f, 3.2f);
        p.end_size = effects_uniform(240, 320);
        p.rotation = effects_uniform(0, 6.28f);
        p.spin = effects_uniform(-0.4f, 0.4f);
        p.position = vec::add(point, {0, 25, 0});
        p.velocity = {s * std::cos(a), s * r, s * std::sin(a)};
        p.picture = effect_art::crash_smoke;
        // May lie up to 0.08 s ahead; ageing and drawing skip the puff until then, so the smoke
        // does not burst out all at once.
        p.start = now + double(delay);
        p.start_size = 70;
        p.colour = effect_colour(120, 112, 100, 200);
        effects.puffs.push_back(p);
    }
    keep_puffs(effects);
    if (!collision || !effect_pictures[effect_art::scorch]) return;
    ++effect_rays;
    // Searches from 30 above the blast to 120 below it, so a grenade going off higher in the air
    // leaves no scorch.
    const eng::CollisionHit hit = collision->ray_cast(vec::add(point, {0, 30, 0}), vec::sub(point, {0, 120, 0}));
    if (!(hit.fraction < 1.0f) || hit.started_inside) return;
    MatchEffects::Mark mark;
    mark.position = hit.point;
    mark.normal = hit.normal;
    mark.picture = effect_art::scorch;
    mark.size = effects_uniform(200, 260);
    mark.rotation = effects_uniform(0, 6.28f);
    mark.colour = effect_colour(18, 16, 14, 200);
    add_mark(effects, mark);
}

// [SECTION] Spray

bool GameWorld::use_spray()
{
    // Returns true when a spray was placed or handed to the session. The refusals come first, and
    // a dead soldier is turned away before the notice about carrying none can appear.
    const auto own = soldiers.find(own_id);
    const SprayInfo* spray = own == soldiers.end() ? nullptr : spray_by_id(own->second.spray);
    if (!alive) return false;
    if (!spray) {
        if (!showing_recording)
            ui::toast(0, "%s", "You carry no spray: the Item Shop sells them (Inventory, Spray item, to carry one).");
        return false;
    }
    if (spray_used || !collision) return false;
    const eng::Vec3 d = view_direction(camera.yaw, camera.pitch);
    ++effect_rays;
    // The surface must be within 180 of the eye along the view.
    const eng::CollisionHit hit = collision->ray_cast(camera.eye, vec::add(camera.eye, vec::scale(d, 180.0f)));
    if (!vec::blocked(hit) || !finite3(hit.point) || !finite3(hit.normal)) return false;
    // Set only after a usable surface was found, so a try at empty air does not use up the spray.
    spray_used = true;
    // A recording has no server to answer, so the mark goes straight into the list; in a live
    // match nothing is added here.
    if (showing_recording) {
        sprays.push_back({hit.point, hit.normal, spray->id, own_id, app->frame_time});
        return true;
    }
    send_spray(hit.point, hit.normal);
    return true;
}

bool GameWorld::send_spray(eng::Vec3 point, eng::Vec3 normal)
{
    return app->session.send_spray({point, normal});
}

// [SECTION] Self-test hooks

bool GameWorld::select_grenade()
{
    // Takes the first slot holding a weapon of class 7 and returns false when there is none.
    for (int i = 0; i < 6; ++i) {
        const WeaponInfo* weapon = slot_weapon(unsigned(i));
        if (!weapon || weapon->weapon_class != 7) continue;
        if (slot != i) select_weapon(i);
        // Guarantees at least one grenade to throw and leaves a larger number alone.
        magazine[size_t(i)] = std::max(magazine[size_t(i)], 1);
        for (int k = 0; k < 3; ++k) weapon_state[k] = 0; // draw, fire delay, reload
        // Held with the pin out, as a trigger pressed holds it: with the
        // trigger let go the next frame throws it.
        grenade_held = true;
        throw_at = -1.0;
        drawn_at = long_ago;
        start_fp_motion("hold", 0.0f);
        return true;
    }
    return false;
}

bool GameWorld::autotest_throw(uint8_t grenade_kind)
{
    for (const WeaponInfo& w : weapons()) {
        // Needs a model as well, because draw_thrown_grenades() skips a grenade without one.
        if (w.weapon_class != 7 || w.grenade != grenade_kind || !carried_model(w.id)) continue;
        const eng::Vec3 d = view_direction(camera.yaw, camera.pitch);
        ThrownGrenade g;
        // Starts 55 ahead of the eye and flies at 700 along the view plus 200 upwards. It enters
        // the local list alone; nothing is sent.
        g.position = vec::add(camera.eye, vec::scale(d, 55.0f));
        g.velocity = vec::add(vec::scale(d, 700.0f), {0, 200, 0});
        g.fuse = w.fuse;
        g.weapon = w.id;
        g.spin = 0;
        grenades.push_back(g);
        eng::log_message(1, "test: threw a %s (%s)", w.name.c_str(), w.code.c_str());
        return true;
    }
    return false;
}

bool GameWorld::autotest_mark_ahead()
{
    if (!collision) return false;
    const eng::Vec3 d = view_direction(camera.yaw, camera.pitch);
    ++effect_rays;
    const eng::CollisionHit hit = collision->ray_cast(camera.eye, vec::add(camera.eye, vec::scale(d, 3000.0f)));
    if (!vec::blocked(hit)) return false;
    // Backs off 90 from the surface so that the 170 ray in add_blood_mark() reaches it: a hit at
    // fraction 0.5 is 1500 away and gives a start at 1410. The start is never less than 60 from
    // the eye.
    const float reach = std::max(3000.0f * hit.fraction - 90.0f, 60.0f);
    add_blood_mark(vec::add(camera.eye, vec::scale(d, reach)), d, true);
    return true;
}

} // namespace tln
