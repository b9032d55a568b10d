/*
 * Builds password, tag and two-knob range fields from the library's basic widgets. They open an id
 * scope from the label and close it before returning; the tag and range fields turn null data away
 * first. What has to outlast a frame sits in two places: the window's state storage holds the
 * reveal flag and the grabbed knob, and a table tied to the GUI context holds half-typed tags. The
 * integer slider runs the float one on copies and converts back.
 */
#include "gui/inputs.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gui/draw/icons/icons.h"
#include "gui/motion.h"

namespace TlnGui {

namespace {

constexpr int eye_glyph = 7;

// The label's text before "##".
const char* label_end(const char* label)
{
    return ImGui::FindRenderedTextEnd(label);
}

void label_after(const char* label)
{
    const char* end = label_end(label);
    if (end == label) return;
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    ImGui::TextUnformatted(label, end);
}

struct TagInput {
    ImGuiID Id;
    char Text[128];
};

struct TagInputs {
    ImGuiContext* Context = nullptr;
    ImVector<TagInput> Records;
};

// Finds the half-typed text of one tag field, or adds an empty record. A changed GUI context drops
// all records. The reference is good until another new id grows the vector.
TagInput& tag_input(ImGuiID id)
{
    static TagInputs table;
    if (table.Context != ImGui::GetCurrentContext()) {
        table.Records.clear();
        table.Context = ImGui::GetCurrentContext();
    }
    for (TagInput& r : table.Records)
        if (r.Id == id) return r;
    TagInput fresh;
    fresh.Id = id;
    fresh.Text[0] = 0;
    table.Records.push_back(fresh);
    return table.Records.back();
}

// Compares n bytes of a, which need not be terminated, with all of b; only A to Z are folded. "Re"
// against "red" matches two bytes and fails at the end, as b goes on.
bool same_ignoring_case(const char* a, size_t n, const char* b)
{
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (y == 0) return false;
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return b[n] == 0;
}

// Trims spaces, refuses empty text and repeats in any letter case, and appends a copy: " Red " is
// added as "Red" unless "red" is there. The copy comes from the library's allocator, and InputTags
// releases it with MemFree, so strings put in the list by other means need the same allocator.
bool add_tag(ImVector<char*>* tags, const char* text, size_t length)
{
    if (!tags || !text) return false;
    size_t b = 0, e = length;
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (b == e) return false;
    for (char* t : *tags)
        if (t && same_ignoring_case(text + b, e - b, t)) return false;
    char* copy = static_cast<char*>(ImGui::MemAlloc(e - b + 1));
    if (!copy) return false;
    std::memcpy(copy, text + b, e - b);
    copy[e - b] = 0;
    tags->push_back(copy);
    return true;
}

} // namespace

bool InputPassword(const char* label, char* buffer, size_t buffer_size, ImGuiInputTextFlags flags)
{
    ImGui::PushID(label);
    const ImGuiID reveal_id = ImGui::GetID("##reveal");
    ImGuiStorage* memory = ImGui::GetStateStorage();
    // Read before the field is drawn and flipped at the end, so a click on the eye shows from the
    // next frame.
    const bool revealed = memory->GetBool(reveal_id, false);
    const ImGuiStyle& style = ImGui::GetStyle();

    const float b = ImGui::GetFrameHeight();
    // Leaves room for the square eye button. The floor of 1 matters because the library takes a
    // negative width as a distance from the right edge.
    ImGui::SetNextItemWidth(std::max(1.0f, ImGui::CalcItemWidth() - b - style.ItemInnerSpacing.x));
    const bool result =
        ImGui::InputText("##pw", buffer, buffer_size, revealed ? flags : flags | ImGuiInputTextFlags_Password);

    ImGui::SameLine(0.0f, style.ItemInnerSpacing.x);
    const bool clicked = ImGui::InvisibleButton("##eye", ImVec2(b, b));
    const bool hovered = ImGui::IsItemHovered(), active = ImGui::IsItemActive();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(min, max,
                        ImGui::GetColorU32(active    ? ImGuiCol_FrameBgActive
                                           : hovered ? ImGuiCol_FrameBgHovered
                                                     : ImGuiCol_FrameBg),
                        style.FrameRounding);
    TweenSpec spec;
    spec.duration = 0.18f;
    spec.easing = EasingCubicOut;
    const float t = TweenFloat(reveal_id, spec, revealed ? 1.0f : 0.0f);
    IconStyle icon;
    icon.Color = ImGui::GetColorU32(ImGuiCol_Text);
    DrawAnimatedGlyph(list, eye_glyph, ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f), icon, t,
                      ImGui::GetFontSize());
    if (hovered) ImGui::SetTooltip("%s", revealed ? "Hide password" : "Show password");
    if (clicked) memory->SetBool(reveal_id, !revealed);

    label_after(label);
    ImGui::PopID();
    return result;
}

bool AddTag(ImVector<char*>* tags, const char* text)
{
    return text && add_tag(tags, text, std::strlen(text));
}

bool InputTags(const char* label, ImVector<char*>* tags, const char* hint)
{
    if (!tags) return false;
    ImGui::PushID(label);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float x0 = ImGui::GetCursorPosX();
    const float right = x0 + ImGui::GetContentRegionAvail().x;
    const float h = ImGui::GetFrameHeight();
    const float font = ImGui::GetFontSize();
    ImDrawList* list = ImGui::GetWindowDrawList();
    int remove = -1;
    bool changed = false;

    for (int i = 0; i < tags->Size; ++i) {
        const char* tag = (*tags)[i] ? (*tags)[i] : "";
        const ImVec2 ts = ImGui::CalcTextSize(tag);
        const float cw = 2.0f * style.FramePadding.x + ts.x + font;
        if (i > 0) {
            ImGui::SameLine(0.0f, 4.0f);
            // The chip is first put on the same line and moved to a new one if it would pass the
            // right edge.
            if (ImGui::GetCursorPosX() + cw > right) ImGui::NewLine();
        }
        ImGui::PushID(i);
        const ImVec2 p = ImGui::GetCursorScreenPos();
        const bool clicked = ImGui::InvisibleButton("##chip", ImVec2(cw, h));
        const bool hovered = ImGui::IsItemHovered();
        list->AddRectFilled(p, ImVec2(p.x + cw, p.y + h), ImGui::GetColorU32(hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button),
                            h * 0.5f);
        list->AddText(ImVec2(p.x + style.FramePadding.x, p.y + style.FramePadding.y), ImGui::GetColorU32(ImGuiCol_Text), tag);
        const float s = 0.22f * font;
        const float cx = p.x + cw - style.FramePadding.x - 0.35f * font, cy = p.y + h * 0.5f;
        const ImU32 cross = ImGui::GetColorU32(hovered ? ImGuiCol_Text : ImGuiCol_TextDisabled);
        list->AddLine(ImVec2(cx - s, cy - s), ImVec2(cx + s, cy + s), cross, 1.5f);
        list->AddLine(ImVec2(cx - s, cy + s), ImVec2(cx + s, cy - s), cross, 1.5f);
        ImGui::PopID();
        // Only noted here, as erasing inside the loop would shift the tags still to be drawn.
        if (clicked) remove = i; // the whole chip is its remove button
    }
    if (tags->Size > 0) {
        ImGui::SameLine(0.0f, 4.0f);
        if (right - ImGui::GetCursorPosX() < 6.0f * font) ImGui::NewLine();
    }

    const ImGuiID input_id = ImGui::GetID("##input");
    TagInput& input = tag_input(input_id);
    // Taken before the field handles this frame's keys. Without it the Backspace that deletes the
    // last character would find the field empty and remove a tag as well.
    const char first = input.Text[0];
    const float room = right - ImGui::GetCursorPosX();
    ImGui::SetNextItemWidth(room > 6.0f * font ? room : 6.0f * font);
    const bool entered = ImGui::InputTextWithHint("##input", hint ? hint : "", input.Text, sizeof input.Text,
                                                  ImGuiInputTextFlags_EnterReturnsTrue);
    const bool active = ImGui::IsItemActive();

    // Each comma closes a tag: "red,blue,gr" adds red and blue and leaves gr in the field.
    if (std::strchr(input.Text, ',')) {
        const char* start = input.Text;
        for (const char* comma; (comma = std::strchr(start, ',')) != nullptr; start = comma + 1)
            changed |= add_tag(tags, start, size_t(comma - start));
        std::memmove(input.Text, start, std::strlen(start) + 1);
        // The field keeps its own copy while it is being edited; it must
        // take up what is left of the text.
        if (ImGuiInputTextState* state = ImGui::GetInputTextState(input_id)) state->ReloadUserBufAndMoveToEnd();
    }
    if (entered) {
        changed |= AddTag(tags, input.Text);
        input.Text[0] = 0;
        // Enter ends the editing, so focus goes back to the field just drawn for the next tag.
        ImGui::SetKeyboardFocusHere(-1);
    } else if (first == 0 && active && input.Text[0] == 0 && !tags->empty() &&
               ImGui::IsKeyPressed(ImGuiKey_Backspace, true)) {
        remove = tags->Size - 1;
    }
    // Tags added above went to the end, so an index noted in the chip loop still names the same
    // tag.
    if (remove >= 0 && remove < tags->Size) {
        ImGui::MemFree((*tags)[remove]);
        tags->erase(tags->Data + remove);
        changed = true;
    }
    ImGui::PopID();
    return changed;
}

bool RangeSlider(const char* label, float* low, float* high, float min, float max, const char* format)
{
    if (!low || !high) return false;
    ImGui::PushID(label);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float w = ImGui::CalcItemWidth();
    const float h = ImGui::GetFrameHeight();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##range", ImVec2(w, h));
    const bool hovered = ImGui::IsItemHovered(), active = ImGui::IsItemActive(), activated = ImGui::IsItemActivated();
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const ImGuiID which_id = ImGui::GetID("##which");
    int which = memory->GetInt(which_id, -1);

    const float k = std::floor(h * 0.5f - 2.0f);
    // The track is inset by the knob radius and 2 px so that knobs at either end stay inside the
    // frame: at a height of 20 the radius is 8 and the inset 10.
    const float x0 = p.x + k + 2.0f, x1 = p.x + w - k - 2.0f, span = x1 - x0;
    // An empty range would divide by zero in knob_x.
    const float range = max - min != 0.0f ? max - min : 1.0f;
    auto knob_x = [&](float v) { return x0 + span * std::clamp((v - min) / range, 0.0f, 1.0f); };
    const float mx = ImGui::GetIO().MousePos.x;

    // The knob is chosen once, on the press, and remembered until release; choosing anew each
    // frame would let the drag jump to the other knob when they meet.
    if (activated) {
        const float lx = knob_x(*low);
        const float d_low = std::fabs(mx - lx), d_high = std::fabs(mx - knob_x(*high));
        // Knobs in one place: a press right of them takes the high one.
        which = d_low < d_high ? 0 : d_low > d_high ? 1 : lx <= mx ? 1 : 0;
    }
    bool changed = false;
    if (active && which >= 0) {
        const float v = span > 0.0f ? min + range * std::clamp((mx - x0) / span, 0.0f, 1.0f) : min;
        // The dragged knob stops at the other one: with low at 2, pulling high down to 1 leaves
        // both at 2.
        float* dragged = which == 1 ? high : low;
        const float before = *dragged;
        *dragged = which == 1 ? std::max(v, *low) : std::min(v, *high);
        changed = *dragged != before;
    }
    memory->SetInt(which_id, active ? which : -1);

    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(p, ImVec2(p.x + w, p.y + h),
                        ImGui::GetColorU32(active ? ImGuiCol_FrameBgActive : hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg),
                        style.FrameRounding);
    const float cy = std::floor((p.y + p.y + h) * 0.5f) + 0.5f;
    const float lx = knob_x(*low), hx = knob_x(*high);
    list->AddRectFilled(ImVec2(lx, cy - 2.0f), ImVec2(hx, cy + 2.0f), ImGui::GetColorU32(ImGuiCol_SliderGrab), 2.0f);
    const bool dragging = active && which >= 0;
    list->AddCircleFilled(ImVec2(lx, cy), k,
                          ImGui::GetColorU32(dragging && which == 0 ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab));
    list->AddCircleFilled(ImVec2(hx, cy), k,
                          ImGui::GetColorU32(dragging && which == 1 ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab));
    if (hovered || active) {
        char a[32], b[32];
        // The format gets a single double, so it needs one floating-point conversion.
        std::snprintf(a, sizeof a, format ? format : "%.2f", double(*low));
        std::snprintf(b, sizeof b, format ? format : "%.2f", double(*high));
        ImGui::SetTooltip("%s - %s", a, b);
    }
    label_after(label);
    ImGui::PopID();
    return changed;
}

bool RangeSliderInt(const char* label, int* low, int* high, int min, int max)
{
    if (!low || !high) return false;
    float l = float(*low), h = float(*high);
    // The return value is not used: a drag from 3 to 3.2 changes the float but rounds back to 3,
    // which is no change for the caller.
    RangeSlider(label, &l, &h, float(min), float(max), "%.0f");
    // A knob left where it was keeps its integer, even one a float cannot hold.
    auto back = [&](float v, int was) {
        // 16777217 becomes 16777216 as a float; an unmoved knob still equals that float and gets
        // its 16777217 back.
        if (v == float(was)) return was;
        // Rounds in double, halves upward, and orders the limits first, since std::clamp needs the
        // lower one before the higher.
        return int(std::clamp(std::floor(double(v) + 0.5), double(std::min(min, max)), double(std::max(min, max))));
    };
    const int new_low = back(l, *low), new_high = back(h, *high);
    const bool changed = new_low != *low || new_high != *high;
    *low = new_low;
    *high = new_high;
    return changed;
}

} // namespace TlnGui
