// What the player sees when he is not playing his own soldier: the watching
// camera of a recording (eyes, chase, free), the live spectator after his
// soldier went down, the death screen, the round result panel and the
// network and frame-rate graph.
//
// [SECTION] Helpers
// [SECTION] Recording spectator
// [SECTION] Live spectator
// [SECTION] Camera placement
// [SECTION] Spectator HUD
// [SECTION] Death screen
// [SECTION] Round result
// [SECTION] Network graph
// [SECTION] Self-test samples
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/session/session.h"
#include "client/world/keys.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"
#include "eng/text.h"
#include "eng/input/names.h"
#include "game/rules/modes.h"
#include "game/rules/movement.h"
#include "game/rules/weapons.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace tln {

namespace {

// [SECTION] Helpers

constexpr int key_tab = 9, key_shift = 16, key_ctrl = 17, key_space = 32, key_left = 37, key_right = 39;
constexpr int mouse_left = eng::input::key_mouse1, mouse_right = eng::input::key_mouse1 + 1;
constexpr float degrees = 3.14159265f / 180.0f;
constexpr uint8_t watcher_team = 3;
constexpr uint8_t mode_horror = 6, mode_horror_2 = 10;
constexpr size_t net_samples_kept = 60;
// Nearer than this to a soldier's eye a camera behind him sees his head
// across more than about a quarter of the picture at the usual fields of
// view (a 25 cm head at 70 cm spans some 20 degrees): it looks from his
// eyes instead. The full chase distance is some 220 cm.
constexpr float nearest_chase = 70.0f;
constexpr double net_sample_interval = 0.05;

const char* const camera_words[3] = {"EYES", "CHASE", "FREE"};
const char* const round_reasons[4] = {
    "Every soldier of one side is down.",
    "Time ran out: the defenders held.",
    "The mission was carried out.",
    "One side surrendered.",
};

bool gui_wants_keyboard()
{
    return ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureKeyboard;
}

bool gui_holds_pointer()
{
    return ImGui::GetCurrentContext() && (ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive());
}

eng::Vec3 view_direction(float yaw, float pitch)
{
    const float y = yaw * degrees, p = pitch * degrees;
    return {std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
}

// Palette 16 for blue, 15 for red, `other` for anyone else.
uint32_t team_text(uint8_t team, int other, float alpha = 1.0f)
{
    const int index = team == 1 ? 16 : team == 0 ? 15 : other;
    return ui::palette()[size_t(index)].packed(alpha);
}

uint32_t palette(int index, float alpha = 1.0f) { return ui::palette()[size_t(index)].packed(alpha); }

const char* plural(int32_t count) { return count == 1 ? "" : "s"; }

} // namespace

// [SECTION] Recording spectator

void GameWorld::update_spectator(float dt)
{
    const eng::input::Input& in = app->window.input;
    const bool keyboard_taken = gui_wants_keyboard();
    const bool pointer_busy = gui_holds_pointer() || menu_open;

    if (followed_id == 0 || !soldiers.count(followed_id)) {
        followed_id = 0;
        spectator_step(+1);
    }
    if (!keyboard_taken) {
        if (key_went_down(in, key_right) || (!pointer_busy && key_went_down(in, mouse_left))) spectator_step(+1);
        if (key_went_down(in, key_left)) spectator_step(-1);
        if (key_went_down(in, 'V')) spectator_view = (spectator_view + 1) % 3;
    }
    scores_key_held = !keyboard_taken && key_down(in, key_tab);

    const auto followed = soldiers.find(followed_id);
    if (followed != soldiers.end() && spectator_view != 2) {
        app->window.set_mouse_captured(false);
        place_spectator_camera(followed_id, int(spectator_view));
        // The free camera starts from whatever view was last shown.
        free_camera_eye = camera.eye;
        free_camera_yaw = camera.yaw;
        free_camera_pitch = camera.pitch;
        free_camera_set = true;
        return;
    }

    if (!free_camera_set) {
        if (followed != soldiers.end()) {
            free_camera_eye = vec::add(followed->second.position, {0, 260, 0});
            free_camera_yaw = followed->second.yaw;
        } else {
            free_camera_eye = {0, 400, 0};
            free_camera_yaw = 0;
        }
        free_camera_pitch = -20;
        free_camera_set = true;
    }
    if (key_down(in, mouse_right) && !pointer_busy) {
        app->window.set_mouse_captured(true);
        const float k = app->settings.sensitivity * 0.066f;
        const float turned = std::fmod(free_camera_yaw + in.motion_x * k + 180.0f, 360.0f);
        free_camera_yaw = (turned < 0 ? turned + 360.0f : turned) - 180.0f;
        free_camera_pitch = std::clamp(free_camera_pitch - in.motion_y * k, -89.0f, 89.0f);
    } else {
        app->window.set_mouse_captured(false);
    }
    if (!keyboard_taken) {
        const eng::Vec3 forward = view_direction(free_camera_yaw, free_camera_pitch);
        const float y = free_camera_yaw * degrees;
        const eng::Vec3 right{std::cos(y), 0, -std::sin(y)};
        eng::Vec3 move{0, 0, 0};
        const auto along = [&](int key, eng::Vec3 axis, float sign) {
            if (key_down(in, key)) move = vec::add(move, vec::scale(axis, sign));
        };
        along('W', forward, 1);
        along('S', forward, -1);
        along('D', right, 1);
        along('A', right, -1);
        if (key_down(in, 'E') || key_down(in, key_space)) move.y += 1;
        if (key_down(in, 'Q') || key_down(in, key_ctrl)) move.y -= 1;
        const float length = vec::length(move);
        if (length > 1e-6f) {
            const float speed = key_down(in, key_shift) ? 1800.0f : 600.0f;
            free_camera_eye = vec::add(free_camera_eye, vec::scale(move, dt * speed / length));
        }
    }
    camera.eye = free_camera_eye;
    camera.yaw = free_camera_yaw;
    camera.pitch = free_camera_pitch;
    settle_camera();
}

void GameWorld::spectator_step(int direction)
{
    std::vector<uint32_t> ids;
    for (const auto& [id, s] : soldiers)
        if (s.model && s.team != watcher_team) ids.push_back(id);
    if (ids.empty()) return;
    const int n = int(ids.size());
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (ids[size_t(i)] == followed_id) at = i;
    for (int i = 0; i < n; ++i) {
        at = ((at + direction) % n + n) % n;
        if (soldiers[ids[size_t(at)]].alive) break;
    }
    followed_id = ids[size_t(at)];
}

// [SECTION] Live spectator

void GameWorld::spectator_input()
{
    const auto followed = soldiers.find(followed_id);
    if (followed == soldiers.end() || !followed->second.alive) {
        followed_id = 0;
        follow_step(+1);
    }
    if (!input_blocked() && !menu_open && !chat_open) {
        const eng::input::Input& in = app->window.input;
        if (key_went_down(in, mouse_left)) follow_step(+1);
        if (key_went_down(in, mouse_right)) follow_step(-1);
        if (key_went_down(in, key_space)) spectator_behind = !spectator_behind;
        if (touch.pressed(action::shoot)) follow_step(+1);
        if (touch.pressed(action::jump)) spectator_behind = !spectator_behind;
        if (app->pad_active) {
            const uint32_t down = app->pads.buttons & ~app->pads.previous_buttons;
            if (down & eng::input::pad_rb) follow_step(+1);
            if (down & eng::input::pad_lb) follow_step(-1);
            if (down & eng::input::pad_a) spectator_behind = !spectator_behind;
        }
    }
    if (followed_id != 0) place_spectator_camera(followed_id, spectator_behind ? 1 : 0);
}

void GameWorld::follow_step(int direction)
{
    const bool teams = mode_info(settings.mode).teams != 0;
    std::vector<uint32_t> ids;
    for (const auto& [id, s] : soldiers)
        if (id != own_id && s.alive && s.model && (!teams || s.team == team)) ids.push_back(id);
    if (ids.empty()) {
        followed_id = 0;
        return;
    }
    const int n = int(ids.size());
    const auto found = std::find(ids.begin(), ids.end(), followed_id);
    if (found != ids.end()) {
        const int i = int(found - ids.begin());
        followed_id = ids[size_t(((i + direction) % n + n) % n)];
    } else {
        followed_id = direction >= 0 ? ids.front() : ids.back();
    }
}

// [SECTION] Camera placement

eng::Vec3 GameWorld::spectator_eye(const Soldier& s) const
{
    return vec::add(s.position, {0, Stance::height(tuning, uint8_t(s.flags)), 0});
}

bool GameWorld::place_spectator_camera(uint32_t id, int view)
{
    const auto found = soldiers.find(id);
    if (found == soldiers.end()) return false;
    const Soldier& s = found->second;
    const eng::Vec3 eye = spectator_eye(s);
    camera.yaw = s.yaw;
    camera.eye = eye;
    camera.pitch = s.pitch;
    if (view != 0 || !s.alive) {
        const float tilt = std::clamp(s.pitch / 2, -35.0f, 35.0f) - 10.0f;
        const eng::Vec3 wanted =
            vec::add(vec::sub(eye, vec::scale(view_direction(s.yaw, tilt), 220.0f)), {0, 40, 0});
        eng::Vec3 placed = eye;
        const bool clear = chase_camera_point(eye, wanted, placed);
        // A wall close behind a live soldier would put the camera in his
        // head: it stays at his eyes, where the draw leaves his body out.
        // A fallen body lies on the ground, well below the eye point.
        if (clear || (!s.alive && vec::finite(placed))) {
            camera.eye = placed;
            camera.pitch = tilt;
        }
    }
    settle_camera();
    return true;
}

bool GameWorld::chase_camera_point(eng::Vec3 eye, eng::Vec3 wanted, eng::Vec3& placed) const
{
    if (!vec::finite(eye) || !vec::finite(wanted)) return false;
    const eng::Vec3 way = vec::sub(wanted, eye);
    const float length = vec::length(way);
    if (!(length > 1e-3f)) {
        placed = eye;
        return false;
    }
    float reach = length;
    if (collision) {
        const eng::CollisionHit hit = collision->ray_cast(eye, wanted);
        // A fraction that is not a number counts as a wall at the eye.
        if (hit.started_inside || !(hit.fraction >= 0.0f))
            reach = 0;
        else if (hit.fraction < 1.0f)
            reach = hit.fraction * length;
        // The near plane and a soldier's radius stay on this side of what
        // was hit: a camera on the wall's plane cuts into it.
        if (reach < length) reach = std::max(reach - (camera.near_distance + tuning.radius), 0.0f);
    }
    placed = vec::add(eye, vec::scale(way, reach / length));
    return reach >= nearest_chase;
}

bool GameWorld::camera_in_head(uint32_t id) const
{
    const auto found = soldiers.find(id);
    return found != soldiers.end() && found->second.alive &&
           vec::length(vec::sub(camera.eye, spectator_eye(found->second))) < nearest_chase;
}

void GameWorld::settle_camera()
{
    camera.fov = app->settings.fov;
    const float aspect = app->picture_height >= 1 ? float(app->picture_width) / float(app->picture_height)
                                                  : 16.0f / 9.0f;
    show_camera(aspect);
}

void GameWorld::show_camera(float aspect)
{
    Camera::update(camera, aspect);
    if (Camera::usable(camera))
        good_camera = camera;
    else
        camera = good_camera;
    app->sound_bank.set_listener(camera.eye, camera.yaw);
}

void GameWorld::pre_spawn_view(eng::Vec3& eye, float& view_yaw, float& view_pitch) const
{
    if (!map || map->spawns.empty()) return;
    const cv::MapSpawn& first = map->spawns.front();
    if (!vec::finite(first.position) || !std::isfinite(first.yaw)) return;
    const eng::Vec3 feet = collision ? ground_below(tuning, *collision, first.position) : first.position;
    eye = vec::add(feet, {0, tuning.stand_eye, 0});
    view_yaw = first.yaw;
    view_pitch = 0;
}

// [SECTION] Spectator HUD

void GameWorld::draw_spectator_hud(double now)
{
    draw_round_timer();
    draw_kill_feed(now);
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const float W = ui::width(), H = ui::height();
    ImFont* regular = ui::font_regular();
    const auto followed = soldiers.find(followed_id);
    if (followed != soldiers.end()) {
        const Soldier& s = followed->second;
        ui::draw_panel(list, {}, false, 24, H - 200, 360, 66);
        ui::draw_text(list, ui::font_bold(), team_text(s.team, 10), s.name.empty() ? "?" : s.name, ui::AlignLeft,
                      18, 38, H - 192, true);
        ui::draw_text(list, regular, palette(13), camera_words[std::min(spectator_view, 2u)], ui::AlignRight, 13,
                      370, H - 189, true);
        if (s.alive) {
            const WeaponInfo* weapon = weapon_by_id(s.weapon);
            ui::draw_text(list, regular, palette(12),
                          eng::format("%d HP   %s   %u kills, %u deaths", s.health,
                                      weapon ? weapon->name.c_str() : "", unsigned(s.kills), unsigned(s.deaths)),
                          ui::AlignLeft, 14, 38, H - 162, true);
        } else {
            ui::draw_text(list, regular, palette(14), "Down", ui::AlignLeft, 14, 38, H - 162, true);
        }
    }
    // Under the round timer's band, which ends at 62.
    ui::draw_text(list, regular, palette(13),
                  "Left / Right or click: next soldier    V: eyes, chase, free    Tab: scores",
                  ui::AlignCentre, 13, W / 2, 66, true);
    if (scores_key_held) draw_scores();
}

// [SECTION] Death screen

void GameWorld::draw_death_screen(double now)
{
    // Behind the windows: the staff panel, the options or the match menu the
    // player opens while he is down stays on top of it.
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float W = ui::width(), H = ui::height();
    ImFont* regular = ui::font_regular();
    ImFont* bold = ui::font_bold();
    ImFont* heavy = ui::font_black();
    // A late joiner kept out of the round has not died: he watches at once.
    const bool waiting = sitting_out();
    const double t = waiting ? 1e9 : now - died_at;
    const bool header = followed_id != 0 && !mode_info(settings.mode).respawn && (waiting || t > 2.5);
    const float x = W / 2 - 280;
    const float y = header ? H - 190 : 0.58f * H;
    const float height = header ? 58.0f : 132.0f;
    if (header) {
        const auto followed = soldiers.find(followed_id);
        const std::string name =
            followed != soldiers.end() && !followed->second.name.empty() ? followed->second.name : "?";
        ui::draw_panel(list, {}, false, W / 2 - 230, 96, 460, 52);
        ui::draw_text(list, bold, palette(10), "SPECTATING  " + name, ui::AlignCentre, 17, W / 2, 102, true);
        const std::string keys =
            std::string(touch.in_use ? "FIRE: next   JUMP: " : "Click: next   Right click: previous   Space: ") +
            (spectator_behind ? "their eyes" : "behind them");
        ui::draw_text(list, regular, palette(13), keys, ui::AlignCentre, 12, W / 2, 126, true);
    }
    ui::draw_panel(list, {}, false, x, y, 560, height);

    if (waiting) {
        // No title: there is no death to speak of, only the wait.
    } else if (death && death->killer_id != 0) {
        const DeathInfo& d = *death;
        ui::draw_text(list, bold, palette(13), d.flags & kill_team ? "KILLED BY A TEAMMATE" : "KILLED BY",
                      ui::AlignLeft, 14, x + 16, y + 10, true);
        ui::draw_text(list, heavy, team_text(d.killer_team, 10), d.killer_name.empty() ? "?" : d.killer_name,
                      ui::AlignLeft, 28, x + 16, y + 26, true);
        if (const WeaponInfo* weapon = weapon_by_id(d.weapon)) {
            if (!header) {
                const ui::Picture picture = hud_texture(*weapon, 'h');
                if (picture.id != 0 && picture.height > 0) {
                    const float w = std::min(44.0f * picture.width / picture.height, 190.0f);
                    const float h = w * picture.height / std::max(picture.width, 1.0f);
                    ui::draw_image_fit(list, picture, 0xFFFFFFFFu, false, x + 544 - w, y + 12, w, h);
                }
            }
            ui::draw_text(list, regular, palette(13), weapon->name, ui::AlignRight, 13, x + 544,
                          header ? y + 12 : y + 58, true);
        }
        if (!header) {
            const bool low = d.killer_health >= 1 && d.killer_health <= 25;
            ui::draw_text(list, bold, palette(low ? 19 : 12), death_detail_text(d), ui::AlignLeft, 15, x + 16,
                          y + 66, true);
            ui::draw_text(list, regular, palette(13), death_exchange_text(d), ui::AlignLeft, 13, x + 16, y + 90,
                          true);
        }
    } else {
        ui::draw_text(list, heavy, palette(12), death_title_text(death ? &*death : nullptr, escaped_self),
                      ui::AlignCentre, 28,
                      x + 280, y + 12, true);
    }

    ui::draw_text(list, bold, palette(11), waiting ? "Waiting for the next round" : death_bottom_text(t),
                  ui::AlignRight, 14, x + 544, y + height - 22, true);
}

bool GameWorld::sitting_out() const
{
    // The server spawns whoever is loaded at a round's start in the same
    // tick as its RoundStart; a soldier still unspawned after one has joined
    // a round under way, and his respawn time lies past the round's end.
    return !spawned_once && round > 0 && !mode_info(settings.mode).respawn && !match_over;
}

std::string GameWorld::death_bottom_text(double t) const
{
    const bool out = local_player_out();
    const ModePlayer* own = find_player(own_id);
    if (settings.mode == mode_horror && out && t < 3) return "Rising...";
    if (settings.mode == mode_horror_2 && out) return eng::format("Back in %.1f s", std::max(6.0 - t, 0.0));
    if ((own && (own->role == 1 || own->role == 4)) || !mode_info(settings.mode).respawn)
        return "Waiting for the next round";
    return eng::format("Back in %.1f s", std::max(3.0 - t, 0.0));
}

std::string death_detail_text(const GameWorld::DeathInfo& d)
{
    std::string detail;
    if (d.killer_health >= 0) detail = eng::format("They had %d HP left", d.killer_health);
    const auto append = [&](const std::string& part) { detail += (detail.empty() ? "" : "   -   ") + part; };
    if (d.distance > 0) append(eng::format("%.0f m away", double(d.distance)));
    if (d.flags & kill_through_wall) append("THROUGH A WALL");
    if (d.flags & kill_headshot) append("HEADSHOT");
    return detail;
}

std::string death_exchange_text(const GameWorld::DeathInfo& d)
{
    return eng::format("They hit you %d time%s for %d.   You hit them %d time%s for %d.", d.from_killer.hits,
                       plural(d.from_killer.hits), d.from_killer.total, d.to_killer.hits, plural(d.to_killer.hits),
                       d.to_killer.total);
}

const char* death_title_text(const GameWorld::DeathInfo* d, bool escaped)
{
    if (escaped) return "YOU ESCAPED";
    if (!d) return "YOU ARE DOWN";
    return d->flags & kill_fall ? "YOU FELL TOO FAR" : "YOU TOOK YOURSELF OUT";
}

// [SECTION] Round result

void GameWorld::draw_round_result(double now)
{
    if (result < 0 || !(mode_info(settings.mode).rounds || forced_result)) return;
    const double t = now - result_at;
    if (!(t >= 0.4 && t <= 4.6)) return;
    const float a = float(std::min({2 * (4.6 - t), 4 * (t - 0.4), 1.0}));

    std::vector<const Soldier*> rows;
    for (const auto& [id, s] : soldiers)
        if (s.team != watcher_team) rows.push_back(&s);
    std::stable_sort(rows.begin(), rows.end(), [](const Soldier* l, const Soldier* r) {
        return l->kills != r->kills ? l->kills > r->kills : l->deaths < r->deaths;
    });
    if (rows.size() > 3) rows.resize(3);

    // Behind the windows, as the death screen.
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float W = ui::width(), H = ui::height();
    const float x = W / 2 - 250, y = 0.3f * H + 90;
    ui::draw_panel(list, {}, false, x, y, 500, 72 + 22 * float(rows.size()));
    ImFont* regular = ui::font_regular();
    ImFont* heavy = ui::font_black();
    ui::draw_text(list, regular, palette(13, a), round_reasons[std::min<int>(round_end_reason, 3)],
                  ui::AlignCentre, 14, x + 250, y + 10, true);
    ui::draw_text(list, heavy, palette(15, a), std::to_string(result_red), ui::AlignRight, 26, x + 230, y + 32,
                  true);
    ui::draw_text(list, heavy, palette(12, a), ":", ui::AlignCentre, 26, x + 250, y + 32, true);
    ui::draw_text(list, heavy, palette(16, a), std::to_string(result_blue), ui::AlignLeft, 26, x + 270, y + 32,
                  true);
    float row_y = y + 70;
    for (const Soldier* s : rows) {
        ui::draw_text(list, ui::font_bold(), team_text(s->team, 12, a), s->name.empty() ? "?" : s->name,
                      ui::AlignLeft, 14, x + 40, row_y, true);
        ui::draw_text(list, regular, palette(12, a),
                      eng::format("%u kills  %u deaths", unsigned(s->kills), unsigned(s->deaths)), ui::AlignRight,
                      14, x + 460, row_y, true);
        row_y += 22;
    }
}

// [SECTION] Network graph

void GameWorld::draw_net_line(double now)
{
    if (!app->settings.show_netgraph) return;
    if (net_line_at < 0 || now - net_line_at >= net_sample_interval) {
        net_line_at = now;
        ping_samples.push_back(showing_recording ? 0.0f : float(app->session.ping_ms()));
        frame_samples.push_back(app->fps);
        while (ping_samples.size() > net_samples_kept) ping_samples.pop_front();
        while (frame_samples.size() > net_samples_kept) frame_samples.pop_front();
    }
    if (ping_samples.empty()) return;

    ImDrawList* list = ImGui::GetForegroundDrawList();
    const float W = ui::width(), H = ui::height();
    // Bottom centre, between the player panel (to x 300) and the ammunition
    // panel, the undead's skill bar and the carried weapons (from W - 350):
    // the only stretch of the HUD's edge that no other element draws on at
    // any UI width of 1100 or more. The right side above the ammunition
    // panel is the carried weapons' list, up to six rows from H - 206.
    const float left = W / 2 - 120, right = W / 2 + 120, bottom = H - 8, top = bottom - 44;
    list->AddRectFilled(ui::to_screen(left, top), ui::to_screen(right, bottom), 0x78000000u);
    const size_t n = ping_samples.size();
    for (size_t i = 0; i < n; ++i) {
        const float ping = ping_samples[i];
        const float x = right - 4 * float(n - i);
        // A missing link reads -1: no bar below the baseline.
        const float rise = std::clamp(ping / 200.0f, 0.0f, 1.0f) * 44.0f;
        const uint32_t colour = ping < 80 ? 0xDC46C86Eu : ping < 160 ? 0xDC3CAAE6u : 0xDC3C50E6u;
        list->AddRectFilled(ui::to_screen(x, bottom - rise), ui::to_screen(x + 3, bottom), colour);
    }
    const float low = *std::min_element(frame_samples.begin(), frame_samples.end());
    const std::string text =
        showing_recording
            ? eng::format("offline   %.0f fps (low %.0f)", double(frame_samples.back()), double(low))
            : eng::format("ping %.0f ms   %.0f fps (low %.0f)", double(ping_samples.back()),
                          double(frame_samples.back()), double(low));
    ui::draw_text(list, ui::font_regular(), palette(13), text, ui::AlignLeft, 12, left, top - 18, true);
}

// [SECTION] Self-test samples

void GameWorld::autotest_sample_kill()
{
    DeathInfo d;
    d.killer_id = -16;
    d.killer_name = "Sample Rifleman";
    d.killer_team = team == 0 ? 1 : 0;
    const WeaponInfo* weapon = weapon_by_item_code("A013");
    d.weapon = weapon ? weapon->id : no_weapon;
    d.flags = kill_headshot;
    d.killer_health = 23;
    d.distance = 18.4f;
    d.from_killer = {104, 3};
    d.to_killer = {77, 2};
    death = d;
    // A sample death stands for a real one, which only a soldier in play
    // can meet.
    spawned_once = true;
    alive = false;
    died_at = app->frame_time;
}

void GameWorld::autotest_force_result()
{
    forced_result = true;
    result = 0;
    result_at = app->frame_time;
    round_end_reason = 0;
    result_red = 3;
    result_blue = 1;
}

} // namespace tln
