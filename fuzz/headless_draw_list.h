// A draw list for the fuzz targets that draw shapes: a GUI context with the
// default font and one frame left open (its atlas gives the white pixel the
// shapes use), made once per process; a reset per input with the input's
// anti-aliasing flags; and the check every target makes of what was drawn:
// every vertex finite, every index naming a vertex of its command, the
// commands covering the index buffer in whole triangles.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace fuzzgui {

inline ImDrawList* draw_list()
{
    static ImDrawList* list = [] {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f / 60.0f;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.Fonts->AddFontDefault();
        ImGui::NewFrame();
        return IM_NEW(ImDrawList)(ImGui::GetDrawListSharedData());
    }();
    return list;
}

// Bit 0 of `flags` anti-aliased lines, bit 1 anti-aliased fills.
inline void reset(ImDrawList* list, uint8_t flags)
{
    list->_ResetForNewFrame();
    list->PushClipRectFullScreen();
    list->PushTexture(ImGui::GetIO().Fonts->TexRef);
    list->Flags = ((flags & 1) ? ImDrawListFlags_AntiAliasedLines : 0) |
                  ((flags & 2) ? ImDrawListFlags_AntiAliasedFill : 0) | ImDrawListFlags_AllowVtxOffset;
}

inline void check(const ImDrawList* list)
{
    for (const ImDrawVert& v : list->VtxBuffer)
        if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y)) abort();
    unsigned total = 0;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.IdxOffset + cmd.ElemCount > unsigned(list->IdxBuffer.Size)) abort();
        for (unsigned k = 0; k < cmd.ElemCount; ++k)
            if (cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + k)] >= unsigned(list->VtxBuffer.Size))
                abort();
        total += cmd.ElemCount;
    }
    if (total != unsigned(list->IdxBuffer.Size) || total % 3 != 0) abort();
}

} // namespace fuzzgui
