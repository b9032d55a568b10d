// The world renderer: a map's sky and level, models (skinned or rigid) in
// the world, shadow and view-model passes, and the queued sprites, beams,
// streaks and lines of a frame, drawn through eng::Device with the "world"
// shader module into the frame pipeline's targets (or, for the model stage,
// targets of its own).
//
// The level comes from the map's visuals, or, for a map without any, from
// its collision mesh coloured by layer. Its textures go up a few at a time
// (upload_step) so that a loading screen keeps drawing. Render models are
// owned by the caller; the renderer keeps a pointer to them only from a draw
// in the shadow pass to its end.
//
// Main thread only (the device's thread). A frame allocates nothing once the
// sprite and line queues have grown to their size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Render/camera.h"
#include "Game/Render/shaders.h"
#include "Game/Render/textures.h"
#include "data/map.h"
#include "data/model.h"
#include "eng/gfx/device.h"

namespace tln {

// The match world's light record: the map's sun vector (the way sunlight
// travels) and six light values (sun colour, then ambient colour), the
// exposure (the brightness setting) and three further values (the haze at
// the horizon).
struct LightRecord {
    eng::Vec3 sun{-0.35f, -0.85f, 0.4f};
    float values[6] = {0.75f, 0.72f, 0.66f, 0.55f, 0.55f, 0.58f};
    float exposure = 1.0f;
    float further[3] = {0.6f, 0.62f, 0.66f};
};

struct LevelBatch {
    uint32_t first = 0; // index
    uint32_t count = 0;
    int32_t texture = -1; // into the map's texture list, -1 for none
    bool see_through = false;
};

// The map's draw data: filled by set_map, its textures by upload_step.
struct LevelDraw {
    std::shared_ptr<eng::Buffer> vertices, indices;
    std::vector<LevelBatch> batches; // opaque first, then see-through
    std::vector<WorldTexture> textures;
    bool from_visuals = false;
    size_t triangles = 0;
};

struct RenderMesh {
    uint32_t first = 0;
    uint32_t count = 0;
    WorldTexture texture;
};

// An axis-aligned box; empty while low lies above high.
struct Box {
    eng::Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    bool empty() const { return low.x > high.x; }
    void add(eng::Vec3 p);
};

// A model's GPU copy. Mode 1: a first-person view model, drawn only in the
// view-model pass and never into the shadow map; mode 2: a model of the
// world (soldiers, third-person weapons, mode models, cases).
struct RenderModel {
    std::shared_ptr<eng::Buffer> vertices, indices;
    std::vector<RenderMesh> meshes;
    int mode = 2;
    uint32_t bones_needed = 0; // highest bone index a weighted vertex names, plus one
    // Where its drawn vertices lie in its own space, for the sun's map: all
    // of them unposed, and, by bone, those the bone moves. A posed vertex
    // lies among its bones' moves of it only where its weights are at least
    // 0 and add up to 1 (weights_whole); a model without that is bounded by
    // nothing but the whole map.
    Box box;
    std::vector<Box> bone_boxes; // [bones_needed, at most bone_limit]
    bool weights_whole = true;
};
using RenderHandle = std::unique_ptr<RenderModel>;

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

// A picture rectangle u0, v0, u1, v1.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

inline constexpr int blend_additive = 0; // "plain": added onto the picture
inline constexpr int blend_alpha = 1;

// Placeholders until the real values are known: the grades and the moon.
inline constexpr float night_grade_rgb[3] = {0.35f, 0.4f, 0.55f};
inline constexpr float dark_day_grade_rgb[3] = {0.7f, 0.7f, 0.75f};
inline constexpr int shadow_map_size = 2048;
// The sun's smaller maps, for casters that cover a part of the whole one:
// 64, 128, 256, 512 and 1024 texels a side.
inline constexpr int smallest_sun_map = 64, smaller_sun_maps = 5;
inline constexpr size_t sprite_limit = 8192; // queued per frame; more are dropped
inline constexpr size_t line_limit = 16384;

class WorldRenderer {
public:
    WorldTextures textures;

    // Per-frame options of the match draw.
    bool surface_output = false;
    bool moon_in_sky = true;
    bool drifting_clouds = false;
    bool water_as_water = false;
    // The least renderer writes no surface targets.
    bool surface_programs() const { return false; }
    // The sun's depth map is drawn only as large as the area its casters
    // can reach needs, at the whole map's texel size and grid, which gives
    // the same picture as the whole map for far less clearing and reading.
    // Off draws the whole map.
    bool fit_sun_map = true;
    // The level's opaque batches put their depth down first, then are
    // shaded where it stands, so a pixel the level covers twice is shaded
    // once. Off shades them as they come; the picture is the same.
    bool level_depth_first = true;
    // The view model's opaque meshes put their depth down before they are
    // shaded, as the level's do. Off shades them as they come; the picture
    // is the same.
    bool view_model_depth_first = true;
    // Draws with no rim and no flash (the level's batches, most models) go
    // by a program that leaves both out. Off, they go by the full one; the
    // picture is the same.
    bool plain_shading = true;
    // The side in texels of the sun's map of this frame; 0 without one.
    int32_t sun_map_side() const { return shadows_this_frame_ ? sun_map_side_ : 0; }

    std::vector<cv::MapZone> zones; // the map's, by set_map

    WorldRenderer() = default;
    WorldRenderer(const WorldRenderer&) = default;
    WorldRenderer& operator=(const WorldRenderer&) = default;
    ~WorldRenderer();

    // False when the device is missing or a program does not compile.
    bool init(eng::Device* device);

    // [SECTION] Level and upload
    void set_map(const cv::Map& map, LevelDraw& level);
    // Uploads map textures, at least one a call, until the budget is spent;
    // true when none remain.
    bool upload_step(double budget_ms);
    float upload_progress() const;
    RenderHandle upload_model(const cv::Model& model, int mode);

    // [SECTION] The hour and the sampler
    // Hour 1 is night. A night on a map that is no horror map gets the night
    // grade, a horror map by day the darkened day grade, anything else none.
    void set_time_of_day(int hour, bool horror_map, float brightness);
    bool grade_active() const { return grade_ != 0; }
    bool night_grade() const { return grade_ == 1; }
    // Unit, toward the moon: from the map's sun once set_map has it, from
    // each frame's light after that.
    eng::Vec3 moon_direction() const { return moon_; }
    static eng::Vec3 moon_for(eng::Vec3 sun);
    eng::Vec3 sun_color() const;
    void set_anisotropy(int value);
    int anisotropy() const { return anisotropy_; }

    // [SECTION] Passes
    // Draws go to the targets given here (the model stage's pictures), else
    // to those of the frame pipeline that has begun its frame.
    void set_frame_targets(eng::Texture* colour, eng::Texture* depth, int32_t width,
                           int32_t height);
    void begin_frame(const Camera& camera, const LightRecord& light, double clock);
    // False when the sun is too weak (the way its light travels, as a unit
    // vector, has y at -0.05 or above: under 3 degrees over the horizon) or
    // no depth map can be made. The models drawn in the pass are drawn into
    // the map by end_shadows, once their area is known: they must live
    // until then.
    bool begin_shadows(eng::Vec3 centre, float radius);
    void end_shadows();
    void begin_view_model(const Camera& camera, float fov);
    // The depth of a view model's opaque meshes, put down in the world pass
    // before the world is drawn, with the view-model pass's projection: the
    // world behind them is then not shaded. Only for a model the view-model
    // pass will draw at a full tint with the same matrix and palette, whose
    // opaque meshes then cover those pixels whatever lies behind: the
    // picture is the same.
    void mask_view_model(const Camera& camera, float fov, const RenderModel* model,
                         const eng::Mat4& world, const std::vector<eng::Mat4>* palette = nullptr);
    // Skipped when the world matrix or palette is not finite; a palette
    // shorter than the bones the model needs draws it unskinned.
    void draw_model(const RenderModel* model, const eng::Mat4& world,
                    const std::vector<eng::Mat4>* palette = nullptr, const Rgba& tint = Rgba{},
                    float rim = 0.0f, float flash = 0.0f);
    void draw_sky(const LevelDraw& level, const Camera& camera);
    void draw_level(const LevelDraw& level, const Camera& camera);
    void bind_frame();
    void draw_lines();
    void draw_sprites(const Camera& camera);

    // [SECTION] Queues
    // The colour is packed with red in the lowest byte and alpha highest.
    void add_sprite(const std::shared_ptr<eng::Texture>& picture, eng::Vec3 point, uint32_t colour,
                    const UvRect* rect, int blend, float size, float rotation, float aspect);
    void add_beam(const std::shared_ptr<eng::Texture>& picture, eng::Vec3 a, eng::Vec3 b,
                  uint32_t colour, const UvRect* rect, float width);
    void add_streak(const std::shared_ptr<eng::Texture>& picture, eng::Vec3 position,
                    eng::Vec3 normal, uint32_t colour, const UvRect* rect, float size,
                    float rotation);
    void add_line(eng::Vec3 a, eng::Vec3 b, uint32_t colour);
    size_t queued_sprites() const { return sprites_.size(); }

    enum class SpriteKind : uint8_t { sprite, beam, streak };
    struct Sprite {
        std::shared_ptr<eng::Texture> picture;
        eng::Vec3 a, b; // the point; a beam's ends; a streak's point (lifted) and unit normal
        UvRect rect;
        uint32_t colour = 0xFFFFFFFFu;
        float size = 0, rotation = 0, aspect = 1;
        SpriteKind kind = SpriteKind::sprite;
        uint8_t blend = blend_alpha;
        float distance = 0;
    };
    // What this frame has queued so far, in the order it came; the match
    // world's tests read what its effects queued without a device.
    const std::vector<Sprite>& queued() const { return sprites_; }

private:
    enum class Pass : uint8_t { none, world, shadow, view_model };
    struct LineVertex {
        float position[3];
        uint32_t colour;
    };
    struct Pending {
        LevelDraw* level = nullptr; // the caller's, kept until its upload ends
        std::vector<cv::ModelTexture> names;
        size_t next = 0;
    };

    void upload_frame_block();
    void draw_sky_now();
    void draw_level_batches(const LevelDraw& level, bool see_through_round);
    void draw_level_depth(const LevelDraw& level);
    // Draws what waits for the opaque world (the sky, the see-through level
    // batches); called before anything that shows through, or reads, the
    // picture.
    void draw_behind_opaque();
    void watch_pipe();
    void bind_targets();
    void bind_common();
    void draw_mesh_range(eng::Buffer* vertices, eng::Buffer* indices, uint32_t first,
                         uint32_t count, const WorldTexture& texture);
    void set_object(const eng::Mat4& world, const Rgba& tint, float rim, float flash, bool skinned,
                    float alpha_cut);
    // Whether draw_model draws the model with this matrix and palette, and
    // how many of the palette's bones it then sends (0 unskinned).
    static bool drawable(const RenderModel* model, const eng::Mat4& world,
                         const std::vector<eng::Mat4>* palette, size_t& bones);
    static eng::Mat4 view_model_projection(const Camera& camera, float fov);
    // The depth alone of the model's meshes that are neither see-through
    // nor cut out; its palette, if skinned, is sent.
    void draw_opaque_depth(const RenderModel& model, const eng::Mat4& world, bool skinned);
    // A model drawn in the shadow pass, waiting for the map.
    struct Caster {
        const RenderModel* model = nullptr;
        eng::Mat4 world;
        uint32_t palette_first = 0, palette_count = 0; // in casters_palettes_; 0 unskinned
    };
    // Picks the sun's map for the casters and its matrix, then draws them.
    void draw_casters();
    // Adds where the caster's vertices can lie, in the whole map's texels
    // (x, y), to `area`; false when its model cannot say.
    bool add_caster_area(const Caster& caster, float area[4]) const;

    eng::Device* device_ = nullptr;
    // The plain mesh program has no rim or flash.
    std::shared_ptr<eng::Program> mesh_program_, mesh_cut_program_, mesh_plain_program_,
        depth_program_, shadow_program_, sky_program_, sky_day_program_, sprite_program_,
        line_program_;
    std::shared_ptr<eng::Buffer> frame_buffer_, object_buffer_, bones_buffer_, sky_quad_,
        sprite_vertices_, line_vertices_;
    // The whole sun's map and the smaller ones, smallest_sun_map << i
    // texels a side.
    std::shared_ptr<eng::Texture> shadow_map_, shadow_dummy_, sun_maps_[smaller_sun_maps];
    eng::Texture* sun_map_ = nullptr; // this frame's
    int32_t sun_map_side_ = 0;
    eng::Mat4 sun_box_; // the whole map's matrix
    std::vector<Caster> casters_;
    std::vector<eng::Mat4> casters_palettes_;
    eng::Sampler* sampler_ = nullptr;
    eng::Sampler* clamp_sampler_ = nullptr;
    eng::Sampler* shadow_sampler_ = nullptr;
    eng::DepthState *depth_on_ = nullptr, *depth_read_ = nullptr;
    eng::BlendState *blend_alpha_ = nullptr, *blend_add_ = nullptr, *no_colour_ = nullptr;
    eng::RasterState *no_cull_ = nullptr, *shadow_raster_ = nullptr;

    eng::Texture* own_colour_ = nullptr;
    eng::Texture* own_depth_ = nullptr;
    int32_t own_width_ = 0, own_height_ = 0;
    eng::Texture* colour_ = nullptr;
    eng::Texture* depth_ = nullptr;
    int32_t width_ = 0, height_ = 0;

    FrameBlock frame_{};
    // The last camera that was usable: a view that is not finite is drawn
    // as this one, never handed to the device.
    Camera view_{};
    // The given camera when usable, else the last usable one.
    const Camera& usable_view(const Camera& camera) const { return Camera::usable(camera) ? camera : view_; }
    Pass pass_ = Pass::none;
    bool shadows_this_frame_ = false;
    bool sky_pending_ = false;
    const LevelDraw* see_through_pending_ = nullptr; // the caller's, until drawn this frame
    int grade_ = 0; // 0 none, 1 night, 2 darkened day
    eng::Vec3 moon_ = moon_for(LightRecord{}.sun);
    LightRecord light_;
    int anisotropy_ = 1;

    Pending pending_;
    size_t upload_total_ = 0, upload_done_ = 0;

    std::vector<Sprite> sprites_;
    std::vector<uint32_t> order_;
    std::vector<SpriteVertex> sprite_scratch_;
    std::vector<LineVertex> lines_;
};

} // namespace tln
