// The level's draw data from a map, and the upload of its pictures.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "Game/Render/vector.h"
#include "Game/Render/world_renderer.h"

namespace tln {

namespace {

// Colours of the collision fallback, one per layer byte (ground materials
// 0..12 and beyond), red in the lowest byte.
constexpr uint32_t layer_colours[16] = {
    0xFF6E8CA0, 0xFF4F7F4F, 0xFF3C6FA0, 0xFF9A9A9A, 0xFF5A7A9A, 0xFF7090B0, 0xFF80A0C0,
    0xFF3A5A7A, 0xFF8C8C8C, 0xFFD0C8A0, 0xFF4060C0, 0xFF6A8AAA, 0xFF507090, 0xFF909070,
    0xFF708090, 0xFFA0A0A0,
};

// Level geometry uses the same vertex layout as the models: the full weight goes to the first
// entry, and the empty initialiser zeroes what is not set here.
MeshVertex level_vertex(eng::Vec3 p, eng::Vec3 n, float u, float v, uint32_t colour)
{
    MeshVertex m{};
    m.position[0] = p.x;
    m.position[1] = p.y;
    m.position[2] = p.z;
    m.normal[0] = n.x;
    m.normal[1] = n.y;
    m.normal[2] = n.z;
    m.uv[0] = u;
    m.uv[1] = v;
    m.weights[0] = 1.0f;
    m.color = colour;
    return m;
}

bool finite_vertex(const cv::ModelVertex& v)
{
    return finite(v.position) && finite(v.normal) && std::isfinite(v.u) && std::isfinite(v.v);
}

} // namespace

// Builds the vertex and index buffers at once but only queues the pictures. pending_ keeps a
// pointer to level, so level has to stay at its address until upload_step has returned true.
void WorldRenderer::set_map(const cv::Map& map, LevelDraw& level)
{
    level = LevelDraw{};
    zones = map.zones;
    if (finite(map.sun)) moon_ = moon_for(map.sun);
    pending_ = Pending{};
    upload_total_ = upload_done_ = 0;
    // Zones and the moon are taken over without a device as well; only the drawing data needs one.
    if (!device_) return;

    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    if (map.visuals && !map.visuals->meshes.empty()) {
        level.from_visuals = true;
        // Meshes of one picture make one batch.
        std::vector<std::vector<uint32_t>> by_texture(map.textures.size() + 1);
        for (const cv::ModelMesh& mesh : map.visuals->meshes) {
            const uint32_t base = static_cast<uint32_t>(vertices.size());
            // A vertex with a value that is not finite is replaced by a blank one and not dropped,
            // since dropping it would shift the indices of the vertices after it.
            for (const cv::ModelVertex& v : mesh.vertices)
                vertices.push_back(finite_vertex(v) ? level_vertex(v.position, v.normal, v.u, v.v,
                                                                   0xFFFFFFFFu)
                                                    : level_vertex({}, {0, 1, 0}, 0, 0, 0));
            // Slot 0 collects the meshes without a valid picture and slot n + 1 those of picture
            // n, so the slot less one gives the batch's texture: picture 3 goes through slot 4,
            // and slot 0 comes out as -1.
            size_t slot = mesh.texture >= 0 && size_t(mesh.texture) < map.textures.size()
                              ? size_t(mesh.texture) + 1
                              : 0;
            // An incomplete triangle at the end is left out: 7 indices make 2 triangles. Indices
            // are checked against their own mesh before base is added, because afterwards a bad
            // one could point into another mesh's vertices.
            for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
                uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
                if (a >= mesh.vertices.size() || b >= mesh.vertices.size() ||
                    c >= mesh.vertices.size())
                    continue;
                by_texture[slot].insert(by_texture[slot].end(), {base + a, base + b, base + c});
            }
        }
        for (size_t slot = 0; slot < by_texture.size(); ++slot) {
            if (by_texture[slot].empty()) continue;
            LevelBatch batch;
            // The slots are joined one after another, so each batch is one unbroken range: lists
            // of 6 and 9 indices start at 0 and 6.
            batch.first = static_cast<uint32_t>(indices.size());
            batch.count = static_cast<uint32_t>(by_texture[slot].size());
            batch.texture = static_cast<int32_t>(slot) - 1;
            indices.insert(indices.end(), by_texture[slot].begin(), by_texture[slot].end());
            level.batches.push_back(batch);
        }
        // upload_step stores by index, so there has to be a place for each name before it runs.
        level.textures.resize(map.textures.size());
        pending_.names = map.textures;
    } else {
        // No visuals: the collision mesh, flat-shaded, coloured by layer.
        const cv::MapGeometry& g = map.geometry;
        for (size_t t = 0; t * 3 + 2 < g.indices.size(); ++t) {
            uint32_t ia = g.indices[t * 3], ib = g.indices[t * 3 + 1], ic = g.indices[t * 3 + 2];
            if (ia >= g.vertices.size() || ib >= g.vertices.size() || ic >= g.vertices.size())
                continue;
            eng::Vec3 a = g.vertices[ia], b = g.vertices[ib], c = g.vertices[ic];
            if (!finite(a) || !finite(b) || !finite(c)) continue;
            eng::Vec3 n = normalise(cross(sub(b, a), sub(c, a)));
            // Either winding: the normal that faces up or toward the open side.
            if (n.y < 0.0f) n = scale(n, -1.0f);
            uint8_t layer = t < g.layers.size() ? g.layers[t] : 0;
            // The mask keeps any layer byte inside the table: layer 18 takes colour 2.
            uint32_t colour = layer_colours[layer & 15];
            // Each triangle gets three vertices of its own, because neighbours with another normal
            // or colour cannot share them.
            const uint32_t base = static_cast<uint32_t>(vertices.size());
            vertices.push_back(level_vertex(a, n, 0, 0, colour));
            vertices.push_back(level_vertex(b, n, 1, 0, colour));
            vertices.push_back(level_vertex(c, n, 0, 1, colour));
            indices.insert(indices.end(), {base, base + 1, base + 2});
        }
        if (!indices.empty()) level.batches.push_back({0, static_cast<uint32_t>(indices.size()), -1, false});
    }
    level.triangles = indices.size() / 3;
    if (vertices.empty() || indices.empty()) {
        level.batches.clear();
    } else {
        level.vertices = device_->create_buffer(eng::BufferKind::vertex, vertices.data(),
                                                vertices.size() * sizeof(MeshVertex), false);
        level.indices = device_->create_buffer(eng::BufferKind::index, indices.data(),
                                               indices.size() * sizeof(uint32_t), false);
    }
    // Set only here, so after a call without a device the pointer stays null and upload_step
    // reports that it is done.
    pending_.level = &level;
    upload_total_ = pending_.names.size();
}

// Loads queued pictures until the time is used up and returns true once none is left. The loop
// tests the clock after loading, so each call loads at least one, and even a budget of 0 or NaN
// gets to the end.
bool WorldRenderer::upload_step(double budget_ms)
{
    if (!pending_.level || pending_.next >= pending_.names.size()) {
        pending_ = Pending{};
        return true;
    }
    const auto start = std::chrono::steady_clock::now();
    const double budget = std::isfinite(budget_ms) ? budget_ms : 0.0;
    do {
        const cv::ModelTexture& name = pending_.names[pending_.next];
        pending_.level->textures[pending_.next] =
            textures.load_entry(name.library, TextureOptions{}, name.key);
        ++pending_.next;
        ++upload_done_;
    } while (pending_.next < pending_.names.size() &&
             std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count() < budget);
    if (pending_.next < pending_.names.size()) return false;
    pending_ = Pending{};
    return true;
}

float WorldRenderer::upload_progress() const
{
    // A map without pictures counts as finished, which also avoids dividing by zero.
    if (upload_total_ == 0) return 1.0f;
    return std::min(1.0f, static_cast<float>(upload_done_) / static_cast<float>(upload_total_));
}

} // namespace tln
