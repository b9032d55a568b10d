// The password, tag and range inputs in GUI frames without a renderer,
// driven through the library's own mouse and keyboard events.
#include "gui/inputs.h"

#include "gui/tests/glyph_reader.h"
#include "gui/tests/gui_frame_fixture.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using guitest::Drawn;

// Runs the password, tag and range inputs frame by frame and checks what they return, store and
// draw. A test queues mouse, key or character events, then runs a frame whose body submits the
// widget, and reads the results the body left in captured variables. Bodies also record the
// layout, so a frame has to run before a position derived from it is used. The tag list is shared
// by the fixture's helpers and freed at tear-down, and a derived fixture adds the track geometry
// of the range slider.
class Inputs : public guitest::GuiFrame {
protected:
    ImVector<char*> tags;

    void SetUp() override
    {
        GuiFrame::SetUp();
        frame([] { guitest::bake_glyphs(ImGui::GetFontSize()); });
    }
    void TearDown() override
    {
        // ImVector frees its own storage but not what its pointers point to, so each string is
        // released here by hand.
        for (char* t : tags) ImGui::MemFree(t);
        tags.clear();
        GuiFrame::TearDown();
    }
    // Only queues the events: nothing reacts until the next frame begins. The position goes in
    // ahead of the button, so a press lands at the new place.
    void mouse(ImVec2 at, bool down)
    {
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        ImGui::GetIO().AddMouseButtonEvent(0, down);
    }
    // Press and release get a frame each, so the widget sees both edges. The body runs twice, and
    // a variable it overwrites holds the release frame's value afterwards.
    void click(ImVec2 at, const std::function<void()>& body)
    {
        mouse(at, true);
        frame(body);
        mouse(at, false);
        frame(body);
    }
    void key(ImGuiKey k, const std::function<void()>& body)
    {
        ImGui::GetIO().AddKeyEvent(k, true);
        frame(body);
        ImGui::GetIO().AddKeyEvent(k, false);
        frame(body);
    }
    // Copies the strings, so that comparisons are by content and the result outlives later
    // removals from the list.
    std::vector<std::string> tag_list() const
    {
        std::vector<std::string> out;
        for (const char* t : tags) out.push_back(t);
        return out;
    }
    static ImVec2 centre(ImVec2 a, ImVec2 b) { return ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f); }
};

using Tags = std::vector<std::string>;

TEST_F(Inputs, AddTagTrimsAndRefusesEmptyAndDuplicateTags)
{
    // The cases share one list and run in order, so each expected list builds on the one before:
    // "Apple" is refused because "APPLE" is already there, and "  pear " is stored as "pear".
    struct Case {
        const char* text;
        bool added;
        Tags after;
    } cases[] = {
        {"APPLE", true, {"APPLE"}},
        {"Apple", false, {"APPLE"}},
        {"  pear ", true, {"APPLE", "pear"}},
        {"PEAR", false, {"APPLE", "pear"}},
        {"", false, {"APPLE", "pear"}},
        {"   ", false, {"APPLE", "pear"}},
        {nullptr, false, {"APPLE", "pear"}},
        {"apple pie", true, {"APPLE", "pear", "apple pie"}},
        {"\xC3\x89t\xC3\xA9", true, {"APPLE", "pear", "apple pie", "\xC3\x89t\xC3\xA9"}},
        {"\xC3\xA9t\xC3\xA9", true, {"APPLE", "pear", "apple pie", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}}, // only A..Z fold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(TlnGui::AddTag(&tags, c.text), c.added);
        EXPECT_EQ(tag_list(), c.after);
    }
    EXPECT_FALSE(TlnGui::AddTag(nullptr, "x"));
}

TEST_F(Inputs, CommasAndEnterTurnTheFieldsTextIntoTags)
{
    ImGuiID input = 0;
    bool changed = false;
    int changes = 0;
    bool focus = true;
    auto body = [&] {
        ImGui::PushID("tags");
        // Repeats the widget's ID scope to obtain the ID of its inner text field, which the checks
        // on the active item and its text state need.
        input = ImGui::GetID("##input");
        ImGui::PopID();
        // The request is made in the first frame only and takes effect in a later one, hence the
        // two frames before the check. Repeated every frame, it would make the later check that
        // the field keeps the keyboard prove nothing.
        if (focus) ImGui::SetKeyboardFocusHere();
        focus = false;
        changed = TlnGui::InputTags("tags", &tags, "add a tag");
        changes += changed;
    };
    frame(body);
    frame(body);
    ASSERT_EQ(ImGui::GetActiveID(), input);
    ImGui::GetIO().AddInputCharactersUTF8("a, b,c");
    frame(body);
    EXPECT_EQ(tag_list(), (Tags{"a", "b"})); // at once, the rest stays in the field
    // Counted per call that returns true, not per tag: "a" and "b" arrive in the same frame and
    // add one.
    EXPECT_EQ(changes, 1);
    frame(body);
    ImGuiInputTextState* state = ImGui::GetInputTextState(input);
    ASSERT_NE(state, nullptr);
    EXPECT_STREQ(state->TextA.Data, "c");
    key(ImGuiKey_Enter, body);
    frame(body);
    EXPECT_EQ(tag_list(), (Tags{"a", "b", "c"}));
    EXPECT_EQ(ImGui::GetActiveID(), input); // the field keeps the keyboard
    ImGui::GetIO().AddInputCharactersUTF8("b");
    frame(body);
    key(ImGuiKey_Enter, body);
    frame(body);
    EXPECT_EQ(tag_list(), (Tags{"a", "b", "c"})); // a duplicate is dropped
    // One for "a" with "b" and one for "c"; the refused "b" reports no change.
    EXPECT_EQ(changes, 2);
}

TEST_F(Inputs, BackspaceRemovesTheLastTagOnlyFromAnEmptyField)
{
    TlnGui::AddTag(&tags, "one");
    TlnGui::AddTag(&tags, "two");
    ImGuiID input = 0;
    auto body = [&] {
        ImGui::PushID("tags");
        input = ImGui::GetID("##input");
        ImGui::PopID();
        TlnGui::InputTags("tags", &tags);
    };
    frame(body);
    // The field fills the row after the chips.
    click(ImVec2(origin.x + 500.0f, origin.y + ImGui::GetFrameHeight() * 0.5f), body);
    ASSERT_EQ(ImGui::GetActiveID(), input);
    ImGui::GetIO().AddInputCharactersUTF8("x");
    frame(body);
    // The press deletes the "x". In the release frame the field is already empty, but with no new
    // press both tags stay.
    key(ImGuiKey_Backspace, body); // empties the field
    EXPECT_EQ(tag_list(), (Tags{"one", "two"}));
    key(ImGuiKey_Backspace, body);
    EXPECT_EQ(tag_list(), (Tags{"one"}));
    key(ImGuiKey_Backspace, body);
    key(ImGuiKey_Backspace, body); // nothing left to remove
    EXPECT_TRUE(tags.empty());
}

TEST_F(Inputs, ClickingAChipRemovesIt)
{
    for (const char* t : {"red", "green", "blue"}) TlnGui::AddTag(&tags, t);
    bool changed = false;
    auto body = [&] { changed = TlnGui::InputTags("tags", &tags); };
    frame(body);
    // The second chip starts 4 pixels after the first.
    const ImGuiStyle& style = ImGui::GetStyle();
    // A chip's width is its text plus the padding on both sides plus one font size. This has to
    // match the widget's own layout, or the click misses the second chip.
    const float red_w = 2.0f * style.FramePadding.x + ImGui::CalcTextSize("red").x + ImGui::GetFontSize();
    // Past the first chip and the 4 pixel gap, then 5 pixels into the second chip, at half the
    // row's height.
    const ImVec2 green(origin.x + red_w + 4.0f + 5.0f, origin.y + ImGui::GetFrameHeight() * 0.5f);
    mouse(green, true);
    frame(body);
    mouse(green, false);
    frame(body);
    // Overwritten in each frame, so this reads the release frame: that is when the chip goes.
    EXPECT_TRUE(changed);
    EXPECT_EQ(tag_list(), (Tags{"red", "blue"}));
}

TEST_F(Inputs, ChipsWrapWhenTheRowIsFull)
{
    for (int i = 0; i < 12; ++i) TlnGui::AddTag(&tags, ("tag number " + std::to_string(i)).c_str());
    float bottom = 0.0f;
    frame([&] {
        TlnGui::InputTags("tags", &tags);
        // The last item's rectangle spans the whole widget, so its bottom edge shows how many rows
        // were used.
        bottom = ImGui::GetItemRectMax().y;
    });
    EXPECT_GT(bottom - origin.y, 2.0f * ImGui::GetFrameHeight());
}

// Adds a slider whose body records where its track lies, so that a value can be turned into a
// mouse position.
class Range : public Inputs {
protected:
    ImVec2 at;    // the frame's top-left
    float x0 = 0; // where the track starts
    float h = 0;
    // The width is chosen so the track is 200 pixels: every half value
    // lands on a whole pixel, as the library's mouse positions do.
    static constexpr float span = 200.0f;

    std::function<void()> slider(float* low, float* high, bool* changed)
    {
        // The pointers are captured as they are, so the caller's variables must outlive the
        // returned body.
        return [this, low, high, changed] {
            h = ImGui::GetFrameHeight();
            // The track is inset by k + 2 pixels at each end, and the item is widened by the same
            // amount. With a frame height of 19, k is 7, the item is 218 wide and the track starts
            // 9 pixels in.
            const float k = std::floor(h * 0.5f - 2.0f);
            ImGui::SetNextItemWidth(span + 2.0f * k + 4.0f);
            at = ImGui::GetCursorScreenPos();
            *changed = TlnGui::RangeSlider("range", low, high, 0.0f, 100.0f, "%.1f");
            x0 = at.x + k + 2.0f;
        };
    }
    // Valid only once the slider's body has run. Value 45 lies 90 pixels along the track; values
    // outside 0 to 100 give points beyond its ends, such as 280 pixels for 140, which the clamping
    // cases use.
    ImVec2 place(float value) const { return ImVec2(x0 + span * value / 100.0f, at.y + h * 0.5f); }
};

TEST_F(Range, ThePressChoosesTheKnobAndDragsKeepTheOrder)
{
    struct Case {
        const char* what;
        float low, high;
        float press, drag_to; // values along the track
        float want_low, want_high;
    } cases[] = {
        {"nearer the low knob", 20, 80, 45, 60, 60, 80},
        {"nearer the high knob", 20, 80, 55, 40, 20, 40},
        {"exactly between: right of the low one", 20, 80, 50, 65, 20, 65},
        {"knobs together, press right", 50, 50, 70, 90, 50, 90},
        {"knobs together, press left", 50, 50, 30, 10, 10, 50},
        {"low cannot pass high", 20, 80, 25, 95, 80, 80},
        {"high cannot pass low", 20, 80, 75, 5, 20, 20},
        {"high stays within max", 20, 80, 75, 140, 20, 100},
        {"low stays within min", 20, 80, 25, -40, 0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float low = c.low, high = c.high;
        bool changed = false;
        auto body = slider(&low, &high, &changed);
        frame(body);
        // Moves the pointer there with the button up first, so the press comes in a frame where it
        // already hovers the slider.
        mouse(place(c.press), false);
        frame(body);
        mouse(place(c.press), true);
        frame(body);
        // Only the position changes; the button is still down, so the knob chosen by the press
        // stays the one dragged.
        ImGui::GetIO().AddMousePosEvent(place(c.drag_to).x, place(c.drag_to).y);
        frame(body);
        EXPECT_TRUE(changed);
        mouse(place(c.drag_to), false);
        frame(body);
        // The pointer has not moved since the drag, so the release alone must not report a change.
        EXPECT_FALSE(changed);
        EXPECT_FLOAT_EQ(low, c.want_low);
        EXPECT_FLOAT_EQ(high, c.want_high);
    }
}

TEST_F(Range, TheTooltipShowsBothValues)
{
    float low = 12.5f, high = 80.0f;
    bool changed = false;
    auto body = slider(&low, &high, &changed);
    frame(body);
    // At 90 the pointer is on neither value, so the text has to come from low and high.
    mouse(place(90.0f), false);
    over(2, body);
    EXPECT_EQ(guitest::tooltip_text(), "12.5-80.0"); // a space draws no glyph
}

TEST_F(Range, TheIntegerFormGivesWholeNumbers)
{
    int low = 2, high = 8;
    bool changed = false;
    // These hide the fixture's members of the same names: here the item's width is fixed at 300
    // and the track's length is derived from it.
    ImVec2 at;
    float x0 = 0, span = 0, h = 0;
    auto body = [&] {
        ImGui::SetNextItemWidth(300.0f);
        at = ImGui::GetCursorScreenPos();
        changed = TlnGui::RangeSliderInt("ints", &low, &high, 0, 10);
        h = ImGui::GetFrameHeight();
        const float k = std::floor(h * 0.5f - 2.0f);
        x0 = at.x + k + 2.0f;
        span = 300.0f - 2.0f * k - 4.0f;
    };
    auto place = [&](float v) { return ImVec2(x0 + span * v / 10.0f, at.y + h * 0.5f); };
    frame(body);
    // Pressing on the low value takes the low knob, and the button stays down through all the
    // steps.
    mouse(place(2.0f), true);
    frame(body);
    // Each step starts from the value the last one left: 3.45 still rounds to 3, so nothing
    // changes, while 9.7 would round to 10 but stops at the high value 8.
    struct Step {
        float to;
        int low;
        bool changed;
    } steps[] = {{3.4f, 3, true}, {3.45f, 3, false}, {3.6f, 4, true}, {0.2f, 0, true}, {9.7f, 8, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.to);
        ImGui::GetIO().AddMousePosEvent(place(s.to).x, place(s.to).y);
        frame(body);
        EXPECT_EQ(low, s.low);
        EXPECT_EQ(high, 8);
        EXPECT_EQ(changed, s.changed);
    }
}

TEST_F(Inputs, PasswordHidesItsTextUntilTheEyeIsPressed)
{
    char buffer[32] = "hunter2";
    ImVec2 eye, field;
    std::string shown;
    int eye_vertices = 0;
    bool result = false;
    auto body = [&] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const ImVec2 p = ImGui::GetCursorScreenPos();
        const float b = ImGui::GetFrameHeight();
        // The field gets the item width less a square button and the spacing before it, and at
        // least one pixel.
        const float w = std::fmax(1.0f, ImGui::CalcItemWidth() - b - ImGui::GetStyle().ItemInnerSpacing.x);
        field = ImVec2(p.x + w * 0.5f, p.y + b * 0.5f);
        eye = ImVec2(p.x + w + ImGui::GetStyle().ItemInnerSpacing.x + b * 0.5f, p.y + b * 0.5f);
        // Marks where the widget's vertices begin, so that nothing drawn earlier in the window is
        // read.
        const int from = list->VtxBuffer.Size;
        result = TlnGui::InputPassword("Password##pw", buffer, sizeof buffer);
        shown = guitest::text_of(
            guitest::read_glyphs(list->VtxBuffer.Data + from, list->VtxBuffer.Size - from, ImGui::GetFontSize()));
        eye_vertices = 0;
        for (int i = from; i < list->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = list->VtxBuffer[i];
            // Alpha is masked out, so text-coloured vertices count at any opacity, such as the
            // transparent fringe of smoothed edges.
            if (std::fabs(v.pos.x - eye.x) < b * 0.5f && std::fabs(v.pos.y - eye.y) < b * 0.5f &&
                (v.col & ~IM_COL32_A_MASK) == (ImGui::GetColorU32(ImGuiCol_Text) & ~IM_COL32_A_MASK))
                ++eye_vertices;
        }
    };
    frame(body);
    mouse(eye, false);
    over(3, body);
    // One star for each of the seven characters, followed by the label without its "##pw" part.
    EXPECT_EQ(shown, "*******Password");
    EXPECT_EQ(guitest::tooltip_text(), "Showpassword");
    const int hidden_eye = eye_vertices;

    click(eye, body);
    over(30, body);
    EXPECT_EQ(shown, "hunter2Password");
    EXPECT_EQ(guitest::tooltip_text(), "Hidepassword");
    EXPECT_GT(eye_vertices, hidden_eye); // the slash across the eye

    click(eye, body);
    over(30, body);
    EXPECT_EQ(shown, "*******Password");
    EXPECT_EQ(eye_vertices, hidden_eye);

    // The field's own result: typing changes the text.
    click(field, body);
    // The click fell to the right of the short text, which puts the caret at its end, so the
    // character is appended.
    ImGui::GetIO().AddInputCharactersUTF8("!");
    frame(body);
    EXPECT_TRUE(result);
    EXPECT_STREQ(buffer, "hunter2!");
}

} // namespace
