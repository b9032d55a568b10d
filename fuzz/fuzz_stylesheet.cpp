// Style sheets from outside through the parser, applied at once and then
// as the start of a blend: neither reads past the given bytes, a sheet
// either succeeds or names its error as "line N: ..." with N within the
// sheet's lines, every colour stays within 0..1, both loads agree, and
// only a good sheet starts a blend.
// Deep nesting, long names and runs of variables stay within the parser's
// bounds (the fuzzer's stack and time limits catch any that do not).
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "gui/style/stylesheet.h"
#include "gui/style/theme_switch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ImGuiContext* context = ImGui::CreateContext();
    (void)context;
    ImGui::GetStyle() = ImGuiStyle();
    char* text = static_cast<char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(text, data, size);

    long lines = 1;
    for (size_t i = 0; i < size; ++i) lines += text[i] == '\n';
    const TlnGui::StylesheetResult now = TlnGui::LoadStylesheet(text, size, 0.0f);
    if (!now.ok) {
        int line = 0;
        if (std::sscanf(now.error, "line %d: ", &line) != 1 || line < 1 || line > lines) std::abort();
    }
    // From the default style every colour a sheet makes stays within 0..1.
    for (const ImVec4& c : ImGui::GetStyle().Colors)
        for (float v : {c.x, c.y, c.z, c.w})
            if (!(v >= 0.0f && v <= 1.0f)) std::abort();
    const TlnGui::StylesheetResult blended = TlnGui::LoadStylesheet(text, size, 150.0f);
    std::free(text);
    if (blended.ok != now.ok || blended.ok != TlnGui::IsThemeTransitionActive()) std::abort();
    // Ends the blend for the next input.
    TlnGui::TransitionToThemeSeed(TlnGui::ThemeSeedFromStyle(), 0.0f);
    return 0;
}
