// A modal at rest draws its panel's body opaque in the colours its
// translucent layers made, and leaves out what that body hides: the popup's
// own background and outline and the shadow beneath the body. The picture
// stays that of the layers; a panel whose body shows what lies beneath keeps
// its whole shadow, and so does a modal while it fades in.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/kit/modals.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"

namespace {

constexpr uint32_t shadow_colour = 0x5A000000;

// The area of the list's triangles whose corners are all of the colour.
double area_of(const ImDrawList* list, uint32_t colour)
{
    double sum = 0;
    for (const ImDrawCmd& cmd : list->CmdBuffer)
        for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
            const ImDrawIdx* idx = &list->IdxBuffer[int(cmd.IdxOffset + i)];
            const ImDrawVert* v = &list->VtxBuffer[int(cmd.VtxOffset)];
            const ImDrawVert &a = v[idx[0]], &b = v[idx[1]], &c = v[idx[2]];
            if (a.col != colour || b.col != colour || c.col != colour) continue;
            sum += std::fabs((b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) -
                             (c.pos.x - a.pos.x) * (b.pos.y - a.pos.y)) /
                   2.0;
        }
    return sum;
}

bool has_vertex_of(const ImDrawList* list, uint32_t colour)
{
    for (const ImDrawVert& v : list->VtxBuffer)
        if (v.col == colour) return true;
    return false;
}

class SolidPanel : public uitest::KitOnDisplay {
protected:
    struct Drawn {
        eng::Image picture;
        double shadow = 0;       // area of the shadow's triangles
        bool popup_fill = false; // a vertex of the popup's own background
        ImVec2 size;
    };

    // A page of colour and text with a modal over it, settled or still
    // fading in. By hand: the layers the modal was drawn with before, the
    // popup's own background and outline under the kit's translucent panel.
    Drawn modal(bool by_hand, bool settled)
    {
        Drawn out;
        const char* id = by_hand ? "By hand" : "Modal";
        double t = 10.0;
        // The GUI library dims the page over some frames of its own, and
        // takes the dimming away likewise: the modal opens once the last
        // one's dimming is gone, and the picture is taken once its own is
        // whole. It closes after that frame.
        bool opened = false, dimmed = false;
        for (int frame = 0; frame < 1000 && !out.picture.width; ++frame) {
            tln::ui::set_time(t);
            begin();
            ImDrawList* page = ImGui::GetBackgroundDrawList();
            page->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(1600, 900), 0xFF2060E0, 0xFF60E020,
                                          0xFFE02060, 0xFFF0F0F0);
            page->AddText(ImVec2(640, 380), 0xFFFFFFFF, "Text beneath the modal");
            if (!opened && ImGui::GetCurrentContext()->DimBgRatio <= 0.0f) {
                tln::ui::open_modal(id);
                opened = true;
                t += settled ? 1.0 : 0.02;
            }
            const bool shown =
                opened &&
                (by_hand ? layers(id) : tln::ui::message_box(id, "Title", nullptr, 400, 200));
            if (shown) {
                ImGui::TextUnformatted("A line on the panel");
                ImDrawList* list = ImGui::GetWindowDrawList();
                out.size = ImGui::GetWindowSize();
                if (dimmed) ImGui::CloseCurrentPopup();
                tln::ui::end_popup();
                out.popup_fill = has_vertex_of(list, ImGui::GetColorU32(ImGuiCol_PopupBg));
                out.shadow = area_of(list, shadow_colour);
            }
            end(dimmed ? &out.picture : nullptr);
            dimmed = shown && ImGui::GetCurrentContext()->DimBgRatio >= 1.0f;
        }
        return out;
    }

    static bool layers(const char* id)
    {
        ImGui::SetNextWindowPos(ImVec2(600, 350), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(400, 200), ImGuiCond_Always);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16.0f, 40.0f));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
        const bool shown = ImGui::BeginPopupModal(
            id, nullptr,
            ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleColor();
        ImGui::PopStyleVar();
        if (!shown) return false;
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->PushClipRect(ImVec2(0, 0), ImVec2(1600, 900), false);
        tln::ui::draw_panel(list, "Title", false, 600, 350, 400, 200);
        list->PopClipRect();
        return true;
    }
};

TEST_F(SolidPanel, ASettledModalDrawsNothingItsBodyHidesAndThePictureOfItsLayers)
{
    const Drawn layered = modal(true, true);
    const Drawn solid = modal(false, true);
    ASSERT_EQ(solid.size.x, 400.0f);
    ASSERT_EQ(solid.size.y, 200.0f);
    EXPECT_TRUE(layered.popup_fill);
    EXPECT_DOUBLE_EQ(layered.shadow, 400.0 * 200.0);
    EXPECT_FALSE(solid.popup_fill);
    // Only the bands right of the body (4 wide) and below it (5 high) show.
    EXPECT_DOUBLE_EQ(solid.shadow, 4.0 * 200.0 + 396.0 * 5.0);
    // The page beneath showed through the layers at under 0.2 %: a colour
    // step at most where that tips the rounding.
    EXPECT_LE(uitest::largest_difference(layered.picture, solid.picture), 1);
}

TEST_F(SolidPanel, AModalFadingInKeepsItsLayers)
{
    // Its style alpha is below one: the popup's background shows through.
    const Drawn fading = modal(false, false);
    ASSERT_GT(fading.size.x, 0.0f);
    EXPECT_LT(fading.size.x, 400.0f);
    EXPECT_NEAR(fading.shadow, double(fading.size.x) * double(fading.size.y), 1.0);
}

TEST_F(SolidPanel, ATranslucentPanelKeepsItsWholeShadowAndASolidOneOnlyTheBandsThatShow)
{
    begin();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const int first = list->VtxBuffer.Size;
    tln::ui::draw_panel(list, "", false, 100, 100, 300, 200);
    const double translucent = area_of(list, shadow_colour);
    tln::ui::draw_solid_panel(list, "", {0xFF1A1C1C, 0xFF1B1E1E, 0xFF181A1A, 1.0f}, 500, 100, 300,
                              200);
    const double both = area_of(list, shadow_colour);
    EXPECT_GT(list->VtxBuffer.Size, first);
    end();
    EXPECT_DOUBLE_EQ(translucent, 300.0 * 200.0);
    EXPECT_DOUBLE_EQ(both - translucent, 4.0 * 200.0 + 296.0 * 5.0);
}

} // namespace
