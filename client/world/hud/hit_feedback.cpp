// The crosshair with its hit marker, the hit-zone picture, the direction of
// the last hit taken and the damage numbers over the soldiers hit.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "client/app.h"
#include "client/world/hud/crosshair.h"
#include "client/world/world.h"
#include "game/rules/movement.h"
#include "ui/kit/images.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"

namespace tln {

namespace {

constexpr int menu_library = 4;
constexpr float degrees = 3.14159265f / 180.0f;

uint32_t alpha_byte(float alpha)
{
    // The clamp comes before the conversion because a float outside the integer's range would
    // convert with undefined results. The fraction is dropped, so an alpha of 0.95 becomes 242.
    return uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
}

uint32_t with_alpha(uint32_t rgb, float alpha)
{
    // Any top byte already in rgb is masked off, so the separate alpha alone decides the opacity.
    return alpha_byte(alpha) << 24 | (rgb & 0xFFFFFFu);
}

// Clockwise in 45-degree steps from straight ahead. draw_hit_direction indexes this by its rounded
// angle, so the order must stay.
const char* const direction_names[8] = {"up",   "up_right",  "right", "down_right",
                                        "down", "down_left", "left",  "up_left"};

} // namespace

void GameWorld::draw_crosshair(double now)
{
    // This return also skips the hit marker further down, which shares the crosshair's centre.
    if (!alive || scoped) return;
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float W = ui::width(), H = ui::height();

    const float spread = crosshair_spread(0.6f);
    // The field of view is horizontal for a 16:9 picture, and v is the matching vertical angle.
    // The clamp keeps both tangents finite and above zero, so the division below holds. At 90
    // degrees tan(v / 2) is 0.5625, and with H at 768 a spread of 2 degrees gives a target of
    // about 23.8 units.
    const float hfov = std::isfinite(camera.fov) ? std::clamp(camera.fov, 1.0f, 179.0f) : 90.0f;
    const float v = 2.0f * std::atan(std::tan(hfov * 0.5f * degrees) / 1.7777778f);
    const float s = std::isfinite(spread) ? std::min(30.0f, spread) : 0.0f;
    const float target = std::tan(s * degrees) / std::tan(v / 2) * H / 2;
    const float gap = ui::tween("xh", target, 0.06f);
    const ImVec2 c = ui::to_screen(W / 2, H / 2);

    const ui::Rect area = ui::area();
    // The area's shape over the rendered picture's shape tells how much the picture is widened on
    // screen. A 4:3 picture in a 16:9 area gives 1.33. Without a picture height 16:9 is assumed.
    const float a = area.width / std::max(area.height, 1.0f);
    const float p = app->picture_height >= 1 ? float(app->picture_width) / float(app->picture_height) : 1.7777778f;
    const float stretch = std::clamp(a / std::max(p, 0.1f), 0.5f, 2.0f);
    ui::draw_crosshair(list, c.x, c.y, app->settings.crosshair, ui::scaled(1), gap, stretch);

    // The marker lasts a quarter of a second, in which its inner ends move outwards from 8 to 15.5
    // units. It turns from white to red when a kill effect also began within the last quarter
    // second.
    const double t = now - hit_given_at;
    if (!(t >= 0 && t < 0.25)) return;
    const float L = ui::scaled(float(30 * t + 8)), M = L + ui::scaled(7);
    const uint32_t rgb = now - kill_effect_at < 0.25 ? 0x3246FFu : 0xFFFFFFu;
    // The small margin keeps a fade that lands on a whole byte from
    // truncating one below it through rounding error.
    const uint32_t colour = uint32_t(std::clamp((1 - 4 * t) * 255.0 + 1e-6, 0.0, 255.0)) << 24 | rgb;
    for (const float sx : {-1.0f, 1.0f})
        for (const float sy : {-1.0f, 1.0f})
            list->AddLine({c.x + sx * L, c.y + sy * L}, {c.x + sx * M, c.y + sy * M}, colour, 2.0f);
}

void GameWorld::draw_hit_zone(double now)
{
    // The picture stays 2.2 seconds for a kill and 1.4 otherwise. The negated range test also
    // rejects a time that is not a number.
    const float t = float(now - hit_marker_at);
    const float d = hit_marker_kill ? 2.2f : 1.4f;
    if (!(t >= 0 && t <= d)) return;
    // Indexed by zone minus one; zones 2 and 3 share the body pictures. A zone outside 1..5 keeps
    // the basic picture.
    static const char* const zone_names[5] = {"head", "body", "body", "arm", "leg"};
    std::string name = "inf/hitzone/hitzone_basic.tga";
    // Five frames cycle at 16 a second: at t = 0.4, int(6.4) is 6, and 6 % 5 + 1 picks frame 2.
    if (hit_marker_zone >= 1 && hit_marker_zone <= 5)
        name = "inf/hitzone/hitzone_" + std::string(zone_names[hit_marker_zone - 1]) +
               std::to_string(int(16 * t) % 5 + 1) + ".tga";
    // Opacity starts at 0.3 of its peak, reaches the peak of 0.95 after 0.056 seconds and falls to
    // zero over the last 0.4.
    const float alpha = std::min(t / 0.08f + 0.3f, 1.0f) * std::clamp((d - t) / 0.4f, 0.0f, 1.0f) * 0.95f;
    const ui::Picture picture = ui::image(app->sheets, menu_library, name);
    ui::draw_image_fit(ImGui::GetBackgroundDrawList(), picture, with_alpha(0xFFFFFF, alpha), false,
                       ui::width() - 124, 0.34f * ui::height(), 96, 146);
}

void GameWorld::draw_hit_direction(double now)
{
    const float t = float(now - hit_taken_at);
    if (!(t >= 0 && t <= 1.2f) || !alive) return;
    const float dx = attacker_position.x - move.pos.x, dz = attacker_position.z - move.pos.z;
    // An attacker less than one unit away on the ground plane gives no usable direction, so
    // nothing is drawn.
    if (!(dx * dx + dz * dz >= 1)) return;
    float angle = std::atan2(dx, dz) / degrees - yaw;
    if (!std::isfinite(angle)) return;
    // fmod keeps the sign of its input, so 360 is added and the remainder taken again: -90 becomes
    // 270, which is step 6, "left". The % 8 below wraps angles near a full turn, as 350 rounds to
    // step 8 and must become 0, "up".
    angle = std::fmod(std::fmod(angle, 360.0f) + 360.0f, 360.0f);
    const int step = int(std::lround(angle / 45.0f)) % 8;
    const ui::Picture picture =
        ui::glow_image(app->sheets, menu_library, std::string("inf/") + direction_names[step] + ".jpg");
    // The width follows the picture's own proportions at a fixed height of 420. The lower bound of
    // 1 avoids dividing by zero.
    const float h = 420, w = 420 * picture.width / std::max(picture.height, 1.0f);
    const float alpha = std::clamp((1.2f - t) / 0.6f, 0.0f, 1.0f);
    ui::draw_image_fit(ImGui::GetBackgroundDrawList(), picture, with_alpha(0xFFFFFF, alpha), false,
                       ui::width() / 2 - w / 2, ui::height() / 2 - 210, w, h);
}

void GameWorld::draw_damage_numbers(double now)
{
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    ImFont* font = ui::font_condensed();
    for (auto it = hits_given.begin(); it != hits_given.end();) {
        HitsGiven& entry = it->second;
        const float age = float(now - entry.last);
        // Entries expire three seconds after their last hit. erase returns the next iterator, so
        // this branch must not advance it again.
        if (age > 3.0f) {
            it = hits_given.erase(it);
            continue;
        }
        const auto found = soldiers.find(it->first);
        // The anchor follows the soldier only while he is listed with flag 0x80 clear. After that
        // the last anchor stays, so the numbers remain where he was.
        if (found != soldiers.end() && (found->second.flags & 0x80) == 0) {
            const Soldier& s = found->second;
            entry.anchor = s.position;
            entry.anchor.y += stance_height(tuning, uint8_t(s.flags)) + 26.0f;
            entry.anchored = true;
        }
        // Advanced before the continue statements below, which would otherwise repeat the same
        // entry forever.
        ++it;
        float x = 0, y = 0;
        if (!entry.anchored || !project_to_screen(entry.anchor, x, y)) continue;
        // Full until 2.5 seconds of age, then fading: at 2.75 seconds b is 0.5.
        const float b = std::clamp((3.0f - age) * 2.0f, 0.0f, 1.0f);
        const uint32_t shadow = uint32_t(200 * b) << 24;
        const uint32_t amber = uint32_t(255 * b) << 24 | 0x60DEFFu;
        char text[16];
        const int n = std::snprintf(text, sizeof text, "%d", entry.total);
        const std::string_view total(text, size_t(std::max(n, 0)));
        ui::draw_text(list, font, shadow, total, ui::AlignCentre, 28, x + 1.5f, y - 28 + 1.5f, false);
        ui::draw_text(list, font, amber, total, ui::AlignCentre, 28, x, y - 28, false);
        // A lone hit needs no breakdown under its total.
        if (entry.hits.size() <= 1) continue;
        const ImVec2 from = ui::to_screen(x - 22, y - 30), to = ui::to_screen(x + 22, y - 30);
        list->AddLine(from, to, amber, ui::scaled(1.5f));
        float row = y - 32 - 20;
        // Walks the hits from the back of the list, so the last one sits just above the line and
        // earlier ones stack upwards, 20 units apart.
        for (auto hit = entry.hits.rbegin(); hit != entry.hits.rend(); ++hit, row -= 20) {
            // A new hit starts at size 27 and shrinks to 20 within 0.18 seconds.
            const float pop = std::max(0.0f, 1.0f - float(now - hit->time) / 0.18f);
            const float size = (pop * 0.35f + 1) * 20;
            const int m = std::snprintf(text, sizeof text, "%d", hit->damage);
            const std::string_view one(text, size_t(std::max(m, 0)));
            const uint32_t colour = uint32_t(255 * b) << 24 | (hit->headshot ? 0x3CC4FFu : 0xECF0F0u);
            ui::draw_text(list, font, shadow, one, ui::AlignCentre, size, x + 1.2f, row + 1.2f, false);
            ui::draw_text(list, font, colour, one, ui::AlignCentre, size, x, row, false);
        }
    }
}

} // namespace tln
