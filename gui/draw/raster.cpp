// [SECTION] Target and texture source
// [SECTION] One triangle
// [SECTION] Lists and draw data
// [SECTION] Alpha masks and comparing
#include "gui/draw/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace TlnGui {

// [SECTION] Target and texture source

namespace {

// The reciprocal of 255: multiplying a byte by it gives the 0..1 range in which all the colour
// arithmetic here is done.
constexpr float inv255 = 0.003921569f;

// Exactly one of the two buffers is set.
struct RasterTarget {
    // Borrowed from the image or the mask buffer, so that buffer must neither move nor be freed
    // while a draw is running.
    ImU32* Rgba = nullptr;
    unsigned char* Alpha = nullptr;
    int Width = 0;
    int Height = 0;
    // Counted in elements of the pixel type, because fill_triangle adds y * stride to a typed
    // pointer.
    int Stride = 0; // in pixels or bytes
};

// Bytes R, G, B, A per texel (or one alpha byte) from either the library's
// texture or an image; Bytes null draws untextured.
struct TextureSource {
    const unsigned char* Bytes = nullptr;
    int Width = 0;
    int Height = 0;
    int BytesPerPixel = 0;
};

// Half-open on both axes: column X0 is drawn and column X1 is not. X1 may therefore equal the
// width, and X0 == X1 is an empty box.
struct ClipBox {
    int X0, Y0, X1, Y1;
};

struct Texel {
    float r, g, b, a;
};

// Reads one texel with no bounds check, so x and y must already lie inside the texture; sample
// clamps them first. The offset is worked out in size_t so that a large texture does not overflow
// int. A one-byte texture gives white with that byte as its alpha, which leaves the tint to the
// vertex colour.
Texel texel(const TextureSource& t, int x, int y)
{
    const unsigned char* p = t.Bytes + (size_t(y) * size_t(t.Width) + size_t(x)) * size_t(t.BytesPerPixel);
    if (t.BytesPerPixel == 1) return {1.0f, 1.0f, 1.0f, p[0] * inv255};
    return {p[0] * inv255, p[1] * inv255, p[2] * inv255, p[3] * inv255};
}

inline int clamp_int(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Blends the four texels around (u, v). Texel centres lie at half positions, hence the 0.5 taken
// off: with a width of 4 and u = 0.5, tx is 1.5, so texels 1 and 2 are mixed half and half. Width
// and Height must be at least 1.
Texel sample(const TextureSource& t, float u, float v)
{
    const float tx = float(t.Width) * u - 0.5f;
    const float ty = float(t.Height) * v - 0.5f;
    // Clamped before the conversion, so a wild coordinate stays defined.
    const float fxf = std::floor(std::fmin(std::fmax(tx, -2.0f), float(t.Width) + 1.0f));
    const float fyf = std::floor(std::fmin(std::fmax(ty, -2.0f), float(t.Height) + 1.0f));
    const int ix = int(fxf), iy = int(fyf);
    // The distance is taken from the unclamped tx, which may lie far from the clamped fxf, so it
    // is held to 0..1 to keep lerp from extrapolating.
    const float fx = std::fmin(std::fmax(tx - fxf, 0.0f), 1.0f);
    const float fy = std::fmin(std::fmax(ty - fyf, 0.0f), 1.0f);
    // Clamping each neighbour on its own repeats the border texel. At u = 0, ix is -1, both x0 and
    // x1 become 0, and the result is column 0 whatever fx is.
    const int x0 = clamp_int(ix, 0, t.Width - 1), x1 = clamp_int(ix + 1, 0, t.Width - 1);
    const int y0 = clamp_int(iy, 0, t.Height - 1), y1 = clamp_int(iy + 1, 0, t.Height - 1);
    const Texel a = texel(t, x0, y0), b = texel(t, x1, y0), c = texel(t, x0, y1), d = texel(t, x1, y1);
    auto lerp = [](float p, float q, float f) { return p + (q - p) * f; };
    return {lerp(lerp(a.r, b.r, fx), lerp(c.r, d.r, fx), fy), lerp(lerp(a.g, b.g, fx), lerp(c.g, d.g, fx), fy),
            lerp(lerp(a.b, b.b, fx), lerp(c.b, d.b, fx), fy), lerp(lerp(a.a, b.a, fx), lerp(c.a, d.a, fx), fy)};
}

// Rounds to the nearest byte and clamps, as interpolated weights can carry a channel slightly past
// 1 or below 0.
inline ImU32 to_byte(float v)
{
    int b = int(v * 255.0f + 0.5f);
    return ImU32(b < 0 ? 0 : (b > 255 ? 255 : b));
}

// [SECTION] One triangle

struct Corner {
    // Position in target pixels, and texture coordinates left as the vertex has them.
    float x, y, u, v;
    float c[4];
};

// Moves a vertex from display coordinates to target pixels, subtracting the origin before scaling.
// The colour is unpacked from the lowest byte up, so c[0] is red and c[3] is alpha, the order in
// which blend packs it again.
Corner corner(const ImDrawVert& d, ImVec2 origin, float s)
{
    Corner k;
    k.x = (d.pos.x - origin.x) * s;
    k.y = (d.pos.y - origin.y) * s;
    k.u = d.uv.x;
    k.v = d.uv.y;
    for (int i = 0; i < 4; ++i) k.c[i] = float((d.col >> (8 * i)) & 0xFF) * inv255;
    return k;
}

// An edge U->V owns the pixel centres lying on it when it runs downward, or
// along a row toward smaller x.
inline bool owns(const Corner& u, const Corner& v) { return v.y > u.y || (v.y == u.y && v.x < u.x); }

// Straight-alpha "over": the new colour counts by a and the old one by 1 - a, while the result's
// alpha is a plus what is kept of the old alpha. White at a = 0.5 over opaque black gives 128 in
// each colour channel and an alpha of 255.
inline void blend(ImU32* row, int x, const float col[4], float a)
{
    const ImU32 d = row[x];
    const float keep = 1.0f - a;
    const ImU32 r = to_byte(col[0] * a + float(d & 0xFF) * inv255 * keep);
    const ImU32 g = to_byte(col[1] * a + float((d >> 8) & 0xFF) * inv255 * keep);
    const ImU32 b = to_byte(col[2] * a + float((d >> 16) & 0xFF) * inv255 * keep);
    const ImU32 o = to_byte(a + float(d >> 24) * inv255 * keep);
    row[x] = r | (g << 8) | (b << 16) | (o << 24);
}

// A mask keeps coverage only: colour is ignored.
inline void blend(unsigned char* row, int x, const float*, float a)
{
    row[x] = (unsigned char)to_byte((1.0f - a) * (float(row[x]) * inv255) + a);
}

// Fills one triangle by testing the centre of each pixel in its clipped bounding box against the
// three edges. Pixel selects the blend overload: ImU32 blends colour, unsigned char accumulates
// coverage. Corners may come in either winding, and clip must lie inside the buffer, since the
// pixel loop makes no further bounds check.
template <typename Pixel>
void fill_triangle(Pixel* pixels, int stride, const ImDrawVert& va, const ImDrawVert& vb, const ImDrawVert& vc,
                   ImVec2 origin, float s, const ClipBox& clip, const TextureSource& tex)
{
    Corner A = corner(va, origin, s), B = corner(vb, origin, s), C = corner(vc, origin, s);
    // Twice the signed area. The test below is written negated so that a NaN from a bad vertex is
    // rejected along with slivers of almost no area, which also keeps 1 / n finite.
    float n = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
    if (!(std::fabs(n) >= 1e-10f) || !std::isfinite(n)) return;
    // Swapping two corners turns the triangle to the winding with a positive area. The inside test
    // (all weights at least 0) and owns both depend on this one winding.
    if (n < 0.0f) {
        const Corner t = B;
        B = C;
        C = t;
        n = -n;
    }
    const float min_x = std::floor(std::fmin(A.x, std::fmin(B.x, C.x)));
    const float min_y = std::floor(std::fmin(A.y, std::fmin(B.y, C.y)));
    const float max_x = std::ceil(std::fmax(A.x, std::fmax(B.x, C.x)));
    const float max_y = std::ceil(std::fmax(A.y, std::fmax(B.y, C.y)));
    // Held inside the clip on both sides before the conversion: a corner
    // far off the image (past the int range) must not wrap the loop bounds.
    const int x0 = int(std::fmin(std::fmax(min_x, float(clip.X0)), float(clip.X1)));
    const int y0 = int(std::fmin(std::fmax(min_y, float(clip.Y0)), float(clip.Y1)));
    const int x1 = int(std::fmax(std::fmin(max_x, float(clip.X1)), float(clip.X0)));
    const int y1 = int(std::fmax(std::fmin(max_y, float(clip.Y1)), float(clip.Y0)));
    if (x0 >= x1 || y0 >= y1) return;

    // With a common winding, two neighbouring triangles run along their shared edge in opposite
    // directions, so exactly one of them owns it. A rectangle from x = 0.5 to 2.5 draws the
    // centres at 1.5 and 2.5 but not 0.5: its right edge runs downward and is owned, its left edge
    // runs upward and is not.
    const bool own_ab = owns(A, B), own_bc = owns(B, C), own_ca = owns(C, A);
    const float inv_n = 1.0f / n;
    const bool textured = tex.Bytes && tex.Width > 0 && tex.Height > 0;
    // Most of a frame's area is solid fills: one colour, every corner on the
    // atlas's white texel. Their sample and colour are taken once; the
    // interpolated ones would differ from them by a rounding at most.
    const bool flat_uv = A.u == B.u && A.u == C.u && A.v == B.v && A.v == C.v;
    bool flat_colour = true;
    for (int i = 0; i < 4; ++i) flat_colour &= A.c[i] == B.c[i] && A.c[i] == C.c[i];
    // Also taken when only the texture coordinates are constant and the colours vary; the pixel
    // loop then reuses it in place of a sample per pixel.
    const Texel flat_texel = textured && flat_uv ? sample(tex, A.u, A.v) : Texel{1.0f, 1.0f, 1.0f, 1.0f};
    const bool flat = flat_colour && (!textured || flat_uv);
    float flat_col[4] = {A.c[0] * flat_texel.r, A.c[1] * flat_texel.g, A.c[2] * flat_texel.b, A.c[3] * flat_texel.a};
    // A fully transparent fill changes no pixel, so the whole loop is skipped.
    if (flat && !(flat_col[3] > 0.0f)) return;
    for (int y = y0; y < y1; ++y) {
        const float py = float(y) + 0.5f;
        Pixel* row = pixels + size_t(y) * size_t(stride);
        for (int x = x0; x < x1; ++x) {
            const float px = float(x) + 0.5f;
            // Each weight is twice the area between the pixel centre and one edge, and belongs to
            // the corner opposite that edge; together they make n. For A (0,0), B (4,0), C (0,4)
            // and the centre (1.5, 0.5), wa is 8, wb is 6 and wc is 2, out of n = 16.
            const float wc = (B.x - A.x) * (py - A.y) - (B.y - A.y) * (px - A.x);
            const float wb = (A.x - C.x) * (py - C.y) - (A.y - C.y) * (px - C.x);
            const float wa = (C.x - B.x) * (py - B.y) - (C.y - B.y) * (px - B.x);
            if (wa < 0.0f || wb < 0.0f || wc < 0.0f) continue;
            // A weight of exactly 0 means the centre lies on that edge, and the pixel is drawn
            // only if this triangle owns it. Without this a translucent shape would show a darker
            // line where two of its triangles meet.
            if ((wc == 0.0f && !own_ab) || (wb == 0.0f && !own_ca) || (wa == 0.0f && !own_bc)) continue;
            float col[4];
            if (flat) {
                for (int i = 0; i < 4; ++i) col[i] = flat_col[i];
            } else {
                // Dividing by n makes the three weights add up to 1, apart from rounding, so they
                // can mix colours and texture coordinates directly.
                const float ba = wa * inv_n, bb = wb * inv_n, bc = wc * inv_n;
                for (int i = 0; i < 4; ++i) col[i] = ba * A.c[i] + bb * B.c[i] + bc * C.c[i];
                if (textured) {
                    const Texel t = flat_uv ? flat_texel
                                            : sample(tex, ba * A.u + bb * B.u + bc * C.u, ba * A.v + bb * B.v + bc * C.v);
                    col[0] *= t.r;
                    col[1] *= t.g;
                    col[2] *= t.b;
                    col[3] *= t.a;
                }
            }
            const float a = col[3];
            // Negated so that a NaN alpha is skipped as well as zero.
            if (!(a > 0.0f)) continue;
            blend(row, x, col, a);
        }
    }
}

// [SECTION] Lists and draw data

TextureSource texture_of(const ImDrawCmd& cmd, const RasterizeOptions& options)
{
    // Left as it is, Bytes stays null and the command is drawn with its vertex colours alone; each
    // case that cannot be used below falls back to this.
    TextureSource t;
    // Texture data held by the library takes precedence: when it is present but not usable, the
    // caller's lookup is not asked. Sizes of 2 or 3 bytes per pixel are refused because texel
    // reads four bytes for anything other than 1.
    if (const ImTextureData* data = cmd.TexRef._TexData) {
        if (data->Pixels && data->Width > 0 && data->Height > 0 &&
            (data->BytesPerPixel == 1 || data->BytesPerPixel >= 4)) {
            t.Bytes = data->Pixels;
            t.Width = data->Width;
            t.Height = data->Height;
            t.BytesPerPixel = data->BytesPerPixel;
        }
        return t;
    }
    if (!options.TextureLookup) return t;
    const TlnImage* image = options.TextureLookup(cmd.TexRef._TexID, options.UserData);
    // The pixel count is checked against the size because sample trusts Width and Height when it
    // computes addresses.
    if (image && image->Width > 0 && image->Height > 0 && image->Pixels.Size >= image->Width * image->Height) {
        t.Bytes = reinterpret_cast<const unsigned char*>(image->Pixels.Data);
        t.Width = image->Width;
        t.Height = image->Height;
        t.BytesPerPixel = 4;
    }
    return t;
}

// A clip edge in pixels, held inside the image before it becomes an int.
int clip_edge(float v, int limit) { return int(std::fmin(std::fmax(v, 0.0f), float(limit))); }

// Draws the list's commands in order, as later triangles blend over earlier ones. Callback
// commands are skipped and not called. A command or triangle with indices out of range is dropped
// on its own, and the rest of the list is still drawn.
void draw_list(const ImDrawList& list, const RasterTarget& target, ImVec2 origin, float s,
               const RasterizeOptions& options)
{
    const ImDrawVert* vtx = list.VtxBuffer.Data;
    const ImDrawIdx* idx = list.IdxBuffer.Data;
    const unsigned vtx_count = unsigned(list.VtxBuffer.Size);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback || cmd.ElemCount == 0) continue;
        // Added in 64 bits so that a large offset cannot wrap round and pass the check.
        if (uint64_t(cmd.IdxOffset) + cmd.ElemCount > uint64_t(list.IdxBuffer.Size)) continue;
        ClipBox clip;
        // The clip rectangle is in display coordinates like the vertices and goes through the same
        // origin and scale. It is rounded outward: 10.3 to 20.2 becomes columns 10 up to but not
        // including 21.
        clip.X0 = clip_edge(std::floor((cmd.ClipRect.x - origin.x) * s), target.Width);
        clip.Y0 = clip_edge(std::floor((cmd.ClipRect.y - origin.y) * s), target.Height);
        clip.X1 = clip_edge(std::ceil((cmd.ClipRect.z - origin.x) * s), target.Width);
        clip.Y1 = clip_edge(std::ceil((cmd.ClipRect.w - origin.y) * s), target.Height);
        if (clip.X0 >= clip.X1 || clip.Y0 >= clip.Y1) continue;
        const TextureSource tex = texture_of(cmd, options);
        const ImDrawIdx* first = idx + cmd.IdxOffset;
        // Starting at 2 and reading backward leaves out one or two stray indices at the end of a
        // command.
        for (unsigned k = 2; k < cmd.ElemCount; k += 3) {
            const unsigned a = cmd.VtxOffset + first[k - 2], b = cmd.VtxOffset + first[k - 1],
                           c = cmd.VtxOffset + first[k];
            if (a >= vtx_count || b >= vtx_count || c >= vtx_count) continue;
            fill_triangle(target.Rgba, target.Stride, vtx[a], vtx[b], vtx[c], origin, s, clip, tex);
        }
    }
}

// Borrows the image's buffer, so it has to be called after any Resize and not kept across one.
RasterTarget target_of(TlnImage& image)
{
    RasterTarget t;
    t.Rgba = image.Pixels.Data;
    t.Width = image.Width;
    t.Height = image.Height;
    t.Stride = image.Width;
    return t;
}

} // namespace

void RasterizeDrawList(const ImDrawList* list, TlnImage& image, ImVec2 origin, const RasterizeOptions& options,
                       float scale)
{
    if (!list || image.Width < 1 || image.Height < 1 || image.Pixels.Size < image.Width * image.Height) return;
    if (options.Clear)
        for (ImU32& p : image.Pixels) p = options.ClearColor;
    draw_list(*list, target_of(image), origin, scale, options);
}

void RasterizeDrawDataInto(const ImDrawData* data, TlnImage& image, const RasterizeOptions& options)
{
    if (!data) return;
    const float s = data->FramebufferScale.x > 0.0f ? data->FramebufferScale.x : 1.0f;
    // Held to the largest side an image may have before the conversion.
    const int w = int(std::fmin(std::fmax(data->DisplaySize.x * s + 0.5f, 0.0f), 1048576.0f));
    const int h = int(std::fmin(std::fmax(data->DisplaySize.y * s + 0.5f, 0.0f), 1048576.0f));
    // With Clear off and the size unchanged, the old pixels stay and the lists are blended over
    // them.
    if (options.Clear || image.Width != w || image.Height != h) image.Resize(w, h, options.ClearColor);
    if (image.Width < 1 || image.Height < 1) return;
    const RasterTarget target = target_of(image);
    for (int i = 0; i < data->CmdListsCount && i < data->CmdLists.Size; ++i)
        if (data->CmdLists[i]) draw_list(*data->CmdLists[i], target, data->DisplayPos, s, options);
}

// [SECTION] Alpha masks and comparing

void RasterizeTrianglesToAlpha(const ImDrawList* list, int first_index, unsigned char* alpha, int width, int height,
                               int stride, float scale, ImVec2 origin)
{
    if (!list || !alpha || width < 1 || height < 1 || stride < width) return;
    RasterTarget target;
    target.Alpha = alpha;
    target.Width = width;
    target.Height = height;
    target.Stride = stride;
    const ClipBox clip{0, 0, width, height};
    const TextureSource untextured;
    const ImDrawVert* vtx = list->VtxBuffer.Data;
    const ImDrawIdx* idx = list->IdxBuffer.Data;
    const unsigned vtx_count = unsigned(list->VtxBuffer.Size);
    // Starts at the third index of the first triangle; a negative first_index counts as 0. The
    // indices are used without a command's vertex offset, so they must address the vertex buffer
    // from its start.
    for (int i = (first_index > 0 ? first_index : 0) + 2; i < list->IdxBuffer.Size; i += 3) {
        const unsigned a = idx[i - 2], b = idx[i - 1], c = idx[i];
        if (a >= vtx_count || b >= vtx_count || c >= vtx_count) continue;
        fill_triangle(target.Alpha, target.Stride, vtx[a], vtx[b], vtx[c], origin, scale, clip, untextured);
    }
}

// Takes the largest difference over the four channels, alpha included, as a pixel's difference. A
// pixel counts when it is strictly above the threshold: 10 against 13 counts at a threshold of 2
// but not at 3.
float CompareImages(const TlnImage& a, const TlnImage& b, int threshold, int* largest_difference)
{
    const int count = a.Width * a.Height;
    if (a.Width != b.Width || a.Height != b.Height || a.Width <= 0 || a.Height <= 0 || a.Pixels.Size < count ||
        b.Pixels.Size < count) {
        if (largest_difference) *largest_difference = 255;
        return 1.0f;
    }
    int largest = 0, over = 0;
    for (int i = 0; i < count; ++i) {
        const ImU32 p = a.Pixels[i], q = b.Pixels[i];
        int d = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int e = int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF);
            d = std::max(d, e < 0 ? -e : e);
        }
        largest = std::max(largest, d);
        over += d > threshold ? 1 : 0;
    }
    if (largest_difference) *largest_difference = largest;
    return float(double(over) / double(count));
}

bool RasterizeDrawData(TlnImage& image, const RasterizeOptions& options)
{
    // Checked first because GetDrawData needs a current context.
    if (!ImGui::GetCurrentContext()) return false;
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data || !data->Valid) return false;
    RasterizeDrawDataInto(data, image, options);
    return true;
}

} // namespace TlnGui
