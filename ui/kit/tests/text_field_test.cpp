// The kit's text field and its bridge to an on-screen keyboard, in GUI
// frames without a renderer. X11 has no such keyboard, so a fake one stands
// behind the platform's hooks: it counts what the bridge asks of it and
// hands over the edits a test gives it. What the bridge types is read from
// the GUI's input queue, and then from the field once the GUI has taken it.
#include "ui/kit/text_field.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>

#include "eng/window/window.h"
#include "ui/kit/tests/headless_kit.h"

namespace {

struct FakeKeyboard {
    int begins = 0;
    int ends = 0;
    std::optional<std::string> edit;
    std::optional<std::string> submit;
    bool enter = false;
};

FakeKeyboard* keyboard = nullptr;

const eng::TextInputHooks fake_hooks = {
    [] { return true; },
    [] { ++keyboard->begins; },
    [] { ++keyboard->ends; },
    [](std::string& out) {
        if (!keyboard->edit) return false;
        out = *keyboard->edit;
        keyboard->edit.reset();
        return true;
    },
    [](std::string& out, bool& enter) {
        if (!keyboard->submit) return false;
        out = *keyboard->submit;
        keyboard->submit.reset();
        enter = keyboard->enter;
        return true;
    },
};

// What the bridge fed the GUI since the last frame began.
struct Fed {
    int backspaces = 0;
    int ends = 0;
    int enters = 0;
    std::u32string typed;
};

Fed fed()
{
    Fed f;
    for (const ImGuiInputEvent& e : ImGui::GetCurrentContext()->InputEventsQueue) {
        if (e.Type == ImGuiInputEventType_Text) f.typed.push_back(e.Text.Char);
        if (e.Type != ImGuiInputEventType_Key || !e.Key.Down) continue;
        if (e.Key.Key == ImGuiKey_Backspace) ++f.backspaces;
        if (e.Key.Key == ImGuiKey_End) ++f.ends;
        if (e.Key.Key == ImGuiKey_Enter) ++f.enters;
    }
    return f;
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

class TextField : public uitest::HeadlessKit {
protected:
    FakeKeyboard fake;
    std::string value;
    bool show_field = true;

    void SetUp() override
    {
        HeadlessKit::SetUp();
        keyboard = &fake;
        eng::set_text_input_hooks(&fake_hooks);
    }
    void TearDown() override
    {
        // The form goes away, and with it whatever field the bridge follows.
        show_field = false;
        frame();
        frame();
        HeadlessKit::TearDown();
        eng::set_text_input_hooks(nullptr);
        keyboard = nullptr;
    }

    // One frame of a form: the field at the top left of a window that holds
    // room below it for a click beside the field.
    void frame(const std::function<void()>& after_field = nullptr)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 300));
        ImGui::Begin("form", nullptr, ImGuiWindowFlags_NoDecoration);
        if (show_field) {
            tln::ui::input_text("##name", "Code name", value, false, 0, 400);
            if (after_field) after_field();
        }
        ImGui::End();
        tln::ui::end_text_input();
        ImGui::Render();
    }
    void mouse(float x, float y, bool down)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(x, y);
        io.AddMouseButtonEvent(0, down);
    }
    // The pointer arrives, presses and lets go, a frame each.
    void click(float x, float y)
    {
        mouse(x, y, false);
        frame();
        mouse(x, y, true);
        frame();
        mouse(x, y, false);
        frame();
    }
    void click_field() { click(40, 16); }
    // The field holds `text` and is active, with nothing left to feed.
    void open_field(const std::string& text)
    {
        value = text;
        click_field();
        drain();
        ASSERT_TRUE(field_active());
    }
    void let_go()
    {
        click(300, 200);
        drain();
    }
    // Frames until the GUI has taken everything queued.
    void drain()
    {
        for (int i = 0; i < 400 && !ImGui::GetCurrentContext()->InputEventsQueue.empty(); ++i)
            frame();
        frame();
    }
    ImGuiID field_id() const { return ImGui::FindWindowByName("form")->GetID("##name"); }
    bool field_active() const { return ImGui::GetActiveID() == field_id(); }
};

TEST_F(TextField, LongValuesComeBackCutTo255BytesUntouched)
{
    eng::set_text_input_hooks(nullptr); // the X11 platform as it stands
    const size_t lengths[] = {0, 10, 254, 255, 256, 300};
    for (size_t n : lengths) {
        SCOPED_TRACE(n);
        value.assign(n, 'x');
        frame();
        EXPECT_EQ(value.size(), std::min<size_t>(n, 255));
    }
}

TEST_F(TextField, WithoutAnOnScreenKeyboardTheBridgeFeedsNothing)
{
    eng::set_text_input_hooks(nullptr);
    value = "abc";
    click_field();
    ASSERT_TRUE(field_active());
    Fed f = fed();
    EXPECT_EQ(f.ends, 0);
    EXPECT_TRUE(f.typed.empty());
    EXPECT_EQ(fake.begins, 0);
    click(300, 200);
    drain();
    EXPECT_EQ(fake.ends, 0);
    EXPECT_EQ(value, "abc");
}

TEST_F(TextField, ActivatingOpensTheKeyboardOnceAndPutsTheCaretAtTheEnd)
{
    value = "abc";
    mouse(40, 16, false);
    frame();
    mouse(40, 16, true);
    frame();
    ASSERT_TRUE(field_active());
    EXPECT_EQ(fake.begins, 1);
    EXPECT_EQ(fed().ends, 1);
    mouse(40, 16, false);
    frame();
    drain();
    EXPECT_EQ(fake.begins, 1); // held active, not tracked again
    // A tap on the field again brings the keyboard back.
    click_field();
    EXPECT_EQ(fake.begins, 2);
    EXPECT_EQ(fake.ends, 0);
}

struct RetypeCase {
    const char* name;
    std::string from, to;
    int backspaces;
    std::u32string typed;
};

TEST_F(TextField, EditsAreRetypedFromTheLastSharedCharacter)
{
    const RetypeCase cases[] = {
        // Five characters, the second two bytes long, down to the first two.
        {"cut after a split character", "a\xC3\xA9XYZ", "a\xC3\xA9", 3, U""},
        // The second character differs only in its last byte: the shared
        // prefix stops before it.
        {"last byte differs", "a\xC3\xA9", "a\xC3\xA8", 1, U"\u00E8"},
        {"appended", "abc", "abcd", 0, U"d"},
        {"from empty", "", "h\xC3\xA9llo", 0, U"h\u00E9llo"},
        {"to empty", "h\xC3\xA9llo", "", 5, U""},
        {"three-byte characters", "\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC\xE2\x82\xAD", 1,
         U"\u20AD"},
        {"unchanged", "same", "same", 0, U""},
    };
    for (const RetypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        open_field(c.from);
        fake.edit = c.to;
        frame();
        Fed f = fed();
        EXPECT_EQ(f.backspaces, c.backspaces);
        EXPECT_EQ(f.typed, c.typed);
        drain();
        EXPECT_EQ(value, c.to);
        let_go();
    }
}

TEST_F(TextField, RetypingAcrossBrokenTextEndsInTheKeyboardsText)
{
    struct Case {
        const char* name;
        std::string from, to;
        std::string expected;
    } cases[] = {
        // Stray continuation bytes: the GUI's Backspace runs back over them
        // and the character before, so that is retyped too.
        {"stray bytes in the field", "a\xA9\xA9", "ab", "ab"},
        {"stray bytes only", "\xA9\xA9\xA9", "x", "x"},
        // A byte of the keyboard's that starts no whole character becomes
        // the replacement character, the one thing the GUI shows for it;
        // what follows it is kept.
        {"cut-off character typed", "ab", "a\xC3", "a\xEF\xBF\xBD"},
        {"lead byte without its tail", "a", "\xC3z", "\xEF\xBF\xBDz"},
        {"surrogate half and overlong slash", "", "\xED\xA0\x80/\xC0\xAF",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD/\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"beyond the GUI's characters", "x", "x\xF0\x9F\x98\x80", "x\xEF\xBF\xBD"},
        {"controls dropped", "", "a\tb\x01" "c", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_field(c.from);
        fake.edit = c.to;
        frame();
        drain();
        EXPECT_EQ(value, c.expected);
        EXPECT_TRUE(valid_utf8(value));
        // The bridge knows what the field holds: one more character at the
        // end is typed alone.
        fake.edit = c.to + "!";
        frame();
        EXPECT_EQ(fed().backspaces, 0);
        EXPECT_EQ(fed().typed, U"!");
        drain();
        EXPECT_EQ(value, c.expected + "!");
        let_go();
    }
}

TEST_F(TextField, TheKeyboardsTextIsCutToTheFieldAtACharacter)
{
    open_field("");
    // 254 bytes, then a two-byte character that would end past the buffer.
    std::string text(254, 'k');
    text += "\xC3\xA9tail";
    fake.edit = text;
    frame();
    EXPECT_EQ(fed().typed.size(), 254u);
    drain();
    EXPECT_EQ(value, std::string(254, 'k'));
    // The next edit is measured against what the field holds.
    fake.edit = std::string(253, 'k');
    frame();
    EXPECT_EQ(fed().backspaces, 1);
    drain();
    EXPECT_EQ(value, std::string(253, 'k'));
}

TEST_F(TextField, SubmittingFeedsEnterOnlyWhenAskedAndKeepsTheKeyboard)
{
    for (bool enter : {false, true}) {
        SCOPED_TRACE(enter);
        FakeKeyboard before = fake;
        open_field("ab");
        fake.submit = "abc";
        fake.enter = enter;
        frame();
        Fed f = fed();
        EXPECT_EQ(f.typed, U"c");
        EXPECT_EQ(f.enters, enter ? 1 : 0);
        drain();
        EXPECT_EQ(value, "abc");
        let_go();
        // The keyboard closed itself when it submitted.
        EXPECT_EQ(fake.ends, before.ends);
    }
}

TEST_F(TextField, LettingGoOfTheFieldClosesTheKeyboard)
{
    click_field();
    drain();
    click(300, 200);
    ASSERT_FALSE(field_active());
    EXPECT_EQ(fake.ends, 1);
    drain();
    EXPECT_EQ(fake.ends, 1);
}

TEST_F(TextField, LeavingTheScreenClosesTheKeyboardTwoFramesLater)
{
    click_field();
    drain();
    ASSERT_TRUE(field_active());
    show_field = false; // the screen changed: the field is never drawn again
    frame();
    EXPECT_EQ(fake.ends, 0);
    frame();
    EXPECT_EQ(fake.ends, 1);
    frame();
    frame();
    EXPECT_EQ(fake.ends, 1);
}

TEST_F(TextField, ASubmittedFieldThatVanishesLeavesTheKeyboardAlone)
{
    click_field();
    drain();
    fake.submit = "done";
    frame();
    show_field = false;
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(fake.ends, 0);
    // Forgotten: a field shown later is tracked afresh.
    show_field = true;
    click_field();
    EXPECT_EQ(fake.begins, 2);
}

TEST_F(TextField, ASecondFieldTakesTheKeyboardOver)
{
    std::string other = "other";
    auto second = [&] { tln::ui::input_text("##second", "", other, true, 0, 400); };
    mouse(40, 16, false);
    frame(second);
    mouse(40, 16, true);
    frame(second);
    mouse(40, 16, false);
    frame(second);
    EXPECT_EQ(fake.begins, 1);
    // The second field sits one row below the first.
    mouse(40, 42, false);
    frame(second);
    mouse(40, 42, true);
    frame(second);
    mouse(40, 42, false);
    frame(second);
    EXPECT_EQ(fake.begins, 2);
    // The first field was let go before the second took over: the keyboard
    // was told to close, then opened for the second.
    EXPECT_EQ(fake.ends, 1);
    fake.edit = "othe";
    frame(second);
    EXPECT_EQ(fed().backspaces, 1);
    for (int i = 0; i < 10; ++i)
        frame(second);
    EXPECT_EQ(other, "othe");
}

} // namespace
