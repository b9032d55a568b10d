#include "ui/kit/modals.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "ui/kit/space.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"

namespace tln::ui {
namespace {

// What the panel's translucent body, its shadow, the popup's outline and
// its background beneath them made on the software renderer over the dimmed
// page: the page shows through them at under 0.2 %, less than a step of a
// colour channel.
constexpr uint32_t over_shadow = IM_COL32(28, 28, 26, 255);
constexpr uint32_t beside_shadow = IM_COL32(30, 30, 27, 255);
constexpr uint32_t over_outline = IM_COL32(26, 26, 24, 255);

// The colours above are those of the kit's own style.
bool kit_popup_style()
{
    static ImGuiStyle kit;
    static const bool once = (apply_style(kit), true);
    (void)once;
    const ImGuiStyle& now = ImGui::GetStyle();
    auto same = [&](ImGuiCol c) {
        const ImVec4 a = now.Colors[c], b = kit.Colors[c];
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    };
    return same(ImGuiCol_PopupBg) && same(ImGuiCol_Border) &&
           now.PopupBorderSize == kit.PopupBorderSize;
}

std::string effect_name(const char* id)
{
    return std::string("modal.") + (id ? id : "");
}

} // namespace

void open_modal(const char* id)
{
    forget_timers(effect_name(id).c_str());
    ImGui::OpenPopup(id);
}

bool message_box(const char* id, const char* title, bool* open, float w, float h)
{
    float e = fade_progress(effect_name(id), 0.22f, 0.0f);
    float s = scale();
    float u = 0.94f + 0.06f * e;
    ImVec2 size(w * s * u, h * s * u);
    Rect a = area();
    ImVec2 centre(a.x + a.width / 2.0f, a.y + a.height / 2.0f + (1.0f - e) * 12.0f * s);
    ImGui::SetNextWindowPos(ImVec2(centre.x - size.x / 2.0f, centre.y - size.y / 2.0f),
                            ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 0.25f + 0.75f * e);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16.0f * s, 40.0f * s));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    // Once it stands still (its style alpha whole), the panel's opaque body
    // hides the popup's own background and outline; they are not drawn.
    const bool solid = e >= 1.0f && kit_popup_style();
    const float outline = ImGui::GetStyle().PopupBorderSize;
    if (solid) {
        ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(0, 0, 0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0.0f);
    }
    bool shown = ImGui::BeginPopupModal(
        id, open,
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
            ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
            ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleColor(solid ? 2 : 1);
    ImGui::PopStyleVar(solid ? 3 : 2);
    if (!shown) return false;
    ImVec2 pos = ImGui::GetWindowPos();
    ImVec2 got = ImGui::GetWindowSize();
    ImVec2 o = origin();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImGuiViewport* view = ImGui::GetMainViewport();
    list->PushClipRect(view->Pos, ImVec2(view->Pos.x + view->Size.x, view->Pos.y + view->Size.y),
                       false);
    const float x = (pos.x - o.x) / s, y = (pos.y - o.y) / s;
    if (solid)
        draw_solid_panel(list, title ? title : "",
                         {over_shadow, beside_shadow, over_outline, outline}, x, y, got.x / s,
                         got.y / s);
    else
        draw_panel(list, title ? title : "", false, x, y, got.x / s, got.y / s);
    list->PopClipRect();
    return true;
}

void end_popup()
{
    ImGui::EndPopup();
}

} // namespace tln::ui
