// The game modes' own controls and the Pirate Mode cannon: manning, firing
// and leaving a cannon, horror items, the undead choice and undead skills,
// each a request to the server, which alone decides and answers through the
// mode state and the effect messages. Also the cannons and balls in the 3-D
// pass, the cannon hint over the picture and the projection the mode
// drawings share.
//
// [SECTION] Helpers
// [SECTION] Requests
// [SECTION] Mode input
// [SECTION] The cannon drawn
// [SECTION] Projection and the cannon hint
#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>

#include "client/app.h"
#include "client/session/session.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/proto/framing.h"
#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/rules/items.h"
#include "game/rules/maps.h"
#include "game/rules/movement.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace tln {
namespace {

// [SECTION] Helpers

constexpr uint8_t mode_pirate = 11, mode_horror = 6, mode_horror_2 = 10;
// Compared with ModeObjective::kind. It shares the number 11 with mode_pirate, but the two are
// separate numberings.
constexpr uint8_t kind_cannon = 11;
// Straight-line distance from move.pos to the cannon, height included; exactly 170 still counts as
// in reach.
constexpr float cannon_reach = 170.0f;
// Seconds on the frame clock. Drawing skips balls older than this and draw_cannon_hud erases them,
// so both must use the same limit.
constexpr double ball_life = 10.0;
// First of three consecutive action codes: mode_input adds 0 to 2, giving 34, 35 and 36.
constexpr int action_item_1 = 34;
// The position in this table is the skill slot: entry s goes with info.skills[s] and
// skill_cooldowns[s], so the order must match theirs.
constexpr int skill_keys[5] = {action::weapon_1 + 1, action::weapon_1 + 2, action::weapon_4,
                               action::reload, action::zoom};
// The choice panel's keys, as the keyboard reports them.
constexpr int key_return = 13, key_left = 37, key_right = 39, key_down = 40;

// A press counts if the key is down now and was up before, or if the input layer flagged it in
// went_down. The range test keeps the code inside the arrays and rejects 0.
bool went_down(const eng::input::Input& in, int code)
{
    return code >= 1 && code <= 255 && ((in.keys[code] && !in.previous_keys[code]) || in.went_down[code]);
}

float distance(eng::Vec3 a, eng::Vec3 b) { return vec::length(vec::sub(a, b)); }

// The key's name for a hint; `unbound` when the action has no key.
std::string binding_name(int code, const char* unbound)
{
    return code == 0 ? std::string(unbound) : eng::input::key_name(code);
}

} // namespace

// [SECTION] Requests

bool GameWorld::mans_cannon() const
{
    // A free cannon has player 0, so without the own_id test a client that has no id yet would
    // seem to man every free one.
    if (settings.mode != mode_pirate || own_id == 0) return false;
    for (const ModeObjective& o : objectives)
        if (o.kind == kind_cannon && o.player == own_id) return true;
    return false;
}

void GameWorld::choose_undead(uint8_t horror_class)
{
    // Undead classes are numbered from 3, so class 5 becomes choice 2. A class outside 3 to 6
    // leaves the highlighted choice as it was, but is still sent.
    const int choice = int(horror_class) - 3;
    if (choice >= 0 && choice <= 3) undead_choice = choice;
    app->session.send_mode_byte(proto::Msg::PickClass, horror_class);
    // Set without waiting for the answer, which stops mode_input from reading the panel's keys
    // again. on_mode_state clears it once flag 0x40 is gone.
    undead_chosen = true;
}

bool GameWorld::spectating() const
{
    return watch_only || showing_recording;
}

const GameWorld::ModeObjective* GameWorld::free_cannon_in_reach() const
{
    // Takes the first match in list order, which need not be the nearest. The pointer leads into
    // `objectives` and dies when on_mode_state rebuilds that list.
    for (const ModeObjective& o : objectives)
        if (o.kind == kind_cannon && o.player == 0 && distance(o.position, move.pos) <= cannon_reach)
            return &o;
    return nullptr;
}

const GameWorld::ModeObjective* GameWorld::manned_cannon() const
{
    const ModeObjective* manned = nullptr;
    // As in mans_cannon, id 0 would match the free cannons. The mode is not tested here;
    // mode_input and draw_cannon_hud test it before they call.
    if (own_id == 0) return nullptr;
    for (const ModeObjective& o : objectives)
        if (o.kind == kind_cannon && o.player == own_id) manned = &o;
    return manned;
}

// [SECTION] Mode input

void GameWorld::mode_input()
{
    if (!input_live || spectating()) return;
    Session& session = app->session;
    const ModePlayer* own = find_player(own_id);
    const eng::Vec3 aim = vec::direction(camera.yaw, camera.pitch);

    if (alive && settings.mode == mode_pirate) {
        if (const ModeObjective* manned = manned_cannon()) {
            // Leaving is tested first, so it wins if both keys go down in one frame, and it works
            // while the cannon is still loading. Firing waits until time_left has run out.
            if (action_pressed(action::use))
                session.send_cannon_use({uint8_t(proto::CannonAction::leave), manned->index, {}}, true);
            else if (action_pressed(action::shoot) && manned->time_left <= 0)
                session.send_cannon_use({uint8_t(proto::CannonAction::fire), manned->index, aim}, true);
        } else if (const ModeObjective* free = free_cannon_in_reach();
                   free && action_pressed(action::use)) {
            // Taking a cannon sends an empty aim; the aim is filled in for firing alone.
            session.send_cannon_use({uint8_t(proto::CannonAction::take), free->index, {}}, true);
        }
    }

    if (alive && (settings.mode == mode_horror || settings.mode == mode_horror_2)) {
        // A non-zero test_undead_class makes the player count as undead whatever the role list
        // says. Otherwise roles 2 and 3 do, and a player without an entry counts as human.
        const bool undead = test_undead_class != 0 || (own && (own->role == 2 || own->role == 3));
        for (int k = 0; k < 3; ++k) {
            // Humans use items 1 to 3 and the undead 4 to 6, on the same three keys: the third key
            // gives 3 or 6.
            const uint8_t item = uint8_t(undead ? 4 + k : 1 + k);
            // The stock is only read here; it is not lowered when the request goes out.
            if (action_pressed(action_item_1 + k) && session.horror_items[item] > 0)
                session.send_mode_byte(proto::Msg::UseHorrorItem, item);
        }
    }

    if (!own) return;
    // Flag 0x40 opens the undead choice. This comes before the `alive` test below, so a dead
    // player can choose too.
    if ((own->flags & 0x40) && !undead_chosen) {
        const eng::input::Input& in = app->window.input;
        // Adding 3 modulo 4 steps back by one without going negative: 0 becomes 3, and 3 becomes
        // 2.
        if (went_down(in, key_left)) undead_choice = (undead_choice + 3) % 4;
        if (went_down(in, key_right)) undead_choice = (undead_choice + 1) % 4;
        for (int digit = 0; digit < 4; ++digit)
            if (went_down(in, '1' + digit)) undead_choice = digit;
        if (went_down(in, key_down) || went_down(in, key_return)) {
            const uint8_t horror_class = uint8_t(3 + std::clamp(undead_choice, 0, 3));
            // If the player's rank is below the class's least level, nothing is sent and the panel
            // stays open for another pick.
            if (int32_t(own->rank) >= horror_class_info(horror_class).least_level) {
                session.send_mode_byte(proto::Msg::PickClass, horror_class);
                undead_chosen = true;
            }
        }
        // Returns even when no key was pressed, so keys shared with the skills cannot fire one
        // while the panel is open.
        return;
    }

    if (!alive || own->horror_class == 0) return;
    const HorrorClassInfo& info = horror_class_info(own->horror_class);
    // A skill number of 0 marks an empty slot. The cooldowns are those copied from the last
    // ModeState.
    for (int s = 0; s < 5; ++s)
        if (info.skills[s] != 0 && action_pressed(skill_keys[s]) && skill_cooldowns[s] <= 0)
            session.send_use_skill(info.skills[s], aim, true);
}

// [SECTION] The cannon drawn

void GameWorld::draw_cannon()
{
    if (settings.mode != mode_pirate || !map) return;
    // The upload waits for the first draw after the model is present and happens once, since the
    // render model is then set. The rest-pose palette is built once too and shared by all cannons.
    if (cannon_model && !cannon_render_model) {
        cannon_render_model = renderer.upload_model(*cannon_model, 2);
        cv::Model::rest_skin_palette(*cannon_model, cannon_palette);
        const cv::Box b = cv::Model::bounds(*cannon_model);
        eng::log_message(1, "Cannon model: %zu meshes, %zu bones, bounds (%.0f %.0f %.0f) - (%.0f %.0f %.0f)",
                         cannon_model->meshes.size(), cannon_model->nodes.size(), b.min.x, b.min.y,
                         b.min.z, b.max.x, b.max.y, b.max.z);
    }
    if (cannon_ball_model && !cannon_ball_render_model) {
        cannon_ball_render_model = renderer.upload_model(*cannon_ball_model, 2);
        cv::Model::rest_skin_palette(*cannon_ball_model, cannon_ball_palette);
        const cv::Box b = cv::Model::bounds(*cannon_ball_model);
        eng::log_message(1, "Cannon ball model: %zu meshes, bounds (%.1f %.1f %.1f) - (%.1f %.1f %.1f)",
                         cannon_ball_model->meshes.size(), b.min.x, b.min.y, b.min.z, b.max.x,
                         b.max.y, b.max.z);
    }
    const Rgba white{1, 1, 1, 1};
    if (cannon_render_model) {
        const std::span<const Cannon> table = map_cannons(map->name);
        for (const ModeObjective& o : objectives) {
            // The index comes from the server and the table from the local map, so an index past
            // the table's end is skipped.
            if (o.kind != kind_cannon || o.index >= table.size()) continue;
            const Cannon& row = table[o.index];
            // Yaw in degrees, measured from +z, less a quarter turn for the way the model points:
            // facing +x gives 90 - 90 = 0, and facing +z gives -90.
            const float yaw = std::atan2(row.facing.x, row.facing.z) * 57.29578f - 90.0f;
            const eng::Mat4 world = eng::Mat4::rotation_y(yaw) * eng::Mat4::translation(row.position);
            renderer.draw_model(cannon_render_model.get(), world, &cannon_palette, white);
        }
    }
    if (cannon_ball_render_model) {
        const double now = app->frame_time;
        const cv::Box b = cv::Model::bounds(*cannon_ball_model);
        const eng::Vec3 centre = vec::scale(vec::add(b.min, b.max), 0.5f);
        for (const CannonBall& ball : cannon_balls) {
            const double age = now - ball.fired_at;
            // Skipped rather than erased; draw_cannon_hud does the removal.
            if (age > ball_life) continue;
            const eng::Vec3 at = cannon_ball_position(ball.origin, ball.velocity, float(age));
            // The leftmost matrix applies first: the ball's middle moves to the origin, so it
            // spins about itself, then it is shrunk and carried to its place. The spin is 6
            // radians a second, about 344 degrees.
            const eng::Mat4 world = eng::Mat4::translation(vec::scale(centre, -1.0f)) *
                                    eng::Mat4::rotation_x(float(age) * 6.0f * 57.29578f) *
                                    eng::Mat4::scale({0.6f, 0.6f, 0.6f}) * eng::Mat4::translation(at);
            renderer.draw_model(cannon_ball_render_model.get(), world, &cannon_ball_palette, white);
        }
    }
}

// [SECTION] Projection and the cannon hint

bool GameWorld::project_to_screen(eng::Vec3 point, float& x, float& y) const
{
    // Multiplies the point as a row vector. Clip z is left out because no caller gets a depth.
    const float* m = camera.view_projection.m;
    const float cx = point.x * m[0] + point.y * m[4] + point.z * m[8] + m[12];
    const float cy = point.x * m[1] + point.y * m[5] + point.z * m[9] + m[13];
    const float cw = point.x * m[3] + point.y * m[7] + point.z * m[11] + m[15];
    // Drops points behind the eye or almost at it, and keeps the division below away from zero.
    // Written as a negated test so that NaN fails as well.
    if (!(cw >= 5.0f)) return false;
    const float nx = cx / cw, ny = cy / cw;
    // The 10% margin keeps things whose centre lies just past the edge. On failure x and y are
    // left untouched.
    if (!(std::fabs(nx) <= 1.1f) || !(std::fabs(ny) <= 1.1f)) return false;
    // Maps -1..1 to stage units, with y flipped because the stage counts downwards: nx = 0.5 lands
    // at three quarters of the width.
    x = (nx * 0.5f + 0.5f) * ui::width();
    y = (0.5f - ny * 0.5f) * ui::height();
    return true;
}

void GameWorld::draw_cannon_hud(float)
{
    if (settings.mode != mode_pirate) return;
    const double now = app->frame_time;
    // Runs before the early return for dead or watching players, so old balls are dropped for them
    // too.
    std::erase_if(cannon_balls, [&](const CannonBall& b) { return now - b.fired_at > ball_life; });

    ImDrawList* list = ImGui::GetBackgroundDrawList();
    // Stands in for the 3-D ball while its render model is absent: a dark disc with a small light
    // spot up and to the left.
    if (!cannon_ball_render_model) {
        for (const CannonBall& ball : cannon_balls) {
            const eng::Vec3 at = cannon_ball_position(ball.origin, ball.velocity, float(now - ball.fired_at));
            float x = 0, y = 0;
            if (!project_to_screen(at, x, y)) continue;
            // The radius shrinks with distance: 900 units away gives 10. The floor of 60 avoids
            // dividing by zero, and the clamp keeps far balls visible and near ones small.
            const float r = std::clamp(9000.0f / std::max(distance(at, camera.eye), 60.0f), 2.0f, 26.0f);
            list->AddCircleFilled(ui::to_screen(x, y), ui::scaled(r), 0xFF141212u, 20);
            list->AddCircleFilled(ui::to_screen(x - 0.3f * r, y - 0.3f * r), ui::scaled(0.3f * r),
                                  0xC87E7878u, 12);
        }
    }

    if (!alive || spectating()) return;
    const std::string use_key = binding_name(app->settings.keys[size_t(action::use)], "Use");
    std::string hint;
    int colour = 10;
    if (const ModeObjective* manned = manned_cannon()) {
        if (manned->time_left > 0) {
            hint = eng::format("Loading...  %.1f s        %s: leave the cannon", double(manned->time_left),
                               use_key.c_str());
            colour = 13;
        } else {
            hint = binding_name(app->settings.keys[size_t(action::shoot)], "Fire") + ": fire        " +
                   use_key + ": leave the cannon";
        }
    } else if (free_cannon_in_reach()) {
        hint = use_key + ": man the cannon";
    }
    // Empty when the player neither mans a cannon nor stands near a free one.
    if (hint.empty()) return;
    ui::draw_text(list, ui::font_condensed(), ui::palette()[size_t(colour)].packed(1.0f), hint,
                  ui::AlignCentre, 20, 0.5f * ui::width(), 0.68f * ui::height(), true);
}

std::string GameWorld::describe_cannon_ball() const
{
    if (cannon_balls.empty()) return "no ball";
    const CannonBall& ball = cannon_balls.front();
    // Nothing is erased here, so the age can exceed ball_life if draw_cannon_hud has not run
    // since.
    const double age = app->frame_time - ball.fired_at;
    const eng::Vec3 at = cannon_ball_position(ball.origin, ball.velocity, float(age));
    float x = 0, y = 0;
    const bool shown = project_to_screen(at, x, y);
    if (!shown) x = y = 0;
    return eng::format("%.2f s old at (%.0f %.0f %.0f), %.0f cm from the eye, %s (%.0f, %.0f) of the stage",
                       age, double(at.x), double(at.y), double(at.z), double(distance(at, camera.eye)),
                       shown ? "on screen at" : "off screen", double(x), double(y));
}

} // namespace tln
