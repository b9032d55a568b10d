// The local soldier's own weapon in first person: the idle and movement
// share of its motion cycle, its pose, its place in front of the camera by
// the player's framing, and the points other code takes from it (muzzle and
// forward, where his tracers start on screen, the spent-case point). Main
// thread.
#include <algorithm>
#include <cmath>
#include <map>

#include "client/app.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"

namespace tln {

namespace {

constexpr float degrees = 0.017453292f;
constexpr float running_speed = 250.0f; // cm/s, on the ground

// Each carried model's camera point, worked out once for the program's life.
std::map<const cv::CarriedModel*, eng::Vec3>& camera_points()
{
    // Entries are keyed by address and are not dropped here, so a cached point holds good only
    // while its CarriedModel stays where it was when first looked up.
    static std::map<const cv::CarriedModel*, eng::Vec3> cache;
    return cache;
}

// The model's eye position in its own space. An explicit camera_point wins and skips the cache.
// Otherwise the "Camera01" node is read from the pose at the first instant of "idle", or from the
// bind pose if there is no such motion. A model without that node caches the default point, so the
// search isn't repeated for it either.
eng::Vec3 camera_point(const cv::CarriedModel& carried)
{
    if (carried.camera_point) return *carried.camera_point;
    auto& cache = camera_points();
    if (const auto found = cache.find(&carried); found != cache.end()) return found->second;
    eng::Vec3 point;
    const cv::Model& model = carried.model;
    if (const cv::ModelPoint* p = cv::Model::find_point(model, "Camera01")) {
        std::vector<eng::Mat4> pose, world;
        cv::Model::bind_pose(model, pose);
        if (const cv::ModelAnimation* idle = cv::Model::find_motion(model, "idle"))
            cv::Model::pose(model, *idle, 0.0f, false, pose);
        cv::Model::world_matrices(model, pose, world);
        if (p->node < world.size()) point = world[p->node].translation();
    }
    cache[&carried] = point;
    return point;
}

// The view model draws with its own field of view: a point moved in view
// space so that it shows where the view model's point shows.
eng::Vec3 into_view(const Camera& camera, eng::Vec3 p)
{
    return mat4_transform_point(camera.view, p);
}

} // namespace

// Restarts the clock even when the same motion is already playing, so a caller that runs each
// frame has to test the current name first or the motion would stay at its first instant.
void GameWorld::play_fp_motion(const char* name, bool loop)
{
    fp_motion = name;
    fp_time = 0;
    fp_rate = 1.0f;
    fp_loop = loop;
}

// Builds the matrix that carries the weapon from model space into the world. Both
// followed_view_model and draw_first_person place the weapon through it, so the framing settings
// act alike in the two views.
eng::Mat4 GameWorld::view_model_place(const ViewModel& entry, uint16_t weapon_id) const
{
    eng::Vec3 p = camera_point(*entry.carried);
    const WeaponInfo* weapon = weapon_by_id(weapon_id);
    // An unknown weapon, or a class outside the table, takes the framing of class 0, which keeps
    // the index below in range.
    const int weapon_class = weapon && weapon->weapon_class < weapon_class_count ? weapon->weapon_class : 0;
    const ViewFraming& framing = app->settings.view_framings[size_t(weapon_class)];
    // Without own framing, the eye point is worked out from the model's bounds. Hands reaching to
    // z 60 with arm_length 45 put the eye at z 15, or further forward if the camera point already
    // is. A gun spanning x 4 to 10 with gun_right_of_eye 5 gives eye x 7 - 5 = 2, so the gun's
    // middle shows 5 to the right. Yaw and pitch below apply in either case.
    if (!framing.own_framing) {
        if (entry.hands.valid()) p.z = std::max(entry.hands.max.z - framing.arm_length, p.z);
        if (entry.gun.valid()) {
            p.x = (entry.gun.min.x + entry.gun.max.x) / 2 - framing.gun_right_of_eye;
            p.y = (entry.gun.min.y + entry.gun.max.y) / 2 + framing.gun_below_eye;
        }
    }
    const float cy = std::cos(-framing.yaw), sy = std::sin(-framing.yaw);
    const float cp = std::cos(framing.pitch), sp = std::sin(framing.pitch);
    const eng::Mat4 turn = vec::rows({cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1});
    const eng::Mat4 tilt = vec::rows({1, 0, 0, 0, 0, cp, sp, 0, 0, -sp, cp, 0, 0, 0, 0, 1});
    // Read left to right: the eye point moves to the origin, the weapon turns and tilts about it,
    // and the inverse view sets the result at the camera. Turning before the translation would
    // swing the weapon about the model's origin instead of the eye.
    return eng::Mat4::translation(vec::scale(p, -1.0f)) * turn * tilt * camera.view.inverse();
}

// Poses the view model of the player being watched. Returns null, with place untouched, when
// nobody is followed, he is dead or unknown, or his weapon has no loaded view model. The result
// points into view_models, and its pose, world and palette buffers are the ones draw_first_person
// also fills, so a later posing of the same weapon overwrites them.
const GameWorld::ViewModel* GameWorld::followed_view_model(eng::Mat4& place)
{
    const uint32_t id = followed_player();
    const auto found = soldiers.find(id);
    if (id == 0 || found == soldiers.end() || !found->second.alive) return nullptr;
    const Soldier& s = found->second;
    const auto entry = view_models.find(s.weapon);
    if (entry == view_models.end() || !entry->second.carried || !entry->second.render) return nullptr;
    ViewModel& view = entry->second;
    // His own motion cycle is not in the feed: the weapon idles in his hands.
    const cv::Model& model = view.carried->model;
    cv::Model::bind_pose(model, view.pose);
    // The time is wrapped while still a double; narrowed to float after hours of running, it would
    // be too coarse for smooth motion.
    if (const cv::ModelAnimation* idle = cv::Model::find_motion(model, "idle"))
        cv::Model::pose(model, *idle, float(std::fmod(app->frame_time, 1000.0)), true, view.pose);
    cv::Model::world_matrices(model, view.pose, view.world);
    cv::Model::skin_matrices(model, view.world, view.palette);
    place = view_model_place(view, s.weapon);
    return &view;
}

// Picks the motion for this frame, poses the weapon and works out the points taken from it. A
// false return means there is no first-person weapon, and fp_muzzle_valid is then false. It reads
// fp_time but does not advance it.
bool GameWorld::draw_first_person()
{
    fp_muzzle_valid = false;
    // A recording shows the recorder's soldier from outside like the rest.
    if (!alive || showing_recording || third_person_view() || local_player_out()) return false;
    const size_t held = size_t(std::clamp(slot, 0, 5));
    const auto found = view_models.find(loadout[held]);
    if (found == view_models.end() || !found->second.carried || !found->second.render) return false;
    ViewModel& entry = found->second;
    const cv::Model& model = entry.carried->model;

    // The cycle: what the weapon handling started runs to its end, then the
    // idle and movement motions take over.
    {
        const std::string current = fp_motion;
        const cv::ModelAnimation* m = cv::Model::find_motion(model, current);
        // A motion the model lacks counts as finished, so the cycle moves on instead of waiting
        // for something that can't end. A looping motion does not finish by time.
        const bool finished = !m || (!fp_loop && fp_time > m->length);
        const bool action = current == "draw" || current == "reload" || current == "throw" ||
                            current.rfind("shoot", 0) == 0;
        // Actions keep the weapon until they finish. "hold" is also kept to its end once the pin
        // is no longer out, while idle and movement motions can be replaced at any frame.
        const bool free = action ? finished : finished || current != "hold";
        const bool has_draw = cv::Model::find_motion(model, "draw") != nullptr;
        const bool has_start = cv::Model::find_motion(model, "move_start") != nullptr;
        const bool has_move = cv::Model::find_motion(model, "move") != nullptr;
        const bool has_end = cv::Model::find_motion(model, "move_end") != nullptr;
        const bool held_grenade = current == "hold" && grenade_held;
        if (held_grenade) {
            // "hold" lasts as long as the pin is out, whatever its length.
        } else if (current == "throw" && finished && has_draw) {
            play_fp_motion("draw", false);
        } else if (free) {
            // Vertical speed is left out, so falling is not running. Velocities of 200 along both
            // x and z give about 283, above the 250 limit.
            const float speed = std::sqrt(move.vel.x * move.vel.x + move.vel.z * move.vel.z);
            const bool running = move.on_ground && !(input_bits & move_walk) && !move.crouching &&
                                 speed > running_speed && !scoped;
            auto start_moving = [&] {
                if (has_start)
                    play_fp_motion("move_start", false);
                else
                    play_fp_motion("move", true);
            };
            auto stop_moving = [&] {
                if (has_end)
                    play_fp_motion("move_end", false);
                else
                    play_fp_motion("idle", true);
            };
            // A full run goes idle, "move_start", "move", "move_end", idle, skipping what the
            // model lacks. "move_start" plays out even if he halts, but "move_end" is cut short
            // when he runs again.
            if (current == "move_start") {
                if (finished) {
                    if (running && has_move)
                        play_fp_motion("move", true);
                    else
                        stop_moving();
                }
            } else if (current == "move") {
                if (!running) stop_moving();
            } else if (current == "move_end") {
                if (running && has_move)
                    start_moving();
                else if (finished)
                    play_fp_motion("idle", true);
            } else if (running && has_move) {
                start_moving();
            } else if (current != "idle") {
                play_fp_motion("idle", true);
            }
        }
    }

    cv::Model::bind_pose(model, entry.pose);
    // The name is looked up again because the cycle above may have switched motion, in which case
    // fp_time is back at 0.
    if (const cv::ModelAnimation* m = cv::Model::find_motion(model, fp_motion))
        cv::Model::pose(model, *m, fp_time, fp_loop, entry.pose);
    cv::Model::world_matrices(model, entry.pose, entry.world);
    cv::Model::skin_matrices(model, entry.world, entry.palette);

    const eng::Mat4 view_inverse = camera.view.inverse();
    fp_matrix = view_model_place(entry, loadout[held]);

    fp_forward = vec::direction(camera.yaw, camera.pitch);
    const cv::ModelPoint* flame = cv::Model::find_point(model, "flame");
    if (flame && flame->node < entry.world.size())
        fp_muzzle = mat4_transform_point(fp_matrix, entry.world[flame->node].translation());
    else
        fp_muzzle = vec::sub(vec::add(camera.eye, vec::scale(fp_forward, 60.0f)), {0, 8, 0});

    const float weapon_fov = app->settings.viewmodel_fov;
    // Ratio of the two half-angle tangents, with the world's angle taken as horizontal at 16:9 and
    // the weapon's as vertical. A world angle of 90 gives 1 / 1.778 = 0.5625; against a weapon
    // angle of 60 (0.577), k is about 0.974. Scaling x and y by k, but not z, shifts the point on
    // screen without changing its depth.
    const float k = (std::tan(camera.fov * 0.5f * degrees) / 1.7777778f) /
                    std::tan(weapon_fov * 0.5f * degrees);
    eng::Vec3 v = into_view(camera, fp_muzzle);
    v.x *= k;
    v.y *= k;
    fp_tracer_start = mat4_transform_point(view_inverse, v);

    fp_case_valid = false;
    const cv::ModelPoint* cartridge = cv::Model::find_point(model, "cartridge");
    if (cartridge && cartridge->node < entry.world.size()) {
        eng::Vec3 c = into_view(camera, mat4_transform_point(fp_matrix, entry.world[cartridge->node].translation()));
        // Scaling all three by 0.2 brings the point nearer along the same line of sight, so it
        // keeps its place on screen.
        c.x *= k * 0.2f;
        c.y *= k * 0.2f;
        c.z *= 0.2f;
        // Pushes the point back out to a depth of 18 along that line: z 40 becomes 8, then
        // everything is scaled by 18 / 8 = 2.25. Depths at or below 0.01 are left alone, as the
        // division would blow up or flip the point.
        if (c.z > 0.01f && c.z < 18.0f) c = vec::scale(c, 18.0f / c.z);
        fp_case_point = mat4_transform_point(view_inverse, c);
        fp_case_valid = true;
    }
    fp_muzzle_valid = true;
    return true;
}

} // namespace tln
