// The scope overlay: the held weapon's scope art prepared once per picture
// name, then drawn fitted to the match picture's height with black margins
// and hairlines, or a small centred red-dot sight.
#include "client/world/hud/scope.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "eng/texture_image.h"
#include "ui/kit/images.h"
#include "ui/kit/space.h"

namespace tln {

namespace {

constexpr int effect_library = 5;
constexpr uint32_t black = 0xFF000000u;
constexpr uint32_t hairline_colour = 0xEB000000u;

uint8_t alpha_at(const eng::Image& p, uint32_t x, uint32_t y)
{
    return p.pixels[(size_t(y) * p.width + x) * 4 + 3];
}

// The clear run through `centre` along a line of `count` pixels: from the
// pixel after the last opaque one (alpha 128 or more) before the centre, or
// the line's start, to the pixel before the first opaque one from the
// centre on, or the line's end.
template <class Alpha>
void clear_run(uint32_t count, uint32_t centre, const Alpha& alpha, uint32_t& first, uint32_t& last)
{
    first = 0, last = count - 1;
    for (uint32_t i = centre; i-- > 0;)
        if (alpha(i) >= 128) {
            first = i + 1;
            break;
        }
    for (uint32_t i = centre; i < count; ++i)
        if (alpha(i) >= 128) {
            last = i - 1; // wraps only when the centre is opaque, which leaves no lens
            break;
        }
}

} // namespace

// [SECTION] Preparing the art

void shape_scope_art(eng::Image& picture, ScopeArt& art)
{
    art.edge = false;
    art.lens_width = art.lens_height = 1;
    const uint32_t w = picture.width, h = picture.height;
    if (w == 0 || h == 0 || picture.pixels.size() < size_t(w) * h * 4) return;
    uint8_t* px = picture.pixels.data();
    const size_t count = size_t(w) * h;

    bool opaque = true;
    for (size_t i = 0; i < count && opaque; ++i) opaque = px[i * 4 + 3] >= 250;
    // Corvane's opaque scopes are black art on white: the white must let the
    // match through.
    if (opaque)
        for (size_t i = 0; i < count; ++i) {
            uint8_t* p = px + i * 4;
            p[3] = uint8_t(255 - (3 * p[0] + 6 * p[1] + p[2]) / 10);
            p[0] = p[1] = p[2] = 0;
        }

    const uint32_t cx = w / 2, cy = h / 2;
    art.edge = alpha_at(picture, 0, cy) >= 129 && alpha_at(picture, w - 1, cy) >= 129;

    uint32_t left = 0, right = 0, top = 0, bottom = 0;
    clear_run(w, cx, [&](uint32_t x) { return alpha_at(picture, x, cy); }, left, right);
    clear_run(h, cy, [&](uint32_t y) { return alpha_at(picture, cx, y); }, top, bottom);
    if (alpha_at(picture, cx, cy) < 128 && top < bottom && left < right) {
        art.lens_width = float(right - left + 1) / float(w);
        art.lens_height = float(bottom - top + 1) / float(h);
    }
}

bool prepare_scope_art(const uint8_t* bytes, size_t size, std::string_view name, eng::Image& pixels,
                       ScopeArt& art)
{
    art = ScopeArt{};
    pixels = eng::Image{};
    if (!bytes || !eng::load_texture_image(bytes, size, pixels, nullptr) || pixels.width == 0 ||
        pixels.height == 0) {
        pixels = eng::Image{};
        return false;
    }
    shape_scope_art(pixels, art);
    art.dot = name.substr(0, 4) == "dot_";
    return true;
}

float scope_scale(float lens_width)
{
    if (!std::isfinite(lens_width)) return 1;
    return std::max(scope_lens_cover / std::max(lens_width, 0.05f), 1.0f);
}

// [SECTION] The overlay

const ScopeArt& GameWorld::scope_art_for(const std::string& name)
{
    const auto found = scope_art.find(name);
    if (found != scope_art.end()) return found->second;
    ScopeArt& art = scope_art[name];
    std::optional<std::vector<uint8_t>> bytes = app->data.read_named(effect_library, "scope/" + name);
    eng::Image pixels;
    if (app->sheets.device && bytes && prepare_scope_art(bytes->data(), bytes->size(), name, pixels, art))
        art.texture = ui::image_from_pixels(app->sheets, "scope|" + name, pixels);
    // Art the cache could not take is drawn as the round fallback, which
    // must not be sized by a lens it does not show.
    if (!art.texture.id) {
        art = ScopeArt{};
        eng::log_message(2, "Scope art scope/%s: not readable", name.c_str());
    }
    return art;
}

void GameWorld::draw_scope()
{
    const WeaponInfo* weapon = slot_weapon(unsigned(slot));
    if (!weapon) return;
    draw_scope_art(weapon->image.empty() ? std::string("scope2.bmp") : weapon->image);
}

void GameWorld::draw_scope_art(const std::string& name)
{
    const ScopeArt& art = scope_art_for(name);
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const ui::Rect a = ui::area();
    const ImVec2 c{a.x + a.width / 2, a.y + a.height / 2};
    const float k = scope_scale(art.lens_width);
    const float s = a.height * k;

    if (art.dot && art.texture.id) {
        const float half = 0.14f * s / 2;
        list->AddImage(ImTextureRef(art.texture.id), {c.x - half, c.y - half}, {c.x + half, c.y + half});
        return;
    }

    const ImVec2 area_min{a.x, a.y}, area_max{a.x + a.width, a.y + a.height};
    list->PushClipRect(area_min, area_max, true);
    // Black from the area's edges to the given x values, on a side only
    // when it has room; `overlap` reaches that far past them.
    const auto fill_sides = [&](float left, float right, float overlap) {
        if (left > area_min.x) list->AddRectFilled(area_min, {left + overlap, area_max.y}, black);
        if (right < area_max.x) list->AddRectFilled({right - overlap, area_min.y}, area_max, black);
    };
    if (art.texture.id) {
        const float half_w = 4.0f / 3.0f * s / 2, half_h = s / 2;
        list->AddImage(ImTextureRef(art.texture.id), {c.x - half_w, c.y - half_h}, {c.x + half_w, c.y + half_h});
        // One pixel of overlap hides the seam a filtered edge would leave.
        if (art.edge) fill_sides(c.x - half_w, c.x + half_w, 1);
    } else {
        fill_sides(c.x - 0.46f * s, c.x + 0.46f * s, 0);
        list->AddCircle(c, 0.71f * s, black, 128, 0.5f * s);
    }
    const float t = std::max(a.height / 768.0f, 1.0f);
    list->AddRectFilled({area_min.x, c.y - t / 2}, {area_max.x, c.y + t / 2}, hairline_colour);
    list->AddRectFilled({c.x - t / 2, area_min.y}, {c.x + t / 2, area_max.y}, hairline_colour);
    list->PopClipRect();
}

} // namespace tln
