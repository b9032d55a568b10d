// The icon widgets in real GUI frames with the mouse injected: what they
// draw into the window's list frame after frame, what they return and what
// the motion engine keeps for them.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <vector>

#include "gui/draw/icons/icons.h"
#include "gui/draw/icons/widgets.h"
#include "gui/motion.h"
#include "gui/tests/glyph_reader.h"
#include "gui/tests/gui_frame_fixture.h"

namespace {

constexpr int check_icon = 112, ready_icon = 106;
const ImU32 red = IM_COL32(255, 0, 0, 255);

struct Extent {
    float min_x = 1e30f, min_y = 1e30f, max_x = -1e30f, max_y = -1e30f;
    float width() const { return max_x - min_x; }
    float height() const { return max_y - min_y; }
    ImVec2 centre() const { return ImVec2((min_x + max_x) * 0.5f, (min_y + max_y) * 0.5f); }
};

Extent extent(const std::vector<ImDrawVert>& v)
{
    Extent e;
    for (const ImDrawVert& d : v) {
        e.min_x = std::fmin(e.min_x, d.pos.x);
        e.min_y = std::fmin(e.min_y, d.pos.y);
        e.max_x = std::fmax(e.max_x, d.pos.x);
        e.max_y = std::fmax(e.max_y, d.pos.y);
    }
    return e;
}

class IconWidgets : public guitest::GuiFrame {
protected:
    void mouse(ImVec2 at, bool down)
    {
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        ImGui::GetIO().AddMouseButtonEvent(0, down);
    }
    // The icon's own vertices: drawn in the text colour (the background is not).
    static std::vector<ImDrawVert> icon_of(const guitest::Drawn& d) { return d.of(ImGuiCol_Text); }
    static std::vector<ImDrawVert> background_of(const guitest::Drawn& d, ImGuiCol which)
    {
        std::vector<ImDrawVert> out;
        const ImU32 c = ImGui::GetColorU32(which) & ~IM_COL32_A_MASK;
        for (const ImDrawVert& v : d.v)
            if ((v.col & ~IM_COL32_A_MASK) == c && (v.col >> IM_COL32_A_SHIFT) > 0) out.push_back(v);
        return out;
    }
};

TEST_F(IconWidgets, IconButtonShrinksWhileHeldLightsUpAndClicksOnRelease)
{
    // Size 40 with the default frame padding of 3: a 46-pixel square at the cursor.
    bool pressed = false;
    auto button = [&] {
        guitest::bake_glyphs(ImGui::GetFontSize()); // before the tooltip's text is drawn
        pressed = TlnGui::IconButton("ok", check_icon, "Confirm", 40.0f);
    };
    const guitest::Drawn rest = over(2, button);
    const Extent at_rest = extent(icon_of(rest));
    ASSERT_GT(at_rest.width(), 20.0f);
    EXPECT_TRUE(background_of(rest, ImGuiCol_ButtonHovered).empty());
    EXPECT_TRUE(background_of(rest, ImGuiCol_ButtonActive).empty());
    const ImVec2 centre(origin.x + 23.0f, origin.y + 23.0f);

    mouse(centre, false);
    const guitest::Drawn hovered = over(30, button);
    EXPECT_FALSE(pressed);
    EXPECT_FALSE(background_of(hovered, ImGuiCol_ButtonHovered).empty());
    EXPECT_EQ(extent(icon_of(hovered)).width(), at_rest.width());
    EXPECT_EQ(guitest::tooltip_text(), "Confirm");

    // Held: toward 86 % over 0.09 s, the icon staying centred.
    struct Step {
        int frames;
        float lo, hi; // the width's share of the resting width
    } steps[] = {{1, 0.86f, 1.0f}, {3, 0.86f, 0.99f}, {20, 0.855f, 0.875f}};
    // The light turns to the held colour over the press duration (0.05 s).
    mouse(centre, true);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frames);
        const guitest::Drawn held = over(s.frames, button);
        EXPECT_FALSE(pressed);
        const Extent e = extent(icon_of(held));
        EXPECT_GE(e.width() / at_rest.width(), s.lo);
        EXPECT_LE(e.width() / at_rest.width(), s.hi);
        EXPECT_NEAR(e.centre().x, at_rest.centre().x, 0.75f);
        if (s.frames >= 10) {
            EXPECT_FALSE(background_of(held, ImGuiCol_ButtonActive).empty());
        }
        EXPECT_GT(held.v.size(), icon_of(held).size());
    }
    mouse(centre, false);
    frame(button);
    EXPECT_TRUE(pressed);
    const guitest::Drawn released = over(20, button);
    EXPECT_FALSE(pressed);
    EXPECT_NEAR(extent(icon_of(released)).width(), at_rest.width(), 0.01f);

    // Released away from the button: no click.
    mouse(centre, true);
    over(3, button);
    mouse(ImVec2(centre.x + 200.0f, centre.y), true);
    frame(button);
    mouse(ImVec2(centre.x + 200.0f, centre.y), false);
    frame(button);
    EXPECT_FALSE(pressed);
    // Away, the light fades out again.
    const guitest::Drawn away = over(30, button);
    EXPECT_TRUE(background_of(away, ImGuiCol_ButtonHovered).empty());
    EXPECT_TRUE(background_of(away, ImGuiCol_ButtonActive).empty());
}

TEST_F(IconWidgets, ToggleFlipsItsValueAndTweensTheGlyph)
{
    // Kind 2, plus to minus: the upright bar fades with the state, alpha 1 - state.
    bool value = false;
    bool pressed = false;
    ImVec2 centre;
    auto toggle = [&] {
        pressed = TlnGui::GlyphToggleButton("plus", 2, &value, 48.0f);
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        centre = ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    };
    auto state_of = [&](const guitest::Drawn& d) {
        int alpha = 0;
        for (const ImDrawVert& v : icon_of(d))
            if (std::fabs(v.pos.x - centre.x) < 1.5f && std::fabs(v.pos.y - centre.y) > 4.0f)
                alpha = std::max(alpha, int(v.col >> IM_COL32_A_SHIFT));
        return 1.0f - float(alpha) / 255.0f;
    };
    EXPECT_EQ(state_of(over(2, toggle)), 0.0f);
    mouse(centre, true);
    frame(toggle);
    mouse(centre, false);
    frame(toggle);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(value);
    // 0.26 s eased in and out: about half way after 0.13 s, rising all along, done by 0.27 s.
    float last = 0.0f;
    std::vector<float> states;
    for (int i = 0; i < 30; ++i) {
        const float s = state_of(over(1, toggle));
        EXPECT_GE(s, last - 1e-6f) << i;
        last = s;
        states.push_back(s);
    }
    EXPECT_GT(states[3], 0.0f);
    EXPECT_NEAR(states[12], 0.5f, 0.12f);
    EXPECT_EQ(states[28], 1.0f);
    // A null value toggles nothing but the button still clicks.
    bool clicked = false;
    mouse(ImVec2(centre.x, centre.y + 80.0f), false);
    auto loose = [&] { clicked = TlnGui::GlyphToggleButton("loose", 0, nullptr, 48.0f); };
    over(2, [&] { toggle(); loose(); });
    const ImVec2 below(centre.x, centre.y + ImGui::GetStyle().ItemSpacing.y + 54.0f);
    mouse(below, true);
    frame([&] { toggle(); loose(); });
    mouse(below, false);
    frame([&] { toggle(); loose(); });
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(value);
}

TEST_F(IconWidgets, PopKicksOnceForEachRisingTrigger)
{
    bool trigger = false;
    ImGuiID item = 0;
    auto icon = [&] {
        item = ImGui::GetID("pop");
        TlnGui::AnimatedIcon("pop", check_icon, TlnGui::IconAnimationPop, red, trigger, 40.0f);
    };
    const float rest = extent(over(3, icon).of(red)).width();
    EXPECT_EQ(TlnGui::GetTweenVelocity(item).x, 0.0f);
    // Each row: the trigger for a run of frames, whether the first frame kicks.
    struct Run {
        bool trigger;
        int frames;
        bool kicks;
    } runs[] = {{true, 200, true}, {true, 200, false}, {false, 5, false}, {true, 200, true}};
    for (const Run& r : runs) {
        SCOPED_TRACE(testing::Message() << r.trigger << " for " << r.frames);
        trigger = r.trigger;
        frame(icon);
        EXPECT_EQ(TlnGui::GetTweenVelocity(item).x, r.kicks ? 7.0f : 0.0f);
        float widest = 0.0f;
        for (int i = 1; i < r.frames; ++i) {
            widest = std::max(widest, extent(over(1, icon).of(red)).width());
            EXPECT_LT(TlnGui::GetTweenVelocity(item).x, 7.0f);
        }
        if (r.kicks)
            EXPECT_GT(widest, rest * 1.1f);
        else
            EXPECT_NEAR(widest, rest, 0.01f);
        EXPECT_NEAR(extent(over(1, icon).of(red)).width(), rest, 0.01f);
    }
}

TEST_F(IconWidgets, DrawOnRestartsOnEachRisingTriggerAndEndsWhole)
{
    bool trigger = false;
    auto icon = [&] { TlnGui::AnimatedIcon("draw", check_icon, TlnGui::IconAnimationDrawOn, red, trigger, 48.0f); };
    const float whole = extent(over(1, [] { TlnGui::Icon(check_icon, red, 48.0f); }).of(red)).width();
    // The check draws on from its left end: its width tells how far it got.
    const float first = extent(over(1, icon).of(red)).width();
    EXPECT_LT(first, whole * 0.2f);
    const float part = extent(over(35, icon).of(red)).width();
    EXPECT_GT(part, whole * 0.3f);
    EXPECT_LT(part, whole * 0.9f);
    EXPECT_NEAR(extent(over(40, icon).of(red)).width(), whole, 0.01f);
    // Held true, it draws on once; dropped and raised again, once more.
    trigger = true;
    EXPECT_LT(extent(over(1, icon).of(red)).width(), whole * 0.2f);
    EXPECT_NEAR(extent(over(80, icon).of(red)).width(), whole, 0.01f);
    trigger = false;
    over(2, icon);
    trigger = true;
    EXPECT_LT(extent(over(1, icon).of(red)).width(), whole * 0.2f);
    // With motion off the icon is whole at once.
    TlnGui::GetMotionSettings()->duration_scale = 0.0f;
    trigger = false;
    over(1, icon);
    trigger = true;
    EXPECT_NEAR(extent(over(1, icon).of(red)).width(), whole, 0.01f);
}

TEST_F(IconWidgets, EffectsMoveTheIconByTheAnimationClock)
{
    // Each effect seen at a clock time where its motion peaks, against the
    // same icon drawn still at the same place, size 50 (turned by `turned`
    // radians when that is not 0).
    struct Case {
        const char* what;
        int icon;
        int effect;
        bool trigger;
        bool motion_off;
        float clock;       // seconds
        float width_ratio; // of the drawn extent to the still one
        float dx, dy;      // of the extent's centre, pixels
        int max_alpha;
        float turned = 0.0f;
    } cases[] = {
        {"none", ready_icon, TlnGui::IconAnimationNone, false, false, 0.3f, 1.0f, 0.0f, 0.0f, 255},
        {"an unknown effect", ready_icon, 9, true, false, 0.3f, 1.0f, 0.0f, 0.0f, 255},
        {"spin at a quarter of 1.1 s", check_icon, TlnGui::IconAnimationSpin, false, false, 0.275f, 1.0f, 0.0f, 0.0f, 255,
         1.5707963f},
        {"spin keeps turning with motion off", check_icon, TlnGui::IconAnimationSpin, false, true, 0.275f, 1.0f, 0.0f,
         0.0f, 255, 1.5707963f},
        {"wiggle at a quarter of 0.9 s", check_icon, TlnGui::IconAnimationWiggle, false, false, 0.225f, 1.0f, 0.0f, 0.0f,
         255, 0.16f},
        {"pulse at a quarter of 1.4 s", ready_icon, TlnGui::IconAnimationPulse, false, false, 0.35f, 1.088f, 0.0f, 0.0f, 255},
        {"pulse frozen", ready_icon, TlnGui::IconAnimationPulse, false, true, 0.35f, 1.0f, 0.0f, 0.0f, 255},
        {"hop at a fifth of 1.5 s", ready_icon, TlnGui::IconAnimationHop, false, false, 0.3f, 1.0f, 0.0f, -8.0f, 255},
        {"hop past its jump", ready_icon, TlnGui::IconAnimationHop, false, false, 0.9f, 1.0f, 0.0f, 0.0f, 255},
        {"hop frozen", ready_icon, TlnGui::IconAnimationHop, false, true, 0.3f, 1.0f, 0.0f, 0.0f, 255},
        {"breathe at half of 1.2 s", ready_icon, TlnGui::IconAnimationBreathe, false, false, 0.6f, 1.0f, 0.0f, 0.0f, 89},
        {"breathe frozen", ready_icon, TlnGui::IconAnimationBreathe, false, true, 0.6f, 1.0f, 0.0f, 0.0f, 255},
        {"wiggle frozen", check_icon, TlnGui::IconAnimationWiggle, false, true, 0.225f, 1.0f, 0.0f, 0.0f, 255},
        // w = 0.05: turned by 0.2366 rad about a point 19 pixels above the centre.
        {"ring while triggered", ready_icon, TlnGui::IconAnimationRing, true, false, 0.05f, 1.0f, -4.45f, -0.53f, 255},
        {"ring while not triggered", ready_icon, TlnGui::IconAnimationRing, false, false, 0.05f, 1.0f, 0.0f, 0.0f, 255},
    };
    ImGui::GetIO().DeltaTime = 0.005f; // every clock time above is a whole number of frames
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TlnGui::ShutdownMotion();
        TlnGui::GetMotionSettings()->duration_scale = c.motion_off ? 0.0f : 1.0f;
        guitest::Drawn still, moved;
        frame([&] {
            still = drawn([&] {
                if (c.turned == 0.0f) {
                    TlnGui::AnimatedIcon("a", c.icon, 0, red, false, 50.0f);
                    return;
                }
                ImGui::Dummy(ImVec2(50, 50));
                TlnGui::IconStyle turned;
                turned.Color = red;
                turned.Rotation = c.turned;
                const ImVec2 lo = ImGui::GetItemRectMin();
                TlnGui::DrawIcon(ImGui::GetWindowDrawList(), c.icon, ImVec2(lo.x + 25.0f, lo.y + 25.0f), turned, 50.0f);
            });
        });
        while (TlnGui::GetAnimationTime() < double(c.clock) - 1e-4)
            frame([&] { moved = drawn([&] { TlnGui::AnimatedIcon("b", c.icon, c.effect, red, c.trigger, 50.0f); }); });
        ASSERT_NEAR(TlnGui::GetAnimationTime(), double(c.clock), 1e-3);
        const Extent a = extent(still.of(red)), b = extent(moved.of(red));
        ASSERT_GT(a.width(), 30.0f);
        EXPECT_NEAR(b.width() / a.width(), c.width_ratio, 0.003f);
        EXPECT_NEAR(b.centre().x - a.centre().x, c.dx, 0.3f);
        EXPECT_NEAR(b.centre().y - a.centre().y, c.dy, 0.3f);
        EXPECT_EQ(moved.max_alpha(), c.max_alpha);
    }
}

TEST_F(IconWidgets, IconsAndLabelButtonsPlaceTheirParts)
{
    // The plain icon: a square item of its size, the icon at its centre in the text colour.
    guitest::Drawn plain;
    ImVec2 item_min, item_max;
    frame([&] {
        plain = drawn([] { TlnGui::Icon(ready_icon, 0, 30.0f); });
        item_min = ImGui::GetItemRectMin();
        item_max = ImGui::GetItemRectMax();
    });
    EXPECT_EQ(item_max.x - item_min.x, 30.0f);
    EXPECT_EQ(item_max.y - item_min.y, 30.0f);
    const Extent e = extent(icon_of(plain));
    for (const ImDrawVert& v : plain.v)
        ASSERT_EQ(v.col & ~IM_COL32_A_MASK, ImGui::GetColorU32(ImGuiCol_Text) & ~IM_COL32_A_MASK);
    EXPECT_NEAR(e.centre().x, item_min.x + 15.0f, 0.3f);
    EXPECT_NEAR(e.centre().y, item_min.y + 15.0f, 0.3f);

    // Icon and text: the icon at the font size, the text after the inner spacing.
    const float font = ImGui::GetFontSize();
    const ImGuiStyle& style = ImGui::GetStyle();
    guitest::Drawn both;
    frame([&] {
        guitest::bake_glyphs(font);
        both = drawn([] { TlnGui::IconText(ready_icon, "%d left", 3); });
    });
    const std::vector<guitest::ReadGlyph> text = guitest::read_glyphs(both.v, font);
    EXPECT_EQ(guitest::text_of(text), "3left");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0].pos.x, origin.x + font + style.ItemInnerSpacing.x);

    // The label button: sized to fit, "##" and after hidden, clicked like a button.
    struct Case {
        const char* what;
        const char* label;
        ImVec2 size;
        const char* shown;
    } cases[] = {
        {"fitted", "Save##file", ImVec2(0, 0), "Save"},
        {"fixed", "Save", ImVec2(200, 40), "Save"},
        {"the region less 100", "Open", ImVec2(-100, 0), "Open"},
        {"an icon alone", nullptr, ImVec2(0, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float label_w = c.label ? ImGui::CalcTextSize(c.label, nullptr, true).x : 0.0f;
        const float content = font + label_w + (label_w > 0.0f ? style.ItemInnerSpacing.x : 0.0f);
        float want_w = c.size.x, want_h = c.size.y;
        if (c.size.x == 0.0f) want_w = 2.0f * style.FramePadding.x + content;
        if (c.size.x < 0.0f) want_w = 600.0f - 2.0f * style.WindowPadding.x + c.size.x;
        if (c.size.y == 0.0f) want_h = 2.0f * style.FramePadding.y + font;
        bool pressed = false;
        guitest::Drawn d;
        auto button = [&] {
            guitest::bake_glyphs(font);
            d = drawn([&] { pressed = TlnGui::IconLabelButton(ready_icon, c.label, c.size); });
            item_min = ImGui::GetItemRectMin();
            item_max = ImGui::GetItemRectMax();
        };
        mouse(ImVec2(-100, -100), false);
        frame(button);
        EXPECT_EQ(item_max.x - item_min.x, want_w);
        EXPECT_EQ(item_max.y - item_min.y, want_h);
        const std::vector<guitest::ReadGlyph> glyphs = guitest::read_glyphs(d.v, font);
        EXPECT_EQ(guitest::text_of(glyphs), c.shown);
        // The content starts at the padding, or centred in a wider button.
        const float x0 = std::floor(item_min.x + std::max(style.FramePadding.x, (want_w - content) * 0.5f));
        if (!glyphs.empty()) {
            EXPECT_EQ(glyphs[0].pos.x, x0 + font + style.ItemInnerSpacing.x);
        }
        std::vector<ImDrawVert> icon;
        for (const ImDrawVert& v : icon_of(d))
            if (v.pos.x < x0 + font + 1.0f) icon.push_back(v);
        EXPECT_NEAR(extent(icon).centre().x, x0 + font * 0.5f, 0.5f);
        EXPECT_NEAR(extent(icon).centre().y, (item_min.y + item_max.y) * 0.5f, 0.5f);
        const ImVec2 at((item_min.x + item_max.x) * 0.5f, (item_min.y + item_max.y) * 0.5f);
        mouse(at, true);
        frame(button);
        mouse(at, false);
        frame(button);
        EXPECT_TRUE(pressed);
    }
}

TEST_F(IconWidgets, NullIdsMakeNoItem)
{
    bool value = false;
    frame([&] {
        const ImVec2 before = ImGui::GetCursorScreenPos();
        EXPECT_FALSE(TlnGui::IconButton(nullptr, ready_icon, nullptr, 20.0f));
        EXPECT_FALSE(TlnGui::GlyphToggleButton(nullptr, 0, &value, 20.0f));
        TlnGui::AnimatedIcon(nullptr, ready_icon, TlnGui::IconAnimationPop, red, true, 20.0f);
        EXPECT_EQ(ImGui::GetCursorScreenPos().y, before.y);
    });
    EXPECT_FALSE(value);
}

} // namespace
