// [SECTION] Seeds and the role table
// [SECTION] Generating
// [SECTION] Switching
// [SECTION] Scoped colours
// [SECTION] Watched style file
#include "gui/style/theme_switch.h"

#include <cstddef>

#include "gui/color_mix.h"
#include "gui/motion.h"
#include "gui/style/file.h"
#include "gui/watched_file.h"

namespace TlnGui {

namespace {

// [SECTION] Seeds and the role table

ImVec4 rgba(float r, float g, float b, float a)
{
    return ImVec4(r, g, b, a);
}

// Roles in order: background, surface, border, primary, secondary, text,
// text-dim, error, warning, success, info, overlay.
const ThemeSeed preset_seeds[7] = {
    {{rgba(0.06f, 0.06f, 0.06f, 1.0f), rgba(0.14f, 0.14f, 0.14f, 1.0f), rgba(0.43f, 0.43f, 0.5f, 0.5f),
      rgba(0.26f, 0.59f, 0.98f, 1.0f), rgba(0.26f, 0.59f, 0.98f, 0.67f), rgba(1.0f, 1.0f, 1.0f, 1.0f),
      rgba(0.5f, 0.5f, 0.5f, 1.0f), rgba(0.9f, 0.2f, 0.2f, 1.0f), rgba(1.0f, 0.7f, 0.1f, 1.0f),
      rgba(0.2f, 0.8f, 0.4f, 1.0f), rgba(0.3f, 0.8f, 0.9f, 1.0f), rgba(0.0f, 0.0f, 0.0f, 1.0f)}},
    {{rgba(0.94f, 0.94f, 0.94f, 1.0f), rgba(1.0f, 1.0f, 1.0f, 1.0f), rgba(0.6f, 0.6f, 0.6f, 0.6f),
      rgba(0.26f, 0.59f, 0.98f, 1.0f), rgba(0.26f, 0.59f, 0.98f, 0.67f), rgba(0.0f, 0.0f, 0.0f, 1.0f),
      rgba(0.6f, 0.6f, 0.6f, 1.0f), rgba(0.85f, 0.15f, 0.15f, 1.0f), rgba(0.9f, 0.6f, 0.05f, 1.0f),
      rgba(0.1f, 0.7f, 0.3f, 1.0f), rgba(0.1f, 0.6f, 0.8f, 1.0f), rgba(0.2f, 0.2f, 0.2f, 1.0f)}},
    {{rgba(0.2f, 0.2f, 0.2f, 1.0f), rgba(0.29f, 0.29f, 0.29f, 1.0f), rgba(0.5f, 0.5f, 0.5f, 0.5f),
      rgba(0.4f, 0.4f, 0.8f, 1.0f), rgba(0.4f, 0.4f, 0.8f, 0.67f), rgba(0.9f, 0.9f, 0.9f, 1.0f),
      rgba(0.6f, 0.6f, 0.6f, 1.0f), rgba(0.9f, 0.2f, 0.2f, 1.0f), rgba(1.0f, 0.7f, 0.1f, 1.0f),
      rgba(0.2f, 0.8f, 0.4f, 1.0f), rgba(0.3f, 0.8f, 0.9f, 1.0f), rgba(0.0f, 0.0f, 0.0f, 1.0f)}},
    {{rgba(0.157f, 0.165f, 0.212f, 1.0f), rgba(0.267f, 0.278f, 0.353f, 1.0f),
      rgba(0.384f, 0.447f, 0.643f, 0.5f), rgba(0.741f, 0.576f, 0.976f, 1.0f),
      rgba(1.0f, 0.475f, 0.776f, 1.0f), rgba(0.973f, 0.973f, 0.949f, 1.0f),
      rgba(0.384f, 0.447f, 0.643f, 1.0f), rgba(1.0f, 0.333f, 0.333f, 1.0f),
      rgba(1.0f, 0.722f, 0.424f, 1.0f), rgba(0.314f, 0.98f, 0.482f, 1.0f),
      rgba(0.545f, 0.914f, 0.992f, 1.0f), rgba(0.0f, 0.0f, 0.0f, 0.6f)}},
    {{rgba(0.18f, 0.204f, 0.251f, 1.0f), rgba(0.231f, 0.259f, 0.322f, 1.0f),
      rgba(0.263f, 0.298f, 0.369f, 0.6f), rgba(0.369f, 0.506f, 0.675f, 1.0f),
      rgba(0.506f, 0.631f, 0.757f, 1.0f), rgba(0.925f, 0.937f, 0.957f, 1.0f),
      rgba(0.298f, 0.337f, 0.416f, 1.0f), rgba(0.749f, 0.38f, 0.416f, 1.0f),
      rgba(0.816f, 0.529f, 0.439f, 1.0f), rgba(0.639f, 0.745f, 0.549f, 1.0f),
      rgba(0.533f, 0.753f, 0.816f, 1.0f), rgba(0.263f, 0.298f, 0.369f, 1.0f)}},
    {{rgba(0.153f, 0.157f, 0.133f, 1.0f), rgba(0.243f, 0.239f, 0.196f, 1.0f),
      rgba(0.459f, 0.443f, 0.369f, 0.6f), rgba(0.682f, 0.506f, 1.0f, 1.0f),
      rgba(0.976f, 0.149f, 0.447f, 1.0f), rgba(0.973f, 0.973f, 0.949f, 1.0f),
      rgba(0.459f, 0.443f, 0.369f, 1.0f), rgba(0.976f, 0.149f, 0.447f, 1.0f),
      rgba(0.992f, 0.592f, 0.122f, 1.0f), rgba(0.651f, 0.886f, 0.18f, 1.0f),
      rgba(0.4f, 0.851f, 0.91f, 1.0f), rgba(0.243f, 0.239f, 0.196f, 1.0f)}},
    {{rgba(0.157f, 0.157f, 0.157f, 1.0f), rgba(0.235f, 0.22f, 0.212f, 1.0f),
      rgba(0.314f, 0.286f, 0.271f, 0.6f), rgba(0.271f, 0.522f, 0.533f, 1.0f),
      rgba(0.514f, 0.647f, 0.596f, 1.0f), rgba(0.922f, 0.859f, 0.698f, 1.0f),
      rgba(0.659f, 0.6f, 0.518f, 1.0f), rgba(0.984f, 0.286f, 0.204f, 1.0f),
      rgba(0.98f, 0.741f, 0.184f, 1.0f), rgba(0.722f, 0.733f, 0.149f, 1.0f),
      rgba(0.557f, 0.753f, 0.486f, 1.0f), rgba(0.314f, 0.286f, 0.271f, 1.0f)}},
};

// The slots each role's push covers, in push order; -1 ends a row.
const ImGuiCol role_slots[ThemeRoleCount][23] = {
    {ImGuiCol_WindowBg, ImGuiCol_ChildBg, ImGuiCol_TitleBg, ImGuiCol_MenuBarBg, ImGuiCol_ScrollbarBg,
     ImGuiCol_TitleBgCollapsed, ImGuiCol_TableRowBg, ImGuiCol_DockingEmptyBg, -1},
    {ImGuiCol_PopupBg, ImGuiCol_FrameBg, ImGuiCol_Header, ImGuiCol_Button, ImGuiCol_Tab,
     ImGuiCol_TableHeaderBg, ImGuiCol_TableRowBgAlt, ImGuiCol_TabDimmed, ImGuiCol_TabDimmedSelected, -1},
    {ImGuiCol_Border, ImGuiCol_BorderShadow, ImGuiCol_ScrollbarGrab, ImGuiCol_Separator,
     ImGuiCol_ResizeGrip, ImGuiCol_TableBorderStrong, ImGuiCol_TableBorderLight, ImGuiCol_TreeLines,
     ImGuiCol_TabDimmedSelectedOverline, -1},
    {ImGuiCol_CheckMark, ImGuiCol_CheckboxSelectedBg, ImGuiCol_SliderGrab, ImGuiCol_ButtonActive,
     ImGuiCol_HeaderActive, ImGuiCol_SeparatorActive, ImGuiCol_ResizeGripActive, ImGuiCol_TabSelected,
     ImGuiCol_TabSelectedOverline, ImGuiCol_SliderGrabActive, ImGuiCol_TitleBgActive,
     ImGuiCol_PlotLinesHovered, ImGuiCol_PlotHistogramHovered, ImGuiCol_TextLink,
     ImGuiCol_TextSelectedBg, ImGuiCol_NavCursor, ImGuiCol_NavWindowingHighlight,
     ImGuiCol_DockingPreview, ImGuiCol_FrameBgActive, ImGuiCol_ScrollbarGrabActive,
     ImGuiCol_PlotHistogram, ImGuiCol_HeaderHovered, -1},
    {ImGuiCol_ScrollbarGrabHovered, ImGuiCol_ButtonHovered, ImGuiCol_SeparatorHovered,
     ImGuiCol_ResizeGripHovered, ImGuiCol_TabHovered, ImGuiCol_PlotLines, ImGuiCol_FrameBgHovered, -1},
    {ImGuiCol_Text, ImGuiCol_InputTextCursor, -1},
    {ImGuiCol_TextDisabled, -1},
    {-1},
    {ImGuiCol_DragDropTarget, ImGuiCol_DragDropTargetBg, ImGuiCol_UnsavedMarker, -1},
    {-1},
    {-1},
    {ImGuiCol_NavWindowingDimBg, ImGuiCol_ModalWindowDimBg, -1},
};

// [SECTION] Generating

// NaN (an amount of "nan" is a number to strtof) lands on 0 too: a colour
// channel never leaves [0, 1].
float unit(float v)
{
    // The test is negated because any comparison with NaN is false; written as `v <= 0.0f` it
    // would let NaN through to the next line, which would return it.
    if (!(v > 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// The colour with d added to r, g and b, each kept in [0, 1].
ImVec4 plus(const ImVec4& c, float d)
{
    // Alpha passes through unchanged. The dark preset's primary has blue 0.98, so adding 0.15
    // gives 1.13, which is cut to 1.
    return ImVec4(unit(c.x + d), unit(c.y + d), unit(c.z + d), c.w);
}

// Linear in all four channels, alpha included, and without a clamp: the result stays between a and
// b only while t is in [0, 1], as it is in the calls below.
ImVec4 mix(const ImVec4& a, const ImVec4& b, float t)
{
    return ImVec4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
}

// Replaces the alpha rather than scaling it: a border of alpha 0.5 given 0.08 ends at 0.08, not
// 0.04.
ImVec4 with_alpha(const ImVec4& c, float a)
{
    return ImVec4(c.x, c.y, c.z, a);
}

// [SECTION] Switching

// The tween's id: "zmTE" read as a number from its first byte.
constexpr ImGuiID transition_id = 0x7A6D5445u;

// The one blend that can run. Both ends are full copies, so each frame is computed from fixed
// endpoints and not from the previous frame's result, and rounding does not build up.
struct Transition {
    ImGuiStyle source;
    ImGuiStyle target;
    float milliseconds = 0.0f;
    bool active = false;
    // Set by start_transition and cleared by the first update after it, which resets the tween
    // there.
    bool restart = false;
};

Transition& transition()
{
    static Transition t;
    return t;
}

// Blends from where the style stands now (mid-blend included) to `target`.
void start_transition(const ImGuiStyle& source, const ImGuiStyle& target, float milliseconds)
{
    // A start during a running blend overwrites it; there is no queue.
    Transition& tr = transition();
    tr.source = source;
    // The copy has to be taken here: both callers pass the live style as `target` and put the old
    // style back into it right after this call.
    tr.target = target;
    tr.milliseconds = milliseconds;
    // Without this a blend that replaces a running one would carry on from the old tween's
    // progress instead of from its beginning.
    tr.restart = true;
    tr.active = true;
}

// At t = 1 rounding can leave the result slightly off b, one reason why the last update copies the
// target instead of blending to it.
float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

ImVec2 lerp(const ImVec2& a, const ImVec2& b, float t)
{
    return ImVec2(lerp(a.x, b.x, t), lerp(a.y, b.y, t));
}

// Only the fields named here move gradually. Any other field of `out` keeps its value during the
// blend and takes the target's in one step when the update copies the whole target. A size added
// to the blend needs its own line here.
void blend(ImGuiStyle& out, const ImGuiStyle& a, const ImGuiStyle& b, float t)
{
    for (int i = 0; i < ImGuiCol_COUNT; ++i) out.Colors[i] = MixColors(a.Colors[i], b.Colors[i], ColorMixOklab, t);
    out.WindowPadding = lerp(a.WindowPadding, b.WindowPadding, t);
    out.WindowRounding = lerp(a.WindowRounding, b.WindowRounding, t);
    out.WindowBorderSize = lerp(a.WindowBorderSize, b.WindowBorderSize, t);
    out.ChildRounding = lerp(a.ChildRounding, b.ChildRounding, t);
    out.ChildBorderSize = lerp(a.ChildBorderSize, b.ChildBorderSize, t);
    out.PopupRounding = lerp(a.PopupRounding, b.PopupRounding, t);
    out.PopupBorderSize = lerp(a.PopupBorderSize, b.PopupBorderSize, t);
    out.FramePadding = lerp(a.FramePadding, b.FramePadding, t);
    out.FrameRounding = lerp(a.FrameRounding, b.FrameRounding, t);
    out.FrameBorderSize = lerp(a.FrameBorderSize, b.FrameBorderSize, t);
    out.ItemSpacing = lerp(a.ItemSpacing, b.ItemSpacing, t);
    out.ItemInnerSpacing = lerp(a.ItemInnerSpacing, b.ItemInnerSpacing, t);
    out.ScrollbarRounding = lerp(a.ScrollbarRounding, b.ScrollbarRounding, t);
    out.GrabRounding = lerp(a.GrabRounding, b.GrabRounding, t);
    out.TabRounding = lerp(a.TabRounding, b.TabRounding, t);
}

// Folds A to Z by hand, so the locale has no say and other bytes must match exactly. Neither
// pointer may be null.
bool same_name_ignoring_case(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        // Comparing before testing for the end also handles unequal lengths: "nord" against
        // "nordic" meets 0 against 'i' and returns false before either string is read past its
        // terminator.
        if (x != y) return false;
        if (!x) return true;
    }
}

// [SECTION] Scoped colours

// Counts of colours per push. A push past the last record is refused and
// counted apart, so that its pop (always before the pops of the records
// under it) pops nothing.
struct PushStack {
    // Each entry is the number of ImGui colours to pop for that push, and may be 0. Seed pushes
    // and role pushes share these records, so their pops must come in the reverse order of the
    // pushes, across both kinds.
    int counts[32] = {};
    int depth = 0;
    int refused = 0;
};

PushStack& push_stack()
{
    static PushStack s;
    return s;
}

// Not a pure query: when the stack is full it also counts a refusal, which a later pop will use
// up. Call it once per push attempt, and give up the push when it returns true.
bool push_stack_full()
{
    PushStack& s = push_stack();
    if (s.depth < int(sizeof s.counts / sizeof s.counts[0])) return false;
    ++s.refused;
    return true;
}

// Does no bounds check of its own; the caller must have had false from push_stack_full first.
int push_record(int count)
{
    PushStack& s = push_stack();
    s.counts[s.depth++] = count;
    return s.depth;
}

void pop_record()
{
    PushStack& s = push_stack();
    // Refused pushes are the innermost, so they are undone first. After 33 pushes depth is 32 and
    // refused is 1: the first pop only lowers refused to 0, the second takes record 31 and its
    // colours.
    if (s.refused > 0) {
        --s.refused;
        return;
    }
    // A pop with no matching push is ignored, which keeps the index below from going negative.
    if (s.depth == 0) return;
    ImGui::PopStyleColor(s.counts[--s.depth]);
}

// [SECTION] Watched style file

WatchedFile& style_watch()
{
    static WatchedFile w;
    return w;
}

} // namespace

// Every slot must be assigned here: ApplyThemeSeed writes straight into the live colours, where a
// missed slot would keep the previous theme's colour. The error, success and info roles are not
// read.
void GenerateThemeColors(const ThemeSeed& seed, ImVec4* c)
{
    const ImVec4* r = seed.Colors;
    // These are references into the seed, so `c` must not overlap it; otherwise an early write
    // would alter the inputs of later ones.
    const ImVec4 &bg = r[ThemeRoleBackground], &surface = r[ThemeRoleSurface], &border = r[ThemeRoleBorder],
                 &primary = r[ThemeRolePrimary], &secondary = r[ThemeRoleSecondary], &text = r[ThemeRoleText],
                 &dim = r[ThemeRoleTextDim], &warning = r[ThemeRoleWarning], &overlay = r[ThemeRoleOverlay];
    // Base for three tab slots. In the dark preset 0.06 and 0.14 give 0.10, from which TabDimmed
    // becomes 0.02 and TabDimmedSelected 0.06.
    const ImVec4 tab = mix(bg, surface, 0.5f);
    c[ImGuiCol_Text] = text;
    c[ImGuiCol_TextDisabled] = dim;
    c[ImGuiCol_WindowBg] = bg;
    c[ImGuiCol_ChildBg] = plus(surface, -0.04f);
    c[ImGuiCol_PopupBg] = plus(surface, 0.04f);
    c[ImGuiCol_Border] = border;
    c[ImGuiCol_BorderShadow] = with_alpha(border, 0.08f);
    c[ImGuiCol_FrameBg] = mix(bg, surface, 0.6f);
    c[ImGuiCol_FrameBgHovered] = mix(surface, secondary, 0.3f);
    c[ImGuiCol_FrameBgActive] = mix(surface, primary, 0.4f);
    // On dark themes this often hits the clamp: the dark preset's 0.06 - 0.15 becomes 0, while the
    // light one's 0.94 becomes 0.79.
    c[ImGuiCol_TitleBg] = plus(bg, -0.15f);
    c[ImGuiCol_TitleBgActive] = mix(bg, primary, 0.25f);
    c[ImGuiCol_TitleBgCollapsed] = with_alpha(bg, 0.75f);
    c[ImGuiCol_MenuBarBg] = plus(bg, -0.15f);
    c[ImGuiCol_ScrollbarBg] = bg;
    c[ImGuiCol_ScrollbarGrab] = border;
    c[ImGuiCol_ScrollbarGrabHovered] = secondary;
    c[ImGuiCol_ScrollbarGrabActive] = primary;
    c[ImGuiCol_CheckMark] = primary;
    c[ImGuiCol_CheckboxSelectedBg] = primary;
    c[ImGuiCol_SliderGrab] = primary;
    c[ImGuiCol_SliderGrabActive] = plus(primary, 0.15f);
    c[ImGuiCol_Button] = mix(surface, primary, 0.35f);
    // The mix covers alpha too: the dark preset's secondary has alpha 0.67, so against an opaque
    // surface this slot ends at 0.835.
    c[ImGuiCol_ButtonHovered] = mix(surface, secondary, 0.5f);
    c[ImGuiCol_ButtonActive] = primary;
    c[ImGuiCol_Header] = mix(surface, primary, 0.2f);
    c[ImGuiCol_HeaderHovered] = mix(surface, secondary, 0.35f);
    c[ImGuiCol_HeaderActive] = mix(surface, primary, 0.45f);
    c[ImGuiCol_Separator] = border;
    c[ImGuiCol_SeparatorHovered] = secondary;
    c[ImGuiCol_SeparatorActive] = primary;
    c[ImGuiCol_ResizeGrip] = with_alpha(border, 0.2f);
    c[ImGuiCol_ResizeGripHovered] = secondary;
    c[ImGuiCol_ResizeGripActive] = primary;
    c[ImGuiCol_InputTextCursor] = text;
    c[ImGuiCol_TabHovered] = secondary;
    c[ImGuiCol_Tab] = tab;
    c[ImGuiCol_TabSelected] = primary;
    c[ImGuiCol_TabSelectedOverline] = plus(primary, 0.1f);
    c[ImGuiCol_TabDimmed] = plus(tab, -0.08f);
    c[ImGuiCol_TabDimmedSelected] = plus(tab, -0.04f);
    c[ImGuiCol_TabDimmedSelectedOverline] = with_alpha(border, 0.6f);
    c[ImGuiCol_PlotLines] = secondary;
    c[ImGuiCol_PlotLinesHovered] = primary;
    c[ImGuiCol_PlotHistogram] = mix(primary, secondary, 0.5f);
    c[ImGuiCol_PlotHistogramHovered] = primary;
    c[ImGuiCol_TableHeaderBg] = plus(surface, -0.1f);
    c[ImGuiCol_TableBorderStrong] = border;
    c[ImGuiCol_TableBorderLight] = with_alpha(border, 0.5f);
    // Fully transparent, so ordinary rows show what lies behind them and only the alternate rows
    // get a faint tint.
    c[ImGuiCol_TableRowBg] = with_alpha(bg, 0.0f);
    c[ImGuiCol_TableRowBgAlt] = with_alpha(surface, 0.15f);
    c[ImGuiCol_TextLink] = plus(primary, 0.08f);
    c[ImGuiCol_TextSelectedBg] = with_alpha(primary, 0.35f);
    c[ImGuiCol_TreeLines] = border;
    c[ImGuiCol_DragDropTarget] = warning;
    c[ImGuiCol_DragDropTargetBg] = with_alpha(warning, 0.15f);
    c[ImGuiCol_UnsavedMarker] = warning;
    c[ImGuiCol_NavCursor] = primary;
    c[ImGuiCol_NavWindowingHighlight] = with_alpha(primary, 0.7f);
    // The overlay's own alpha is dropped in both dim slots; the dracula seed's 0.6 has no effect
    // here.
    c[ImGuiCol_NavWindowingDimBg] = with_alpha(overlay, 0.2f);
    c[ImGuiCol_ModalWindowDimBg] = with_alpha(overlay, 0.35f);
    c[ImGuiCol_DockingPreview] = with_alpha(primary, 0.7f);
    c[ImGuiCol_DockingEmptyBg] = bg;
}

// Changes colours only, no sizes. While a blend runs, its next update writes all colours again
// from its own endpoints and so replaces these.
void ApplyThemeSeed(const ThemeSeed& seed)
{
    GenerateThemeColors(seed, ImGui::GetStyle().Colors);
}

// Reads the live colours, so the result includes colours pushed for a scope and the in-between
// colours of a running blend.
ThemeSeed ThemeSeedFromStyle()
{
    const ImVec4* c = ImGui::GetStyle().Colors;
    ThemeSeed s;
    s.Colors[ThemeRoleBackground] = c[ImGuiCol_WindowBg];
    s.Colors[ThemeRoleSurface] = c[ImGuiCol_PopupBg];
    s.Colors[ThemeRoleBorder] = c[ImGuiCol_Border];
    s.Colors[ThemeRolePrimary] = c[ImGuiCol_ButtonActive];
    s.Colors[ThemeRoleSecondary] = c[ImGuiCol_ButtonHovered];
    s.Colors[ThemeRoleText] = c[ImGuiCol_Text];
    s.Colors[ThemeRoleTextDim] = c[ImGuiCol_TextDisabled];
    // The four fixed roles carry the same values as the dark preset's seed.
    s.Colors[ThemeRoleError] = rgba(0.9f, 0.2f, 0.2f, 1.0f);
    s.Colors[ThemeRoleWarning] = c[ImGuiCol_DragDropTarget];
    s.Colors[ThemeRoleSuccess] = rgba(0.2f, 0.8f, 0.4f, 1.0f);
    s.Colors[ThemeRoleInfo] = rgba(0.3f, 0.8f, 0.9f, 1.0f);
    s.Colors[ThemeRoleOverlay] = rgba(0.0f, 0.0f, 0.0f, 1.0f);
    return s;
}

ThemeSeed GetThemePresetSeed(ThemePreset preset)
{
    // The range test also guards the index into the seven-row table.
    return preset >= 1 && preset <= 6 ? preset_seeds[preset] : preset_seeds[0];
}

void TransitionToThemeSeed(const ThemeSeed& seed, float milliseconds)
{
    ImGuiStyle& style = ImGui::GetStyle();
    // Written as a negation so that a NaN duration also takes the immediate path.
    if (!(milliseconds > 0.0f)) {
        ApplyThemeSeed(seed);
        // Without this a running blend would overwrite the new colours on its next update.
        transition().active = false;
        return;
    }
    // Must be a copy, not a reference: the live style serves as scratch space. The seed is applied
    // to it, the result is captured as the target, and the copy then restores it, so nothing
    // visible changes during the call.
    const ImGuiStyle source = style;
    ApplyThemeSeed(seed);
    start_transition(source, style, milliseconds);
    style = source;
}

void ApplyThemePreset(ThemePreset preset, float milliseconds)
{
    TransitionToThemeSeed(GetThemePresetSeed(preset), milliseconds);
}

void ApplyThemePresetByName(const char* name, float milliseconds)
{
    if (!name) return;
    // Stops at 6, so the "unknown" that GetStylePresetName returns for other numbers is never
    // compared with the name.
    for (ThemePreset p = 0; p < 7; ++p)
        if (same_name_ignoring_case(name, GetStylePresetName(p))) {
            ApplyThemePreset(p, milliseconds);
            return;
        }
}

void UpdateThemeTransition()
{
    Transition& tr = transition();
    if (!tr.active) return;
    TweenSpec spec;
    // Milliseconds to seconds: 250 becomes 0.25.
    spec.duration = tr.milliseconds / 1000.0f;
    spec.easing = EasingCubicInOut;
    float t;
    // The first update after a start clears the tween and asks it for false; later updates ask for
    // true, and that change is what drives t upwards.
    if (tr.restart) {
        ResetTween(transition_id);
        t = TweenBool(transition_id, false, spec);
        tr.restart = false;
    } else {
        t = TweenBool(transition_id, true, spec);
    }
    ImGuiStyle& style = ImGui::GetStyle();
    if (t >= 0.9999f) {
        // Copies the whole style, which gives the exact target values and brings in the fields
        // that blend leaves alone.
        style = tr.target;
        tr.active = false;
        ResetTween(transition_id);
        return;
    }
    blend(style, tr.source, tr.target, t);
}

bool IsThemeTransitionActive()
{
    return transition().active;
}

int PushThemeSeed(const ThemeSeed& seed)
{
    // Checked before any colour is pushed, so a refused push leaves ImGui's colour stack
    // untouched.
    if (push_stack_full()) return -1;
    ImVec4 colours[ImGuiCol_COUNT];
    GenerateThemeColors(seed, colours);
    for (int i = 0; i < ImGuiCol_COUNT; ++i) ImGui::PushStyleColor(i, colours[i]);
    return push_record(ImGuiCol_COUNT);
}

void PopThemeSeed()
{
    pop_record();
}

int PushThemeRoleColor(ThemeRole role, ImVec4 colour)
{
    if (push_stack_full()) return -1;
    int pushed = 0;
    // The range is tested before the row is indexed. An empty row skips the work but still reaches
    // push_record with 0, so its pop has a record to take.
    if (role >= 0 && role < ThemeRoleCount && role_slots[role][0] >= 0) {
        // Built from the live style, so a nested push starts from the colours of the scopes around
        // it.
        ThemeSeed seed = ThemeSeedFromStyle();
        seed.Colors[role] = colour;
        ImVec4 colours[ImGuiCol_COUNT];
        GenerateThemeColors(seed, colours);
        // Pushes the role's own row only. Primary also feeds Button at 35 percent, but Button sits
        // in the surface row, so pushing primary leaves it as it was. A text push covers two slots
        // and records 2.
        for (const ImGuiCol* slot = role_slots[role]; *slot >= 0; ++slot, ++pushed)
            ImGui::PushStyleColor(*slot, colours[*slot]);
    }
    return push_record(pushed);
}

// `count` is a number of pushes, not of colours: 2 undoes two PushThemeRoleColor calls however
// many slots each covered. Zero or less does nothing.
void PopThemeRoleColor(int count)
{
    for (int i = 0; i < count; ++i) pop_record();
}

// The result tells only whether a path was given, not whether the file exists or can be read.
bool WatchStyleFile(const char* path)
{
    style_watch().Watch(path);
    return path != nullptr;
}

void PollStyleFile(float milliseconds)
{
    WatchedFile& watch = style_watch();
    if (!watch.Changed()) return;
    ImGuiStyle& style = ImGui::GetStyle();
    // Taken before the load, which changes the live style in place.
    const ImGuiStyle before = style;
    // The load stands first so that it runs whatever the duration; only a successful load with a
    // time above 0 goes on to blend.
    if (!LoadStyleFromFile(watch.Path.c_str()) || !(milliseconds > 0.0f)) return;
    start_transition(before, style, milliseconds);
    // Puts the old look back after the loaded one was captured as the target, as
    // TransitionToThemeSeed does. Here the sizes can differ too, which is where the size lines in
    // blend matter.
    style = before;
}

} // namespace TlnGui
