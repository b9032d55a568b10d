// The match effects' pictures, their ageing and their drawing through the
// world renderer's model, sprite and decal queues. Main thread.
//
// [SECTION] Generator
// [SECTION] Effect art
// [SECTION] Ageing
// [SECTION] Drawing
// [SECTION] Report
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "client/app.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"
#include "data/names.h"
#include "game/rules/wares.h"

namespace tln {

namespace {

// Effect pictures are loaded here, and pooled effects are aged and turned into models, streaks and
// sprites. Emitters append entries stamped with the frame clock; update_effects() moves them and
// drops the expired, then draw_effects() works out size and opacity from each age without changing
// the pools. Smoke clouds store no puffs: smoke_cloud() rebuilds them from the start time whenever
// they are drawn. The blob shadows and the text report read the same shared state, and effect_rays
// counts the collision rays spent on effects.
constexpr int weapon_library = int(cv1::data::LibraryId::weapon);
constexpr int effect_library = int(cv1::data::LibraryId::effect);
constexpr float gravity = 980.0f;
constexpr double case_life = 6.0;
constexpr double blast_life = 1.4;
constexpr float two_pi = 6.2831853f;

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Replaces the top byte and keeps the colour: 0xFFFFFF with alpha 127.5 becomes 0x7FFFFFFF. The
// clamp comes first because converting a float outside the target's range to an unsigned integer
// is undefined.
uint32_t with_alpha(uint32_t colour, float alpha)
{
    const float a = std::clamp(alpha, 0.0f, 255.0f);
    return (colour & 0x00FFFFFFu) | (uint32_t(a) << 24);
}

eng::Mat4 turn_y(float radians)
{
    // The matrix helpers take degrees while the effects keep radians; 57.29578 is 180 / pi.
    return eng::Mat4::rotation_y(radians * 57.29578f);
}
eng::Mat4 turn_x(float radians)
{
    return eng::Mat4::rotation_x(radians * 57.29578f);
}

} // namespace

// [SECTION] Generator

std::mt19937& effects_rng()
{
    // Built on the first call and shared by all callers, so one extra draw anywhere shifts each
    // effect that follows.
    static std::mt19937 generator(effects_rng_seed);
    return generator;
}

float effects_unit()
{
    // The highest outputs round up to exactly 1.0 when narrowed to float, so callers must not rely
    // on a result below 1.
    return float(double(effects_rng()()) * (1.0 / 4294967296.0));
}

float effects_uniform(float lo, float hi)
{
    return lo + effects_unit() * (hi - lo);
}

eng::Vec3 footstep_velocity(float horizontal_lo, float horizontal_hi, float vertical_lo,
                            float vertical_hi)
{
    // Three separate statements fix the order of the draws; as arguments of one call their order
    // would be left to the compiler.
    const float heading = two_pi * effects_unit();
    const float speed = effects_uniform(horizontal_lo, horizontal_hi);
    const float rise = effects_uniform(vertical_lo, vertical_hi);
    return {speed * std::cos(heading), rise, speed * std::sin(heading)};
}

// Growth runs over the first 3 s and the fade over the last 3 s. At age 1.5 s growth is 0.5 and
// each puff is (0.25 + 0.5) * 300 = 225 in size; with 1.5 s left the alpha is 114.
void smoke_cloud(const MatchEffects::Smoke& smoke, double now, std::array<SmokePuff, smoke_puffs>& out)
{
    // The seed is the start time in milliseconds, so the cloud needs no stored state and does not
    // disturb the shared generator.
    std::mt19937 own(uint32_t(smoke.starts_at * 1000.0));
    auto unit = [&] { return float(double(own()) * (1.0 / 4294967296.0)); };
    const float age = float(now - smoke.starts_at);
    const float left = float(smoke.ends_at - now);
    float growth = std::min(age / 3.0f, 1.0f);
    // Holds growth at 0.15 for the first 0.45 s, so the cloud does not begin as a single point.
    if (age / 3.0f < 0.15f) growth = 0.15f;
    const float size = (0.5f * growth + 0.5f) * 300.0f;
    uint32_t alpha = 0;
    // A cloud past its end keeps alpha 0, which also keeps a negative number out of the unsigned
    // conversion.
    if (left >= 0) alpha = left / 3.0f > 1.0f ? 229u : uint32_t(0.9f * 255.0f * left / 3.0f);
    const uint32_t colour = effect_colour(205, 205, 200, alpha);
    for (SmokePuff& p : out) {
        // Angle, radius and height must be drawn in this order for each puff, or the cloud's shape
        // changes.
        const float a = two_pi * unit();
        const float radius = 260.0f * unit() * growth;
        const float height = 30.0f + 190.0f * unit();
        p.position = vec::add(smoke.centre, {radius * std::cos(a), height * growth, radius * std::sin(a)});
        p.size = size;
        // The placement angle doubles as the starting rotation, so neighbouring puffs do not show
        // the same picture upright.
        p.rotation = 0.05f * age + a;
        p.colour = colour;
    }
}

// [SECTION] Effect art

void GameWorld::load_effect_art()
{
    WorldTextures& t = renderer.textures;
    auto& art = effect_pictures;
    char name[64];
    for (int i = 0; i < 3; ++i) {
        // File numbers start at 1 and slots at 0: slot bullet_mark + 0 holds bulletmark01.tga.
        std::snprintf(name, sizeof name, "mark/bulletmark%02d.tga", i + 1);
        art[effect_art::bullet_mark + i] = t.load(weapon_library, name);
    }
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "mark/blood%d.tga", i + 1);
        art[effect_art::blood_mark + i] = t.load(weapon_library, name);
    }
    art[effect_art::scorch] = t.load(weapon_library, "mark/dust1.tga");
    art[effect_art::blood_spray] = t.load(effect_library, "dust/blood.tga");
    art[effect_art::blood_cloud] = t.load(effect_library, "dust/bloodcake1.tga");
    art[effect_art::crash_smoke] = t.load(effect_library, "bulletcrashsmoke/bulletcrashsmoke1.tga");
    art[effect_art::impact_dust] = t.load(effect_library, "dust/dust1.tga");
    art[effect_art::fireball] = t.load(effect_library, "particle/explosion01.tga");
    art[effect_art::blast_core] = t.load(effect_library, "objectsmoke/object_boom1.tga");
    for (int i = 0; i < effect_art::fireball_frames; ++i) {
        std::snprintf(name, sizeof name, "explosion/boom%d.tga", i + 1);
        art[effect_art::fireball_frame + i] = t.load(effect_library, name);
    }
    art[effect_art::smoke_cloud] = t.load(effect_library, "smokegrenade/smokegrenade.tga");
    art[effect_art::blob_shadow] = t.load_masked(effect_library, "shadow/shadow.bmp");
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, "dust/dust%d.tga", i + 1);
        art[effect_art::step_dust + i] = t.load(effect_library, name);
    }
    art[effect_art::grass] = t.load(effect_library, "particle/particle_grass.tga");
    art[effect_art::snow] = t.load(effect_library, "particle/particle_snow.tga");
    art[effect_art::water_splash] = t.load(effect_library, "bulletcrashsmoke/water_splash.tga");
    art[effect_art::water_drops] = t.load(effect_library, "particle/particle_water.tga");

    if (renderer_ok) {
        // The second test keeps a repeated call from uploading the same cartridge again.
        if (cartridge_model && !cartridge_render_model)
            cartridge_render_model = renderer.upload_model(*cartridge_model, 2);
        if (shotgun_cartridge_model && !shotgun_cartridge_render_model)
            shotgun_cartridge_render_model = renderer.upload_model(*shotgun_cartridge_model, 2);
    }
    for (const auto& [id, s] : soldiers) {
        const SprayInfo* spray = spray_by_id(s.spray);
        // An entry already present is not loaded again, even if it holds no picture; draw_sprays()
        // skips empty ones.
        if (!spray || spray_pictures.count(s.spray)) continue;
        spray_pictures[s.spray] = t.load_keyed(effect_library, spray->texture);
    }
}

// [SECTION] Ageing

void GameWorld::update_effects(float dt, double now)
{
    // Moves each case by one straight step and casts a ray along it, so a fast case cannot pass
    // through a thin wall between frames. Without collision data the case simply falls until its
    // life ends.
    for (MatchEffects::SpentCase& c : effects.cases) {
        if (c.settled) continue;
        const eng::Vec3 from = c.position;
        const eng::Vec3 to = vec::add(from, vec::scale(c.velocity, dt));
        c.velocity.y -= gravity * dt;
        c.tilt += c.tilt_rate * dt;
        c.yaw += c.yaw_rate * dt;
        if (collision) {
            ++effect_rays;
            const eng::CollisionHit hit = collision->ray_cast(from, to);
            if (vec::blocked(hit)) {
                // Lifted slightly off the surface so that the next frame's ray does not start on
                // it.
                c.position = vec::add(hit.point, vec::scale(hit.normal, 0.6f));
                const float along = vec::dot(c.velocity, hit.normal);
                // Mirrors the velocity about the surface and keeps 35 percent: a case hitting a
                // level floor at 200 downwards leaves it at 70 upwards.
                c.velocity = vec::scale(vec::sub(c.velocity, vec::scale(hit.normal, 2.0f * along)), 0.35f);
                c.tilt_rate *= 0.5f;
                c.yaw_rate = c.yaw_rate * 0.5f + effects_uniform(-6.0f, 6.0f);
                // A case rests only on fairly level ground and when slow after the bounce, so it
                // cannot stick to a wall.
                if (hit.normal.y > 0.6f && vec::length(c.velocity) < 60.0f) {
                    c.settled = 1;
                    c.tilt = 0;
                }
                // Skips the assignment below, which would put the case behind the surface it has
                // just hit.
                continue;
            }
        }
        c.position = to;
    }
    std::erase_if(effects.cases, [&](const MatchEffects::SpentCase& c) { return now - c.born > case_life; });

    for (MatchEffects::Puff& p : effects.puffs) {
        // A puff with a start still ahead neither moves nor turns; its negative age also keeps it
        // from being erased below.
        if (p.start > now) continue;
        p.position = vec::add(p.position, vec::scale(p.velocity, dt));
        // The drag factor is held at 0 or above, because in a frame longer than about 0.45 s it
        // would turn negative and reverse the puff.
        p.velocity = vec::scale(p.velocity, std::max(0.0f, 1.0f - 2.2f * dt));
        p.rotation += p.spin * dt;
    }
    std::erase_if(effects.puffs, [&](const MatchEffects::Puff& p) { return now - p.start > double(p.life); });
    // Erases from the front, where the oldest entries are, in one move.
    if (effects.puffs.size() > puffs_kept)
        effects.puffs.erase(effects.puffs.begin(),
                            effects.puffs.begin() + ptrdiff_t(effects.puffs.size() - puffs_kept));

    std::erase_if(effects.blasts, [&](const MatchEffects::Blast& b) { return now - b.time > blast_life; });

    // Turning follows the flight speed and is capped at 14 radians per second, reached at a speed
    // of about 1167.
    for (ThrownGrenade& g : grenades) g.spin += std::min(vec::length(g.velocity) * 0.012f, 14.0f) * dt;

    // A full kick of 1 dies away in 0.625 s.
    camera_kick = std::max(camera_kick - 1.6f * dt, 0.0f);
}

// [SECTION] Drawing

void GameWorld::draw_effects(double now)
{
    const auto& art = effect_pictures;
    for (const MatchEffects::SpentCase& c : effects.cases) {
        const RenderModel* model =
            c.shotgun_shell ? shotgun_cartridge_render_model.get() : cartridge_render_model.get();
        if (!model) continue;
        // Scale, tilt, yaw and then place: the case tumbles about its own origin before it is
        // moved into the world.
        const eng::Mat4 world =
            eng::Mat4::scale({0.2f, 0.2f, 0.2f}) * turn_x(c.tilt) * turn_y(c.yaw) * eng::Mat4::translation(c.position);
        // The remaining seconds serve as the alpha, so a case is opaque until its last second and
        // half faded at age 5.5 s.
        renderer.draw_model(model, world, nullptr, Rgba{1, 1, 1, clamp01(float(c.born + case_life - now))});
    }

    for (const MatchEffects::Mark& m : effects.marks)
        renderer.add_streak(art[m.picture], m.position, m.normal, m.colour, nullptr, m.size, m.rotation);

    draw_sprays();

    for (const MatchEffects::Puff& p : effects.puffs) {
        if (p.start > now) continue;
        const float t = clamp01(float((now - p.start) / double(p.life)));
        // Growth is fast at first and slows down: at half its life a puff has made 75 percent of
        // its growth, so 6 to 26 stands at 21. The opacity is then also at 75 percent.
        const float size = p.start_size + (p.end_size - p.start_size) * (1.0f - (1.0f - t) * (1.0f - t));
        const float alpha = float(p.colour >> 24) * clamp01(1.0f - t * t);
        renderer.add_sprite(art[p.picture], p.position, with_alpha(p.colour, alpha), nullptr, p.blend, size,
                            p.rotation, 1.0f);
    }

    for (const MatchEffects::Blast& b : effects.blasts) {
        const float age = float(now - b.time);
        // An explosive blast is layered: a bright core for 0.2 s, a rising fireball for 0.75 s and
        // the frame sequence for 1.3 s. Each layer needs its own picture and is left out without
        // it.
        if (b.explosive) {
            if (art[effect_art::blast_core] && age < 0.2f)
                renderer.add_sprite(art[effect_art::blast_core], vec::add(b.position, {0, 40, 0}),
                                    with_alpha(0xFFFFFFu, 255.0f * clamp01(1.0f - age / 0.2f)), nullptr,
                                    blend_additive, (2.0f * age + 0.7f) * 420.0f, 0.0f, 1.0f);
            if (art[effect_art::fireball] && age < 0.75f) {
                const float g = age / 0.75f;
                renderer.add_sprite(art[effect_art::fireball], vec::add(b.position, {0, 60 + 80 * g, 0}),
                                    with_alpha(0xFFFFFFu, 255.0f * (1.0f - g * g)), nullptr, blend_alpha,
                                    170.0f + 200.0f * g, 0.3f, 1.0f);
            }
            // Thirteen frames over 1.3 s give each 0.1 s: age 0.65 s shows frame 6. The bound
            // matters because the blast itself stays in the pool until 1.4 s.
            const int k = int(13.0f * age / 1.3f);
            if (k >= 0 && k < effect_art::fireball_frames && art[effect_art::fireball_frame + k]) {
                const float s = 200.0f + 80.0f * age;
                // Raised in step with its size so the picture stands on the ground as it grows,
                // and faded over the last half second.
                renderer.add_sprite(art[effect_art::fireball_frame + k], vec::add(b.position, {0, 0.85f * s, 0}),
                                    with_alpha(0xFFFFFFu, 255.0f * std::min(2.0f * (1.3f - age), 1.0f)), nullptr,
                                    blend_alpha, s, 0.0f, 2.0f);
            }
        } else if (art[effect_art::blast_core] && age < 0.3f) {
            // The blast that is not explosive has one layer, growing from 312 to 468 while it
            // fades.
            renderer.add_sprite(art[effect_art::blast_core], vec::add(b.position, {0, 20, 0}),
                                with_alpha(0xFFFFFFu, 255.0f * clamp01(1.0f - age / 0.3f)), nullptr,
                                blend_additive, (age + 0.6f) * 520.0f, 0.0f, 1.0f);
        }
    }

    if (art[effect_art::smoke_cloud]) {
        // One array serves each cloud in turn, since smoke_cloud() overwrites all its puffs.
        std::array<SmokePuff, smoke_puffs> cloud;
        for (const MatchEffects::Smoke& s : smokes) {
            smoke_cloud(s, now, cloud);
            for (const SmokePuff& p : cloud)
                renderer.add_sprite(art[effect_art::smoke_cloud], p.position, p.colour, nullptr, blend_alpha,
                                    p.size, p.rotation, 1.0f);
        }
    }
}

void GameWorld::draw_sprays()
{
    static const UvRect mirrored{1, 0, 0, 1};
    for (const SprayMark& s : sprays) {
        const auto found = spray_pictures.find(s.spray);
        if (found == spray_pictures.end() || !found->second) continue;
        renderer.add_streak(found->second, s.position, s.normal, effect_colour(255, 255, 255, 235), &mirrored,
                            90.0f, 0.0f);
    }
}

void GameWorld::draw_thrown_grenades()
{
    for (const ThrownGrenade& g : grenades) {
        CarriedWeapon* carried = carried_model(g.weapon);
        if (!carried) continue;
        // The model's centre goes to the origin before the turns, so the grenade spins about its
        // middle; scale and world place follow.
        const eng::Mat4 world = eng::Mat4::translation(vec::scale(carried->centre, -1.0f)) * turn_x(g.spin) *
                                turn_y(0.6f * g.spin) * eng::Mat4::scale({carried->scale, carried->scale, carried->scale}) *
                                eng::Mat4::translation(g.position);
        renderer.draw_model(carried->render.get(), world, nullptr, Rgba{1, 1, 1, 1});
    }
}

void GameWorld::draw_blob_shadows(bool sun_shadows, double now)
{
    const std::shared_ptr<eng::Texture>& blob = effect_pictures[effect_art::blob_shadow];
    if (app->settings.shadows == 0 || !blob || !collision) return;
    // Weaker when real sun shadows were drawn, so the two together do not darken the ground twice
    // over.
    const float strength = sun_shadows ? 76.5f : 158.1f;
    for (const auto& [id, s] : soldiers) {
        if (s.hidden || !s.model) continue;
        const bool local = id == own_id;
        // For the own soldier the locally simulated position and life are used, not the entry in
        // the soldier list.
        const bool standing = local ? alive : s.alive;
        if (!standing && !local && now - s.last_snapshot_time > 5.0) continue;
        const eng::Vec3 at = local ? move.pos : s.position;
        ++effect_rays;
        // Starts 20 above the feet so that feet level with the floor still find it, and ends 220
        // below them.
        const eng::CollisionHit hit = collision->ray_cast(vec::add(at, {0, 20, 0}), vec::sub(at, {0, 220, 0}));
        if (!vec::blocked(hit)) continue;
        // Fades and shrinks with height: 100 above the ground gives f = 0.5, so alpha 79 and a
        // standing size of 55.8 without sun shadows.
        const float f = clamp01(1.0f - (at.y - hit.point.y) / 200.0f);
        if (!(f > 0.02f)) continue;
        renderer.add_streak(blob, hit.point, hit.normal, effect_colour(0, 0, 0, uint32_t(strength * f)), nullptr,
                            (0.55f + 0.45f * f) * (standing ? 72.0f : 120.0f), 0.0f);
    }
}

bool GameWorld::hit_flash_active() const
{
    return blinded_until > app->frame_time;
}

// [SECTION] Report

std::string GameWorld::effects_report() const
{
    size_t bullet = 0, blood = 0;
    for (const MatchEffects::Mark& m : effects.marks) {
        // Marks are told apart by slot range; the scorch slot lies beyond both ranges and is not
        // counted.
        if (m.picture >= effect_art::bullet_mark && m.picture < effect_art::bullet_mark + 3) ++bullet;
        if (m.picture >= effect_art::blood_mark && m.picture < effect_art::blood_mark + 6) ++blood;
    }
    std::string steps;
    for (int i = 0; i < ground_materials; ++i) {
        if (!effects.footsteps_seen[size_t(i)]) continue;
        char entry[64];
        std::snprintf(entry, sizeof entry, "%s%s %" PRIu32, steps.empty() ? "" : ", ",
                      cv1::data::material_name(i), effects.footsteps_seen[size_t(i)]);
        steps += entry;
    }
    if (steps.empty()) steps = "none";
    char line[512];
    // snprintf cuts the text at the size of the line, so a long footstep list is shortened and
    // cannot overrun it.
    std::snprintf(line, sizeof line,
                  "%zu cases, %zu bullet marks, %zu blood marks, %zu puffs, %zu blasts, %zu grenades in the "
                  "air, %zu smokes; footsteps seen: %s",
                  effects.cases.size(), bullet, blood, effects.puffs.size(), effects.blasts.size(),
                  grenades.size(), smokes.size(), steps.c_str());
    return line;
}

} // namespace tln
