// The command palette: the registry, the scoring and the popup.
//
// Scoring runs on every change of the query over the whole registry (512
// commands at most) into a fixed result array; a frame without a change
// only draws. Letters compare by ignoring bit 0x20 of both bytes, so a few
// punctuation pairs ('@' and '`', '[' and '{') also count as equal.
#include "gui/command_palette.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "gui/motion.h"

namespace TlnGui {
namespace {

constexpr ImGuiID fade_id = 0x504C4554; // PLET
constexpr int query_size = 256;

struct Result {
    int index;
    int score;
};

struct Palette {
    Command commands[CommandPaletteCapacity];
    int count = 0;
    Result results[CommandPaletteCapacity];
    int result_count = 0;
    int selected = 0;
    char query[query_size] = {};
    bool open = false;
    bool just_opened = false;
    ImGuiID popup_id = 0;
};

Palette palette;

bool same_letter(char a, char b)
{
    return ((static_cast<unsigned char>(a) ^ static_cast<unsigned char>(b)) & ~0x20u) == 0;
}

// Where the query first occurs in the text from `from` on; -1 when nowhere.
int find(const char* text, int length, const char* query, int query_length, int from)
{
    for (int i = from; i + query_length <= length; ++i) {
        int k = 0;
        while (k < query_length && same_letter(text[i + k], query[k])) ++k;
        if (k == query_length) return i;
    }
    return -1;
}

int length_of(const char* text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

int substring_score(const Command& c, const char* query, int query_length)
{
    const int n = length_of(c.name);
    bool inside = false;
    for (int at = find(c.name, n, query, query_length, 0); at >= 0;
         at = find(c.name, n, query, query_length, at + 1)) {
        if (at == 0 || c.name[at - 1] == ' ') return 1000;
        inside = true;
    }
    if (inside) return 600;
    if (find(c.hint, length_of(c.hint), query, query_length, 0) >= 0) return 500;
    return 0;
}

bool boundary(char c)
{
    return c == ' ' || c == '-' || c == '.' || c == '/' || c == ':' || c == '_';
}

int fuzzy_score(const char* text, const char* query, int query_length)
{
    if (!text) return 0;
    int score = 0, at = 0;
    bool previous_matched = false;
    for (int i = 0; text[i]; ++i) {
        if (!same_letter(text[i], query[at])) {
            previous_matched = false;
            continue;
        }
        score += i == 0 || boundary(text[i - 1]) ? 9 : 4;
        if (!previous_matched) score -= 3;
        previous_matched = true;
        if (++at == query_length) return score + 1;
    }
    return 0;
}

void rescore()
{
    palette.result_count = 0;
    palette.selected = 0;
    for (int i = 0; i < palette.count; ++i) {
        const int score = ScoreCommand(palette.commands[i], palette.query);
        if (score > 0) palette.results[palette.result_count++] = Result{i, score};
    }
    // Indices are unique, so this order is the stable one by score.
    std::sort(palette.results, palette.results + palette.result_count,
              [](const Result& a, const Result& b) {
                  return a.score != b.score ? a.score > b.score : a.index < b.index;
              });
}

// A popup left open by a close from outside the popup's own frame.
void close_popup()
{
    ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g || palette.popup_id == 0) return;
    for (int i = 0; i < g->OpenPopupStack.Size; ++i)
        if (g->OpenPopupStack[i].PopupId == palette.popup_id) {
            ImGui::ClosePopupToLevel(i, true);
            return;
        }
}

void draw_name(const char* name)
{
    if (!name) return;
    const int n = length_of(name);
    const int q = length_of(palette.query);
    const int at = q > 0 ? find(name, n, palette.query, q, 0) : -1;
    if (at < 0) {
        ImGui::TextUnformatted(name, name + n);
        return;
    }
    ImGui::TextUnformatted(name, name + at);
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.85f, 0.3f, 1.0f));
    ImGui::TextUnformatted(name + at, name + at + q);
    ImGui::PopStyleColor();
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::TextUnformatted(name + at + q, name + n);
}

// The rows; the clicked one, or -1.
int draw_results(bool moved)
{
    int clicked = -1;
    ImGui::BeginChild("##results", ImVec2(0.0f, 300.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.0f, 0.5f));
    for (int i = 0; i < palette.result_count; ++i) {
        ImGui::PushID(i);
        const bool selected = i == palette.selected;
        const float x = ImGui::GetCursorPosX();
        if (ImGui::Selectable("##s", selected)) {
            palette.selected = i;
            clicked = i;
        }
        if (selected) {
            ImGui::SetItemDefaultFocus();
            if (moved) ImGui::SetScrollHereY(0.5f);
        }
        ImGui::SameLine(x);
        draw_name(palette.commands[palette.results[i].index].name);
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    return clicked;
}

} // namespace

int ScoreCommand(const Command& command, const char* query)
{
    const int q = length_of(query);
    if (q == 0) return 1;
    return std::max(substring_score(command, query, q),
                    std::max(fuzzy_score(command.name, query, q), fuzzy_score(command.hint, query, q)));
}

bool RegisterCommand(const Command& command)
{
    if (palette.count >= CommandPaletteCapacity) return false;
    palette.commands[palette.count++] = command;
    if (palette.open) rescore();
    return true;
}

void ClearCommands()
{
    palette.count = 0;
    palette.result_count = 0;
    palette.selected = 0;
}

void OpenCommandPalette()
{
    if (palette.open) return;
    ResetTween(fade_id);
    palette.open = true;
    palette.just_opened = true;
}

void CloseCommandPalette()
{
    palette.open = false;
    palette.just_opened = false;
}

bool IsCommandPaletteOpen()
{
    return palette.open;
}

int GetCommandPaletteResultCount()
{
    return palette.result_count;
}

int GetCommandPaletteResult(int result, int* score)
{
    if (result < 0 || result >= palette.result_count) return -1;
    if (score) *score = palette.results[result].score;
    return palette.results[result].index;
}

int GetCommandPaletteSelection()
{
    return palette.selected;
}

void ShowCommandPalette()
{
    if (!ImGui::GetCurrentContext()) return;
    if (ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_K)) {
        if (palette.open) {
            CloseCommandPalette();
            close_popup();
            return;
        }
        OpenCommandPalette();
    }
    if (!palette.open) {
        close_popup();
        return;
    }
    const bool first = palette.just_opened;
    if (first) {
        palette.query[0] = '\0';
        rescore();
        close_popup(); // one left from an earlier opening starts afresh
        ImGui::OpenPopup("##CommandPalette");
        palette.popup_id = ImGui::GetID("##CommandPalette");
    }

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.3f));
    ImGui::SetNextWindowSize(ImVec2(580.0f, 0.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(580.0f, 0.0f), ImVec2(580.0f, 420.0f));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoSavedSettings;
    if (!ImGui::BeginPopup("##CommandPalette", flags)) {
        CloseCommandPalette();
        return;
    }
    palette.just_opened = false;

    TweenSpec fade;
    fade.duration = 0.12f;
    fade.easing = EasingQuadOut;
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * TweenBool(fade_id, !first, fade));

    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, 6.0f));
    if (first) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (ImGui::InputText("##search", palette.query, query_size, ImGuiInputTextFlags_AutoSelectAll))
        rescore();
    ImGui::PopStyleVar();

    bool moved = false, enter = false, escape = false;
    if (palette.result_count > 0) {
        if (ImGui::IsKeyPressed(ImGuiKey_DownArrow, true)) {
            palette.selected = palette.selected + 1 < palette.result_count ? palette.selected + 1 : 0;
            moved = true;
        }
        if (ImGui::IsKeyPressed(ImGuiKey_UpArrow, true)) {
            palette.selected = palette.selected > 0 ? palette.selected - 1 : palette.result_count - 1;
            moved = true;
        }
    }
    enter = ImGui::IsKeyPressed(ImGuiKey_Enter, false);
    escape = ImGui::IsKeyPressed(ImGuiKey_Escape, false);

    int chosen = -1;
    if (escape) {
        CloseCommandPalette();
        ImGui::CloseCurrentPopup();
    } else {
        ImGui::Separator();
        const int clicked = draw_results(moved);
        ImGui::Separator();
        ImGui::TextColored(ImVec4(0.55f, 0.55f, 0.55f, 1.0f), "%d command%s", palette.result_count,
                           palette.result_count == 1 ? "" : "s");
        chosen = enter && palette.result_count > 0 ? palette.selected : clicked;
    }
    Command command;
    if (chosen >= 0) {
        command = palette.commands[palette.results[chosen].index];
        CloseCommandPalette();
        ImGui::CloseCurrentPopup();
    }
    ImGui::PopStyleVar();
    ImGui::EndPopup();
    // Called last, so that a callback may register, clear or reopen.
    if (chosen >= 0 && command.callback) command.callback(command.user_data);
}

} // namespace TlnGui
