// Weapons on the ground: the server keeps them as mode objectives of kind
// 10 (the player field carries the weapon id) and sends them in the mode
// state. Here are the two requests, their drawing laid on the thinnest side
// at a spin of their own, and the hint line for picking one up. The server
// chooses what is picked up; the world changes nothing until it answers.
// Main thread.
#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "client/app.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"
#include "eng/input/names.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace tln {

namespace {

constexpr uint8_t dropped_kind = 10;
constexpr float pick_up_reach = 140.0f; // cm
constexpr float blink_below = 5.0f;     // s left

// Clamps before narrowing: 70000 gives 65535 instead of wrapping to 4464, and a negative count
// gives 0.
uint16_t rounds(int32_t value)
{
    return uint16_t(std::clamp(value, 0, 65535));
}

} // namespace

// Key 0 means the action is unbound, so the text asks for a binding instead of naming a key.
std::string pickup_hint_text(int key, const std::string& weapon_name)
{
    if (key == 0) return "Bind a key to Pick up a weapon to take the " + weapon_name;
    return eng::input::key_name(key) + "   Pick up the " + weapon_name;
}

// With 5 s or more left it is shown steadily. Below that it blinks four times a second, hidden for
// the first 35% of each cycle: clock 10.05 gives phase 40.2 and is hidden, 10.1 gives 40.4 and is
// shown. All weapons share the clock and so blink in step.
bool dropped_weapon_shown(float time_left, double clock)
{
    if (!(time_left < blink_below)) return true;
    const double phase = clock * 4.0;
    return phase - std::floor(phase) >= 0.35;
}

bool GameWorld::may_handle_weapons() const
{
    return alive && !watch_only && !showing_recording && !local_player_out();
}

// The reach includes exactly 140 cm, and of two equally near weapons the later in the list wins.
// The result points into objectives, so use it before that list changes.
const GameWorld::ModeObjective* GameWorld::nearest_dropped_weapon() const
{
    const ModeObjective* best = nullptr;
    float best_distance = 0;
    for (const ModeObjective& o : objectives) {
        if (o.kind != dropped_kind) continue;
        const float d = vec::length(vec::sub(o.position, move.pos));
        // Written as a negated test so that a distance that is not a number is skipped as well.
        if (!(d <= pick_up_reach)) continue;
        if (!best || d <= best_distance) {
            best = &o;
            best_distance = d;
        }
    }
    return best;
}

size_t GameWorld::dropped_weapon_count() const
{
    return size_t(std::count_if(objectives.begin(), objectives.end(),
                                [](const ModeObjective& o) { return o.kind == dropped_kind; }));
}

std::optional<proto::DropWeapon> GameWorld::drop_request() const
{
    // The slot range is checked before loadout is indexed, and the order of these tests has to
    // stay. Only slots 0 and 1 can be dropped.
    if (!may_handle_weapons() || slot < 0 || slot > 1 || loadout[size_t(slot)] == no_weapon) return {};
    const size_t s = size_t(slot);
    return proto::DropWeapon{uint8_t(slot), rounds(magazine[s]), rounds(reserve[s])};
}

std::optional<proto::PickUpWeapon> GameWorld::pick_up_request() const
{
    // The nearest weapon only decides whether to ask at all; its id is not put in the request. The
    // counts of both slots go along.
    if (!may_handle_weapons() || !nearest_dropped_weapon()) return {};
    proto::PickUpWeapon ask;
    for (size_t s = 0; s < 2; ++s) {
        ask.magazine[s] = rounds(magazine[s]);
        ask.reserve[s] = rounds(reserve[s]);
    }
    return ask;
}

void GameWorld::drop_weapon()
{
    if (const std::optional<proto::DropWeapon> drop = drop_request()) app->session.send_drop_weapon(*drop);
}

void GameWorld::pick_up_weapon()
{
    if (const std::optional<proto::PickUpWeapon> pick = pick_up_request())
        app->session.send_pick_up_weapon(*pick);
}

// Returns false, leaving `out` untouched, when there is no model, no usable hand scale yet or no
// valid box.
bool GameWorld::dropped_weapon_matrix(const ModeObjective& o, CarriedWeapon& entry, eng::Mat4& out)
{
    if (!entry.model) return false;
    // The scale is measured once and kept in the entry. Until some soldier with a right hand node
    // has been posed there is nothing to measure, and the weapon is tried again on the next call.
    if (!(entry.hand_scale > 0)) {
        for (const auto& [id, s] : soldiers) {
            if (!s.model) continue;
            const int hand = cv::Model::node_index(*s.model, "Bip01 R Hand", 12);
            if (hand < 0 || size_t(hand) >= s.node_matrices.size()) continue;
            const eng::Mat4 held = entry.model->grip * s.node_matrices[size_t(hand)];
            // The length of the first row of the held transform is the scale it applies, so the
            // weapon lies on the ground at the size it has in a hand.
            entry.hand_scale = std::sqrt(held.m[0] * held.m[0] + held.m[1] * held.m[1] + held.m[2] * held.m[2]);
            break;
        }
        if (!(entry.hand_scale > 0)) return false;
    }
    const cv::Box box = cv::Model::bounds(*entry.model);
    if (!box.valid()) return false;
    const float ex = box.max.x - box.min.x, ey = box.max.y - box.min.y, ez = box.max.z - box.min.z;
    // The thinnest side goes down; c stands for an exact quarter turn's 0.
    const float c = std::cos(1.5708f);
    eng::Mat4 lay;
    float thickness = ey;
    // Extents 60, 20, 8 pick z, and 5, 20, 60 pick x. When neither is chosen, y is the thinnest
    // and the model keeps its own upright axis.
    const bool z_thinnest = ey < ex ? ez <= ey : ez < ex;
    const bool x_thinnest = !z_thinnest && !(ey < ex);
    if (z_thinnest) {
        lay = vec::rows({1, 0, 0, 0, 0, c, 1, 0, 0, -1, c, 0, 0, 0, 0, 1});
        thickness = ez;
    } else if (x_thinnest) {
        lay = vec::rows({c, 1, 0, 0, -1, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        thickness = ex;
    }
    // The position comes from the server: a sum beyond the 32-bit range (or
    // not a number) is held, so the conversion stays defined.
    const double place = double(std::fabs(o.position.z)) + double(std::fabs(o.position.x));
    const int32_t whole = place < 2147483647.0 ? int32_t(place) : place >= 2147483647.0 ? 2147483647 : 0;
    // The angle depends only on place and weapon id, so it stays the same every frame without
    // being stored. With x 120.5, z 300.2 and player 5, 420 + 365 = 785 gives 65 degrees.
    const uint32_t spin = (uint32_t(whole) + o.player * 73u) % 360u;
    const float scale = entry.hand_scale;
    // The order matters: the centre moves to the origin first so that laying, scaling and spinning
    // pivot about it, and the position comes last. The height adds half the scaled thickness plus
    // 0.5 cm: thickness 8 at scale 0.5 lifts it 2.5 cm.
    out = eng::Mat4::translation(vec::scale(entry.centre, -1.0f)) * lay *
          eng::Mat4::scale({scale, scale, scale}) * eng::Mat4::rotation_y(float(spin)) *
          eng::Mat4::translation({o.position.x, o.position.y + thickness * scale / 2 + 0.5f, o.position.z});
    return true;
}

void GameWorld::draw_dropped_weapons()
{
    const double clock = app->frame_time;
    for (const ModeObjective& o : objectives) {
        if (o.kind != dropped_kind) continue;
        CarriedWeapon* entry = carried_model(uint16_t(o.player & 0xFFFF));
        if (!entry) continue;
        eng::Mat4 world;
        if (!dropped_weapon_matrix(o, *entry, world)) continue;
        if (!dropped_weapon_shown(o.time_left, clock)) continue;
        renderer.draw_model(entry->render.get(), world, nullptr, Rgba{}, 0, 0);
    }
}

void GameWorld::draw_pickup_hint()
{
    if (!alive || local_player_out()) return;
    const ModeObjective* nearest = nearest_dropped_weapon();
    if (!nearest) return;
    const WeaponInfo* weapon = weapon_by_id(uint16_t(nearest->player & 0xFFFF));
    if (!weapon) return;
    const std::string text = pickup_hint_text(app->settings.keys[size_t(action::pick_up)], weapon->name);
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float x = ui::width() / 2, y = ui::height() - 238;
    // The dark copy, offset by 1.5, goes first so that the coloured text covers it.
    ui::draw_text(list, ui::font_bold(), 0xC8000000u, text, ui::AlignCentre, 17, x + 1.5f, y + 1.5f, false);
    ui::draw_text(list, ui::font_bold(), 0xFF60DEFFu, text, ui::AlignCentre, 17, x, y, false);
}

} // namespace tln
