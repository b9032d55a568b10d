// A GUI context with its font atlas (for the white-pixel coordinate) and one
// draw list of the test's own, read back vertex by vertex. No renderer.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <limits>

#include "gui/frame_pacing.h"

namespace drawtest {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

struct Box {
    float min_x = 1e30f, min_y = 1e30f, max_x = -1e30f, max_y = -1e30f;
    bool empty() const { return min_x > max_x; }
    void add(ImVec2 p)
    {
        min_x = std::fmin(min_x, p.x);
        min_y = std::fmin(min_y, p.y);
        max_x = std::fmax(max_x, p.x);
        max_y = std::fmax(max_y, p.y);
    }
};

class DrawList : public ::testing::Test {
protected:
    ImGuiContext* context = nullptr;
    ImDrawList* list = nullptr;

    void SetUp() override
    {
        // The effects quality is process-wide: a test that ran slow frames
        // before this one must not leave its shadows and glows switched off.
        *TlnGui::GetFramePacingSettings() = TlnGui::FramePacingSettings{};
        TlnGui::ResetFramePacing();
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f / 60.0f;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.Fonts->AddFontDefault();
        ImGui::NewFrame(); // builds the atlas and its white pixel
        list = IM_NEW(ImDrawList)(ImGui::GetDrawListSharedData());
        reset(ImDrawListFlags_None);
    }
    void TearDown() override
    {
        IM_DELETE(list);
        ImGui::EndFrame();
        ImGui::DestroyContext(context);
    }

    // An empty list; `flags` chooses the anti-aliasing of lines and fills.
    void reset(ImDrawListFlags flags)
    {
        list->_ResetForNewFrame();
        list->PushClipRectFullScreen();
        list->PushTexture(ImGui::GetIO().Fonts->TexRef);
        list->Flags = flags;
        list->_FringeScale = 1.0f;
    }

    int vertices() const { return list->VtxBuffer.Size; }
    int indices() const { return list->IdxBuffer.Size; }

    // Every vertex position, or those whose alpha is at least `min_alpha`.
    Box box(int min_alpha = 0, int from = 0) const
    {
        Box b;
        for (int i = from; i < list->VtxBuffer.Size; ++i)
            if (int(list->VtxBuffer[i].col >> IM_COL32_A_SHIFT) >= min_alpha) b.add(list->VtxBuffer[i].pos);
        return b;
    }

    // The vertices the indices use (a clip leaves the ones it cut unused).
    Box indexed_box() const
    {
        Box b;
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            for (unsigned k = 0; k < cmd.ElemCount; ++k)
                b.add(list->VtxBuffer[int(cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + k)])].pos);
        return b;
    }

    // Finite positions and every index naming a vertex of its command.
    ::testing::AssertionResult well_formed() const
    {
        for (int i = 0; i < list->VtxBuffer.Size; ++i) {
            ImVec2 p = list->VtxBuffer[i].pos;
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return ::testing::AssertionFailure() << "vertex " << i << " not finite";
        }
        unsigned counted = 0;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) continue;
            if (cmd.IdxOffset + cmd.ElemCount > unsigned(list->IdxBuffer.Size))
                return ::testing::AssertionFailure() << "command past the index buffer";
            for (unsigned k = 0; k < cmd.ElemCount; ++k) {
                unsigned v = cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + k)];
                if (v >= unsigned(list->VtxBuffer.Size))
                    return ::testing::AssertionFailure() << "index " << k << " names vertex " << v;
            }
            counted += cmd.ElemCount;
        }
        if (counted != unsigned(list->IdxBuffer.Size))
            return ::testing::AssertionFailure() << counted << " indices in commands of "
                                                 << list->IdxBuffer.Size;
        if (list->IdxBuffer.Size % 3 != 0) return ::testing::AssertionFailure() << "not triangles";
        return ::testing::AssertionSuccess();
    }

    bool has_vertex_near(ImVec2 p, float tolerance = 1e-3f) const
    {
        for (const ImDrawVert& v : list->VtxBuffer)
            if (std::fabs(v.pos.x - p.x) <= tolerance && std::fabs(v.pos.y - p.y) <= tolerance) return true;
        return false;
    }
};

} // namespace drawtest
