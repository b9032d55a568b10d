#include "ui/kit/modals.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "ui/kit/space.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"

namespace tln::ui {
namespace {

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
    bool shown = ImGui::BeginPopupModal(
        id, open,
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
            ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
            ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    if (!shown) return false;
    ImVec2 pos = ImGui::GetWindowPos();
    ImVec2 got = ImGui::GetWindowSize();
    ImVec2 o = origin();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImGuiViewport* view = ImGui::GetMainViewport();
    list->PushClipRect(view->Pos, ImVec2(view->Pos.x + view->Size.x, view->Pos.y + view->Size.y),
                       false);
    draw_panel(list, title ? title : "", false, (pos.x - o.x) / s, (pos.y - o.y) / s, got.x / s,
               got.y / s);
    list->PopClipRect();
    return true;
}

void end_popup()
{
    ImGui::EndPopup();
}

} // namespace tln::ui
