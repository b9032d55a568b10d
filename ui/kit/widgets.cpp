// Index
//   [SECTION] Style and click
//   [SECTION] Pictures and panels
//   [SECTION] Overlays and sprite buttons
//   [SECTION] Text buttons, selector, stepper
#include "ui/kit/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "gui/motion.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace tln::ui {
namespace {

// Empty until a hook is set, and clicks are then silent. The buttons and the segmented selector
// reach it through play_click once a click has been accepted.
std::function<void()> click_hook;

ImVec4 rgba(float r, float g, float b, float a = 1.0f)
{
    return ImVec4(r, g, b, a);
}

// Linear in all four channels, alpha included: 0 gives `a`, 1 gives `b`. `t` is not clamped, so
// callers keep it within 0..1.
ImVec4 mix(const ImVec4& a, const ImVec4& b, float t)
{
    return ImVec4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                  a.w + (b.w - a.w) * t);
}

ImU32 pack(const ImVec4& c)
{
    return Colour{c.x, c.y, c.z, c.w}.packed(1.0f);
}

// The kit's hover and selection tweens: CubicOut, no delay.
float warmth(ImGuiID id, bool on, float duration)
{
    TlnGui::TweenSpec spec;
    spec.duration = duration;
    spec.easing = TlnGui::EasingCubicOut;
    // The tween is remembered under `id`, so a caller must pass the same id each frame and must
    // not share it between two effects, or they would pull one value toward different targets.
    return TlnGui::TweenFloat(id, spec, on ? 1.0f : 0.0f);
}

std::string_view visible_label(std::string_view label)
{
    // Cuts at the first "##", ImGui's mark for the part of a label that only feeds the id:
    // "Play##3" shows "Play", and "##b" shows nothing.
    size_t cut = label.find("##");
    return cut == std::string_view::npos ? label : label.substr(0, cut);
}

} // namespace

// [SECTION] Style and click

void apply_style(ImGuiStyle& style)
{
    // Sizes are plain pixels, not multiplied by scale(). Fields not assigned here keep what the
    // passed style already holds.
    style.WindowPadding = ImVec2(10, 10);
    style.WindowRounding = 0;
    style.WindowBorderSize = 1;
    style.ChildRounding = 0;
    style.PopupRounding = 2;
    style.PopupBorderSize = 1;
    style.FramePadding = ImVec2(8, 5);
    style.FrameRounding = 2;
    style.FrameBorderSize = 1;
    style.ItemSpacing = ImVec2(8, 6);
    style.ItemInnerSpacing = ImVec2(6, 4);
    style.ScrollbarSize = 12;
    style.ScrollbarRounding = 2;
    style.GrabMinSize = 12;
    style.GrabRounding = 2;
    style.TabRounding = 0;
    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = rgba(0.886f, 0.890f, 0.863f);
    c[ImGuiCol_TextDisabled] = rgba(0.388f, 0.388f, 0.360f);
    c[ImGuiCol_WindowBg] = rgba(0.080f, 0.080f, 0.070f, 0.96f);
    c[ImGuiCol_ChildBg] = rgba(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = rgba(0.100f, 0.100f, 0.090f, 0.98f);
    c[ImGuiCol_Border] = rgba(0, 0, 0, 0.90f);
    c[ImGuiCol_BorderShadow] = rgba(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = rgba(0.050f, 0.050f, 0.045f, 0.95f);
    c[ImGuiCol_FrameBgHovered] = rgba(0.120f, 0.120f, 0.100f, 0.95f);
    c[ImGuiCol_FrameBgActive] = rgba(0.160f, 0.160f, 0.120f, 0.95f);
    // One colour for the three title bar states, so focusing or collapsing a window does not
    // change its bar; table headers share it.
    const ImVec4 title = rgba(0.243f, 0.243f, 0.220f, 0.95f);
    c[ImGuiCol_TitleBg] = c[ImGuiCol_TitleBgActive] = c[ImGuiCol_TitleBgCollapsed] = title;
    c[ImGuiCol_TableHeaderBg] = title;
    c[ImGuiCol_MenuBarBg] = rgba(0.118f, 0.118f, 0.110f, 0.86f);
    c[ImGuiCol_ScrollbarBg] = rgba(0.020f, 0.020f, 0.020f, 0.60f);
    c[ImGuiCol_ScrollbarGrab] = rgba(0.360f, 0.340f, 0.250f);
    c[ImGuiCol_ScrollbarGrabHovered] = rgba(0.500f, 0.460f, 0.300f);
    const ImVec4 gold = rgba(0.839f, 0.675f, 0.337f);
    c[ImGuiCol_ScrollbarGrabActive] = c[ImGuiCol_SliderGrab] = c[ImGuiCol_NavCursor] = gold;
    c[ImGuiCol_CheckMark] = rgba(0.878f, 0.867f, 0.369f);
    c[ImGuiCol_SliderGrabActive] = rgba(0.953f, 0.827f, 0.557f);
    c[ImGuiCol_Button] = rgba(0.200f, 0.190f, 0.160f);
    c[ImGuiCol_ButtonHovered] = rgba(0.330f, 0.300f, 0.200f);
    c[ImGuiCol_ButtonActive] = rgba(0.450f, 0.390f, 0.220f);
    c[ImGuiCol_Header] = c[ImGuiCol_TabSelected] = rgba(0.251f, 0.294f, 0.110f, 0.90f);
    c[ImGuiCol_HeaderHovered] = rgba(0.300f, 0.300f, 0.230f, 0.45f);
    c[ImGuiCol_HeaderActive] = rgba(0.330f, 0.380f, 0.140f);
    c[ImGuiCol_Separator] = rgba(0, 0, 0, 0.80f);
    c[ImGuiCol_TabHovered] = rgba(0.300f, 0.290f, 0.200f);
    c[ImGuiCol_Tab] = rgba(0.160f, 0.160f, 0.140f);
    c[ImGuiCol_TableBorderStrong] = rgba(0, 0, 0, 1.00f);
    c[ImGuiCol_TableBorderLight] = rgba(0.200f, 0.200f, 0.170f, 0.60f);
    c[ImGuiCol_TableRowBg] = rgba(0, 0, 0, 0);
    // White at 2.5 percent lightens whatever lies behind the row instead of replacing it, so
    // striping works on differently coloured windows.
    c[ImGuiCol_TableRowBgAlt] = rgba(1, 1, 1, 0.025f);
    c[ImGuiCol_TextSelectedBg] = rgba(0.450f, 0.390f, 0.220f, 0.60f);
    c[ImGuiCol_ModalWindowDimBg] = rgba(0, 0, 0, 0.55f);
}

void set_click_hook(std::function<void()> hook)
{
    click_hook = std::move(hook);
}

void play_click()
{
    if (click_hook) click_hook();
}

// [SECTION] Pictures and panels

void draw_backdrop(const Picture& picture, float fade)
{
    // ImGui renders this list behind its windows, so the backdrop stays at the back whichever
    // window is current when it is drawn.
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    Rect a = area();
    ImVec2 p0(a.x, a.y), p1(a.x + a.width, a.y + a.height);
    // Opaque base for the whole area: it is what shows when there is no picture, and it lies under
    // any transparent parts of one.
    list->AddRectFilled(p0, p1, 0xFF060807);
    if (picture.id) {
        float aspect = picture.width / std::max(picture.height, 1.0f);
        // Picks the size that covers the area and keeps the picture's proportions. For a 1600 x
        // 1000 area and a square picture, 1600 / 1 is not below 1000, so the size is 1600 x 1600
        // and the centred top edge lies 300 above the area.
        ImVec2 size = a.width / aspect < a.height ? ImVec2(aspect * a.height, a.height)
                                                  : ImVec2(a.width, a.width / aspect);
        ImVec2 at(a.x + (a.width - size.x) / 2.0f, a.y + (a.height - size.y) / 2.0f);
        // The covering picture can be larger than the area on one axis; the clip cuts off that
        // overhang.
        list->PushClipRect(p0, p1, true);
        list->AddImage(ImTextureRef(picture.id), at, ImVec2(at.x + size.x, at.y + size.y));
        list->PopClipRect();
    }
    if (fade > 0.0f) {
        // Capped before the conversion, because a value above 255 would lose its high bits in the
        // shift. The veil is black, so only the alpha byte is set: a fade of 0.5 gives 127.
        uint32_t alpha = static_cast<uint32_t>(std::min(fade, 1.0f) * 255.0f);
        list->AddRectFilled(p0, p1, alpha << 24);
    }
}

void draw_image(ImDrawList* list, const Sprite& sprite, uint32_t tint, float x, float y, float w,
                float h)
{
    if (!list || !sprite.texture) return;
    list->AddImage(ImTextureRef(sprite.texture), to_screen(x, y), to_screen(x + w, y + h),
                   ImVec2(sprite.u0, sprite.v0), ImVec2(sprite.u1, sprite.v1), tint);
}

void draw_image_fit(ImDrawList* list, const Picture& picture, uint32_t tint, bool crop, float x,
                    float y, float w, float h)
{
    if (!list) return;
    ImVec2 p0 = to_screen(x, y), p1 = to_screen(x + w, y + h);
    // A missing picture leaves a dark opaque rectangle in its place, so the layout keeps its
    // shape; `tint` and `crop` have no effect on it.
    if (!picture.id) {
        list->AddRectFilled(p0, p1, 0xFF0A0C0C);
        return;
    }
    // The full texture range, which stretches the picture to the rectangle unless cropping narrows
    // it below.
    ImVec2 uv0(0, 0), uv1(1, 1);
    if (crop) {
        float image_aspect = picture.width / std::max(picture.height, 1.0f);
        float rect_aspect = w / std::max(h, 1.0f);
        // The picture is too wide for the rectangle, so equal strips are cut from its left and
        // right. A 2:1 picture in a square gives k = 0.5 and shows u from 0.25 to 0.75.
        if (image_aspect > rect_aspect) {
            float k = rect_aspect / image_aspect;
            uv0.x = (1.0f - k) / 2.0f;
            uv1.x = 1.0f - (1.0f - k) / 2.0f;
        } else if (rect_aspect > image_aspect) {
            float k = image_aspect / rect_aspect;
            // The picture is too tall, so the cut is at top and bottom: a square picture in a 2:1
            // rectangle shows v from 0.25 to 0.75. Equal proportions take neither branch and keep
            // the full range.
            uv0.y = (1.0f - k) / 2.0f;
            uv1.y = 1.0f - (1.0f - k) / 2.0f;
        }
    }
    list->AddImage(ImTextureRef(picture.id), p0, p1, uv0, uv1, tint);
}

namespace {

// Without a solid body the body is one rectangle of its colour, with the
// shadow whole beneath it.
void panel(ImDrawList* list, std::string_view title, uint32_t body, const SolidBody* solid, float x,
           float y, float w, float h)
{
    if (!list) return;
    float s = scale();
    ImVec2 p0 = to_screen(x, y), p1 = to_screen(x + w, y + h);
    // The shadow is the panel's rectangle moved 4 units right and 5 down, scaled like the panel
    // itself.
    const ImVec2 shadow0(p0.x + 4 * s, p0.y + 5 * s), shadow1(p1.x + 4 * s, p1.y + 5 * s);
    constexpr uint32_t shadow = 0x5A000000;
    if (solid) {
        auto fill = [&](ImVec2 a, ImVec2 b, uint32_t colour) {
            // Drops empty or inverted rectangles, which arise below when the rim is zero, when it
            // is wider than the shadow offset, or when the panel is smaller than its rims.
            if (b.x > a.x && b.y > a.y) list->AddRectFilled(a, b, colour);
        };
        // The opaque body hides the shadow beneath it; only the bands right
        // of it and below it show, and shading the rest costs a fragment a
        // pixel.
        fill(ImVec2(p1.x, shadow0.y), shadow1, shadow);
        // Stops at the panel's right edge, because the band above already covers the corner. The
        // shadow is translucent, and an overlap would show as a darker patch.
        fill(ImVec2(shadow0.x, p1.y), ImVec2(p1.x, shadow1.y), shadow);
        // The rim is measured in pixels, unlike the shadow offset, and is not scaled here; a
        // negative width counts as none.
        const float r = std::max(solid->rim_width, 0.0f);
        // Alpha is forced to full here and for both body colours. No shadow is drawn beneath the
        // body, so a translucent colour would let the bare background through.
        const uint32_t rim = solid->rim | IM_COL32_A_MASK;
        // Top and bottom strips run the full width and own the corners; the side strips fit
        // between them.
        fill(p0, ImVec2(p1.x, p0.y + r), rim);
        fill(ImVec2(p0.x, p1.y - r), p1, rim);
        fill(ImVec2(p0.x, p0.y + r), ImVec2(p0.x + r, p1.y - r), rim);
        fill(ImVec2(p1.x - r, p0.y + r), ImVec2(p1.x, p1.y - r), rim);
        const ImVec2 in0(p0.x + r, p0.y + r), in1(p1.x - r, p1.y - r);
        // Where the interior begins to lie over the shadow. At scale 1 with a rim of 1 the
        // interior starts at (1, 1) and the shadow at (4, 5), which leaves a strip 4 high along
        // the top and one 3 wide down the left. A rim wider than the offset makes the strips
        // empty.
        const ImVec2 over0(std::max(in0.x, shadow0.x), std::max(in0.y, shadow0.y));
        const uint32_t beside = solid->beside_shadow | IM_COL32_A_MASK;
        // The top strip takes the whole interior width and the left strip starts below it, so
        // together with the last fill they tile the interior without overlap.
        fill(in0, ImVec2(in1.x, over0.y), beside);
        fill(ImVec2(in0.x, over0.y), ImVec2(over0.x, in1.y), beside);
        fill(over0, in1, solid->over_shadow | IM_COL32_A_MASK);
    } else {
        list->AddRectFilled(shadow0, shadow1, shadow);
        list->AddRectFilled(p0, p1, body);
    }
    // Both outlines go over either kind of body, a black one a pixel outside the edge and a
    // lighter one a pixel inside; these offsets do not grow with the scale.
    list->AddRect(ImVec2(p0.x - 1, p0.y - 1), ImVec2(p1.x + 1, p1.y + 1), 0xFF000000);
    list->AddRect(ImVec2(p0.x + 1, p0.y + 1), ImVec2(p1.x - 1, p1.y - 1), 0x8C384C4F);
    if (title.empty()) return;
    ImVec2 band = to_screen(x + w, y + 28);
    // The corners are given clockwise from the top left, so the first two colours form the top
    // edge and the last two the bottom, a vertical gradient.
    list->AddRectFilledMultiColor(p0, band, 0xF2383D3D, 0xF2383D3D, 0xF0181C1C, 0xF0181C1C);
    list->AddLine(ImVec2(p0.x, band.y), ImVec2(band.x, band.y), 0xFF000000);
    list->AddLine(ImVec2(p0.x, band.y + 1), ImVec2(band.x, band.y + 1), 0x5955ACD5);
    list->AddRectFilled(to_screen(x + 8, y + 9), to_screen(x + 12, y + 19), 0xFF55ACD5);
    ImFont* font = font_condensed();
    ImVec2 at = to_screen(x + 20, y + 5);
    // A string_view need not end in a NUL, so the end pointer goes along with the start in both
    // text calls.
    const char* begin = title.data();
    const char* end = begin + title.size();
    list->AddText(font, 17 * s, ImVec2(at.x + s, at.y + s), 0xBF000000, begin, end);
    list->AddText(font, 17 * s, at, 0xFF8ED2F3, begin, end);
}

} // namespace

void draw_panel(ImDrawList* list, std::string_view title, bool highlight, float x, float y, float w,
                float h)
{
    // The null body selects the branch where the whole shadow is drawn first and shows through
    // these translucent colours.
    panel(list, title, highlight ? 0xE01B2A2E : 0xDB1C1E1E, nullptr, x, y, w, h);
}

void draw_solid_panel(ImDrawList* list, std::string_view title, const SolidBody& body, float x,
                      float y, float w, float h)
{
    // The 0 stands in the colour slot that is not read once a solid body is given.
    panel(list, title, 0, &body, x, y, w, h);
}

// [SECTION] Overlays and sprite buttons

bool begin_overlay(const char* name, ImGuiWindowFlags extra, float x, float y, float w, float h)
{
    float s = scale();
    // Position and size are set again each frame, so the window follows a change of scale or
    // layout at once.
    ImGui::SetNextWindowPos(to_screen(x, y), ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(w * s, h * s), ImGuiCond_Always);
    // Begin reads these values for the window, so they are pushed before it. They are popped
    // straight after, which leaves the contents and any nested window with the normal style.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    bool visible = ImGui::Begin(name, nullptr,
                                extra | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                                    ImGuiWindowFlags_NoSavedSettings |
                                    ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar(2);
    // A window shown anew does not inherit a keyboard cursor it never had.
    if (ImGui::GetCurrentWindow()->Appearing) ImGui::GetCurrentContext()->NavCursorVisible = false;
    return visible;
}

void end_overlay()
{
    // Due after each begin_overlay, also when that returned false: ImGui wants an End for every
    // Begin of a window.
    ImGui::End();
}

bool sprite_button(const char* window, const char* sprite_name, bool enabled, int frames,
                   const char* tooltip, float x, float y, float w, float h)
{
    float s = scale();
    ImGui::SetNextWindowPos(to_screen(x, y), ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(w * s, h * s), ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // The result is not looked at: the button is submitted either way and the End below is reached
    // on every path.
    ImGui::Begin(window, nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::PopStyleVar(2);
    ImGui::BeginDisabled(!enabled);
    bool clicked = ImGui::InvisibleButton("##b", ImVec2(w * s, h * s));
    // A disabled button does not count as hovered, so it gets neither the glow nor the tooltip.
    bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) && enabled;
    bool held = ImGui::IsItemActive() && enabled;
    ImGui::EndDisabled();
    // Hashed within this button's own window, so buttons in differently named windows glow
    // independently. Leaving the button lets the value run back to 0 instead of dropping.
    float warm = warmth(ImGui::GetID("##warm"), hovered && enabled, 0.12f);

    // Frames are ordered rest, hover, held, disabled, and a shorter strip falls back. With two
    // frames, held and hover both show frame 1 and disabled shows 0; with three, held shows 2 and
    // disabled still 0.
    int n = frames;
    int frame = 0;
    if (!enabled)
        frame = n >= 4 ? 3 : 0;
    else if (held)
        frame = n >= 3 ? 2 : n - 1;
    else if (hovered)
        frame = n >= 2 ? 1 : n - 1;
    // With a count of 0 the fallbacks above give -1, which must not reach the sprite lookup.
    if (frame < 0) frame = 0;

    ImDrawList* list = ImGui::GetWindowDrawList();
    Sprite art;
    // Without sheets `art` keeps its default, and the missing texture then leads to the plain
    // plate with the sprite's name on it.
    if (SheetSet* set = sheets()) art = sprite(*set, sprite_name, frame, n);
    if (art.texture) {
        draw_image(list, art, enabled ? 0xFFFFFFFF : 0xC8969696, x, y, w, h);
    } else {
        list->AddRectFilled(to_screen(x, y), to_screen(x + w, y + h), 0xFF3E494D);
        draw_text(list, font_bold(), 0xFFDCE2E1, sprite_name ? sprite_name : "", AlignCentre, 13,
                  x + w / 2, y + h / 2 - 8, true);
    }
    if (warm > 0.01f) {
        // At full warmth 0.6 x 255 gives an alpha of 153. The colour constant below has an empty
        // alpha byte, so the value can simply be or-ed in.
        uint32_t alpha = static_cast<uint32_t>(std::min(warm * 0.6f, 1.0f) * 255.0f);
        list->AddRect(to_screen(x - 1, y - 1), to_screen(x + w + 1, y + h + 1),
                      0x0055ACD5u | alpha << 24, 2 * s, 0, 1.5f * s);
    }
    if (hovered && tooltip && *tooltip) ImGui::SetTooltip("%s", tooltip);
    ImGui::End();
    if (clicked && enabled) play_click();
    return clicked && enabled;
}

// [SECTION] Text buttons, selector, stepper

bool text_button(const char* label, int style, bool enabled, float w, float h)
{
    float s = scale();
    ImVec2 size(w * s, h * s);
    // Read before the button is submitted, since that moves the layout cursor on and the drawing
    // below needs the place where the button began.
    ImVec2 p0 = ImGui::GetCursorScreenPos();
    ImVec2 p1(p0.x + size.x, p0.y + size.y);
    ImGui::BeginDisabled(!enabled);
    // The whole label forms the id, including what follows "##", so two buttons with the same
    // visible text can live in one window.
    bool clicked = ImGui::InvisibleButton(label, size);
    bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) && enabled;
    bool held = ImGui::IsItemActive() && enabled;
    // Refers to the last submitted item, so it has to be read before another one is added.
    ImGuiID id = ImGui::GetItemID();
    ImGui::EndDisabled();
    float k = warmth(id, hovered && enabled, 0.12f);

    struct Look {
        ImVec4 top, bottom, text;
    };
    const ImVec4 light = rgba(0.886f, 0.890f, 0.863f);
    const Look looks[6] = {
        {rgba(0.24f, 0.23f, 0.19f), rgba(0.10f, 0.10f, 0.08f), light},
        {rgba(0.47f, 0.38f, 0.17f), rgba(0.24f, 0.19f, 0.08f), rgba(0.953f, 0.827f, 0.557f)},
        {rgba(0.45f, 0.13f, 0.10f), rgba(0.22f, 0.05f, 0.04f), light},
        {rgba(0, 0, 0, 0.25f), rgba(0, 0, 0, 0.45f), light},
        {rgba(0.55f, 0.12f, 0.06f), rgba(0.28f, 0.05f, 0.02f), light},
        {rgba(0.13f, 0.20f, 0.55f), rgba(0.05f, 0.08f, 0.28f), light},
    };
    // A style outside 1..5 falls back to 0, which keeps the index inside the table: both -1 and 7
    // give the first look.
    const Look& look = looks[style >= 1 && style <= 5 ? style : 0];
    // Full hover moves the top colour 35 percent of the way to gold; the bottom one stays as it
    // is.
    ImVec4 top = mix(look.top, rgba(0.62f, 0.52f, 0.28f, 1.0f), 0.35f * k);
    ImVec4 bottom = look.bottom;
    // A held button turns its gradient upside down and so looks pressed in. Swapped after the
    // hover mix, the warmed colour ends up at the bottom.
    if (held) std::swap(top, bottom);
    // Carried into the fill, both outlines, the text and its shadow, so a disabled button fades as
    // a whole.
    float a = enabled ? 1.0f : 0.45f;
    top.w *= a;
    bottom.w *= a;

    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilledMultiColor(p0, p1, pack(top), pack(top), pack(bottom), pack(bottom));
    list->AddRect(p0, p1, IM_COL32(5, 5, 5, static_cast<int>(255.0f * a)));
    // Squared, so the inner line stays faint at rest and strengthens late: 0.55 x 0.55 is about
    // 0.30 without hover and 1 at full hover. Its colour meanwhile runs to 0.839, 0.675, 0.337,
    // the gold of apply_style.
    float inner_alpha = (0.55f + 0.45f * k) * (0.55f + 0.45f * k) * a;
    list->AddRect(ImVec2(p0.x + 1, p0.y + 1), ImVec2(p1.x - 1, p1.y - 1),
                  pack(rgba(0.31f + 0.529f * k, 0.30f + 0.375f * k, 0.22f + 0.117f * k,
                            inner_alpha)));

    std::string_view text = visible_label(label ? label : "");
    if (!text.empty()) {
        ImFont* font = font_bold();
        // Follows the button's height up to 17 units and is then scaled: a height of 30 gives
        // 14.4, a height of 40 stops at 17.
        float px = std::min(0.48f * h, 17.0f) * s;
        const char* begin = text.data();
        const char* end = begin + text.size();
        // The huge width limit and the zero wrap width measure the text as one unbroken line.
        ImVec2 extent = font->CalcTextSizeA(px, 1e9f, 0.0f, begin, end);
        ImVec2 at(p0.x + (size.x - extent.x) / 2.0f, p0.y + (size.y - extent.y) / 2.0f);
        // The shadow is placed from the same point, so text and shadow sink together.
        if (held) at.y += 1.0f;
        list->AddText(font, px, ImVec2(at.x + 1, at.y + 1),
                      IM_COL32(0, 0, 0, static_cast<int>(200.0f * a)), begin, end);
        ImVec4 colour = mix(look.text, rgba(0.953f, 0.827f, 0.557f), 0.6f * k);
        colour.w = a;
        list->AddText(font, px, at, pack(colour), begin, end);
    }
    if (clicked && enabled) play_click();
    return clicked && enabled;
}

bool overlay_button(const char* window, const char* label, int style, bool enabled, float x,
                    float y, float w, float h)
{
    bool clicked = false;
    // The button is submitted only when the overlay is visible; otherwise no click can be
    // reported, yet the overlay is still closed below.
    if (begin_overlay(window, 0, x, y, w, h)) clicked = text_button(label, style, enabled, w, h);
    end_overlay();
    return clicked;
}

bool segmented(const char* id, const std::vector<std::string_view>& items, int* selected,
               float width, float height)
{
    // Scopes the ids of the cells, which use the same names in each selector. The matching PopID
    // is reached for an empty list too.
    ImGui::PushID(id);
    bool changed = false;
    if (!items.empty()) {
        float s = scale();
        // The width is shared evenly, 300 units over three items giving 100 each; the check above
        // keeps an empty list from dividing by zero.
        float cell = width / static_cast<float>(items.size());
        ImDrawList* list = ImGui::GetWindowDrawList();
        for (size_t i = 0; i < items.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            // Zero spacing puts the cells edge to edge; the first one starts at the current
            // cursor.
            if (i > 0) ImGui::SameLine(0.0f, 0.0f);
            ImVec2 p0 = ImGui::GetCursorScreenPos();
            ImVec2 p1(p0.x + cell * s, p0.y + height * s);
            bool on = selected && *selected == static_cast<int>(i);
            // A click on the chosen cell, or without a place to store the choice, changes nothing,
            // makes no sound and is not reported.
            if (ImGui::InvisibleButton("##t", ImVec2(cell * s, height * s)) && selected && !on) {
                *selected = static_cast<int>(i);
                changed = true;
                play_click();
            }
            bool hovered = ImGui::IsItemHovered();
            // Asked again because the click may just have moved the selection here, so this cell
            // starts to light up in the same frame. Cells earlier in the loop are already drawn
            // and follow in the next.
            on = selected && *selected == static_cast<int>(i);
            // Both ids include the pushed index, so each cell has a selection tween and a hover
            // tween of its own.
            float sel = warmth(ImGui::GetID("##on"), on, 0.15f);
            float hov = warmth(ImGui::GetID("##h"), hovered, 0.12f);
            list->AddRectFilled(p0, p1,
                                pack(mix(rgba(0.12f, 0.12f, 0.10f, 0.95f),
                                         rgba(0.251f, 0.294f, 0.110f, 0.90f), sel)));
            list->AddRect(p0, p1, 0xFF000000);
            if (sel > 0.01f) {
                uint32_t alpha = static_cast<uint32_t>(std::min(sel, 1.0f) * 255.0f);
                // The underline grows from the left with the tween, within 2 pixels of each side:
                // a cell 100 pixels wide has 96 to fill and shows 48 at half way.
                list->AddRectFilled(ImVec2(p0.x + 2, p1.y - 3 * s),
                                    ImVec2(p0.x + 2 + (cell * s - 4) * sel, p1.y - 1),
                                    0x005EDDDFu | alpha << 24);
            }
            ImFont* font = font_bold();
            float px = std::min(height / 2.0f, 15.0f) * s;
            std::string_view text = items[i];
            ImVec2 extent =
                font->CalcTextSizeA(px, 1e9f, 0.0f, text.data(), text.data() + text.size());
            // Hover is mixed in first and selection over it, so a fully selected cell looks the
            // same with or without the mouse on it.
            ImVec4 colour = mix(mix(rgba(0.588f, 0.588f, 0.55f), rgba(0.886f, 0.890f, 0.863f), hov),
                                rgba(0.878f, 0.867f, 0.369f), sel);
            list->AddText(font, px,
                          ImVec2(p0.x + (cell * s - extent.x) / 2, p0.y + (height * s - extent.y) / 2),
                          pack(colour), text.data(), text.data() + text.size());
            ImGui::PopID();
        }
    }
    ImGui::PopID();
    return changed;
}

bool stepper(const char* id, std::string_view text, int* index, int count, float width,
             float height)
{
    ImGui::PushID(id);
    bool changed = false;
    // With fewer than two entries, or no index to change, both arrows are disabled and report no
    // click. That also keeps a zero count away from the remainders below.
    bool can_step = count > 1 && index;
    // The count is added before the remainder so that stepping back from 0 wraps: with five
    // entries, (0 - 1 + 5) % 5 = 4.
    if (text_button("<", 3, can_step, height, height)) {
        *index = (*index - 1 + count) % count;
        changed = true;
    }
    float s = scale();
    ImGui::SameLine(0.0f, 2.0f * s);
    // What is left between two square buttons and two gaps of 2 units: a width of 200 and a height
    // of 30 leave 136.
    float box = width - 2.0f * height - 4.0f;
    ImVec2 p0 = ImGui::GetCursorScreenPos();
    ImVec2 p1(p0.x + box * s, p0.y + height * s);
    // Claims the space of the box in the layout, so the right arrow lands after it; the box itself
    // is only drawn.
    ImGui::Dummy(ImVec2(box * s, height * s));
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(p0, p1, 0xE01B2A2E);
    list->AddRect(p0, p1, 0xFF000000);
    ImFont* font = font_bold();
    float px = std::min(0.55f * height, 15.0f) * s;
    ImVec2 extent = font->CalcTextSizeA(px, 1e9f, 0.0f, text.data(), text.data() + text.size());
    // The text is the caller's and is not looked up from the index, so a step shows its new entry
    // once the caller passes the new text.
    list->AddText(font, px, ImVec2(p0.x + (box * s - extent.x) / 2, p0.y + (height * s - extent.y) / 2),
                  0xFF5EDDDF, text.data(), text.data() + text.size());
    ImGui::SameLine(0.0f, 2.0f * s);
    // Wraps forward the same way: from 4 of five entries, (4 + 1) % 5 = 0.
    if (text_button(">", 3, can_step, height, height)) {
        *index = (*index + 1) % count;
        changed = true;
    }
    ImGui::PopID();
    return changed;
}

bool checkbox(const char* label, bool* value)
{
    // Drawn and handled by ImGui alone, so a toggle does not go through play_click as the buttons
    // above do.
    return ImGui::Checkbox(label, value);
}

} // namespace tln::ui
