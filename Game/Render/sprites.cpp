// The frame's queued sprites, beams, streaks and lines.
#include <algorithm>
#include <cmath>

#include "Game/Render/vector.h"
#include "Game/Render/world_renderer.h"

namespace tln {

namespace {

// A null pointer gives the default UvRect, and so does one NaN or infinite coordinate, which
// discards the whole rectangle and not just that value. Finite coordinates pass unchanged, even
// outside 0 to 1.
UvRect rect_or_whole(const UvRect* rect)
{
    if (!rect) return {};
    UvRect r = *rect;
    if (!std::isfinite(r.u0) || !std::isfinite(r.v0) || !std::isfinite(r.u1) || !std::isfinite(r.v1))
        return {};
    return r;
}

// x and y are half extents, so the quad spans twice their length about the centre. It appends
// exactly six vertices, two triangles sharing the edge from top-right to bottom-left. draw_sprites
// counts on that six when it turns a place in the order into a vertex offset.
void quad(std::vector<SpriteVertex>& out, eng::Vec3 centre, eng::Vec3 x, eng::Vec3 y,
          const UvRect& r, uint32_t colour)
{
    // Corners: top-left, top-right, bottom-left, bottom-right; v grows down.
    const eng::Vec3 tl = add(sub(centre, x), y), tr = add(add(centre, x), y);
    const eng::Vec3 bl = sub(sub(centre, x), y), br = sub(add(centre, x), y);
    auto v = [&](eng::Vec3 p, float u, float w) {
        out.push_back({{p.x, p.y, p.z}, {u, w}, colour});
    };
    v(tl, r.u0, r.v0);
    v(tr, r.u1, r.v0);
    v(bl, r.u0, r.v1);
    v(tr, r.u1, r.v0);
    v(br, r.u1, r.v1);
    v(bl, r.u0, r.v1);
}

} // namespace

void WorldRenderer::add_sprite(const std::shared_ptr<eng::Texture>& picture, eng::Vec3 point,
                               uint32_t colour, const UvRect* rect, int blend, float size,
                               float rotation, float aspect)
{
    // Written as !(size > 0) so that NaN, which fails every comparison, is turned away too.
    // Infinity passes that test and needs the isfinite one.
    if (!picture || !(size > 0.0f) || !std::isfinite(size) || !finite(point)) return;
    // Sprites, beams and streaks share this one limit. Once it is reached the newcomers are
    // dropped and those already queued stay.
    if (sprites_.size() >= sprite_limit) return;
    Sprite s;
    // The queue holds a share of the texture, so the caller may let go of its own before
    // draw_sprites runs.
    s.picture = picture;
    s.a = point;
    s.rect = rect_or_whole(rect);
    s.colour = colour;
    s.size = size;
    s.rotation = std::isfinite(rotation) ? rotation : 0.0f;
    // Aspect stretches the height alone: size 10 with aspect 2 draws 10 wide and 20 high.
    s.aspect = std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f;
    // Any value but blend_alpha becomes additive, which leaves draw_sprites two cases to tell
    // apart.
    s.blend = blend == blend_alpha ? blend_alpha : blend_additive;
    s.kind = SpriteKind::sprite;
    sprites_.push_back(std::move(s));
}

void WorldRenderer::add_beam(const std::shared_ptr<eng::Texture>& picture, eng::Vec3 a,
                             eng::Vec3 b, uint32_t colour, const UvRect* rect, float width)
{
    if (!picture || !(width > 0.0f) || !std::isfinite(width) || !finite(a) || !finite(b)) return;
    eng::Vec3 d = sub(b, a);
    // The length is compared squared: ends closer than 0.01 are dropped, since they give no usable
    // direction for the ribbon.
    if (dot(d, d) < 1e-4f) return;
    if (sprites_.size() >= sprite_limit) return;
    Sprite s;
    s.picture = picture;
    s.a = a;
    s.b = b;
    s.rect = rect_or_whole(rect);
    s.colour = colour;
    s.size = width;
    s.blend = blend_additive;
    s.kind = SpriteKind::beam;
    sprites_.push_back(std::move(s));
}

void WorldRenderer::add_streak(const std::shared_ptr<eng::Texture>& picture, eng::Vec3 position,
                               eng::Vec3 normal, uint32_t colour, const UvRect* rect, float size,
                               float rotation)
{
    if (!picture || !(size > 0.0f) || !std::isfinite(size) || !finite(position) || !finite(normal))
        return;
    if (length(normal) < 0.001f) return;
    if (sprites_.size() >= sprite_limit) return;
    Sprite s;
    s.picture = picture;
    // For a streak, b carries the unit normal and not a second point. It must be set before the
    // next line, which lifts the quad 0.4 units along it, off the plane through the given
    // position.
    s.b = normalise(normal);
    s.a = add(position, scale(s.b, 0.4f));
    s.rect = rect_or_whole(rect);
    s.colour = colour;
    s.size = size;
    s.rotation = std::isfinite(rotation) ? rotation : 0.0f;
    s.blend = blend_alpha;
    s.kind = SpriteKind::streak;
    sprites_.push_back(std::move(s));
}

void WorldRenderer::add_line(eng::Vec3 a, eng::Vec3 b, uint32_t colour)
{
    // Room for both ends is checked at once, so the queue never holds half a line and its size
    // stays even.
    if (!finite(a) || !finite(b) || lines_.size() + 2 > line_limit) return;
    lines_.push_back({{a.x, a.y, a.z}, colour});
    lines_.push_back({{b.x, b.y, b.z}, colour});
}

void WorldRenderer::draw_lines()
{
    // Runs before the empty check, so the work it stands for happens even in a frame that queued
    // no lines.
    draw_behind_opaque();
    if (lines_.empty()) return;
    // Without a device or an open pass the lines are thrown away, or they would pile up and appear
    // in a later frame.
    if (!device_ || pass_ == Pass::none) {
        lines_.clear();
        return;
    }
    size_t bytes = lines_.size() * sizeof(LineVertex);
    // The buffer is kept between frames and replaced only when too small. If creation fails, this
    // frame's lines are lost and the next call tries again.
    if (!line_vertices_ || line_vertices_->size < bytes)
        line_vertices_ = device_->create_buffer(eng::BufferKind::vertex, nullptr,
                                                std::max<size_t>(bytes, 4096), true);
    if (line_vertices_) {
        device_->update_buffer(line_vertices_.get(), lines_.data(), bytes);
        device_->set_program(line_program_.get());
        device_->set_blend(blend_alpha_);
        device_->set_depth(depth_read_);
        device_->set_vertex_buffer(line_vertices_.get(), sizeof(LineVertex));
        device_->draw(eng::primitive_lines, static_cast<uint32_t>(lines_.size()), 0);
        // Blending and depth go back to what the draws after this one expect.
        device_->set_blend(nullptr);
        device_->set_depth(depth_on_);
    }
    lines_.clear();
}

void WorldRenderer::draw_sprites(const Camera& given)
{
    const Camera& camera = usable_view(given);
    draw_behind_opaque();
    if (sprites_.empty()) return;
    if (!device_ || pass_ == Pass::none) {
        sprites_.clear();
        return;
    }
    // Far to near; equal distances keep the order they were queued in.
    order_.resize(sprites_.size());
    for (uint32_t i = 0; i < order_.size(); ++i) {
        Sprite& s = sprites_[i];
        // A beam is sorted by its midpoint, the others by their own point. Squared distances sort
        // the same as true ones, so no root is taken.
        eng::Vec3 centre = s.kind == SpriteKind::beam ? scale(add(s.a, s.b), 0.5f) : s.a;
        eng::Vec3 d = sub(centre, camera.eye);
        s.distance = dot(d, d);
        // Indices are sorted and the sprites stay put. Each branch below must emit one quad, so
        // that quad k belongs to order_[k].
        order_[i] = i;
    }
    std::stable_sort(order_.begin(), order_.end(), [this](uint32_t x, uint32_t y) {
        return sprites_[x].distance > sprites_[y].distance;
    });

    sprite_scratch_.clear();
    for (uint32_t index : order_) {
        const Sprite& s = sprites_[index];
        if (s.kind == SpriteKind::sprite) {
            float c = std::cos(s.rotation), n = std::sin(s.rotation);
            float half = s.size * 0.5f;
            // The camera's axes turned by the rotation in radians: at a quarter turn x becomes up
            // and y becomes minus right, so the picture turns anticlockwise on screen.
            eng::Vec3 x = scale(add(scale(camera.right, c), scale(camera.up, n)), half);
            eng::Vec3 y = scale(add(scale(camera.up, c), scale(camera.right, -n)), half * s.aspect);
            quad(sprite_scratch_, s.a, x, y, s.rect, s.colour);
        } else if (s.kind == SpriteKind::beam) {
            eng::Vec3 along = sub(s.b, s.a);
            eng::Vec3 mid = scale(add(s.a, s.b), 0.5f);
            // Perpendicular to both the beam and the line of sight, so the ribbon turns about its
            // own length to face the eye.
            eng::Vec3 side = normalise(cross(along, sub(mid, camera.eye)));
            // With the eye on the beam's own line the cross product vanishes, and the camera's up
            // gives the ribbon a width.
            if (length(side) == 0.0f) side = camera.up;
            // The picture runs along u from a to b.
            eng::Vec3 x = scale(along, 0.5f);
            eng::Vec3 y = scale(side, s.size * 0.5f);
            quad(sprite_scratch_, mid, x, y, s.rect, s.colour);
        } else {
            eng::Vec3 n = s.b;
            // The helper axis must not be parallel to the normal. Within about 8 degrees of
            // vertical, x replaces y: a normal of (0, 1, 0) gives t = (0, 0, 1) and bt = (1, 0,
            // 0).
            eng::Vec3 t = normalise(cross(std::fabs(n.y) < 0.99f ? eng::Vec3{0, 1, 0} : eng::Vec3{1, 0, 0}, n));
            eng::Vec3 bt = cross(n, t);
            float c = std::cos(s.rotation), sn = std::sin(s.rotation);
            float half = s.size * 0.5f;
            eng::Vec3 x = scale(add(scale(t, c), scale(bt, sn)), half);
            eng::Vec3 y = scale(add(scale(bt, c), scale(t, -sn)), half);
            quad(sprite_scratch_, s.a, x, y, s.rect, s.colour);
        }
    }

    size_t bytes = sprite_scratch_.size() * sizeof(SpriteVertex);
    // The smallest buffer, 64 KiB, holds 455 quads of 6 vertices at 24 bytes.
    if (!sprite_vertices_ || sprite_vertices_->size < bytes)
        sprite_vertices_ = device_->create_buffer(eng::BufferKind::vertex, nullptr,
                                                  std::max<size_t>(bytes, 64 * 1024), true);
    if (sprite_vertices_) {
        device_->update_buffer(sprite_vertices_.get(), sprite_scratch_.data(), bytes);
        device_->set_program(sprite_program_.get());
        device_->set_depth(depth_read_);
        device_->set_vertex_buffer(sprite_vertices_.get(), sizeof(SpriteVertex));
        device_->set_sampler(slot_sampler, clamp_sampler_);
        // Runs of one picture and one blending go in one draw, in order.
        size_t run = 0;
        while (run < order_.size()) {
            const Sprite& first = sprites_[order_[run]];
            size_t end = run + 1;
            // Only neighbours in the sorted order are joined, as regrouping by picture would break
            // far to near. Pictures A A B A with one blending make three draws: 12 vertices from
            // 0, 6 from 12 and 6 from 18.
            while (end < order_.size() && sprites_[order_[end]].picture == first.picture &&
                   sprites_[order_[end]].blend == first.blend)
                ++end;
            device_->set_blend(first.blend == blend_alpha ? blend_alpha_ : blend_add_);
            device_->set_texture(slot_texture, first.picture.get());
            device_->draw(eng::primitive_triangles, static_cast<uint32_t>((end - run) * 6),
                          static_cast<uint32_t>(run * 6));
            run = end;
        }
        device_->set_sampler(slot_sampler, sampler_);
        device_->set_blend(nullptr);
        device_->set_depth(depth_on_);
    }
    // Cleared last, since the runs above still read the sprites. This also releases the queue's
    // hold on the textures.
    sprites_.clear();
}

} // namespace tln
