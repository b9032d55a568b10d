// Reads back the text a widget drew into a draw list: every glyph quad is
// found by its atlas corners, so the text, its size and its place are known
// without a renderer.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

namespace guitest {

struct ReadGlyph {
    unsigned int c = 0; // code point
    ImVec2 pos;         // where the text was placed: the quad less the glyph's offset
    ImU32 col = 0;
};

// Bakes the glyphs read_glyphs looks for at a size before anything is
// drawn: baking more of them later may grow the atlas and move the corners
// of glyphs already drawn. Call inside a frame.
inline void bake_glyphs(float size)
{
    ImFontBaked* baked = ImGui::GetFont()->GetFontBaked(size);
    for (unsigned int c = 33; c < 256; ++c) baked->FindGlyph(ImWchar(c));
}

// The glyphs of the current font at `size` among the vertices, in the order
// drawn. Only code points 32..255 are looked for. Call inside a frame.
inline std::vector<ReadGlyph> read_glyphs(const ImDrawVert* v, int count, float size)
{
    ImFontBaked* baked = ImGui::GetFont()->GetFontBaked(size);
    struct Known {
        unsigned int c;
        const ImFontGlyph* g;
    };
    std::vector<Known> known;
    for (unsigned int c = 33; c < 256; ++c) {
        const ImFontGlyph* g = baked->FindGlyph(ImWchar(c));
        if (g && g->Codepoint == c && g->Visible) known.push_back({c, g});
    }
    std::vector<ReadGlyph> out;
    for (int i = 0; i + 3 < count; ++i)
        for (const Known& k : known)
            if (v[i].uv.x == k.g->U0 && v[i].uv.y == k.g->V0 && v[i + 2].uv.x == k.g->U1 && v[i + 2].uv.y == k.g->V1) {
                out.push_back({k.c, ImVec2(v[i].pos.x - k.g->X0, v[i].pos.y - k.g->Y0), v[i].col});
                i += 3;
                break;
            }
    return out;
}

inline std::vector<ReadGlyph> read_glyphs(const std::vector<ImDrawVert>& v, float size)
{
    return read_glyphs(v.data(), int(v.size()), size);
}

inline std::string text_of(const std::vector<ReadGlyph>& glyphs)
{
    std::string s;
    for (const ReadGlyph& g : glyphs) {
        if (g.c < 0x80) {
            s += char(g.c);
        } else {
            s += char(0xC0 | (g.c >> 6));
            s += char(0x80 | (g.c & 0x3F));
        }
    }
    return s;
}

// The text of the tooltip shown this frame, or "" when none is (a tooltip
// shows from its second frame on). Call after the frame's render.
inline std::string tooltip_text()
{
    ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
    if (!w || !w->WasActive) return "";
    return text_of(read_glyphs(w->DrawList->VtxBuffer.Data, w->DrawList->VtxBuffer.Size, ImGui::GetFontSize()));
}

} // namespace guitest
