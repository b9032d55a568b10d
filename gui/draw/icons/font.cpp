#include "gui/draw/icons/font.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/draw/icons/icons.h"
#include "gui/draw/icons/registry.h"
#include "gui/draw/raster.h"

namespace TlnGui {

namespace {

constexpr unsigned first_builtin = 0xE000, last_builtin = 0xE0FF, first_registered = 0xE400;

// What a glyph is drawn with: one list and two coverage buffers, kept for
// the process so baking a glyph allocates only when a larger one comes.
struct GlyphRaster {
    ImDrawList list{nullptr};
    ImVector<unsigned char> solid;
    ImVector<unsigned char> details;
};

GlyphRaster& glyph_raster()
{
    static GlyphRaster raster;
    return raster;
}

const ImFontLoader& icon_loader()
{
    static const ImFontLoader loader = [] {
        ImFontLoader l;
        l.Name = "TLNGUI icons";
        l.FontSrcInit = IconFontSourceInit;
        l.FontSrcContainsGlyph = IconFontContainsGlyph;
        l.FontBakedInit = IconFontBakedInit;
        l.FontBakedLoadGlyph = IconFontLoadGlyph;
        return l;
    }();
    return loader;
}

bool is_icon_codepoint(unsigned c)
{
    if (c >= first_builtin && c <= last_builtin) return true;
    return c >= first_registered && c - first_registered < unsigned(MaxRegisteredIcons) &&
           IsIconId(FirstRegisteredIconId + int(c - first_registered));
}

// The size of the destination font's first source, 0 when there is none.
float reference_size(const ImFontConfig* source)
{
    const ImFont* font = source->DstFont;
    if (!font || font->Sources.Size < 1 || !font->Sources[0]) return 0.0f;
    return font->Sources[0]->SizePixels;
}

// Renders the icon into the private list from index 0 and adds its
// triangles into a cleared w x w buffer.
void raster_pass(GlyphRaster& r, ImVector<unsigned char>& buffer, int w, const IconDrawCall& call,
                 const IconColors& colors)
{
    buffer.resize(w * w);
    std::memset(buffer.Data, 0, size_t(w) * size_t(w));
    r.list._Data = ImGui::GetDrawListSharedData();
    r.list._ResetForNewFrame();
    r.list.PushClipRectFullScreen();
    r.list.Flags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill;
    r.list._FringeScale = 1.0f;
    RenderIcon(&r.list, call, colors);
    RasterizeTrianglesToAlpha(&r.list, 0, buffer.Data, w, w, w, 1.0f, ImVec2(0.0f, 0.0f));
}

} // namespace

ImFont* AddIconFont(ImFontAtlas* atlas, bool merge, int mode, float size)
{
    if (!atlas) {
        if (!ImGui::GetCurrentContext()) return nullptr;
        atlas = ImGui::GetIO().Fonts;
        if (!atlas) return nullptr;
    }
    ImFontConfig source;
    ImStrncpy(source.Name, "TLNGUI Icons", IM_ARRAYSIZE(source.Name));
    source.FontData = nullptr;
    source.FontDataSize = 0;
    source.MergeMode = merge && atlas->Fonts.Size > 0;
    if (source.MergeMode)
        source.SizePixels = (atlas->Fonts.back()->Flags & 0x10) ? 0.0f : std::max(0.0f, size);
    else
        source.SizePixels = size > 0.0f ? size : 16.0f;
    source.GlyphRanges = GetIconGlyphRanges();
    source.FontLoaderFlags = unsigned(mode);
    source.FontLoader = &icon_loader();
    return atlas->AddFont(&source);
}

bool IconFontSourceInit(ImFontAtlas*, ImFontConfig* source)
{
    // Merged at size 0: the icons take the size of the font they join.
    if (source && source->MergeMode && source->SizePixels == 0.0f && source->DstFont &&
        source->DstFont->Sources.Size >= 1)
        source->SizePixels = reference_size(source);
    return true;
}

bool IconFontContainsGlyph(ImFontAtlas*, ImFontConfig*, ImWchar codepoint)
{
    return is_icon_codepoint(unsigned(codepoint));
}

bool IconFontBakedInit(ImFontAtlas*, ImFontConfig* source, ImFontBaked* baked, void*)
{
    if (source && baked && !source->MergeMode) {
        baked->Ascent = std::ceil(0.8f * baked->Size);
        baked->Descent = std::floor(-0.2f * baked->Size);
    }
    return true;
}

bool IconFontLoadGlyph(ImFontAtlas* atlas, ImFontConfig* source, ImFontBaked* baked, void*, ImWchar codepoint,
                       ImFontGlyph* out_glyph, float* out_advance)
{
    const unsigned c = unsigned(codepoint);
    if (!source || !baked || !is_icon_codepoint(c)) return false;
    const float l = reference_size(source);
    float t = baked->Size;
    if (source->MergeMode && source->SizePixels > 0.0f && l > 0.0f) t *= source->SizePixels / l;
    if (out_advance) {
        *out_advance = t;
        return true;
    }
    if (!out_glyph) return false;
    out_glyph->Codepoint = c;
    out_glyph->AdvanceX = t;
    const float density = source->RasterizerDensity * baked->RasterizerDensity;
    const float s = t * density;
    // Too small to cover a pixel, or nothing to draw with: an empty glyph that still advances.
    if (!(s >= 1.0f) || !ImGui::GetCurrentContext() || !atlas) return true;

    // The atlas packs rectangles of at most 65535 a side.
    if (!(s <= 65533.0f)) return false;
    const int w = int(std::ceil(s)) + 2; // a pixel of margin on each side
    const ImFontAtlasRectId pack = ImFontAtlasPackAddRect(atlas, w, w);
    if (pack == ImFontAtlasRectId_Invalid) return false;
    ImTextureRect* rect = ImFontAtlasPackGetRect(atlas, pack);
    if (!rect) return false;

    const float h = l > 0.0f ? baked->Size / l : 1.0f;
    const float offset_x = std::floor(source->GlyphOffset.x * h + 0.5f);
    const float offset_y = std::floor(source->GlyphOffset.y * h + 0.5f);
    const float middle = baked->Size * 0.5f + offset_y;
    // The box's top on the raster grid, so the icon's edges land as drawn.
    const float top = std::floor((middle - float(w) * 0.5f / density) * density + 0.5f) / density;

    GlyphRaster& r = glyph_raster();
    IconDrawCall call;
    call.Id = int(c - first_builtin);
    call.GlyphKind = -1;
    call.Centre = ImVec2(s * 0.5f + 1.0f, (middle - top) * density);
    call.Size = s;
    call.StrokeWidth = s / 12.0f;
    call.Rotation = 0.0f;
    IconColors colors;
    colors.Color = IM_COL32(255, 255, 255, 255);
    colors.Mode = IconMode(source->FontLoaderFlags);
    colors.Progress = 1.0f;
    colors.Color2 = colors.Mode == IconModeDuotone ? IM_COL32(255, 255, 255, 71) : 0;
    raster_pass(r, r.solid, w, call, colors);
    if (colors.Mode == IconModeFilled) {
        // A filled glyph has one colour: its inner details are cut out of the solid shape.
        colors.Color = 0;
        colors.Color2 = IM_COL32(255, 255, 255, 255);
        raster_pass(r, r.details, w, call, colors);
        for (int i = 0; i < w * w; ++i)
            r.solid[i] = (unsigned char)((unsigned(r.solid[i]) * (255u - r.details[i]) + 127u) / 255u);
    }
    r.list._Data = nullptr;

    out_glyph->X0 = offset_x - 1.0f / density;
    out_glyph->Y0 = top;
    out_glyph->X1 = out_glyph->X0 + float(w) / density;
    out_glyph->Y1 = out_glyph->Y0 + float(w) / density;
    out_glyph->Visible = 1;
    out_glyph->PackId = pack;
    ImFontAtlasBakedSetFontGlyphBitmap(atlas, baked, source, out_glyph, rect, r.solid.Data, ImTextureFormat_Alpha8, w);
    return true;
}

} // namespace TlnGui
