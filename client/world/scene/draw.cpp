// Drawing the match: the frame's 3-D passes in their order (the soldiers'
// sun shadows, sky and level, soldiers with their weapons, dropped weapons,
// the first-person pose, tracers, muzzle flashes, effects, the frame lights,
// the finishing passes, the queued sprites and last the first-person
// weapon), and the damage numbers over a soldier. It sends nothing and
// changes no game state beyond the muzzle and case points it leaves for the
// flashes, lights and spent cases. Main thread.
#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"
#include "game/rules/modes.h"

namespace tln {

namespace {

// Each frame is built from state the world already holds: soldiers, tracers, the first-person pose
// and the settings. draw() is the driver. It picks the weapon in hand, fills the shadow map, draws
// the opaque world, queues beams and sprites, runs the finishing pass and then draws the queues.
// draw_soldier() can run twice for one soldier in a frame, first for shadows and then for the
// picture, and the second run stores the muzzle point and the time. Tracers and flashes read both,
// so they have to come after the soldiers.
constexpr float degrees = 0.017453292f;
constexpr float unit_of_u32 = 2.3283064e-10f; // 2^-32
constexpr uint32_t white = 0xFFFFFFFFu;
constexpr double drawn_fresh = 0.25; // s: a muzzle point this old still counts
constexpr double flash_shown = 0.06; // s after a shot
constexpr double dead_shown = 5.0;   // s after a death
constexpr float tracer_speed = 16000.0f;
constexpr float tracer_lead = 91.0f;
constexpr float tracer_length = 260.0f;

// A null weapon counts as one without a flash, so the caller can hand over the lookup result
// unchecked.
bool shows_flash(const WeaponInfo* weapon)
{
    return weapon && weapon->weapon_class != class_melee && weapon->weapon_class != class_throwing;
}

float flash_turn()
{
    // Scales a 32-bit draw to the range 0 to 1 and then to nearly a full turn in radians.
    return float(world_rng()()) * unit_of_u32 * 6.28f;
}

} // namespace

// Finds the visible piece of a tracer at a given age and returns false when there is nothing to
// draw. On a path of 1000 at age 0.02 s the head is at 320 + 91 = 411 and the tail at 151. Once
// the head reaches the end, the streak rests on the last 260 until the tracer leaves the list.
bool tracer_streak(eng::Vec3 start, eng::Vec3 end, double age, eng::Vec3& from, eng::Vec3& to)
{
    const eng::Vec3 path = vec::sub(end, start);
    const float length = vec::length(path);
    // Written as a negated test so that a NaN length is refused too; it also keeps the division
    // below away from zero.
    if (!(length >= 1.0f)) return false;
    const eng::Vec3 d = vec::scale(path, 1.0f / length);
    const float head = std::min(float(age) * tracer_speed + tracer_lead, length);
    const float tail = std::max(head - tracer_length, 0.0f);
    // A negative age can put the head behind the start, and a NaN age fails this test as well.
    if (!(head - tail > 1.0f)) return false;
    from = vec::add(start, vec::scale(d, tail));
    to = vec::add(start, vec::scale(d, head));
    return true;
}

// Hits of 25 and 30 with a stored total of 55 read "25 30 = 55". The total is kept with the hits
// and not summed here; no hits, or none in the last 3 s, gives an empty string.
std::string GameWorld::damage_numbers_text(uint32_t id) const
{
    const auto found = hits_given.find(id);
    if (found == hits_given.end() || found->second.hits.empty()) return {};
    if (app->frame_time - found->second.last > 3.0) return {};
    std::string text;
    for (const HitNote& h : found->second.hits) text += std::to_string(h.damage) + " ";
    return text + "= " + std::to_string(found->second.total);
}

// [SECTION] One soldier

void GameWorld::draw_soldier(Soldier& entry, uint32_t id, bool shadow_pass, double now)
{
    // Returning early here or below leaves drawn_at as it was, so after 0.25 s the old muzzle
    // point no longer counts for tracers and flashes.
    const auto render = soldier_render_models.find(entry.look_key);
    if (render == soldier_render_models.end() || !render->second || entry.palette.empty()) return;
    if (entry.hidden || entry.out_of_mode || !entry.model) return;
    if (!entry.alive && now - entry.death_started_at > dead_shown && id != own_id) return;

    // The model's rest pose matches yaw 90: there the angle is 0 and the matrix only moves the
    // soldier. The position sits in the last row, so matrix products apply from left to right.
    const float a = (entry.yaw - 90.0f) * degrees;
    const float c = std::cos(a), s = std::sin(a);
    const eng::Mat4 world = vec::rows({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, entry.position.x,
                                       entry.position.y, entry.position.z, 1});
    const Rgba tint = entry.team == 1 && mode_info(settings.mode).teams ? Rgba{0.92f, 0.95f, 1.05f, 1.0f}
                                                                        : Rgba{};
    renderer.draw_model(render->second.get(), world, &entry.palette, tint, 0, 0);

    // The rfind call with position 0 is a prefix test; the dead and looks starting with "undead:"
    // are drawn without a weapon.
    if (!entry.alive || entry.look_key.rfind("undead:", 0) == 0) return;
    CarriedWeapon* weapon = carried_model(entry.weapon);
    if (!weapon || !weapon->model) return;
    const int hand = cv::Model::node_index(*entry.model, "Bip01 R Hand", 12);
    // The index comes from the model but the matrices from the pose, so it is checked against the
    // pose's size before use.
    if (hand < 0 || size_t(hand) >= entry.node_matrices.size()) return;
    // Grip first, then the hand's pose, then the soldier's place; another order would swing the
    // weapon about the wrong origin.
    const eng::Mat4 weapon_matrix = weapon->model->grip * entry.node_matrices[size_t(hand)] * world;
    renderer.draw_model(weapon->render.get(), weapon_matrix, nullptr, tint, 0, 0);

    // The shadow pass stops before the muzzle data, so a soldier seen only by his shadow does not
    // count as freshly drawn.
    if (shadow_pass) return;
    // A weapon without a flame node does not renew drawn_at, so its shots soon lose the muzzle
    // start and the flash.
    if (weapon->flame_node >= 0) {
        entry.muzzle_point = (weapon->flame * weapon_matrix).translation();
        entry.muzzle_direction = vec::normalise(vec::sub(entry.muzzle_point, weapon_matrix.translation()));
        entry.drawn_at = now;
    }
    entry.has_case_point = weapon->cartridge_node >= 0;
    if (entry.has_case_point) entry.case_point = (weapon->cartridge * weapon_matrix).translation();
}

// [SECTION] Tracers and flashes

void GameWorld::draw_tracers(double now)
{
    const auto own = soldiers.find(own_id);
    for (Tracer& t : tracers) {
        // The start is settled on the first frame the tracer is drawn, then the mark is cleared so
        // the streak does not follow the moving muzzle. With neither muzzle available, the start
        // given at the shot stays.
        if (t.from_own_muzzle) {
            bool from_first_person = false;
            if (third_person_view() && own != soldiers.end() && now - own->second.drawn_at < drawn_fresh) {
                t.start = own->second.muzzle_point;
            } else if (fp_muzzle_valid) {
                t.start = fp_tracer_start;
                from_first_person = true;
            }
            if (from_first_person && !third_person_view()) {
                // How far on screen the tracer starts from the first-person
                // muzzle; both are the same point here, so 0.
                const eng::Mat4& vp = camera.view_projection;
                auto clip = [&](eng::Vec3 p, float& x, float& y) {
                    const float* m = vp.m;
                    const float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
                    // Points at or behind the camera plane have no usable screen position and
                    // would spoil the division.
                    if (!(w > 0.001f)) return false;
                    x = (p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12]) / w;
                    y = (p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13]) / w;
                    return true;
                };
                float ax, ay, bx, by;
                if (clip(fp_tracer_start, ax, ay) && clip(t.start, bx, by)) {
                    // Projected coordinates span -1 to 1, hence the half: a difference of 0.1 on a
                    // picture 1920 wide is 96 pixels.
                    const float dx = (bx - ax) * 0.5f * float(app->picture_width);
                    const float dy = (by - ay) * 0.5f * float(app->picture_height);
                    barrel_gap = std::sqrt(dx * dx + dy * dy);
                }
            }
            t.from_own_muzzle = 0;
        }
        if (t.shooter != 0) {
            const auto shooter = soldiers.find(t.shooter);
            if (shooter != soldiers.end() && now - shooter->second.drawn_at < drawn_fresh) {
                t.start = shooter->second.muzzle_point;
                ++tracers_from_muzzle;
            } else {
                ++tracers_from_eye;
            }
            t.shooter = 0;
        }
        // Tested after the starts are settled, so the tracer counters keep working without a
        // picture.
        if (!tracer_picture) continue;
        eng::Vec3 from, to;
        if (tracer_streak(t.start, t.end, now - t.time, from, to))
            renderer.add_beam(tracer_picture, from, to, white, nullptr, 4.0f);
    }
}

void GameWorld::draw_muzzle_flashes(double now)
{
    for (const auto& [id, s] : soldiers) {
        // In first person or through a scope the own soldier is skipped; draw() adds the flash of
        // the weapon in hand itself.
        if (id == own_id && !(third_person_view() && !scoped)) continue;
        if (!s.alive || now - s.last_shot_at > flash_shown || now - s.drawn_at > drawn_fresh ||
            !point_flash_picture)
            continue;
        if (!shows_flash(weapon_by_id(s.weapon))) continue;
        renderer.add_sprite(point_flash_picture, vec::add(s.muzzle_point, vec::scale(s.muzzle_direction, 6.0f)),
                            white, nullptr, blend_additive, 34.0f, flash_turn(), 1.0f);
    }
}

// [SECTION] The frame

void GameWorld::draw()
{
    if (!is_ready || !renderer_ok) return;
    const double now = app->frame_time;
    const Settings& options = app->settings;
    FramePipe& pipe = app->frame_pipe;
    const FidelityStyle& style = options.fidelity_style;

    light.exposure = options.brightness;
    renderer.set_anisotropy(options.texture_filter);
    const bool finishing = options.fidelity && pipe.finishing();
    renderer.moon_in_sky = !(finishing && pipe.surface_targets() && style.sun);
    renderer.drifting_clouds = finishing && style.clouds;
    renderer.water_as_water = pipe.surface_bound() && style.water;
    renderer.begin_frame(camera, light, now);

    // The weapon in hand is posed first: its opaque meshes' depth goes down
    // before the world, which is then not shaded behind them.
    // Through a watched soldier's eyes his weapon is in hand instead.
    const ViewModel* held = nullptr;
    eng::Mat4 held_place = fp_matrix;
    bool own_held = false;
    if (draw_first_person() && !scoped && !options.hide_weapon) {
        // The clamp keeps the slot inside the six loadout places before it is used as an index.
        const auto entry = view_models.find(loadout[size_t(std::clamp(slot, 0, 5))]);
        if (entry != view_models.end()) held = &entry->second;
        held_place = fp_matrix;
        own_held = held != nullptr;
    } else if (!options.hide_weapon) {
        held = followed_view_model(held_place);
    }

    sun_shadows_drawn = false;
    if (options.shadows == 2) {
        const eng::Vec3 centre = vec::add(camera.eye, vec::scale(vec::direction(camera.yaw, camera.pitch), 800.0f));
        // If the shadow map cannot be started, sun_shadows_drawn stays false and the blob shadows
        // below keep their full strength.
        if (renderer.begin_shadows(centre, 2600.0f)) {
            // The own and the followed soldier are included here although the picture pass may
            // skip them, so their shadows still fall on the ground.
            for (auto& [id, s] : soldiers)
                if (!s.hidden) draw_soldier(s, id, true, now);
            renderer.end_shadows();
            sun_shadows_drawn = true;
        }
    }

    // Field of view, place and palette must match those of the final weapon draw below, or the
    // masked area and the weapon would not line up.
    if (held)
        renderer.mask_view_model(camera, options.viewmodel_fov, held->render.get(), held_place,
                                 &held->palette);
    renderer.surface_output = pipe.surface_bound() && renderer.surface_programs();
    renderer.draw_sky(level, camera);
    renderer.draw_level(level, camera);
    draw_blob_shadows(sun_shadows_drawn, now);

    const uint32_t followed = followed_player();
    for (auto& [id, s] : soldiers) {
        if (id == own_id && !(third_person_view() && !scoped)) continue;
        // Testing id against 0 first keeps a followed value of 0 from hiding anyone.
        if (id != 0 && id == followed) continue;
        draw_soldier(s, id, false, now);
    }
    draw_dropped_weapons();
    draw_cannon();

    draw_tracers(now);
    draw_muzzle_flashes(now);
    draw_thrown_grenades();
    draw_effects(now);
    add_frame_lights(now);

    FinishLight finish;
    eng::Vec3 toward;
    if (settings.night == 1 && renderer.grade_active() && renderer.night_grade()) {
        toward = renderer.moon_direction();
    } else {
        // The sun vector gives the way the light travels, so it is reversed to point at the sun; a
        // vector of no length gives zero instead of a division by zero.
        const float l = vec::length(light.sun);
        toward = l > 1e-8f ? vec::scale(light.sun, -1.0f / l) : eng::Vec3{};
    }
    finish.travel = vec::scale(toward, -1.0f);
    finish.color = renderer.sun_color();
    finish.toward = toward;
    pipe.finish_opaque(camera, finish);
    // Switched off before the lines and sprites, which are drawn on the finished opaque picture.
    renderer.surface_output = false;

    renderer.bind_frame();
    renderer.draw_lines();
    renderer.draw_sprites(camera);

    if (!held) return;
    renderer.begin_view_model(camera, options.viewmodel_fov);
    renderer.draw_model(held->render.get(), held_place, &held->palette, Rgba{}, 0.12f, 0);
    // A watched soldier's weapon gets no flash here, since last_shot_at belongs to the local one.
    if (own_held && now - last_shot_at < 0.05) {
        const eng::Vec3 point = vec::add(fp_muzzle, vec::scale(fp_forward, 3.0f));
        if (const std::shared_ptr<eng::Texture>& flash = flash_pictures[flash_index % 3])
            renderer.add_sprite(flash, point, white, nullptr, blend_additive, 22.0f, flash_turn(), 1.0f);
        if (flash_streak_picture) {
            const UvRect part{0, 0, 0.5f, 1.0f / 6.0f};
            // The streak runs from 1 to 33 ahead of the muzzle, because point already lies 3
            // ahead.
            renderer.add_beam(flash_streak_picture, vec::sub(point, vec::scale(fp_forward, 2.0f)),
                              vec::add(point, vec::scale(fp_forward, 30.0f)), white, &part, 12.0f);
        }
        // The queue was drawn once before the weapon, so the flash needs this second call, made
        // under the first-person view.
        renderer.draw_sprites(camera);
    }
}

} // namespace tln
