// The full-screen modal in which the touch controls of the working copy are
// arranged; the Options window shows again once it closes.
#include <imgui.h>

#include "client/app.h"
#include "client/world/touch/controls.h"
#include "ui/menus/options/options.h"

namespace tln {

// Opens its popup if it is not open yet and draws the layout editor over the whole display,
// editing the Options window's working copy. The open flag is cleared when the editor reports that
// it is done, or when the popup is not shown.
void touch_arrange_modal(App& app)
{
    UiState& u = *app.ui;
    if (!ImGui::GetCurrentContext()) return;
    constexpr const char* id = "##touch_arrange";
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    constexpr ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoResize |
        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav;
    const bool shown = ImGui::BeginPopupModal(id, nullptr, flags);
    // Popped before the early return, so both paths leave the style stack balanced.
    ImGui::PopStyleVar(2);
    // EndPopup may be called only after BeginPopupModal returned true, hence the return here.
    if (!shown) {
        u.touch_arrange_open = false;
        return;
    }
    if (touch_layout_editor(u.options_settings, size.x, size.y, u.touch_arrange_pick)) {
        u.touch_arrange_open = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

} // namespace tln
