// [SECTION] Set-up
// [SECTION] The hour and the sampler
// [SECTION] Frame, shadow and view-model passes
// [SECTION] Models
// [SECTION] Sky and level
#include "Game/Render/world_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Game/Render/frame_pipe.h"
#include "Game/Render/vector.h"
#include "eng/log.h"

namespace tln {

namespace {

void put3(float* out, eng::Vec3 v, float w)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = w;
}

// What a caster's area in the sun's map gets round it, in texels: the
// filtered lookup reads one texel beyond where it lands, and the rounding
// of the matrices moves a vertex by far less than one.
constexpr float caster_margin = 2.0f;

// Adds a vertex a model draws to its boxes, as the shader takes it: the
// weights as sent, the bones held to its limit.
void add_drawn_vertex(RenderModel& model, const MeshVertex& m)
{
    const eng::Vec3 p{m.position[0], m.position[1], m.position[2]};
    model.box.add(p);
    float sum = 0;
    for (int i = 0; i < 4; ++i) {
        if (m.weights[i] == 0.0f) continue;
        if (m.weights[i] < 0.0f) model.weights_whole = false;
        sum += m.weights[i];
        const size_t bone = std::min<size_t>(m.bones[i], bone_limit - 1);
        if (model.bone_boxes.size() <= bone) model.bone_boxes.resize(bone + 1);
        model.bone_boxes[bone].add(p);
    }
    if (std::fabs(sum - 1.0f) > 1e-4f) model.weights_whole = false;
}

// A mesh with this picture is drawn by the solid program and covers what
// lies behind it: not see-through, nothing cut out.
bool solid(const WorldTexture& texture)
{
    return !texture.blended && !texture.cutout && !texture.invisible;
}

// The batch's picture; none for an index past the map's list.
WorldTexture batch_texture(const LevelDraw& level, const LevelBatch& batch)
{
    if (batch.texture >= 0 && size_t(batch.texture) < level.textures.size())
        return level.textures[size_t(batch.texture)];
    return {};
}

} // namespace

void Box::add(eng::Vec3 p)
{
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
}

// [SECTION] Set-up

bool WorldRenderer::init(eng::Device* device)
{
    device_ = device;
    if (!device) return false;
    const eng::ShaderModule& module = world_shader_module();
    std::string error;
    struct Want {
        std::shared_ptr<eng::Program>* out;
        const char *vs, *ps;
        std::span<const eng::VertexElement> layout;
    };
    const eng::VertexElement line_elements[2] = {{0, 1, 0, 0}, {3, 3, 12, 0}};
    const eng::VertexElement sky_elements[1] = {{0, 0, 0, 0}};
    const Want wants[] = {
        {&mesh_program_, "vs_mesh", "ps_mesh", mesh_layout},
        {&mesh_cut_program_, "vs_mesh", "ps_mesh_cut", mesh_layout},
        {&mesh_plain_program_, "vs_mesh", "ps_mesh_plain", mesh_layout},
        // ps_shadow writes a constant; the depth pass writes no colour.
        {&depth_program_, "vs_depth", "ps_shadow", mesh_layout},
        {&shadow_program_, "vs_shadow", "ps_shadow", mesh_layout},
        {&sky_program_, "vs_sky", "ps_sky", sky_elements},
        {&sky_day_program_, "vs_sky", "ps_sky_day", sky_elements},
        {&sprite_program_, "vs_sprite", "ps_sprite", sprite_layout},
        {&line_program_, "vs_line", "ps_line", line_elements},
    };
    for (const Want& w : wants) {
        *w.out = device->create_program(module, w.vs, w.ps, &error, w.layout);
        if (!*w.out) {
            eng::log_message(3, "Frame: the world's %s/%s program failed: %s", w.vs, w.ps,
                             error.c_str());
            return false;
        }
    }
    frame_buffer_ = device->create_buffer(eng::BufferKind::uniform, nullptr, sizeof(FrameBlock), true);
    object_buffer_ =
        device->create_buffer(eng::BufferKind::uniform, nullptr, sizeof(ObjectBlock), true);
    bones_buffer_ = device->create_buffer(eng::BufferKind::uniform, nullptr,
                                          sizeof(float) * 16 * bone_limit, true);
    const float quad[12] = {-1, -1, 1, -1, -1, 1, 1, -1, 1, 1, -1, 1};
    sky_quad_ = device->create_buffer(eng::BufferKind::vertex, quad, sizeof quad, false);
    if (!frame_buffer_ || !object_buffer_ || !bones_buffer_ || !sky_quad_) return false;

    depth_on_ = device->depth_state({true, true});
    depth_read_ = device->depth_state({true, false});
    blend_alpha_ = device->blend_state({true, 3, 4, 0, 1, 4, 0, 15, false});
    blend_add_ = device->blend_state({true, 3, 1, 0, 0, 1, 0, 15, false});
    no_colour_ = device->blend_state({false, 1, 0, 0, 1, 0, 0, 0, false});
    no_cull_ = device->raster_state({0, 0, 0.0f, 0.0f});
    // The shadow map's slope offset keeps a surface from shading itself.
    shadow_raster_ = device->raster_state({0, 0, 2.5f, 0.01f});
    clamp_sampler_ = device->sampler({1, 1, 0, false});
    shadow_sampler_ = device->sampler({1, 1, 0, true});
    set_anisotropy(1);

    eng::TextureDesc dummy;
    dummy.format = eng::PixelFormat::depth32f;
    dummy.render_target = true;
    shadow_dummy_ = device->create_texture(dummy, nullptr, 0);
    if (shadow_dummy_) device->clear_depth(shadow_dummy_.get(), 0, 1.0f);
    frame_ = FrameBlock{};
    return true;
}

WorldRenderer::~WorldRenderer()
{
    if (FramePipe* pipe = FramePipe::current()) pipe->drop_before_finishing(this);
}

// [SECTION] The hour and the sampler

// The moon stands opposite the sun's height, so a night map's sky has it
// where the day's sun would light from.
eng::Vec3 WorldRenderer::moon_for(eng::Vec3 sun)
{
    eng::Vec3 to_sun = normalise(scale(sun, -1.0f));
    eng::Vec3 moon = normalise({to_sun.x, std::fabs(to_sun.y) + 0.25f, to_sun.z});
    return length(moon) == 0.0f ? eng::Vec3{0, 1, 0} : moon;
}

void WorldRenderer::set_time_of_day(int hour, bool horror_map, float)
{
    if (hour == 1 && !horror_map)
        grade_ = 1;
    else if (hour != 1 && horror_map)
        grade_ = 2;
    else
        grade_ = 0;
}

eng::Vec3 WorldRenderer::sun_color() const
{
    eng::Vec3 c{light_.values[0], light_.values[1], light_.values[2]};
    if (grade_ == 1) c = {c.x * night_grade_rgb[0], c.y * night_grade_rgb[1], c.z * night_grade_rgb[2]};
    if (grade_ == 2)
        c = {c.x * dark_day_grade_rgb[0], c.y * dark_day_grade_rgb[1], c.z * dark_day_grade_rgb[2]};
    return c;
}

void WorldRenderer::set_anisotropy(int value)
{
    anisotropy_ = std::clamp(value, 1, 16);
    if (!device_) return;
    eng::SamplerDesc desc;
    desc.filter = anisotropy_ > 1 ? 2 : 1;
    desc.address = 0;
    desc.max_anisotropy = static_cast<uint8_t>(anisotropy_);
    sampler_ = device_->sampler(desc);
}

// [SECTION] Frame, shadow and view-model passes

void WorldRenderer::set_frame_targets(eng::Texture* colour, eng::Texture* depth, int32_t width,
                                      int32_t height)
{
    own_colour_ = colour;
    own_depth_ = depth;
    own_width_ = width;
    own_height_ = height;
}

void WorldRenderer::bind_targets()
{
    FramePipe* pipe = FramePipe::current();
    if (own_colour_ || !pipe) {
        colour_ = own_colour_;
        depth_ = own_depth_;
        width_ = own_width_;
        height_ = own_height_;
    } else {
        colour_ = pipe->colour_target();
        depth_ = pipe->depth_target();
        width_ = pipe->width();
        height_ = pipe->height();
    }
    if (!colour_) return;
    eng::TargetView view{colour_, 0};
    device_->set_targets(&view, 1, depth_, 0);
    device_->set_viewport({0, 0, float(width_), float(height_)});
}

void WorldRenderer::upload_frame_block()
{
    device_->update_buffer(frame_buffer_.get(), &frame_, sizeof frame_);
}

void WorldRenderer::bind_common()
{
    device_->set_uniform_buffer(slot_frame, frame_buffer_.get());
    device_->set_uniform_buffer(slot_object, object_buffer_.get());
    device_->set_uniform_buffer(slot_bones, bones_buffer_.get());
    device_->set_sampler(slot_sampler, sampler_);
    device_->set_sampler(slot_shadow_sampler, shadow_sampler_);
    eng::Texture* shadow = shadows_this_frame_ && sun_map_ ? sun_map_ : shadow_dummy_.get();
    device_->set_texture(slot_shadow_map, shadow);
    device_->set_texture(slot_sky, textures.white().get());
    device_->set_raster(no_cull_);
}

void WorldRenderer::begin_frame(const Camera& given, const LightRecord& light, double clock)
{
    if (!device_) return;
    if (Camera::usable(given)) view_ = given;
    const Camera& camera = view_;
    light_ = light;
    shadows_this_frame_ = false;
    sky_pending_ = false;
    see_through_pending_ = nullptr;
    std::memcpy(frame_.view_projection, camera.view_projection.m, sizeof frame_.view_projection);
    put3(frame_.eye, camera.eye, static_cast<float>(std::fmod(clock, 100000.0)));
    eng::Vec3 to_sun = normalise(scale(light.sun, -1.0f));
    put3(frame_.to_sun, to_sun, 0.0f);
    float exposure = std::isfinite(light.exposure) ? std::clamp(light.exposure, 0.0f, 4.0f) : 1.0f;
    put3(frame_.sun_color, {light.values[0], light.values[1], light.values[2]}, exposure);
    float fog_start = camera.far_distance * 0.35f, fog_end = camera.far_distance;
    put3(frame_.ambient, {light.values[3], light.values[4], light.values[5]}, fog_start);
    const float* g = grade_ == 1 ? night_grade_rgb : grade_ == 2 ? dark_day_grade_rgb : nullptr;
    put3(frame_.grade, g ? eng::Vec3{g[0], g[1], g[2]} : eng::Vec3{1, 1, 1}, fog_end);
    put3(frame_.horizon, {light.further[0], light.further[1], light.further[2]},
         moon_in_sky && grade_ == 1 ? 1.0f : 0.0f);
    put3(frame_.sky_top, {0.24f, 0.42f, 0.74f}, drifting_clouds ? 1.0f : 0.0f);
    moon_ = moon_for(light.sun);
    put3(frame_.moon, moon_, 0.9994f);
    put3(frame_.right, camera.right, camera.tan_half_x);
    put3(frame_.up, camera.up, camera.tan_half_y);
    put3(frame_.forward, camera.forward, 0.0f);
    pass_ = Pass::world;
    bind_frame();
}

bool WorldRenderer::begin_shadows(eng::Vec3 centre, float radius)
{
    if (!device_ || pass_ == Pass::none) return false;
    draw_behind_opaque();
    eng::Vec3 travel = normalise(light_.sun);
    if (!(travel.y < -0.05f) || !finite(centre) || !(radius > 0.0f)) return false;
    if (!shadow_map_) {
        eng::TextureDesc desc;
        desc.format = eng::PixelFormat::depth32f;
        desc.width = desc.height = shadow_map_size;
        desc.render_target = true;
        shadow_map_ = device_->create_texture(desc, nullptr, 0);
        if (!shadow_map_) return false;
    }
    // An orthographic box around the centre, seen along the sunlight.
    eng::Vec3 forward = travel;
    eng::Vec3 right = normalise(cross({0, 1, 0}, forward));
    if (length(right) == 0.0f) right = {1, 0, 0};
    eng::Mat4 view = view_along(centre, right, cross(forward, right), forward);
    float depth = radius * 2.0f;
    eng::Mat4 box = eng::Mat4::scale({1.0f / radius, 1.0f / radius, 1.0f / depth});
    sun_box_ = view * box;
    casters_.clear();
    casters_palettes_.clear();
    pass_ = Pass::shadow;
    return true;
}

void WorldRenderer::end_shadows()
{
    if (pass_ != Pass::shadow) return;
    draw_casters();
    casters_.clear();
    casters_palettes_.clear();
    device_->finish_texture(sun_map_);
    shadows_this_frame_ = true;
    frame_.to_sun[3] = 1.0f;
    pass_ = Pass::world;
    bind_frame();
}

bool WorldRenderer::add_caster_area(const Caster& caster, float area[4]) const
{
    const RenderModel& model = *caster.model;
    auto add_box = [&](const Box& b, const eng::Mat4& to_world) {
        for (int corner = 0; corner < 8; ++corner) {
            const eng::Vec3 p{corner & 1 ? b.high.x : b.low.x, corner & 2 ? b.high.y : b.low.y,
                              corner & 4 ? b.high.z : b.low.z};
            const eng::Vec3 s = sun_box_.transform_point(to_world.transform_point(p));
            const float x = (s.x * 0.5f + 0.5f) * float(shadow_map_size);
            const float y = (0.5f - s.y * 0.5f) * float(shadow_map_size);
            area[0] = std::min(area[0], x);
            area[1] = std::min(area[1], y);
            area[2] = std::max(area[2], x);
            area[3] = std::max(area[3], y);
        }
    };
    if (caster.palette_count == 0) {
        if (!model.box.empty()) add_box(model.box, caster.world);
        return true;
    }
    if (!model.weights_whole) return false;
    for (size_t bone = 0; bone < model.bone_boxes.size() && bone < caster.palette_count; ++bone)
        if (!model.bone_boxes[bone].empty())
            add_box(model.bone_boxes[bone],
                    casters_palettes_[caster.palette_first + bone] * caster.world);
    return true;
}

void WorldRenderer::draw_casters()
{
    // The smallest map of smallest_sun_map << i texels a side over the
    // casters' area, else the whole one: its
    // texels are the whole map's, so the casters cover the same ones, and
    // its lookups outside it find what the whole map has there, no caster.
    int32_t side = shadow_map_size, left = 0, top = 0;
    float area[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    bool known = fit_sun_map;
    for (const Caster& c : casters_)
        if (known) known = add_caster_area(c, area);
    sun_map_ = shadow_map_.get();
    if (known) {
        const float full = float(shadow_map_size);
        const float x0 = std::clamp(std::floor(area[0]) - caster_margin, 0.0f, full);
        const float y0 = std::clamp(std::floor(area[1]) - caster_margin, 0.0f, full);
        const float x1 = std::clamp(std::ceil(area[2]) + caster_margin, 0.0f, full);
        const float y1 = std::clamp(std::ceil(area[3]) + caster_margin, 0.0f, full);
        const float need = std::max({x1 - x0, y1 - y0, 0.0f});
        int index = 0;
        while (index < smaller_sun_maps && float(smallest_sun_map << index) < need)
            ++index;
        if (index < smaller_sun_maps) {
            std::shared_ptr<eng::Texture>& map = sun_maps_[index];
            if (!map) {
                eng::TextureDesc desc;
                desc.format = eng::PixelFormat::depth32f;
                desc.width = desc.height = smallest_sun_map << index;
                desc.render_target = true;
                map = device_->create_texture(desc, nullptr, 0);
            }
            if (map) {
                side = smallest_sun_map << index;
                left = std::min(int32_t(x0), shadow_map_size - side);
                top = std::min(int32_t(y0), shadow_map_size - side);
                sun_map_ = map.get();
            }
        }
    }
    sun_map_side_ = side;
    eng::Mat4 shadow = sun_box_;
    if (side < shadow_map_size) {
        // From the whole map's clip space to the part's: texel t of the whole
        // map is texel t - left of the part (rows the same way, from the top).
        eng::Mat4 part;
        const float k = float(shadow_map_size) / float(side);
        part.m[0] = k;
        part.m[5] = k;
        part.m[12] = float(shadow_map_size - 2 * left) / float(side) - 1.0f;
        part.m[13] = 1.0f - float(shadow_map_size - 2 * top) / float(side);
        shadow = sun_box_ * part;
    }
    std::memcpy(frame_.shadow_matrix, shadow.m, sizeof frame_.shadow_matrix);
    frame_.to_sun[3] = 0.0f;
    upload_frame_block();
    device_->set_texture(slot_shadow_map, nullptr);
    device_->set_targets(nullptr, 0, sun_map_, 0);
    device_->set_viewport({0, 0, float(side), float(side)});
    device_->clear_depth(sun_map_, 0, 1.0f);
    device_->set_raster(shadow_raster_);
    device_->set_depth(depth_on_);
    device_->set_blend(nullptr);
    device_->set_program(shadow_program_.get());
    for (const Caster& c : casters_) {
        const RenderModel& model = *c.model;
        if (c.palette_count > 0)
            device_->update_buffer(bones_buffer_.get(), casters_palettes_.data() + c.palette_first,
                                   c.palette_count * sizeof(eng::Mat4));
        set_object(c.world, Rgba{}, 0.0f, 0.0f, c.palette_count > 0, 0.5f);
        for (const RenderMesh& mesh : model.meshes)
            draw_mesh_range(model.vertices.get(), model.indices.get(), mesh.first, mesh.count,
                            mesh.texture);
    }
}

void WorldRenderer::bind_frame()
{
    if (!device_ || pass_ == Pass::none) return;
    upload_frame_block();
    bind_targets();
    bind_common();
}

eng::Mat4 WorldRenderer::view_model_projection(const Camera& camera, float fov)
{
    float f = std::clamp(std::isfinite(fov) ? fov : 56.0f, 1.0f, 179.0f);
    float tan_y = std::tan(f * 0.5f * 3.14159265f / 180.0f);
    float aspect = camera.aspect > 0.01f ? camera.aspect : 16.0f / 9.0f;
    return camera.view * perspective(tan_y * aspect, tan_y, 1.0f, 2000.0f);
}

void WorldRenderer::begin_view_model(const Camera& given, float fov)
{
    const Camera& camera = usable_view(given);
    if (!device_ || pass_ == Pass::none) return;
    draw_behind_opaque();
    const eng::Mat4 vp = view_model_projection(camera, fov);
    std::memcpy(frame_.view_projection, vp.m, sizeof frame_.view_projection);
    bind_frame();
    if (depth_) device_->clear_depth(depth_, 0, 1.0f);
    pass_ = Pass::view_model;
}

// The weapon in hand covers a good part of the picture, and the world it
// covers would be shaded, filtered fetches and all, before the view-model
// pass draws over it. Its opaque meshes' depth, put down first with the
// view-model projection and the same vertex place as the shading, fails the
// world behind them; the view-model pass clears the depth and covers the
// same pixels with those meshes, which need nothing of what lies behind.
void WorldRenderer::mask_view_model(const Camera& given, float fov, const RenderModel* model,
                                    const eng::Mat4& world, const std::vector<eng::Mat4>* palette)
{
    const Camera& camera = usable_view(given);
    size_t bones = 0;
    if (!device_ || pass_ != Pass::world || !colour_ || !drawable(model, world, palette, bones))
        return;
    float world_view[16];
    std::memcpy(world_view, frame_.view_projection, sizeof world_view);
    const eng::Mat4 vp = view_model_projection(camera, fov);
    std::memcpy(frame_.view_projection, vp.m, sizeof frame_.view_projection);
    upload_frame_block();
    if (bones > 0)
        device_->update_buffer(bones_buffer_.get(), palette->data(), bones * sizeof(eng::Mat4));
    draw_opaque_depth(*model, world, bones > 0);
    std::memcpy(frame_.view_projection, world_view, sizeof world_view);
    upload_frame_block();
}

void WorldRenderer::draw_opaque_depth(const RenderModel& model, const eng::Mat4& world,
                                      bool skinned)
{
    set_object(world, Rgba{}, 0.0f, 0.0f, skinned, 0.0f);
    device_->set_program(depth_program_.get());
    device_->set_blend(no_colour_);
    device_->set_depth(depth_on_);
    for (const RenderMesh& mesh : model.meshes)
        if (solid(mesh.texture))
            draw_mesh_range(model.vertices.get(), model.indices.get(), mesh.first, mesh.count,
                            mesh.texture);
    device_->set_blend(nullptr);
}

// [SECTION] Models

void WorldRenderer::set_object(const eng::Mat4& world, const Rgba& tint, float rim, float flash,
                               bool skinned, float alpha_cut)
{
    ObjectBlock block;
    std::memcpy(block.world, world.m, sizeof block.world);
    block.tint[0] = tint.r;
    block.tint[1] = tint.g;
    block.tint[2] = tint.b;
    block.tint[3] = tint.a;
    block.params[0] = rim;
    block.params[1] = flash;
    block.params[2] = skinned ? 1.0f : 0.0f;
    block.params[3] = alpha_cut;
    device_->update_buffer(object_buffer_.get(), &block, sizeof block);
}

void WorldRenderer::draw_mesh_range(eng::Buffer* vertices, eng::Buffer* indices, uint32_t first,
                                    uint32_t count, const WorldTexture& texture)
{
    device_->set_texture(slot_texture,
                         texture.texture ? texture.texture.get() : textures.white().get());
    device_->set_vertex_buffer(vertices, sizeof(MeshVertex));
    device_->set_index_buffer(indices);
    device_->draw_indexed(eng::primitive_triangles, count, first);
}

RenderHandle WorldRenderer::upload_model(const cv::Model& model, int mode)
{
    if (!device_) return nullptr;
    auto out = std::make_unique<RenderModel>();
    out->mode = mode;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    for (const cv::ModelMesh& mesh : model.meshes) {
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        for (const cv::ModelVertex& v : mesh.vertices) {
            MeshVertex m{};
            m.position[0] = v.position.x;
            m.position[1] = v.position.y;
            m.position[2] = v.position.z;
            m.normal[0] = v.normal.x;
            m.normal[1] = v.normal.y;
            m.normal[2] = v.normal.z;
            m.uv[0] = v.u;
            m.uv[1] = v.v;
            for (int i = 0; i < 4; ++i) {
                m.bones[i] = v.bones[i];
                m.weights[i] = std::isfinite(v.weights[i]) ? v.weights[i] : 0.0f;
                if (m.weights[i] != 0.0f)
                    out->bones_needed = std::max(out->bones_needed, uint32_t(v.bones[i]) + 1);
            }
            m.color = 0xFFFFFFFFu;
            vertices.push_back(m);
        }
        RenderMesh rm;
        rm.first = static_cast<uint32_t>(indices.size());
        for (uint32_t index : mesh.indices)
            // An index past the mesh's vertices would read another mesh's.
            if (index < mesh.vertices.size()) indices.push_back(base + index);
        indices.resize(rm.first + (indices.size() - rm.first) / 3 * 3);
        rm.count = static_cast<uint32_t>(indices.size()) - rm.first;
        for (size_t i = rm.first; i < indices.size(); ++i)
            add_drawn_vertex(*out, vertices[indices[i]]);
        if (mesh.texture >= 0 && size_t(mesh.texture) < model.textures.size()) {
            const cv::ModelTexture& t = model.textures[size_t(mesh.texture)];
            rm.texture = textures.load_entry(t.library, TextureOptions{}, t.key);
        }
        if (rm.count > 0) out->meshes.push_back(rm);
    }
    if (!vertices.empty() && !indices.empty()) {
        out->vertices = device_->create_buffer(eng::BufferKind::vertex, vertices.data(),
                                               vertices.size() * sizeof(MeshVertex), false);
        out->indices = device_->create_buffer(eng::BufferKind::index, indices.data(),
                                              indices.size() * sizeof(uint32_t), false);
    }
    if (!out->vertices || !out->indices) out->meshes.clear();
    return out;
}

bool WorldRenderer::drawable(const RenderModel* model, const eng::Mat4& world,
                             const std::vector<eng::Mat4>* palette, size_t& bones)
{
    bones = 0;
    if (!model || model->meshes.empty() || !world.finite()) return false;
    if (palette && model->bones_needed > 0 && palette->size() >= model->bones_needed) {
        bones = std::min(palette->size(), size_t(bone_limit));
        for (size_t i = 0; i < bones; ++i)
            if (!(*palette)[i].finite()) return false;
    }
    return true;
}

void WorldRenderer::draw_model(const RenderModel* model, const eng::Mat4& world,
                               const std::vector<eng::Mat4>* palette, const Rgba& tint, float rim,
                               float flash)
{
    size_t bones = 0;
    if (!device_ || pass_ == Pass::none || !drawable(model, world, palette, bones)) return;
    if (model->mode == 1 && pass_ != Pass::view_model) return;
    const float t[4] = {tint.r, tint.g, tint.b, tint.a};
    for (float v : t)
        if (!std::isfinite(v)) return;
    const bool skinned = bones > 0;
    if (pass_ == Pass::shadow) {
        Caster& c = casters_.emplace_back();
        c.model = model;
        c.world = world;
        c.palette_first = uint32_t(casters_palettes_.size());
        c.palette_count = uint32_t(bones);
        if (skinned)
            casters_palettes_.insert(casters_palettes_.end(), palette->begin(),
                                     palette->begin() + std::ptrdiff_t(bones));
        return;
    }
    if (skinned)
        device_->update_buffer(bones_buffer_.get(), palette->data(), bones * sizeof(eng::Mat4));
    bool faded = tint.a < 0.999f;
    // What the object block gets: with no rim or flash the plain program
    // draws the same colours.
    const float sent_rim = std::isfinite(rim) ? rim : 0.0f;
    const float sent_flash = std::isfinite(flash) ? flash : 0.0f;
    const bool plain = plain_shading && sent_rim == 0.0f && sent_flash == 0.0f;
    // The weapon in hand covers much of the picture and itself many times
    // over (its meshes are drawn both sides): its opaque meshes put their
    // depth down first, so each of its pixels is shaded once.
    if (pass_ == Pass::view_model && view_model_depth_first && !faded)
        draw_opaque_depth(*model, world, skinned);
    set_object(world, tint, sent_rim, sent_flash, skinned, faded ? 0.004f : 0.5f);
    for (const RenderMesh& mesh : model->meshes) {
        bool blended = faded || mesh.texture.blended;
        if (blended && pass_ == Pass::world && (sky_pending_ || see_through_pending_)) {
            // What shows through this mesh must be on the picture first.
            draw_behind_opaque();
            set_object(world, tint, sent_rim, sent_flash, skinned, faded ? 0.004f : 0.5f);
        }
        bool cut = blended || !solid(mesh.texture);
        device_->set_program(cut     ? mesh_cut_program_.get()
                             : plain ? mesh_plain_program_.get()
                                     : mesh_program_.get());
        device_->set_blend(blended ? blend_alpha_ : nullptr);
        device_->set_depth(blended ? depth_read_ : depth_on_);
        draw_mesh_range(model->vertices.get(), model->indices.get(), mesh.first, mesh.count,
                        mesh.texture);
    }
    device_->set_blend(nullptr);
    device_->set_depth(depth_on_);
}

// [SECTION] Sky and level

// The sky waits until the opaque world is drawn: it then fills only the
// pixels nothing covered (its quad lies on the far plane, drawn with a depth
// test), so no pixel is shaded twice behind the level. The see-through level
// batches wait with it, since they blend over the sky.
void WorldRenderer::draw_sky(const LevelDraw&, const Camera&)
{
    if (!device_ || pass_ == Pass::none) return;
    if (pass_ != Pass::world) {
        draw_sky_now();
        return;
    }
    sky_pending_ = true;
    watch_pipe();
}

void WorldRenderer::draw_sky_now()
{
    FramePipe* pipe = FramePipe::current();
    eng::Texture* moon = pipe && pipe->moon_picture ? pipe->moon_picture.get() : textures.white().get();
    device_->set_program(frame_.horizon[3] > 0.5f ? sky_program_.get() : sky_day_program_.get());
    device_->set_depth(depth_read_);
    device_->set_blend(nullptr);
    device_->set_texture(slot_sky, moon);
    device_->set_sampler(slot_sampler, clamp_sampler_);
    device_->set_vertex_buffer(sky_quad_.get(), 8);
    device_->draw(eng::primitive_triangles, 6, 0);
    device_->set_sampler(slot_sampler, sampler_);
    device_->set_depth(depth_on_);
}

void WorldRenderer::watch_pipe()
{
    if (FramePipe* pipe = FramePipe::current())
        pipe->set_before_finishing(
            [](void* self) {
                auto* renderer = static_cast<WorldRenderer*>(self);
                if (!renderer->sky_pending_ && !renderer->see_through_pending_) return;
                renderer->bind_frame();
                renderer->draw_behind_opaque();
            },
            this);
}

void WorldRenderer::draw_behind_opaque()
{
    if (!sky_pending_ && !see_through_pending_) return;
    const bool sky = sky_pending_;
    const LevelDraw* level = see_through_pending_;
    sky_pending_ = false;
    see_through_pending_ = nullptr;
    if (!device_ || pass_ != Pass::world) return;
    if (sky) draw_sky_now();
    if (level) draw_level_batches(*level, true);
}

void WorldRenderer::draw_level(const LevelDraw& level, const Camera&)
{
    if (!device_ || pass_ == Pass::none || !level.vertices || !level.indices) return;
    if (pass_ != Pass::world) {
        draw_level_batches(level, false);
        draw_level_batches(level, true);
        return;
    }
    if (level_depth_first) draw_level_depth(level);
    draw_level_batches(level, false);
    see_through_pending_ = &level;
    watch_pipe();
}

// Batches come by picture, not by distance, so a floor drawn before the
// walls standing on it would be shaded, filtered fetches and all, where the
// walls then cover it. Their depth alone costs far less on the software
// renderer, and then only the nearest fragment of each pixel is shaded (the
// shading program has no discard, so its depth test comes first). Cut-out
// batches stay out: what they discard must not hide what lies behind.
void WorldRenderer::draw_level_depth(const LevelDraw& level)
{
    set_object(eng::Mat4::identity(), Rgba{}, 0.0f, 0.0f, false, 0.0f);
    device_->set_program(depth_program_.get());
    device_->set_blend(no_colour_);
    device_->set_depth(depth_on_);
    for (const LevelBatch& batch : level.batches) {
        const WorldTexture texture = batch_texture(level, batch);
        if (batch.see_through || texture.blended || texture.cutout) continue;
        draw_mesh_range(level.vertices.get(), level.indices.get(), batch.first, batch.count,
                        texture);
    }
    device_->set_blend(nullptr);
}

void WorldRenderer::draw_level_batches(const LevelDraw& level, bool see_through_round)
{
    // The batches' object blocks differ in their cut alone: it is sent
    // again only when it changes, not once per batch.
    float sent_cut = -1.0f;
    eng::Program* sent_program = nullptr;
    // A batch may only be known as see-through once its picture is up.
    for (const LevelBatch& batch : level.batches) {
        const WorldTexture texture = batch_texture(level, batch);
        bool see_through = batch.see_through || texture.blended;
        if (see_through != see_through_round) continue;
        const float cut = see_through ? 0.004f : texture.cutout ? 0.5f : 0.0f;
        if (cut != sent_cut) {
            set_object(eng::Mat4::identity(), Rgba{}, 0.0f, 0.0f, false, cut);
            sent_cut = cut;
        }
        eng::Program* program = cut > 0.0f      ? mesh_cut_program_.get()
                                : plain_shading ? mesh_plain_program_.get()
                                                : mesh_program_.get();
        if (program != sent_program) {
            device_->set_program(program);
            sent_program = program;
        }
        device_->set_blend(see_through ? blend_alpha_ : nullptr);
        device_->set_depth(see_through ? depth_read_ : depth_on_);
        draw_mesh_range(level.vertices.get(), level.indices.get(), batch.first, batch.count,
                        texture);
    }
    device_->set_blend(nullptr);
    device_->set_depth(depth_on_);
}

} // namespace tln
