// The radar: the floorplan picture built from the map's collision triangles
// on the match loader thread, and the round map in the top-left corner of the
// HUD drawn from it each frame on the main thread.
//
// [SECTION] Floorplan
// [SECTION] Drawing
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include <imgui.h>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "game/rules/modes.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace tln {

// [SECTION] Floorplan

namespace {

// The map is flattened along y onto a grid of at most 512 by 512 texels: near-level triangles
// leave the lowest floor height in each texel, steep ones mark walls, and both are then turned
// into colours. build_radar_floorplan leaves the picture with its world origin and size, and
// draw_radar needs those two to find the texel under any point of the disc. The disc turns with
// the player, so ahead is up. radar_offset takes world points to the disc for soldiers, marks and
// the north letter, and the floorplan's sampling applies its exact inverse; the two must change
// together.
constexpr float empty_height = 1e30f;

// Every triangle of a map could cover the whole picture: past this many
// texel visits the rest of the triangles are left out, so a hostile pack
// costs a bounded time on the loader.
constexpr uint64_t texel_work_budget = uint64_t(1) << 26;

bool finite(eng::Vec3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A coordinate already clamped to the grid's range, as a whole texel.
int texel_index(double coordinate, int size)
{
    // Clamped while still a double, because converting a value outside int's range is undefined. A
    // size of 512 gives 0 to 511.
    return int(std::clamp(coordinate, 0.0, double(size - 1)));
}

} // namespace

// The results are cleared first, so a map without usable geometry ends with no picture and a size
// of 0, which draw_radar refuses to draw.
void build_radar_floorplan(GameWorld& world, const cv::Map& map)
{
    world.radar_image = eng::Image{};
    world.radar_origin = {};
    world.radar_world_size[0] = world.radar_world_size[1] = 0;
    const std::vector<eng::Vec3>& vertices = map.geometry.vertices;
    const std::vector<uint32_t>& indices = map.geometry.indices;
    if (vertices.empty() || indices.size() < 3) return;

    // Doubles: the extent of two far-apart floats may not fit a float.
    double min_x = DBL_MAX, min_y = DBL_MAX, min_z = DBL_MAX;
    double max_x = -DBL_MAX, max_z = -DBL_MAX;
    for (const eng::Vec3& v : vertices) {
        // One infinite vertex would stretch the grid until the whole map fell into a single texel.
        if (!finite(v)) continue;
        min_x = std::min(min_x, double(v.x));
        min_y = std::min(min_y, double(v.y));
        min_z = std::min(min_z, double(v.z));
        max_x = std::max(max_x, double(v.x));
        max_z = std::max(max_z, double(v.z));
    }
    if (min_x > max_x) return; // no finite vertex
    // A map with no extent along an axis counts as 1 cm wide there, which keeps the texel size
    // above zero.
    const double ex = std::max(max_x - min_x, 1.0);
    const double ez = std::max(max_z - min_z, 1.0);
    // The longer side gets 512 texels and the texels are square: 10240 by 5120 cm gives 20 cm a
    // texel and a grid of 512 by 256. A very narrow side is still given 16 texels.
    const double t = std::max(ex, ez) / 512.0;
    const int w = int(std::clamp(std::ceil(ex / t), 16.0, 512.0));
    const int h = int(std::clamp(std::ceil(ez / t), 16.0, 512.0));

    std::vector<float> heights(size_t(w) * size_t(h), empty_height);
    std::vector<uint8_t> walls(size_t(w) * size_t(h), 0);
    uint64_t work = 0;
    size_t cut_at = 0;
    bool cut = false;

    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        if (ia >= vertices.size() || ib >= vertices.size() || ic >= vertices.size()) continue;
        const eng::Vec3 a = vertices[ia], b = vertices[ib], c = vertices[ic];
        if (!finite(a) || !finite(b) || !finite(c)) continue;
        // Checked between triangles, so the budget can be overrun by one triangle's work, at most
        // 512 by 512 visits for a floor.
        if (work > texel_work_budget) {
            cut = true;
            cut_at = i / 3;
            break;
        }
        // The first operand is widened so that the subtraction itself is done in double.
        const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
        const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Despite the name, 1 is level and 0 is vertical: it is the cosine of the slope. Above
        // 0.5, up to 60 degrees, is floor; below 0.35, from about 70 degrees, is wall; slopes
        // between leave nothing. A triangle without area gets 0 and has its edges traced as a
        // wall.
        const double steepness = length > 1e-8 ? std::fabs(ny) / length : 0.0;
        const double px[3] = {(a.x - min_x) / t, (b.x - min_x) / t, (c.x - min_x) / t};
        const double pz[3] = {(a.z - min_z) / t, (b.z - min_z) / t, (c.z - min_z) / t};

        if (steepness > 0.5) {
            // Twice the signed area in texels. It divides the weights below, so triangles that
            // nearly vanish from above are skipped.
            const double area = (px[1] - px[0]) * (pz[2] - pz[0]) - (pz[1] - pz[0]) * (px[2] - px[0]);
            if (std::fabs(area) < 1e-6) continue;
            const double lo_x = std::floor(std::min({px[0], px[1], px[2]}));
            const double hi_x = std::ceil(std::max({px[0], px[1], px[2]}));
            const double lo_z = std::floor(std::min({pz[0], pz[1], pz[2]}));
            const double hi_z = std::ceil(std::max({pz[0], pz[1], pz[2]}));
            if (hi_x < 0 || hi_z < 0 || lo_x > w - 1 || lo_z > h - 1) continue;
            const int x0 = texel_index(lo_x, w), x1 = texel_index(hi_x, w);
            const int z0 = texel_index(lo_z, h), z1 = texel_index(hi_z, h);
            // One mean height stands for the whole triangle, so a ramp has a single shade per
            // triangle.
            const float height = float((double(a.y) + b.y + c.y) / 3.0);
            // Counts the whole bounding box, since texels outside the triangle cost a visit too.
            work += uint64_t(x1 - x0 + 1) * uint64_t(z1 - z0 + 1);
            for (int row = z0; row <= z1; ++row) {
                for (int column = x0; column <= x1; ++column) {
                    // The texel's centre is tested, so a triangle that covers no centre leaves no
                    // mark.
                    const double sx = column + 0.5, sz = row + 0.5;
                    // Barycentric weights, signed by the triangle's winding.
                    const double w0 = ((px[1] - sx) * (pz[2] - sz) - (pz[1] - sz) * (px[2] - sx)) / area;
                    const double w1 = ((px[2] - sx) * (pz[0] - sz) - (pz[2] - sz) * (px[0] - sx)) / area;
                    const double w2 = 1.0 - w0 - w1;
                    // Division by the signed area makes the weights positive inside for either
                    // winding. A centre exactly on an edge counts as inside, so neighbouring
                    // triangles leave no gap.
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    float& held = heights[size_t(row) * size_t(w) + size_t(column)];
                    // The lowest surface wins, so a floor is kept rather than the roof or storey
                    // above it.
                    held = std::min(held, height);
                }
            }
        } else if (steepness < 0.35) {
            // Seen from above a wall has almost no area to fill, so its three edges are traced as
            // lines.
            for (int e = 0; e < 3; ++e) {
                const double sx = px[e], sz = pz[e];
                const double dx = px[(e + 1) % 3] - sx, dz = pz[(e + 1) % 3] - sz;
                // Edges reaching far outside the grid are walked only over
                // the grid's own diagonal's worth of points.
                const double steps = std::min(std::ceil(std::max(std::fabs(dx), std::fabs(dz))), 4096.0);
                const int n = int(steps);
                work += uint64_t(n) + 2;
                // One more interval than the longer axis has texels keeps the points less than a
                // texel apart: 10 texels give 12 points, 10/11 apart.
                for (int j = 0; j <= n + 1; ++j) {
                    const double f = double(j) / double(n + 1);
                    const double x = sx + f * dx, z = sz + f * dz;
                    // A vertex on the map's far side can land exactly on w or h, one past the last
                    // texel.
                    if (!(x >= 0 && x < w && z >= 0 && z < h)) continue;
                    walls[size_t(z) * size_t(w) + size_t(x)] = 1;
                }
            }
        }
    }
    if (cut)
        eng::log_message(2, "Radar: floorplan cut after %zu of %zu triangles", cut_at, indices.size() / 3);

    float lowest = empty_height, highest = -empty_height;
    for (float height : heights) {
        // Texels no floor reached still hold empty_height; counting them would ruin the range of
        // shades.
        if (height >= 1e29f) continue;
        lowest = std::min(lowest, height);
        highest = std::max(highest, height);
    }
    const float range = highest - lowest;

    eng::Image picture;
    picture.width = uint32_t(w);
    picture.height = uint32_t(h);
    picture.pixels.assign(size_t(w) * size_t(h) * 4, 0);
    bool coloured = false;
    for (size_t k = 0; k < heights.size(); ++k) {
        uint8_t* p = &picture.pixels[k * 4];
        const bool floor = heights[k] < 1e29f;
        if (floor) {
            // Nearly flat maps get one middle shade. Otherwise the lowest floor is 76 and the
            // highest 180: with floors from 0 to 400 cm, one at 100 gets 102. The small additions
            // below still fit a byte.
            const int shade = range <= 50.0f
                                  ? 128
                                  : int(76.0f + 104.0f * std::min((heights[k] - lowest) / std::max(range, 1.0f), 1.0f));
            // A wall over a floor keeps a third of that floor's shade, while a wall with no floor
            // gets a fixed dark colour. Texels with neither stay transparent.
            if (walls[k]) {
                const int s = shade / 3;
                p[0] = uint8_t(s + 6), p[1] = uint8_t(s + 8), p[2] = uint8_t(s), p[3] = 245;
            } else {
                p[0] = uint8_t(shade + 8), p[1] = uint8_t(shade + 10), p[2] = uint8_t(shade), p[3] = 205;
            }
            coloured = true;
        } else if (walls[k]) {
            p[0] = 26, p[1] = 30, p[2] = 24, p[3] = 235;
            coloured = true;
        }
    }
    if (!coloured) return;
    world.radar_image = std::move(picture);
    world.radar_origin = {float(min_x), float(min_y), float(min_z)};
    // Kept finite: a map spanning the whole float range covers more than a
    // float holds.
    world.radar_world_size[0] = float(std::min(t * w, double(FLT_MAX)));
    world.radar_world_size[1] = float(std::min(t * h, double(FLT_MAX)));
    eng::log_message(1, "Radar: %dx%d floorplan at %.0f cm a texel", w, h, t);
}

// [SECTION] Drawing

namespace {

constexpr float radar_range = 3500.0f; // cm from the player to the rim
constexpr float two_pi = 6.2831853f;

} // namespace

// Turns a world point around the player by the yaw and scales it to pixels. Screen y grows
// downwards, hence the minus. At yaw 0, +z is up and +x right; at yaw 90, +x is up.
ImVec2 GameWorld::radar_offset(eng::Vec3 point, float k) const
{
    const float psi = yaw * 0.017453292f;
    const float dx = point.x - shown_position.x, dz = point.z - shown_position.z;
    const float c = std::cos(psi), s = std::sin(psi);
    return {k * (dx * c - dz * s), -k * (dx * s + dz * c)};
}

void GameWorld::draw_radar(double now) const
{
    // A size that is zero or NaN also ends here, before the sampling divides by it.
    if (!radar_texture.id || !(radar_world_size[0] > 0)) return;
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const ImVec2 c = ui::to_screen(106, 106);
    const float r = ui::scaled(88);
    // Pixels per centimetre, the scale given to every radar_offset call here.
    const float k = r / radar_range;
    const float psi = yaw * 0.017453292f;
    const float cos_psi = std::cos(psi), sin_psi = std::sin(psi);
    const eng::Vec3 p = shown_position;

    list->AddCircleFilled(c, r + ui::scaled(3), 0x96000000u, 64);
    list->AddCircleFilled(c, r, 0xD70A100Eu, 64);

    // The floorplan: a fan whose vertices sample the world point under them.
    const auto uv = [&](ImVec2 offset) {
        // radar_offset undone: the opposite rotation, divided by the scale, with the player's
        // position added back.
        const float x = p.x + (offset.x * cos_psi - offset.y * sin_psi) / k;
        const float z = p.z - (offset.x * sin_psi + offset.y * cos_psi) / k;
        return ImVec2{(x - radar_origin.x) / radar_world_size[0], (z - radar_origin.z) / radar_world_size[1]};
    };
    // The mapping is linear, so interpolating between the vertices is exact; the number of rim
    // points only decides how round the edge looks.
    constexpr int rim_points = 64;
    constexpr uint32_t fan_colour = 0xEBFFFFFFu;
    list->PushTexture(ImTextureRef(radar_texture.id));
    // The reserved counts must match what is written below: 192 indices and 65 vertices.
    list->PrimReserve(rim_points * 3, rim_points + 1);
    // Read after PrimReserve, which may start a new vertex offset and reset this index, and before
    // PrimWriteVtx advances it.
    const ImDrawIdx base = ImDrawIdx(list->_VtxCurrentIdx);
    list->PrimWriteVtx(c, uv({0, 0}), fan_colour);
    for (int i = 0; i < rim_points; ++i) {
        const float a = float(i) * two_pi / rim_points;
        const ImVec2 offset{r * std::cos(a), r * std::sin(a)};
        list->PrimWriteVtx({c.x + offset.x, c.y + offset.y}, uv(offset), fan_colour);
    }
    for (int i = 0; i < rim_points; ++i) {
        list->PrimWriteIdx(base);
        list->PrimWriteIdx(ImDrawIdx(base + 1 + i));
        // The remainder joins the last rim point to the first and closes the circle.
        list->PrimWriteIdx(ImDrawIdx(base + 1 + (i + 1) % rim_points));
    }
    list->PopTexture();

    // Reduced to one turn while still a double, so the sweep stays smooth however large the time
    // grows. At 1.4 radians a second a turn takes about 4.5 seconds.
    const float lead = float(std::fmod(now * 1.4, double(two_pi)));
    // Ten thin wedges trail the leading edge, their alpha falling from 26 to 8.
    for (int j = 0; j < 10; ++j) {
        const float b = lead - 0.06f * float(j);
        const uint32_t alpha = uint32_t(26 - 2 * j);
        list->AddTriangleFilled(c, {c.x + r * std::cos(b), c.y + r * std::sin(b)},
                                {c.x + r * std::cos(b - 0.06f), c.y + r * std::sin(b - 0.06f)},
                                (alpha << 24) | 0x005ADC96u);
    }

    const bool teams = mode_info(settings.mode).teams != 0;
    const float limit = r - ui::scaled(4);
    for (const auto& [id, soldier] : soldiers) {
        if (id == own_id || !soldier.alive) continue;
        // The newest snapshot decides; a soldier without snapshots is not skipped. The empty test
        // must come first, as back() needs an element.
        if (!soldier.snapshots.empty() && (soldier.snapshots.back().flags & 0x80)) continue;
        // Without teams nobody is a mate, so everyone follows the rule for enemies.
        const bool mate = teams && soldier.team == team;
        ImVec2 o = radar_offset(soldier.position, k);
        if (!std::isfinite(o.x) || !std::isfinite(o.y)) continue; // a position from nowhere
        const float d = std::sqrt(o.x * o.x + o.y * o.y);
        uint32_t colour;
        if (mate) {
            // A mate out of range is held just inside the rim in his true direction. d is above
            // the limit here, so it cannot be zero.
            if (d > limit) o = {o.x * limit / d, o.y * limit / d};
            colour = ui::team_colour(soldier.team).packed(1.0f);
        } else {
            // Others appear only within range and for two seconds after a shot: full strength for
            // the first second, then fading, with alpha 127 at 1.5 seconds.
            const double since = now - soldier.last_shot_at;
            if (!(since <= 2.0000001192092896) || !(d <= limit)) continue;
            const double fade = std::clamp(2.0 - since, 0.0, 1.0);
            colour = (uint32_t(255.0 * fade) << 24) | (40u << 16) | (60u << 8) | 255u;
        }
        const ImVec2 dot{c.x + o.x, c.y + o.y};
        if (mate) {
            // Heading relative to the player's own: a mate facing the same way has his line
            // pointing straight up.
            const float f = (soldier.yaw - yaw) * 0.017453292f;
            const float reach = ui::scaled(9);
            list->AddLine(dot, {dot.x + reach * std::sin(f), dot.y - reach * std::cos(f)}, 0x6EFFFFFFu, 1.5f);
        }
        // Within 180 cm of the player's height the dot is filled with its colour. Further away it
        // is dark with a coloured ring, the same for above and below.
        if (std::fabs(soldier.position.y - p.y) <= 180.0f) {
            list->AddCircleFilled(dot, ui::scaled(4), colour, 10);
            list->AddCircle(dot, ui::scaled(4), 0xC8060A08u, 10, 1.0f);
        } else {
            list->AddCircleFilled(dot, ui::scaled(4.5f), 0xDC060A08u, 10);
            list->AddCircle(dot, ui::scaled(4.5f), colour, 10, 1.8f);
        }
    }

    // The marks get the same transform and scale, so they line up with the soldiers and the
    // floorplan.
    draw_radar_marks(list, c, [this, k](eng::Vec3 point) { return radar_offset(point, k); }, r);

    const float fov = app ? app->settings.fov : 80.0f;
    // Half the field of view in radians, held between 20 and 55 degrees: a setting of 80 gives 40
    // degrees to each side.
    const float half = fov < 40.0f ? 0.34906584f : fov > 110.0f ? 0.9599311f : fov * 0.5f * 0.017453292f;
    const float s = ui::scaled(28);
    list->AddTriangleFilled(c, {c.x - s * std::sin(half), c.y - s * std::cos(half)},
                            {c.x + s * std::sin(half), c.y - s * std::cos(half)}, 0x22FFFFFFu);

    // The arrow has a fixed direction because the map turns beneath it; it is dimmed while the
    // player is dead.
    const uint32_t arrow = alive ? 0xFFFFFFFFu : ui::palette()[13].packed(0.8f);
    list->AddTriangleFilled({c.x, c.y - ui::scaled(6)}, {c.x - ui::scaled(4), c.y + ui::scaled(4)},
                            {c.x + ui::scaled(4), c.y + ui::scaled(4)}, arrow);

    // Drawn after the floorplan and the sweep so that it covers their edges.
    list->AddCircle(c, r, ui::palette()[9].packed(0.85f), 64, 1.6f);

    // North is +z. A point one full range away gives its direction on the disc, and the letter
    // goes 9 units inside the rim.
    const ImVec2 north = radar_offset({p.x, p.y, p.z + radar_range}, k);
    const float north_length = std::sqrt(north.x * north.x + north.y * north.y);
    // Guards the division that makes the direction a unit vector.
    if (north_length > 1.0f) {
        ImFont* font = ui::font_bold();
        const float size = ui::scaled(11);
        const ImVec2 n{north.x / north_length, north.y / north_length};
        const float at = r - ui::scaled(9);
        // Half the measured size is taken off so that the letter is centred on its point and stays
        // upright as it circles.
        const ImVec2 measured = font ? font->CalcTextSizeA(size, FLT_MAX, 0.0f, "N") : ImVec2{0, 0};
        list->AddText(font, size, {c.x + at * n.x - measured.x * 0.5f, c.y + at * n.y - measured.y * 0.5f},
                      ui::palette()[10].packed(1.0f), "N");
    }
}

} // namespace tln
