// Classic modals and their controls on a real GUI frame, the fixture's
// sheets on the device, the mouse and Escape given through the GUI's input
// events: the modal's look by its rectangle, closing by its button and by
// Escape (not while a field is edited, not after the guard), kit buttons by
// frame count, headings, panels, radio buttons and check boxes; a picture
// of a dialog over the fixture page ("ui_classic_modal.png"); and the same
// picture of a dialog with a window over or under it whether the shades
// fold into what lies beneath them or not.
#include "ui/kit/classic/modals.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gui/notifications.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/shades.h"
#include "ui/kit/tests/classic_rig.h"

namespace {

using uitest::UvVertex;

class ClassicModals : public uitest::ClassicInput {
protected:
    bool open = true;
    bool shown = false;
    std::vector<ImVec4> clips; // the modal's clip rectangles

    // One frame of the page window with the modal "Options" at
    // (262, 184)-(762, 584) over it while `open` is set, as its callers
    // draw it; what the modal's list holds.
    std::vector<UvVertex> modal_frame(const Mouse& mouse, bool escape,
                                      const std::function<void()>& content = {},
                                      const std::function<void()>& before = {})
    {
        ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, escape);
        std::vector<UvVertex> out;
        frame(mouse, [&] {
            if (before) before();
            shown = false;
            if (!open) return;
            shown = tln::ui::begin_classic_modal("Options", "OPTIONS", &open, 262, 184, 762, 584);
            if (!shown) return;
            if (content) content();
            const ImDrawList* list = ImGui::GetWindowDrawList();
            for (const ImDrawVert& v : list->VtxBuffer) out.push_back({v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col});
            clips.clear();
            for (const ImDrawCmd& cmd : list->CmdBuffer) clips.push_back(cmd.ClipRect);
            tln::ui::end_classic_modal();
        });
        return out;
    }
};

TEST_F(ClassicModals, TheModalsLookByItsRectangle)
{
    modal_frame({}, false);
    std::vector<UvVertex> v = modal_frame({}, false);
    ASSERT_TRUE(shown);
    expect_rect(quads(v, 0x78000000), 266, 189, 766, 589); // shadow
    expect_rect(quads(v, 0xF8191B1B), 262, 184, 762, 584); // body
    expect_rect(quads(v, 0x5AFFFFFF), 262, 184, 762, 208); // title art over the band
    expect_rect(quads(v, 0xFF50E4CA), 271, 192, 275, 200); // accent mark
    // The band's gradient, light at its top, dark at 208.
    for (const UvVertex& x : quads(v, 0xFF3C4242)) EXPECT_FLOAT_EQ(x.y, 184);
    for (const UvVertex& x : quads(v, 0xFF232626)) EXPECT_FLOAT_EQ(x.y, 208);
    EXPECT_EQ(quads(v, 0xFF3C4242).size(), 2u);
    // The close button's sprite, frame 0 of the three.
    std::vector<UvVertex> close = quads(v, 0xFFFFFFFF);
    ASSERT_EQ(close.size(), 4u);
    expect_rect(close, 738, 185, 759, 207);
    EXPECT_FLOAT_EQ(close[0].v, cards_row(72));
    EXPECT_FLOAT_EQ(close[2].v, cards_row(72 + 22));
    // The title is clipped to (279, 184)-(732, 208) and starts inside it.
    EXPECT_NE(std::find_if(clips.begin(), clips.end(), [](const ImVec4& c) {
                  return c.x == 279 && c.y == 184 && c.z == 732 && c.w == 208;
              }), clips.end());
    std::vector<UvVertex> title = quads(v, 0xFFE8ECEC);
    ASSERT_FALSE(title.empty());
    for (const UvVertex& x : title) EXPECT_GE(x.x, 279);
    // The two frames and the title rule.
    EXPECT_TRUE(has(v, 0xFF4E5050));
    EXPECT_TRUE(has(v, 0xFF000000));
    // The modal sets the classic space from the UI area itself.
    tln::ui::set_area({0, 0, 2048, 1536}, 1600, 900);
    v = modal_frame({}, false);
    expect_rect(quads(v, 0x78000000), 532, 378, 1532, 1178);
}

TEST_F(ClassicModals, EscapeClosesUnlessAFieldIsEditedOrTheGuardIsSet)
{
    struct Case {
        const char* name;
        bool guard, edit;
    };
    const Case cases[] = {{"plain", false, false}, {"guarded", true, false}, {"editing", false, true}};
    char text[32] = "name";
    auto field = [&] {
        ImGui::SetCursorScreenPos(ImVec2(300, 300));
        ImGui::SetNextItemWidth(200);
        ImGui::InputText("##field", text, sizeof(text));
    };
    auto popup_open = [&] {
        bool result = false;
        frame({}, [&] { result = ImGui::IsPopupOpen("Options"); });
        return result;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open = true;
        modal_frame({}, false, field);
        if (c.edit) {
            modal_frame({310, 305}, false, field);
            modal_frame({310, 305, true}, false, field);
            modal_frame({310, 305}, false, field);
            ASSERT_TRUE(ImGui::IsAnyItemActive()); // the field is being edited
        }
        modal_frame({}, true, field, [&] { if (c.guard) tln::ui::guard_next_modal_escape(); });
        EXPECT_TRUE(shown); // drawn on the frame it closes, too
        EXPECT_EQ(open, c.guard || c.edit);
        modal_frame({}, false, field);
        EXPECT_EQ(popup_open(), c.guard || c.edit);
        if (!open) continue;
        // The guard lasts one modal; the field let Escape go with its edit.
        modal_frame({}, true, field);
        EXPECT_FALSE(open);
        modal_frame({}, false, field);
        EXPECT_FALSE(popup_open());
    }
    // Without a flag Escape closes the popup all the same; drawn again, the
    // modal opens itself.
    auto flagless = [&](bool escape) {
        ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, escape);
        frame({}, [&] {
            if (tln::ui::begin_classic_modal("Options", "OPTIONS", nullptr, 262, 184, 762, 584))
                tln::ui::end_classic_modal();
        });
    };
    flagless(false);
    EXPECT_TRUE(popup_open());
    flagless(true);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
    EXPECT_FALSE(popup_open());
    flagless(false);
    EXPECT_TRUE(popup_open());
}

TEST_F(ClassicModals, TheCloseButtonClosesWithTheClickSound)
{
    std::string sink;
    tln::ui::set_status_sink(&sink);
    for (int i = 0; i < 3; ++i) modal_frame({748, 196}, false); // the popup takes the mouse
    EXPECT_EQ(sink, "Close");
    modal_frame({748, 196, true}, false);
    EXPECT_TRUE(open);
    modal_frame({748, 196}, false);
    EXPECT_FALSE(open);
    EXPECT_EQ(clicks, 1);
    tln::ui::set_status_sink(nullptr);
    // close_current_modal, from inside, closes it without touching the flag.
    open = true;
    modal_frame({}, false, [] { tln::ui::close_current_modal(); });
    bool popup_open = true;
    frame({}, [&] { popup_open = ImGui::IsPopupOpen("Options"); });
    EXPECT_FALSE(popup_open);
    EXPECT_TRUE(open);
}

TEST_F(ClassicModals, KitButtonFramesByTheirCount)
{
    struct Case {
        const char* sprite;
        int frames;
        bool enabled, hover, press;
        float v0; // the sheet row of the frame shown
    };
    // c_one: one frame at row 48; c_two: two from row 0; c_three: three from 96.
    const Case cases[] = {
        {"c_one", 1, true, true, false, 48},  {"c_one", 1, true, true, true, 48},
        {"c_two", 2, true, false, false, 0},  {"c_two", 2, true, true, false, 24},
        {"c_two", 2, true, true, true, 24},   {"c_three", 3, true, true, false, 120},
        {"c_three", 3, true, true, true, 144}, {"c_three", 3, false, true, true, 96},
        {"c_three", 0, true, true, true, 96}, // no frame count: one frame
    };
    std::string sink;
    tln::ui::set_status_sink(&sink);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sprite) + " " + std::to_string(c.frames));
        sink.clear();
        const float x = c.hover ? 320 : -100;
        auto button = [&] {
            return tln::ui::classic_kit_button(7, c.sprite, c.enabled, "Apply", c.frames, 300, 300, 364, 324);
        };
        frame_at(x, 310, false, [&] { button(); });
        std::vector<UvVertex> v = frame_at(x, 310, c.press, [&] { button(); });
        std::vector<UvVertex> sprite = quads(v, 0xFFFFFFFF);
        ASSERT_EQ(sprite.size(), 4u);
        expect_rect(sprite, 300, 300, 364, 324);
        EXPECT_FLOAT_EQ(sprite[0].v, row(c.v0));
        EXPECT_EQ(quads(v, 0x82000000).size(), c.enabled ? 0u : 4u);
        EXPECT_EQ(sink, c.hover ? "Apply" : "");
        rest();
    }
    tln::ui::set_status_sink(nullptr);
    EXPECT_TRUE(click_at(320, 310, [&] { return tln::ui::classic_kit_button(7, "c_three", true, nullptr, 3, 300, 300, 364, 324); }));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(click_at(320, 310, [&] { return tln::ui::classic_kit_button(7, "c_three", false, nullptr, 3, 300, 300, 364, 324); }));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ClassicModals, HeadingsAndPanels)
{
    // The rule's vertices in its colour: where it starts and ends. The
    // library draws a line half a pixel down and right of its points.
    auto rule = [&](std::string_view text, float right, float* start, float* end) {
        std::vector<UvVertex> v = frame({}, [&] { tln::ui::classic_label(text, 100, 100, right); });
        std::vector<UvVertex> line = quads(v, 0xFF4E5050);
        *start = 1e9f;
        *end = -1e9f;
        for (const UvVertex& x : line) {
            *start = std::min(*start, x.x);
            *end = std::max(*end, x.x);
            EXPECT_NEAR(x.y, 108.5, 1.51); // its soft edges
        }
        return v;
    };
    float start = 0, end = 0;
    std::vector<UvVertex> v = rule("", 400, &start, &end);
    EXPECT_NEAR(start, 115.5, 0.01);
    EXPECT_NEAR(end, 400.5, 0.01);
    // The dot at (105, 108): its fill within 3.5 units and its black ring.
    std::vector<UvVertex> dot = quads(v, 0xFF50E4CA);
    ASSERT_FALSE(dot.empty());
    for (const UvVertex& x : dot) EXPECT_LE(std::hypot(x.x - 105, x.y - 108), 3.5 + 0.01);
    EXPECT_TRUE(has(v, 0xDC000000));
    // Right at or before the start: no rule.
    rule("", 115, &start, &end);
    EXPECT_GT(start, end);
    // With a text the rule starts past it.
    v = rule("VIDEO", 400, &start, &end);
    float text_right = 0;
    for (const UvVertex& x : quads(v, 0xFF50E4CA))
        if (x.x > 110) text_right = std::max(text_right, x.x);
    EXPECT_GT(text_right, 120);
    EXPECT_GT(start, text_right + 4);
    EXPECT_NEAR(end, 400.5, 0.01);
    // A panel: the dark fill and the grey frame on the pixel grid.
    v = frame({}, [] { tln::ui::classic_panel(100, 200, 300, 260); });
    expect_rect(quads(v, 0xA5000000), 100, 200, 300, 260);
    std::vector<UvVertex> frame_line = quads(v, 0xFF4E5050);
    ASSERT_FALSE(frame_line.empty());
    float lo = 1e9f, hi = -1e9f;
    for (const UvVertex& x : frame_line) {
        lo = std::min(lo, x.x);
        hi = std::max(hi, x.x);
    }
    EXPECT_NEAR(lo, 100, 1.0);
    EXPECT_NEAR(hi, 300, 1.0);
}

TEST_F(ClassicModals, RadioButtonsByState)
{
    struct Case {
        const char* name;
        bool selected, enabled, hover;
        uint32_t label, tint;
        int frame;
    };
    const Case cases[] = {
        {"normal", false, true, false, 0xFFC8CECE, 0xFFFFFFFF, 0},
        {"hovered", false, true, true, 0xFFFFFFFF, 0xFFFFFFFF, 0},
        {"selected, hovered", true, true, true, 0xFF50E4CA, 0xFFFFFFFF, 1},
        {"selected, disabled", true, false, false, 0xFF7A8080, 0x6EFFFFFF, 1},
        {"disabled, hovered", false, false, true, 0xFF7A8080, 0x6EFFFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float x = c.hover ? 330 : -100; // on the label
        auto radio = [&] { return tln::ui::classic_radio(3, "Windowed", c.selected, c.enabled, nullptr, 300, 400); };
        frame_at(x, 409, false, [&] { radio(); });
        std::vector<UvVertex> v = frame_at(x, 409, false, [&] { radio(); });
        ASSERT_GT(v.size(), 4u);
        // The sprite comes first, then the label.
        expect_rect(v, 300, 400, 318, 418);
        EXPECT_EQ(v[0].colour, c.tint);
        EXPECT_FLOAT_EQ(v[0].v, cards_row(72 + 18.0f * float(c.frame)));
        const std::vector<UvVertex> label(v.begin() + 4, v.end());
        EXPECT_TRUE(has(label, c.label));
        rest();
    }
    EXPECT_TRUE(click_at(330, 409, [&] { return tln::ui::classic_radio(3, "Windowed", false, true, nullptr, 300, 400); }));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(click_at(330, 409, [&] { return tln::ui::classic_radio(3, "Windowed", false, false, nullptr, 300, 400); }));
    // Well past the label: no hit.
    EXPECT_FALSE(click_at(500, 409, [&] { return tln::ui::classic_radio(3, "Windowed", false, true, nullptr, 300, 400); }));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ClassicModals, CheckBoxesToggleOnlyWhileEnabled)
{
    std::string sink;
    tln::ui::set_status_sink(&sink);
    bool value = false;
    auto box = [&](bool enabled) {
        return [&, enabled] { return tln::ui::classic_checkbox(4, "Sound", value, enabled, "Plays sounds", 300, 400); };
    };
    // Disabled: no toggle, no sound; the box at alpha 110, the label grey,
    // no hover frame, the help still shown.
    EXPECT_FALSE(click_at(320, 409, box(false)));
    EXPECT_FALSE(value);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(sink, "Plays sounds");
    std::vector<UvVertex> v = frame_at(320, 409, false, [&] { box(false)(); });
    ASSERT_GT(v.size(), 4u);
    EXPECT_EQ(v[0].colour, 0x6EFFFFFFu);
    expect_rect(v, 300, 402.5f, 313, 415.5f);
    EXPECT_FLOAT_EQ(v[0].v, cards_row(72));
    EXPECT_TRUE(has(v, 0xFF7A8080));
    EXPECT_FALSE(has(v, 0xFF50E4CA));
    // Enabled: the click inverts the value with the click sound.
    EXPECT_TRUE(click_at(320, 409, box(true)));
    EXPECT_TRUE(value);
    EXPECT_EQ(clicks, 1);
    v = frame_at(320, 409, false, [&] { box(true)(); });
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v[0].v, cards_row(72 + 13));
    EXPECT_TRUE(has(v, 0xFF50E4CA)); // the hover frame
    EXPECT_TRUE(click_at(320, 409, box(true)));
    EXPECT_FALSE(value);
    EXPECT_EQ(clicks, 2);
    rest();
    v = frame_at(-100, 0, false, [&] { box(true)(); });
    EXPECT_TRUE(has(v, 0xFFC8CECE));
    EXPECT_FALSE(has(v, 0xFF50E4CA));
    tln::ui::set_status_sink(nullptr);
    // The sharp interface draws its own box in place of the sprite.
    tln::ui::set_sharp_interface(true);
    v = frame_at(-100, 0, false, [&] { box(true)(); });
    EXPECT_TRUE(has(v, 0xFF101212));
    EXPECT_NE(v[0].colour, 0xFFFFFFFFu);
}

TEST_F(ClassicModals, DialogsAtTheirLimits)
{
    const std::string long_text(100000, 'W');
    struct Case {
        const char* name;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {"huge", -1e9f, -1e9f, 1e9f, 1e9f},
        {"upside down", 700, 500, 300, 200},
        {"no number", NAN, 0, INFINITY, -INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool value = false;
        std::vector<UvVertex> v;
        frame({400, 300}, [&] {
            if (!tln::ui::begin_classic_modal("Limits", long_text, nullptr, c.left, c.top, c.right, c.bottom)) return;
            tln::ui::classic_label(long_text, c.left, c.top, c.right);
            tln::ui::classic_panel(c.left, c.top, c.right, c.bottom);
            tln::ui::classic_kit_button(1, "c_three", true, long_text.c_str(), 3, c.left, c.top, c.right, c.bottom);
            tln::ui::classic_radio(2, long_text, true, true, nullptr, c.left, c.top);
            tln::ui::classic_checkbox(3, long_text, value, true, nullptr, c.right, c.bottom);
            const ImDrawList* list = ImGui::GetWindowDrawList();
            EXPECT_LT(list->_VtxCurrentIdx, 65536u);
            for (const ImDrawVert& x : list->VtxBuffer) ASSERT_TRUE(std::isfinite(x.pos.x) && std::isfinite(x.pos.y));
            EXPECT_LE(std::abs(ImGui::GetCursorScreenPos().y), 3.0e6f);
            tln::ui::close_current_modal();
            tln::ui::end_classic_modal();
        });
    }
}

TEST_F(ClassicModals, ADialogOverThePage)
{
    tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    bool sound = true, music = false;
    eng::Image shot;
    picture("ui_classic_modal.png", [&] {
        tln::ui::begin_classic_page("##modal_shot");
        tln::ui::draw_page(page, {});
        if (tln::ui::begin_classic_modal("Options", "OPTIONS", &open, 262, 184, 762, 584)) {
            tln::ui::classic_label("DISPLAY", 282, 220, 742);
            tln::ui::classic_radio(1, "Full screen", true, true, nullptr, 292, 244);
            tln::ui::classic_radio(2, "Windowed", false, true, nullptr, 420, 244);
            tln::ui::classic_radio(3, "Borderless", false, false, nullptr, 548, 244);
            tln::ui::classic_label("SOUND", 282, 284, 742);
            tln::ui::classic_checkbox(4, "Sound", sound, true, nullptr, 292, 308);
            tln::ui::classic_checkbox(5, "Music", music, true, nullptr, 420, 308);
            tln::ui::classic_checkbox(6, "Voice (needs sound)", music, false, nullptr, 548, 308);
            tln::ui::classic_panel(282, 348, 742, 520);
            tln::ui::classic_text_fit("A dark panel with the dialog's notes, wrapped inside it.", 0xFFC8CECE, 288, 354, 736, 514, 12);
            tln::ui::classic_kit_button(7, "c_three", true, "Apply", 3, 520, 540, 620, 570);
            tln::ui::classic_kit_button(8, "c_three", false, "Nothing to undo", 3, 632, 540, 732, 570);
            tln::ui::end_classic_modal();
        }
        tln::ui::end_classic_page();
    }, shot);
    // The drop shadow darker than the dimmed page beside it.
    const ImVec2 shadow = tln::ui::classic_to_screen(765, 400);
    const ImVec2 beside = tln::ui::classic_to_screen(770, 400);
    EXPECT_LT(brightness(shot, shadow), brightness(shot, beside));
    const ImVec2 mark = tln::ui::classic_to_screen(273, 196);
    EXPECT_TRUE(pixel_is(shot, mark.x, mark.y, 0xFF50E4CA, 6));
    const ImVec2 body = tln::ui::classic_to_screen(300, 530);
    EXPECT_TRUE(pixel_is(shot, body.x, body.y, 0xFF191B1B, 6));
    // The disabled kit button darker than the enabled one in the same frame.
    const ImVec2 on = tln::ui::classic_to_screen(560, 555);
    const ImVec2 off = tln::ui::classic_to_screen(680, 555);
    EXPECT_TRUE(pixel_is(shot, on.x, on.y, 0xFF5A5A5A, 6));
    EXPECT_LT(brightness(shot, off), 3 * 0x5A - 30);
}

// A dialog as the friends window draws it (a dark list panel, a line in it,
// a button below), over a page with a block that reaches from under the
// panel out of the dialog, and a window over or under the dialog. Drawn
// until the dialog's dimming is whole; the number of shades folded.
struct OverDialog {
    const char* name;
    bool notification; // a notification, drawn over every window
};

class DialogShades : public ClassicModals {
protected:
    static int& folded()
    {
        static int n = -1;
        return n;
    }

    eng::Image dialog(bool fold, const OverDialog& c)
    {
        host.draw_data_fn = fold ? +[](ImDrawData* data) { return folded() = tln::ui::fold_shades(data); }
                                 : nullptr;
        folded() = -1;
        eng::Image shot;
        for (int frame = 0; frame < 1000 && shot.pixels.empty(); ++frame) {
            begin();
            tln::ui::begin_classic_page("##dialog_page");
            tln::ui::classic_fill(0xFF406080, 100, 300, 400, 700);
            tln::ui::classic_text_fit("A line on the page beneath.", 0xFFC8CECE, 40, 60, 400, 80, 12);
            if (!c.notification) {
                ImGui::SetNextWindowPos(ImVec2(1100, 40));
                ImGui::SetNextWindowSize(ImVec2(360, 48));
                ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
                ImGui::Begin("Beneath", nullptr, ImGuiWindowFlags_NoDecoration);
                ImGui::PopStyleVar();
                // A bar along its edge, rounded, as a notification's is: its
                // smoothed rim reaches past the clip inside the border.
                const ImVec2 at = ImGui::GetWindowPos();
                ImGui::GetWindowDrawList()->AddRectFilled(
                    at, ImVec2(at.x + 4, at.y + ImGui::GetWindowHeight()), 0xFF3543EA, 6,
                    ImDrawFlags_RoundCornersLeft);
                ImGui::TextUnformatted("A window under the dialog.");
                ImGui::End();
            }
            if (tln::ui::begin_classic_modal("Friends", "FRIENDS", &open, 142, 92, 882, 676)) {
                tln::ui::classic_panel(162, 218, 862, 570);
                tln::ui::classic_text_fit("No friends yet: ask a soldier by code name above.",
                                          0xFFC8CECE, 200, 300, 800, 330, 12);
                tln::ui::classic_kit_button(7, "c_three", true, "Close", 3, 720, 620, 862, 660);
                tln::ui::end_classic_modal();
            }
            tln::ui::end_classic_page();
            // The font atlas takes in new glyph sizes over the first frames.
            end(frame >= 3 && GImGui->DimBgRatio >= 1.0f ? &shot : nullptr);
        }
        host.draw_data_fn = nullptr;
        return shot;
    }
};

TEST_F(DialogShades, AWindowOverOrUnderADialogDrawsTheSamePictureFoldedOrNot)
{
    tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    // Still: the notification's fade and slide, colours at their ends.
    TlnGui::GetMotionSettings()->duration_scale = 0.0f;
    TlnGui::SetNotificationCorner(2);
    const OverDialog cases[] = {
        {"a notification over the dialog", true},
        {"a window under the dialog", false},
    };
    for (const OverDialog& c : cases) {
        SCOPED_TRACE(c.name);
        TlnGui::ClearNotifications();
        const int id =
            c.notification ? TlnGui::NotifyErrorFor(1e9f, "There is no soldier called Nobody42.") : 0;
        const eng::Image plain = dialog(false, c);
        const eng::Image folded_picture = dialog(true, c);
        ASSERT_FALSE(plain.pixels.empty());
        ASSERT_FALSE(folded_picture.pixels.empty());
        const std::string name = std::string("ui_dialog_with_") + (c.notification ? "notification" : "window") + ".png";
        const std::vector<uint8_t> png = eng::encode_png(folded_picture);
        EXPECT_TRUE(eng::fs::write_file_atomic(std::string(TLN_TEST_HELPER_DIR) + "/" + name, png.data(), png.size()));
        EXPECT_GT(folded(), 0);
        // Each layer's colour is rounded once more: a step or two at most.
        EXPECT_LE(uitest::largest_difference(plain, folded_picture), 2);
        if (!c.notification) continue;
        // Its accent bar in its own colour, not dimmed with the page.
        const std::string window = "##notify_" + std::to_string(id);
        const ImGuiWindow* toast = ImGui::FindWindowByName(window.c_str());
        ASSERT_NE(toast, nullptr);
        EXPECT_TRUE(pixel_is(folded_picture, toast->Pos.x + 2, toast->Pos.y + toast->Size.y / 2,
                             0xFF3543EA, 6));
    }
    TlnGui::ClearNotifications();
    TlnGui::SetNotificationCorner(0);
}

} // namespace
