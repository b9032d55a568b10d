// The text field's bridge retyping whatever an on-screen keyboard hands it
// over whatever the field held: no crash, the field ends valid UTF-8, and a
// keyboard text the field can hold as it stands (valid UTF-8 of the GUI's
// characters, no controls, at most 255 bytes) is exactly what the field
// holds afterwards.
//
// Input: byte 0 is the length of the field's starting text (cut to the
// rest); the starting text follows, then the keyboard's text. The keyboard
// stands behind the platform's text-input hooks.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "eng/window/window.h"
#include "ui/kit/space.h"
#include "ui/kit/text_field.h"

namespace {

std::optional<std::string> edit;

const eng::TextInputHooks hooks = {
    [] { return true; },
    [] {},
    [] {},
    [](std::string& out) {
        if (!edit) return false;
        out = *edit;
        edit.reset();
        return true;
    },
    [](std::string&, bool&) { return false; },
};

std::string value;
bool show = true;

void frame()
{
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 300));
    ImGui::Begin("form", nullptr, ImGuiWindowFlags_NoDecoration);
    if (show) tln::ui::input_text("##f", "", value, false, 0, 400);
    ImGui::End();
    tln::ui::end_text_input();
    ImGui::Render();
}

void drain()
{
    for (int i = 0; i < 2000 && !ImGui::GetCurrentContext()->InputEventsQueue.empty(); ++i)
        frame();
    frame();
}

void click(float x, float y)
{
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(x, y);
    frame();
    io.AddMouseButtonEvent(0, true);
    frame();
    io.AddMouseButtonEvent(0, false);
    frame();
}

void setup()
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60.0f;
    io.Fonts->AddFontDefault();
    tln::ui::set_area({0, 0, 800, 600}, 800, 600);
    eng::set_text_input_hooks(&hooks);
}

// Valid UTF-8 of characters up to U+FFFF, none below U+0020, no DEL and no
// private-use ones: what a field takes as typed.
bool typeable(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t code = n == 1 ? c : n == 2 ? c & 0x1F : c & 0x0F;
        for (size_t k = 1; k < n; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            code = code << 6 | (t & 0x3F);
        }
        const uint32_t shortest[4] = {0, 0, 0x80, 0x800};
        if (code < shortest[n] || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (code < 0x20 || code == 0x7F || (code >= 0xE000 && code <= 0xF8FF)) return false;
        i += n;
    }
    return true;
}

bool valid_utf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (setup(), true);
    (void)ready;
    if (size < 1) return 0;
    size_t first = data[0] < size - 1 ? data[0] : size - 1;
    const char* text = reinterpret_cast<const char*>(data + 1);
    std::string from(text, first);
    std::string to(text + first, size - 1 - first);

    // Whatever the last input left tracked goes with its screen.
    show = false;
    frame();
    frame();
    show = true;
    value = from;
    click(40, 12);
    drain();
    edit = to;
    frame();
    drain();
    if (!valid_utf8(value)) abort();
    if (typeable(to) && to.size() <= tln::ui::text_field_bytes && value != to) abort();
    // Let go, for the next input.
    click(300, 200);
    drain();
    return 0;
}
