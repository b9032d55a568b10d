#include "ui/kit/text_field.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "eng/window/window.h"
#include "ui/kit/space.h"

namespace tln::ui {
namespace {

// The one field that owns the platform's text input.
struct Bridge {
    ImGuiID tracked = 0;
    std::string text; // the field's text as the platform last saw it
    int last_active = -1;
    bool submitted = false;
};

Bridge bridge;
// Reused, so that an idle frame allocates nothing.
std::string incoming;
std::string held;

void forget()
{
    bridge.tracked = 0;
    bridge.text.clear();
    bridge.last_active = -1;
    bridge.submitted = false;
}

void press(ImGuiKey key)
{
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(key, true);
    io.AddKeyEvent(key, false);
}

bool continues(std::string_view text, size_t at)
{
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The platform's text as the field will hold it, so that the next retyping
// starts from what is really there: the GUI types up to a NUL, drops the
// control and private-use characters its text fields refuse, shows every
// byte that starts no whole character, and every character it cannot store,
// as U+FFFD; and the field keeps at most capacity - 1 bytes, never half a
// character. Written into `out`, which is reused.
void as_field_holds(std::string_view text, size_t capacity, std::string& out)
{
    out.clear();
    const size_t limit = capacity > 0 ? capacity - 1 : 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) break;
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        uint32_t code = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        bool whole = n > 0 && i + n <= text.size();
        for (size_t k = 1; whole && k < n; ++k) {
            const unsigned char t = static_cast<unsigned char>(text[i + k]);
            whole = (t & 0xC0) == 0x80;
            code = code << 6 | (t & 0x3F);
        }
        static constexpr uint32_t shortest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (whole && (code < shortest[n] || (code >= 0xD800 && code <= 0xDFFF))) whole = false;
        std::string_view piece = text.substr(i, whole ? n : 1);
        i += piece.size();
        if (!whole || code > IM_UNICODE_CODEPOINT_MAX) piece = "\xEF\xBF\xBD";
        else if (code < 0x20 || code == 0x7F || (code >= 0xE000 && code <= 0xF8FF)) continue;
        if (out.size() + piece.size() > limit) break;
        out.append(piece);
    }
}

// Turns the field's `from` into `to` with as few keys as the caret at the
// end allows: Backspaces back to the last character both share, then the
// rest of `to` typed.
void retype(std::string_view from, std::string_view to)
{
    size_t keep = 0;
    while (keep < from.size() && keep < to.size() && from[keep] == to[keep]) ++keep;
    while (keep > 0 && (continues(from, keep) || continues(to, keep))) --keep;
    // Backspace the way the GUI does: back over continuation bytes to the
    // byte that starts a character, or to the start of the text. Counting
    // characters of `from` alone would leave stray bytes of broken text
    // behind, or eat into the kept part.
    const char* begin = from.data();
    const char* at = begin + from.size();
    while (at > begin + keep) {
        at = ImTextFindPreviousUtf8Codepoint(begin, at);
        press(ImGuiKey_Backspace);
    }
    keep = static_cast<size_t>(at - begin);
    if (keep < to.size()) {
        std::string typed(to.substr(keep));
        ImGui::GetIO().AddInputCharactersUTF8(typed.c_str());
    }
}

} // namespace

bool input_text(const char* label, const char* hint, std::string& value, bool password,
                ImGuiInputTextFlags flags, float width)
{
    char buffer[text_field_bytes + 1];
    size_t length = std::min(value.size(), text_field_bytes);
    std::memcpy(buffer, value.data(), length);
    buffer[length] = 0;
    if (password) flags |= ImGuiInputTextFlags_Password;
    ImGui::SetNextItemWidth(width * scale());
    bool result = ImGui::InputTextWithHint(label ? label : "##text", hint, buffer, sizeof buffer,
                                           flags);
    bridge_text_input(buffer, sizeof buffer);
    value.assign(buffer);
    return result;
}

void bridge_text_input(const char* text, size_t capacity)
{
    if (!ImGui::GetCurrentContext() || !eng::text_input_supported()) return;
    const ImGuiID id = ImGui::GetItemID();
    std::string_view current = text ? std::string_view(text, strnlen(text, capacity)) : "";
    if (ImGui::IsItemActive()) {
        bridge.last_active = ImGui::GetFrameCount();
        // A tap on the field again brings a hidden keyboard back.
        if (id != bridge.tracked ||
            (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::IsItemHovered())) {
            bridge.tracked = id;
            bridge.text.assign(current);
            bridge.submitted = false;
            eng::text_input_begin();
            press(ImGuiKey_End);
            return;
        }
        incoming.clear();
        bool enter = false;
        if (eng::text_input_take_submit(incoming, &enter)) {
            as_field_holds(incoming, capacity, held);
            retype(bridge.text, held);
            bridge.text.swap(held);
            bridge.submitted = true;
            if (enter) press(ImGuiKey_Enter);
        } else if (eng::text_input_take_edit(incoming)) {
            as_field_holds(incoming, capacity, held);
            retype(bridge.text, held);
            bridge.text.swap(held);
        }
    }
    if (ImGui::IsItemDeactivated() && id == bridge.tracked) {
        if (!bridge.submitted) eng::text_input_end();
        forget();
    }
}

void end_text_input()
{
    if (!bridge.tracked || !ImGui::GetCurrentContext()) return;
    // A frame count that went back belongs to another GUI context: the field
    // is gone with the old one.
    int passed = ImGui::GetFrameCount() - bridge.last_active;
    if (passed >= 0 && passed < 2) return;
    if (!bridge.submitted) eng::text_input_end();
    forget();
}

} // namespace tln::ui
