// The menu pages and windows until the menu work draws them. Every page
// not drawn yet shows only which screen it is, so that a screenshot tells
// where the program stands. The windows and modals draw nothing. Without a GUI context nothing is drawn.
#include <imgui.h>

#include "client/app.h"

namespace tln {

namespace {

void status_window(App& app, const char* title)
{
    if (!ImGui::GetCurrentContext()) return;
    const ImGuiViewport* view = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(view->WorkPos.x + view->WorkSize.x * 0.5f,
                                   view->WorkPos.y + view->WorkSize.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(420.0f, 0.0f), ImGuiCond_Always);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("##status", nullptr, flags)) {
        ImGui::TextUnformatted("Tessaline");
        ImGui::Separator();
        ImGui::TextUnformatted(title);
        std::string text = app.loading_text();
        ImGui::TextUnformatted(text.c_str());
        ImGui::ProgressBar(app.loading_progress.load(), ImVec2(-1.0f, 0.0f));
    }
    ImGui::End();
}

} // namespace

#define TLN_PLACEHOLDER_PAGE(page, screen)                                                        \
    void page(App& app)                                                                           \
    {                                                                                             \
        status_window(app, "Screen: " screen " (not drawn yet)");                                 \
    }

TLN_PLACEHOLDER_PAGE(item_shop, "shop, item shop")
#undef TLN_PLACEHOLDER_PAGE

void emblem_modal(App&) {}
void room_invite_dialog(App&) {}
void room_invitation_modal(App&) {}

} // namespace tln
