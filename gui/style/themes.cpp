#include "gui/style/themes.h"

#include <cstdint>
#include <cstring>

namespace TlnGui {

const StyleColorName StyleColorNames[ImGuiCol_COUNT] = {
    {0, "Text"},
    {1, "TextDisabled"},
    {2, "WindowBg"},
    {3, "ChildBg"},
    {4, "PopupBg"},
    {5, "Border"},
    {6, "BorderShadow"},
    {7, "FrameBg"},
    {8, "FrameBgHovered"},
    {9, "FrameBgActive"},
    {10, "TitleBg"},
    {11, "TitleBgActive"},
    {12, "TitleBgCollapsed"},
    {13, "MenuBarBg"},
    {14, "ScrollbarBg"},
    {15, "ScrollbarGrab"},
    {16, "ScrollbarGrabHovered"},
    {17, "ScrollbarGrabActive"},
    {18, "CheckMark"},
    {19, "CheckboxSelectedBg"},
    {20, "SliderGrab"},
    {21, "SliderGrabActive"},
    {22, "Button"},
    {23, "ButtonHovered"},
    {24, "ButtonActive"},
    {25, "Header"},
    {26, "HeaderHovered"},
    {27, "HeaderActive"},
    {28, "Separator"},
    {29, "SeparatorHovered"},
    {30, "SeparatorActive"},
    {31, "ResizeGrip"},
    {32, "ResizeGripHovered"},
    {33, "ResizeGripActive"},
    {34, "InputTextCursor"},
    {35, "TabHovered"},
    {36, "Tab"},
    {37, "TabSelected"},
    {38, "TabSelectedOverline"},
    {39, "TabDimmed"},
    {40, "TabDimmedSelected"},
    {41, "TabDimmedSelectedOverline"},
    {42, "PlotLines"},
    {43, "PlotLinesHovered"},
    {44, "PlotHistogram"},
    {45, "PlotHistogramHovered"},
    {46, "TableHeaderBg"},
    {47, "TableBorderStrong"},
    {48, "TableBorderLight"},
    {49, "TableRowBg"},
    {50, "TableRowBgAlt"},
    {51, "TextLink"},
    {52, "TextSelectedBg"},
    {53, "TreeLines"},
    {54, "DragDropTarget"},
    {55, "DragDropTargetBg"},
    {56, "UnsavedMarker"},
    {57, "NavCursor"},
    {58, "NavWindowingHighlight"},
    {59, "NavWindowingDimBg"},
    {60, "ModalWindowDimBg"},
    {61, "DockingPreview"},
    {62, "DockingEmptyBg"},
};

namespace {

struct PresetName {
    ThemePreset Preset;
    const char* Name;
};
constexpr PresetName preset_names[] = {
    {0, "dark"}, {1, "light"}, {2, "classic"}, {3, "dracula"}, {4, "nord"}, {5, "monokai"}, {6, "gruvbox_dark"},
};

constexpr float channel(uint32_t rgb, int shift)
{
    return float((rgb >> shift) & 0xFFu) / 255.0f;
}

constexpr ImVec4 hex(uint32_t rgb, float alpha = 1.0f)
{
    return ImVec4(channel(rgb, 16), channel(rgb, 8), channel(rgb, 0), alpha);
}

// a + (b - a) t per channel; evaluated while compiling, so a preset only copies.
constexpr ImVec4 mix(uint32_t a, uint32_t b, float t)
{
    return ImVec4(channel(a, 16) + (channel(b, 16) - channel(a, 16)) * t,
                  channel(a, 8) + (channel(b, 8) - channel(a, 8)) * t,
                  channel(a, 0) + (channel(b, 0) - channel(a, 0)) * t, 1.0f);
}

constexpr ImVec4 dracula[ImGuiCol_COUNT] = {
    hex(0xF8F8F2), // Text
    hex(0x6272A4), // TextDisabled
    hex(0x282A36), // WindowBg
    hex(0x21222C), // ChildBg
    hex(0x21222C), // PopupBg
    hex(0x44475A), // Border
    hex(0x000000, 0.00f), // BorderShadow
    hex(0x44475A), // FrameBg
    mix(0x44475A, 0xBD93F9, 0.25f), // FrameBgHovered
    mix(0x44475A, 0xBD93F9, 0.5f), // FrameBgActive
    hex(0x21222C), // TitleBg
    hex(0x6272A4), // TitleBgActive
    hex(0x21222C, 0.75f), // TitleBgCollapsed
    hex(0x21222C), // MenuBarBg
    hex(0x21222C, 0.60f), // ScrollbarBg
    hex(0x6272A4), // ScrollbarGrab
    hex(0xBD93F9), // ScrollbarGrabHovered
    hex(0xFF79C6), // ScrollbarGrabActive
    hex(0x50FA7B), // CheckMark
    hex(0x44475A), // CheckboxSelectedBg
    hex(0xBD93F9), // SliderGrab
    hex(0xFF79C6), // SliderGrabActive
    mix(0x44475A, 0xBD93F9, 0.35f), // Button
    mix(0xFF79C6, 0x44475A, 0.45f), // ButtonHovered
    hex(0xFF79C6), // ButtonActive
    mix(0x44475A, 0xBD93F9, 0.3f), // Header
    mix(0xBD93F9, 0x44475A, 0.45f), // HeaderHovered
    hex(0xBD93F9), // HeaderActive
    hex(0x6272A4), // Separator
    hex(0x8BE9FD), // SeparatorHovered
    hex(0x8BE9FD), // SeparatorActive
    hex(0xBD93F9, 0.25f), // ResizeGrip
    hex(0xBD93F9, 0.67f), // ResizeGripHovered
    hex(0xFF79C6), // ResizeGripActive
    hex(0xF8F8F2), // InputTextCursor
    mix(0x44475A, 0xBD93F9, 0.5f), // TabHovered
    mix(0x21222C, 0xBD93F9, 0.15f), // Tab
    mix(0x44475A, 0xBD93F9, 0.35f), // TabSelected
    hex(0xBD93F9), // TabSelectedOverline
    hex(0x21222C, 0.90f), // TabDimmed
    mix(0x21222C, 0xBD93F9, 0.2f), // TabDimmedSelected
    hex(0x6272A4), // TabDimmedSelectedOverline
    hex(0x8BE9FD), // PlotLines
    hex(0xF1FA8C), // PlotLinesHovered
    hex(0xFFB86C), // PlotHistogram
    hex(0xF1FA8C), // PlotHistogramHovered
    hex(0x21222C), // TableHeaderBg
    hex(0x44475A), // TableBorderStrong
    hex(0x44475A, 0.60f), // TableBorderLight
    hex(0x000000, 0.00f), // TableRowBg
    hex(0xF8F8F2, 0.04f), // TableRowBgAlt
    hex(0x8BE9FD), // TextLink
    hex(0xBD93F9, 0.35f), // TextSelectedBg
    hex(0x6272A4), // TreeLines
    hex(0xF1FA8C), // DragDropTarget
    hex(0xF1FA8C, 0.15f), // DragDropTargetBg
    hex(0xFFB86C), // UnsavedMarker
    hex(0xBD93F9), // NavCursor
    hex(0xF8F8F2, 0.70f), // NavWindowingHighlight
    hex(0x44475A, 0.20f), // NavWindowingDimBg
    hex(0x44475A, 0.35f), // ModalWindowDimBg
    hex(0xBD93F9, 0.70f), // DockingPreview
    hex(0x21222C), // DockingEmptyBg
};

constexpr ImVec4 nord[ImGuiCol_COUNT] = {
    hex(0xECEFF4), // Text
    hex(0x4C566A), // TextDisabled
    hex(0x2E3440), // WindowBg
    hex(0x2E3440, 0.00f), // ChildBg
    hex(0x3B4252), // PopupBg
    hex(0x434C5E), // Border
    hex(0x000000, 0.00f), // BorderShadow
    hex(0x3B4252), // FrameBg
    hex(0x434C5E), // FrameBgHovered
    hex(0x4C566A), // FrameBgActive
    hex(0x2E3440), // TitleBg
    hex(0x5E81AC), // TitleBgActive
    hex(0x2E3440, 0.75f), // TitleBgCollapsed
    hex(0x3B4252), // MenuBarBg
    hex(0x2E3440, 0.60f), // ScrollbarBg
    hex(0x4C566A), // ScrollbarGrab
    hex(0x81A1C1), // ScrollbarGrabHovered
    hex(0x88C0D0), // ScrollbarGrabActive
    hex(0xA3BE8C), // CheckMark
    hex(0x3B4252), // CheckboxSelectedBg
    hex(0x81A1C1), // SliderGrab
    hex(0x88C0D0), // SliderGrabActive
    hex(0x5E81AC), // Button
    hex(0x81A1C1), // ButtonHovered
    hex(0x88C0D0), // ButtonActive
    hex(0x5E81AC, 0.31f), // Header
    hex(0x5E81AC, 0.80f), // HeaderHovered
    hex(0x5E81AC), // HeaderActive
    hex(0x434C5E), // Separator
    hex(0x8FBCBB), // SeparatorHovered
    hex(0x88C0D0), // SeparatorActive
    hex(0x81A1C1, 0.20f), // ResizeGrip
    hex(0x81A1C1, 0.67f), // ResizeGripHovered
    hex(0x88C0D0), // ResizeGripActive
    hex(0xECEFF4), // InputTextCursor
    hex(0x81A1C1), // TabHovered
    hex(0x3B4252), // Tab
    hex(0x5E81AC), // TabSelected
    hex(0x88C0D0), // TabSelectedOverline
    hex(0x2E3440, 0.90f), // TabDimmed
    hex(0x3B4252, 0.80f), // TabDimmedSelected
    hex(0x4C566A), // TabDimmedSelectedOverline
    hex(0x8FBCBB), // PlotLines
    hex(0xEBCB8B), // PlotLinesHovered
    hex(0xD08770), // PlotHistogram
    hex(0xEBCB8B), // PlotHistogramHovered
    hex(0x2E3440), // TableHeaderBg
    hex(0x434C5E), // TableBorderStrong
    hex(0x434C5E, 0.60f), // TableBorderLight
    hex(0x000000, 0.00f), // TableRowBg
    hex(0xECEFF4, 0.04f), // TableRowBgAlt
    hex(0x88C0D0), // TextLink
    hex(0x5E81AC, 0.35f), // TextSelectedBg
    hex(0x4C566A), // TreeLines
    hex(0xEBCB8B), // DragDropTarget
    hex(0xEBCB8B, 0.15f), // DragDropTargetBg
    hex(0xD08770), // UnsavedMarker
    hex(0x81A1C1), // NavCursor
    hex(0xECEFF4, 0.70f), // NavWindowingHighlight
    hex(0x434C5E, 0.20f), // NavWindowingDimBg
    hex(0x434C5E, 0.35f), // ModalWindowDimBg
    hex(0x81A1C1, 0.70f), // DockingPreview
    hex(0x2E3440), // DockingEmptyBg
};

constexpr ImVec4 monokai[ImGuiCol_COUNT] = {
    hex(0xF8F8F2), // Text
    hex(0x75715E), // TextDisabled
    hex(0x272822), // WindowBg
    hex(0x272822, 0.00f), // ChildBg
    hex(0x1E1F1C), // PopupBg
    hex(0x3E3D32), // Border
    hex(0x000000, 0.00f), // BorderShadow
    hex(0x3E3D32), // FrameBg
    mix(0x3E3D32, 0xAE81FF, 0.25f), // FrameBgHovered
    mix(0x3E3D32, 0xAE81FF, 0.5f), // FrameBgActive
    hex(0x1E1F1C), // TitleBg
    mix(0x1E1F1C, 0xF92672, 0.4f), // TitleBgActive
    hex(0x272822, 0.75f), // TitleBgCollapsed
    hex(0x1E1F1C), // MenuBarBg
    hex(0x1E1F1C, 0.60f), // ScrollbarBg
    hex(0x75715E), // ScrollbarGrab
    hex(0xAE81FF), // ScrollbarGrabHovered
    hex(0xF92672), // ScrollbarGrabActive
    hex(0xA6E22E), // CheckMark
    hex(0x3E3D32), // CheckboxSelectedBg
    hex(0xAE81FF), // SliderGrab
    hex(0xF92672), // SliderGrabActive
    mix(0x3E3D32, 0xAE81FF, 0.3f), // Button
    mix(0xF92672, 0x3E3D32, 0.45f), // ButtonHovered
    hex(0xF92672), // ButtonActive
    mix(0x3E3D32, 0xAE81FF, 0.25f), // Header
    mix(0xAE81FF, 0x3E3D32, 0.45f), // HeaderHovered
    hex(0xAE81FF), // HeaderActive
    hex(0x75715E), // Separator
    hex(0x66D9E8), // SeparatorHovered
    hex(0x66D9E8), // SeparatorActive
    hex(0xAE81FF, 0.25f), // ResizeGrip
    hex(0xAE81FF, 0.67f), // ResizeGripHovered
    hex(0xF92672), // ResizeGripActive
    hex(0xF8F8F2), // InputTextCursor
    mix(0x3E3D32, 0xAE81FF, 0.5f), // TabHovered
    mix(0x1E1F1C, 0xAE81FF, 0.15f), // Tab
    mix(0x3E3D32, 0xAE81FF, 0.35f), // TabSelected
    hex(0xF92672), // TabSelectedOverline
    hex(0x1E1F1C, 0.90f), // TabDimmed
    mix(0x1E1F1C, 0xAE81FF, 0.2f), // TabDimmedSelected
    hex(0x75715E), // TabDimmedSelectedOverline
    hex(0x66D9E8), // PlotLines
    hex(0xE6DB74), // PlotLinesHovered
    hex(0xFD971F), // PlotHistogram
    hex(0xE6DB74), // PlotHistogramHovered
    hex(0x1E1F1C), // TableHeaderBg
    hex(0x3E3D32), // TableBorderStrong
    hex(0x3E3D32, 0.60f), // TableBorderLight
    hex(0x000000, 0.00f), // TableRowBg
    hex(0xF8F8F2, 0.04f), // TableRowBgAlt
    hex(0x66D9E8), // TextLink
    hex(0xAE81FF, 0.35f), // TextSelectedBg
    hex(0x75715E), // TreeLines
    hex(0xE6DB74), // DragDropTarget
    hex(0xE6DB74, 0.15f), // DragDropTargetBg
    hex(0xFD971F), // UnsavedMarker
    hex(0xAE81FF), // NavCursor
    hex(0xF8F8F2, 0.70f), // NavWindowingHighlight
    hex(0x3E3D32, 0.20f), // NavWindowingDimBg
    hex(0x3E3D32, 0.35f), // ModalWindowDimBg
    hex(0xAE81FF, 0.70f), // DockingPreview
    hex(0x1E1F1C), // DockingEmptyBg
};

constexpr ImVec4 gruvbox[ImGuiCol_COUNT] = {
    hex(0xEBDBB2), // Text
    hex(0xA89984), // TextDisabled
    hex(0x282828), // WindowBg
    hex(0x282828, 0.00f), // ChildBg
    hex(0x1D2021), // PopupBg
    hex(0x504945), // Border
    hex(0x000000, 0.00f), // BorderShadow
    hex(0x3C3836), // FrameBg
    hex(0x504945), // FrameBgHovered
    hex(0x665C54), // FrameBgActive
    hex(0x1D2021), // TitleBg
    hex(0x458588), // TitleBgActive
    hex(0x1D2021, 0.75f), // TitleBgCollapsed
    hex(0x32302F), // MenuBarBg
    hex(0x1D2021, 0.60f), // ScrollbarBg
    hex(0x665C54), // ScrollbarGrab
    hex(0x458588), // ScrollbarGrabHovered
    hex(0x83A598), // ScrollbarGrabActive
    hex(0xB8BB26), // CheckMark
    hex(0x3C3836), // CheckboxSelectedBg
    hex(0x458588), // SliderGrab
    hex(0x83A598), // SliderGrabActive
    mix(0x3C3836, 0x458588, 0.4f), // Button
    hex(0x458588), // ButtonHovered
    hex(0x83A598), // ButtonActive
    hex(0x458588, 0.31f), // Header
    hex(0x458588, 0.80f), // HeaderHovered
    hex(0x458588), // HeaderActive
    hex(0x665C54), // Separator
    hex(0x8EC07C), // SeparatorHovered
    hex(0x8EC07C), // SeparatorActive
    hex(0x458588, 0.20f), // ResizeGrip
    hex(0x458588, 0.67f), // ResizeGripHovered
    hex(0x83A598), // ResizeGripActive
    hex(0xEBDBB2), // InputTextCursor
    hex(0x458588), // TabHovered
    hex(0x3C3836), // Tab
    mix(0x3C3836, 0x458588, 0.5f), // TabSelected
    hex(0x83A598), // TabSelectedOverline
    hex(0x1D2021, 0.90f), // TabDimmed
    hex(0x3C3836, 0.80f), // TabDimmedSelected
    hex(0x7C6F64), // TabDimmedSelectedOverline
    hex(0x8EC07C), // PlotLines
    hex(0xFABD2F), // PlotLinesHovered
    hex(0xFE8019), // PlotHistogram
    hex(0xFABD2F), // PlotHistogramHovered
    hex(0x1D2021), // TableHeaderBg
    hex(0x504945), // TableBorderStrong
    hex(0x504945, 0.60f), // TableBorderLight
    hex(0x000000, 0.00f), // TableRowBg
    hex(0xFBF1C7, 0.04f), // TableRowBgAlt
    hex(0x83A598), // TextLink
    hex(0x458588, 0.35f), // TextSelectedBg
    hex(0x7C6F64), // TreeLines
    hex(0xFABD2F), // DragDropTarget
    hex(0xFABD2F, 0.15f), // DragDropTargetBg
    hex(0xD65D0E), // UnsavedMarker
    hex(0x83A598), // NavCursor
    hex(0xEBDBB2, 0.70f), // NavWindowingHighlight
    hex(0x504945, 0.20f), // NavWindowingDimBg
    hex(0x504945, 0.35f), // ModalWindowDimBg
    hex(0x83A598, 0.70f), // DockingPreview
    hex(0x1D2021), // DockingEmptyBg
};

constexpr const ImVec4* tables[4] = {dracula, nord, monokai, gruvbox};

static_assert(ImGuiCol_COUNT == 63, "the presets and the style file name 63 colour slots");

} // namespace

void StyleColorsPreset(ThemePreset preset)
{
    ImGuiStyle& style = ImGui::GetStyle();
    switch (preset) {
    case 0: ImGui::StyleColorsDark(&style); return;
    case 1: ImGui::StyleColorsLight(&style); return;
    case 2: ImGui::StyleColorsClassic(&style); return;
    case 3:
    case 4:
    case 5:
    case 6: std::memcpy(style.Colors, tables[preset - 3], sizeof style.Colors); return;
    default: return;
    }
}

void StyleColorsByName(const char* name)
{
    if (name)
        for (const PresetName& p : preset_names)
            if (std::strcmp(name, p.Name) == 0) {
                StyleColorsPreset(p.Preset);
                return;
            }
    ImGui::StyleColorsDark(&ImGui::GetStyle());
}

const char* GetStylePresetName(ThemePreset preset)
{
    for (const PresetName& p : preset_names)
        if (p.Preset == preset) return p.Name;
    return "unknown";
}

} // namespace TlnGui
