#include "gui/dialogs.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "gui/easing.h"
#include "gui/motion.h"

namespace TlnGui {

namespace stdfs = std::filesystem;

namespace {

// [SECTION] Message boxes

struct PendingBox {
    ImGuiID id = 0;
    bool pending = false;
};

PendingBox pending_boxes[16];

bool button(const char* label, float width) { return ImGui::Button(label, ImVec2(width, 0)); }

// [SECTION] File dialogs

FileDialogState open_dialog;
FileDialogState save_dialog;

std::string working_folder()
{
    std::error_code ec;
    stdfs::path cwd = stdfs::current_path(ec);
    return ec ? std::string() : cwd.string();
}

// From the last "."; a name whose only "." leads it has none.
std::string_view extension_of(std::string_view name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

void list_folder(FileDialogState& state)
{
    state.folders.clear();
    state.files.clear();
    std::error_code ec;
    if (state.folder.empty() || !stdfs::exists(state.folder, ec)) state.folder = working_folder();
    stdfs::directory_iterator it(state.folder, stdfs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        std::string name = it->path().filename().string();
        if (it->is_directory(kind)) {
            state.folders.push_back(std::move(name));
        } else if (it->is_regular_file(kind)) {
            if (state.filter.empty() || extension_of(name) == state.filter) state.files.push_back(std::move(name));
        }
    }
    std::sort(state.folders.begin(), state.folders.end());
    std::sort(state.files.begin(), state.files.end());
    state.refresh = false;
}

} // namespace

void OpenMessageBox(const char* id)
{
    if (!id) return;
    const ImGuiID hash = ImGui::GetID(id);
    PendingBox* slot = nullptr;
    for (PendingBox& b : pending_boxes)
        if (!slot && b.id == hash) slot = &b;
    for (PendingBox& b : pending_boxes)
        if (!slot && !b.pending) slot = &b;
    if (!slot) slot = &pending_boxes[0];
    slot->id = hash;
    slot->pending = true;
}

MessageBoxResult MessageBox(const char* id, const char* text, MessageBoxButtons buttons)
{
    if (!id) return MessageBoxNoAnswer;
    const ImGuiID hash = ImGui::GetID(id);
    for (PendingBox& b : pending_boxes)
        if (b.pending && b.id == hash) {
            b.pending = false;
            ImGui::OpenPopup(id);
            break;
        }

    TweenSpec fade;
    fade.duration = 0.16f;
    fade.easing = EasingQuadOut;
    const float t = TweenBool(hash, ImGui::IsPopupOpen(id), fade);
    ImGui::SetNextWindowSize(ImVec2(0, 0), ImGuiCond_Always);
    const bool faded = t > 0.001f;
    if (faded) ImGui::PushStyleVar(ImGuiStyleVar_Alpha, t);

    MessageBoxResult result = MessageBoxNoAnswer;
    if (ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::Text("%s", text ? text : "");
        ImGui::Spacing();
        ImGui::Separator();
        ImGui::Spacing();
        struct Choice {
            const char* label;
            MessageBoxResult result;
        };
        const Choice yes_no[] = {{"Yes", MessageBoxYes}, {"No", MessageBoxNo}};
        const Choice ok_cancel[] = {{"OK", MessageBoxOk}, {"Cancel", MessageBoxCancel}};
        const Choice ok[] = {{"OK", MessageBoxOk}};
        const Choice* choices = buttons == MessageBoxButtonsYesNo      ? yes_no
                                : buttons == MessageBoxButtonsOkCancel ? ok_cancel
                                                                       : ok;
        const int count = buttons == MessageBoxButtonsYesNo || buttons == MessageBoxButtonsOkCancel ? 2 : 1;
        for (int i = 0; i < count; ++i) {
            if (i > 0) ImGui::SameLine(0, -1);
            if (button(choices[i].label, 110)) {
                ImGui::CloseCurrentPopup();
                result = choices[i].result;
            }
        }
        ImGui::EndPopup();
    }
    if (faded) ImGui::PopStyleVar();
    return result;
}

void SetFileDialogFilter(const char* filter, std::string* out)
{
    if (!out) return;
    const std::string_view text = filter ? filter : "";
    const size_t first = text.find('.');
    // A "." with something after it: the last "." and what follows.
    if (first != std::string_view::npos && first + 1 < text.size())
        *out = std::string(text.substr(text.rfind('.')));
    else if (!text.empty() && text[0] != '*')
        *out = std::string(".").append(text);
    else
        out->clear();
}

FileDialogStatus FileDialog(FileDialogState* state, const char* title, std::string* path_out)
{
    if (!state || !title) return FileDialogShowing;
    FileDialogState& s = *state;
    if (!s.open) {
        s.folder = working_folder();
        s.open = true;
        s.refresh = true;
        ImGui::OpenPopup(title);
    }
    if (s.refresh) list_folder(s);

    ImGui::SetNextWindowSize(ImVec2(560, 420), ImGuiCond_Appearing);
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_NoSavedSettings)) return FileDialogShowing;
    ImGui::TextUnformatted(s.folder.c_str());
    ImGui::Separator();

    FileDialogStatus status = FileDialogShowing;
    std::string next_folder; // walked to this frame; the lists drawn stay this frame's
    if (ImGui::BeginChild("##entries", ImVec2(0, -64), ImGuiChildFlags_Borders)) {
        if (ImGui::Button("..")) next_folder = stdfs::path(s.folder).parent_path().string();
        // Entries are drawn by index: names with "##" in them must not make
        // two entries one item.
        const int folders = int(s.folders.size());
        ImGuiListClipper clipper;
        clipper.Begin(folders + int(s.files.size()));
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                ImGui::PushID(i);
                if (i < folders) {
                    const std::string label = "[DIR] " + s.folders[size_t(i)];
                    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_NavCursor));
                    if (ImGui::Selectable(label.c_str()))
                        next_folder = (stdfs::path(s.folder) / s.folders[size_t(i)]).string();
                    ImGui::PopStyleColor();
                } else {
                    const std::string& file = s.files[size_t(i - folders)];
                    if (ImGui::Selectable(file.c_str())) std::snprintf(s.name, sizeof s.name, "%s", file.c_str());
                }
                ImGui::PopID();
            }
        }
    }
    ImGui::EndChild();
    if (!next_folder.empty()) {
        s.folder = std::move(next_folder);
        s.refresh = true;
    }

    ImGui::PushItemWidth(-120);
    ImGui::InputText("##name", s.name, sizeof s.name);
    ImGui::PopItemWidth();
    ImGui::SameLine();
    if (button(s.save_mode ? "Save" : "Open", 54) && s.name[0] != '\0') {
        if (path_out) *path_out = (stdfs::path(s.folder) / s.name).string();
        ImGui::CloseCurrentPopup();
        status = FileDialogChosen;
    }
    ImGui::SameLine();
    if (button("Cancel", 54)) {
        ImGui::CloseCurrentPopup();
        status = FileDialogCancelled;
    }
    ImGui::EndPopup();
    if (status != FileDialogShowing) s.open = false;
    return status;
}

FileDialogResult OpenFileDialog(const char* filter)
{
    if (!open_dialog.open) SetFileDialogFilter(filter, &open_dialog.filter);
    FileDialogResult result;
    result.status = FileDialog(&open_dialog, "Open File##tln", &result.path);
    return result;
}

FileDialogResult SaveFileDialog(const char* default_name, const char* filter)
{
    if (!save_dialog.open) {
        save_dialog.save_mode = true;
        SetFileDialogFilter(filter, &save_dialog.filter);
        if (default_name) std::snprintf(save_dialog.name, sizeof save_dialog.name, "%s", default_name);
    }
    FileDialogResult result;
    result.status = FileDialog(&save_dialog, "Save File##tln", &result.path);
    return result;
}

} // namespace TlnGui
