// Interface descriptions: the parser's rules and errors on texts, the
// drawing and bindings in GUI frames without a renderer driven by the
// library's mouse events, and files and the watch in a scratch folder with
// modification times set, never waited for.
#include "gui/vui.h"

#include "eng/files.h"
#include "eng/tests/temp_folder.h"
#include "gui/tests/dated_file.h"
#include "gui/tests/gui_frame_fixture.h"

#include <sys/stat.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool parse(const std::string& text, TlnGui::VuiDocumentHandle* doc, const char** error)
{
    // The length is passed along, so the text needs no terminator.
    return TlnGui::ParseVui(text.data(), text.size(), doc, error);
}

// Opening braces stand one to a line, so the group at depth n starts on line n and the line in a
// depth error tells which level was refused. The closing braces share the last line.
std::string nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i) s += "Group {\n";
    for (int i = 0; i < depth; ++i) s += "}";
    return s;
}

TEST(VuiParse, ErrorsNameTheirLineAndLeaveTheDocumentInvalid)
{
    struct Case {
        const char* what;
        std::string text;
        const char* error; // null: parses
        // Counts top-level nodes only, which is why the deepest nesting expects 1. On an error it
        // counts the top-level nodes finished before it: an unclosed window is not kept, while the
        // Type in "Type #id" is, since the blank ends that node before the '#'.
        size_t nodes;
    } cases[] = {
        {"empty text", "", nullptr, 0},
        {"blanks and comments only", " \t\r\n/* a */ // b", nullptr, 0},
        {"a lone closing brace", "}", "line 1: expected a node type", 0},
        {"a window never closed", "Window \"A\" {\n  Text \"x\"\n", "line 3: unterminated '{'", 0},
        {"an id after a blank", "Type #id", "line 1: expected a node type", 1},
        {"a quoted text's line feeds count", "Text \"a\nb\"\n}", "line 3: expected a node type", 1},
        {"a comment's line feeds count", "/*\n\n*/ Text =", "line 3: expected a node type", 1},
        {"nodes need no separators", "Text Separator Spacing", nullptr, 3},
        {"a comment at the very end", "Text \"a\" //", nullptr, 1},
        {"an unclosed comment ends the text", "Text /* Window {", nullptr, 1},
        {"a lone slash is no comment", "Text / Text", "line 1: expected a node type", 1},
        {"deepest nesting", nested(TlnGui::VuiMaxDepth), nullptr, 1},
        {"one level too deep", nested(TlnGui::VuiMaxDepth + 1), "line 65: nesting too deep", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TlnGui::VuiDocumentHandle doc;
        // A marker that is neither null nor a real message, so the test sees that success writes
        // null instead of leaving the pointer alone.
        const char* error = "unset";
        const bool ok = parse(c.text, &doc, &error);
        // The handle must be filled even when the text is refused, because the checks below read
        // validity and nodes through it.
        ASSERT_TRUE(doc);
        EXPECT_EQ(ok, c.error == nullptr);
        EXPECT_EQ(TlnGui::IsVuiDocumentValid(&doc), ok);
        if (c.error) {
            ASSERT_NE(error, nullptr);
            EXPECT_STREQ(error, c.error);
        } else {
            EXPECT_EQ(error, nullptr);
        }
        EXPECT_EQ(doc->nodes.size(), c.nodes);
    }
}

TEST(VuiParse, NodesKeepTypeIdTextAttributesAndChildrenInFileOrder)
{
    TlnGui::VuiDocumentHandle doc;
    // Blanks may stand round '=', and a value may be missing: the '{' after "empty=" opens the
    // children and the value is "". An unquoted value runs to the next blank, and Text, with no
    // '=' after it, starts a sibling of the Slider instead of another attribute.
    ASSERT_TRUE(parse("Window#main \"Main\" width = 3 label=\"a b\" empty= {\n"
                      "  Slider min=0.9 max=10.7 bind=n%x_1 Text\n"
                      "}",
                      &doc, nullptr));
    ASSERT_EQ(doc->nodes.size(), 1u);
    const TlnGui::VuiNode& w = doc->nodes[0];
    EXPECT_EQ(w.type, "Window");
    EXPECT_EQ(w.id, "main");
    EXPECT_EQ(w.text, "Main");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Attributes are compared as an ordered list, so a change to a sorted or hashed container
    // would fail here.
    EXPECT_EQ(w.attributes, (Pairs{{"width", "3"}, {"label", "a b"}, {"empty", ""}}));
    ASSERT_EQ(w.children.size(), 2u);
    EXPECT_EQ(w.children[0].type, "Slider");
    EXPECT_EQ(w.children[0].attributes, (Pairs{{"min", "0.9"}, {"max", "10.7"}, {"bind", "n%x_1"}}));
    EXPECT_EQ(w.children[1].type, "Text");
    EXPECT_TRUE(w.children[1].attributes.empty());

    // A quote that never closes takes the rest of the text, braces and all.
    TlnGui::VuiDocumentHandle open_quote;
    ASSERT_TRUE(parse("Text \"unclosed } {\nstill", &open_quote, nullptr));
    ASSERT_EQ(open_quote->nodes.size(), 1u);
    EXPECT_EQ(open_quote->nodes[0].text, "unclosed } {\nstill");
}

TEST(VuiParse, ReparsingReplacesTheNodesAndAFailureKeepsThoseReadBefore)
{
    TlnGui::VuiDocumentHandle doc;
    ASSERT_TRUE(parse("Text Text Text", &doc, nullptr));
    EXPECT_FALSE(parse("Text \"a\" Heading \"b\" }", &doc, nullptr));
    // Two nodes, not three or five: the earlier three are dropped, and the two complete ones
    // before the stray brace stay readable although the document is invalid.
    ASSERT_EQ(doc->nodes.size(), 2u);
    EXPECT_EQ(doc->nodes[1].text, "b");
    EXPECT_FALSE(TlnGui::IsVuiDocumentValid(&doc));
    TlnGui::DestroyVuiDocument(&doc);
    EXPECT_FALSE(doc);
    // An empty handle may be asked for its validity and answers false. So does a newly created
    // document, unlike one that has parsed an empty text, which is valid.
    EXPECT_FALSE(TlnGui::IsVuiDocumentValid(&doc));
    TlnGui::CreateVuiDocument(&doc);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->nodes.empty());
    EXPECT_FALSE(TlnGui::IsVuiDocumentValid(&doc));
}

class VuiDraw : public guitest::GuiFrame {
protected:
    TlnGui::VuiDocumentHandle doc;
    // Carries data both ways: the bindings go in with the frame, and the ids of pressed buttons
    // come back in clicked.
    TlnGui::VuiContext context;
    ImRect last; // the last item the document drew

    // A failed assertion in a helper returns from the helper only; the test body carries on.
    // strlen stops at a NUL byte, so texts that hold one must call ParseVui themselves.
    void use(const char* text) { ASSERT_TRUE(TlnGui::ParseVui(text, std::strlen(text), &doc, nullptr)); }
    void draw()
    {
        frame([&] {
            TlnGui::RenderVui(&doc, &context);
            // Read inside the frame, right after the document, because the library's item
            // rectangle belongs to the item submitted last. A test that wants a certain widget has
            // to put it last in its text.
            last = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        });
    }
    void mouse(ImVec2 at, bool down)
    {
        // The position is queued before the button so that a press lands at the new place; the
        // frame drawn afterwards consumes both.
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        ImGui::GetIO().AddMouseButtonEvent(0, down);
        draw();
    }
    // Presses at `from`, drags to `to` and lets go.
    void drag(ImVec2 from, ImVec2 to)
    {
        // The pointer rests on the item for one frame before the press, since the library needs it
        // hovered to take the press. Press, move and release get a frame apiece because widgets
        // react to changes between frames.
        mouse(from, false);
        mouse(from, true);
        mouse(to, true);
        mouse(to, false);
    }
    // The last frame drawn is the one with the release, which is when a library button reports its
    // press, so context.clicked can be checked straight after.
    void click(ImVec2 at) { drag(at, at); }
};

TEST_F(VuiDraw, ButtonsWithAnIdAreReportedAndOnesWithoutAreKeyedByTheirLabel)
{
    struct Case {
        const char* text;
        const char* key; // the ID-stack key pushed round the button
        const char* label;
        std::vector<std::string> clicked;
    } cases[] = {
        {"Button#go \"Go\"", "go", "Go", {"go"}},
        {"Button \"Plain\"", "Plain", "Plain", {}},
        {"Button", "Button", "Button", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        use(c.text);
        // The first frame only finds out where the button lies; the next one, with the mouse
        // there, makes it the hovered item.
        draw();
        const ImVec2 at = last.GetCenter();
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        draw();
        ImGuiID want = 0;
        // This frame draws no document. It rebuilds the expected id in the same window, and its
        // start moves the id hovered in the frame before into HoveredIdPreviousFrame, which is
        // compared below.
        frame([&] {
            ImGui::PushID(c.key);
            want = ImGui::GetID(c.label);
            ImGui::PopID();
        });
        EXPECT_EQ(ImGui::GetCurrentContext()->HoveredIdPreviousFrame, want);
        click(at);
        // Only a button with an id is reported. The other two are pressed just the same, yet the
        // list stays empty.
        EXPECT_EQ(context.clicked, c.clicked);
        draw();
        EXPECT_TRUE(context.clicked.empty()) << "the list holds only the last frame's presses";
    }
}

TEST_F(VuiDraw, SlidersAndCheckBoxesWriteTheVariablesTheyAreBoundTo)
{
    int count = 5;
    float first = 0.5f, second = 0.5f;
    bool mute = false;
    // The bindings point at this test's local variables while the context belongs to the fixture,
    // so no document may be drawn with them once the body has returned. The name "level" appears
    // twice on purpose: second must stay at 0.5 throughout.
    context.bindings = {{"count", TlnGui::VuiBindInt, &count},
                        {"level", TlnGui::VuiBindFloat, &first},
                        {"level", TlnGui::VuiBindFloat, &second},
                        {"mute", TlnGui::VuiBindBool, &mute}};
    struct Case {
        const char* text;
        bool right; // dragged to the right end, else to the left
        // The rows share the variables, so these are running values: count stays 10 after the
        // second row because no later slider reaches it. For an int binding the limits lose their
        // fractions, 0.9 and 10.7 giving the ends 0 and 10.
        int count;
        float first;
    } cases[] = {
        {"Slider \"n\" bind=count min=0.9 max=10.7", false, 0, 0.5f},
        {"Slider \"n\" bind=count min=0.9 max=10.7", true, 10, 0.5f},
        // The first of two equal keys counts, and the first binding of a name.
        {"Slider \"v\" bind=level bind=count min=-2 max=5 max=1", true, 10, 5.0f},
        {"Slider \"v\" bind=level min=-2 max=5", false, 10, -2.0f},
        // A binding of another kind is not taken.
        {"Slider \"v\" bind=mute", true, 10, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        use(c.text);
        draw();
        const ImVec2 mid = last.GetCenter();
        // Dragging 200 pixels past the edge pins the slider to its limit whatever its width or
        // grab size.
        drag(mid, ImVec2(c.right ? last.Max.x + 200 : last.Min.x - 200, mid.y));
        EXPECT_EQ(count, c.count);
        EXPECT_FLOAT_EQ(first, c.first);
        EXPECT_FLOAT_EQ(second, 0.5f);
    }
    use("Checkbox \"Mute\" bind=mute Checkbox \"Loose\"");
    draw();
    // The last item is "Loose", so this click must leave mute as it was. The same click further
    // down, with the bound box last, turns it on.
    click(ImVec2(last.Min.x + 4, last.GetCenter().y)); // the unbound one
    EXPECT_FALSE(mute);
    use("Checkbox \"Mute\" bind=mute");
    draw();
    click(ImVec2(last.Min.x + 4, last.GetCenter().y));
    EXPECT_TRUE(mute);
}

TEST_F(VuiDraw, AnInvalidDocumentDrawsNothing)
{
    const char* text = "Button#a \"A\" }";
    EXPECT_FALSE(TlnGui::ParseVui(text, std::strlen(text), &doc, nullptr));
    // The node before the stray brace is still there, so it is the invalid state, not a lack of
    // nodes, that keeps the document from drawing.
    ASSERT_EQ(doc->nodes.size(), 1u);
    context.clicked = {"stale"};
    guitest::Drawn d;
    frame([&] { d = drawn([&] { TlnGui::RenderVui(&doc, &context); }); });
    EXPECT_TRUE(d.v.empty());
    // An invalid document returns before the clicked list is cleared, so the old entry survives.
    // The valid one drawn next does clear it.
    EXPECT_EQ(context.clicked, std::vector<std::string>{"stale"});
    use("Text \"A\" Separator Row { Button \"B\" Button \"C\" }");
    frame([&] { d = drawn([&] { TlnGui::RenderVui(&doc, &context); }); });
    EXPECT_FALSE(d.v.empty());
    EXPECT_TRUE(context.clicked.empty());
}

TEST_F(VuiDraw, ATextThatBeginsWithANulByteLabelsItsNodeWithTheType)
{
    // The library reads such a label as "": a window named so would have
    // the id 0, and an item so labelled its window's id.
    const std::string text("Window \"\0x\" { Button \"\0y\" } Window \"Shown\" { Child \"\0z\" { Text } }", 66);
    ASSERT_EQ(text.back(), '}');
    ASSERT_TRUE(TlnGui::ParseVui(text.data(), text.size(), &doc, nullptr));
    ASSERT_EQ(doc->nodes.size(), 2u);
    // The parser keeps the NUL byte and what follows it; the type takes over only as the label
    // when drawing.
    EXPECT_EQ(doc->nodes[0].text, std::string("\0x", 2));
    draw();
    draw();
    for (const char* name : {"Window", "Shown"}) {
        ImGuiWindow* w = ImGui::FindWindowByName(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->Active) << name;
    }
    std::vector<std::string> names;
    // The library names a child window after its parent, its own label and an id in hex digits.
    // Twelve characters keep "Shown/Child_" and cut the digits off; they also shorten the fallback
    // window's name.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) names.push_back(std::string(w->Name).substr(0, 12));
    // The library keeps its windows in display order, so they are sorted to make the comparison
    // independent of focus.
    std::sort(names.begin(), names.end());
    // The frame's window, the library's fallback one, both windows and the child.
    EXPECT_EQ(names, (std::vector<std::string>{"Debug##Defau", "Shown", "Shown/Child_", "Window", "widgets"}));
}

TEST_F(VuiDraw, TheDeepestNestingOfEachContainerDraws)
{
    for (const char* type : {"Group", "Row", "Child", "Window", "Column", "Unknown"}) {
        SCOPED_TRACE(type);
        std::string text;
        // One level is left for the button, which brings the text to exactly VuiMaxDepth, the
        // deepest the parser accepts.
        for (int i = 0; i < TlnGui::VuiMaxDepth - 1; ++i) text += std::string(type) + " {\n";
        text += "Button#deep \"Deep\"";
        for (int i = 0; i < TlnGui::VuiMaxDepth - 1; ++i) text += "}";
        ASSERT_TRUE(TlnGui::ParseVui(text.data(), text.size(), &doc, nullptr));
        draw();
        // No value is compared for the drawing itself: the test is that two frames complete for
        // every type, a name like "Unknown" included. The check below adds that nothing counts as
        // pressed without a mouse event.
        draw();
        EXPECT_TRUE(context.clicked.empty());
    }
}

TEST_F(VuiDraw, AChildTallerThanAnyScreenIsHeldToALimit)
{
    // Heights the library would truncate through an int, and a fair one.
    const struct {
        const char* height;
        // The inputs cover different ranges: 4.4e34 fits a float but no int, 1e300 overflows a
        // float, inf is not finite, and 2e6 is an ordinary number above the limit. 250 passes
        // unchanged.
        float drawn;
    } cases[] = {{"4.4e34", 1.0e6f}, {"1e300", 1.0e6f}, {"inf", 1.0e6f}, {"2e6", 1.0e6f}, {"250", 250.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const std::string text = std::string("Window \"Tall\" { Child#c height=") + c.height + " { Text } }";
        ASSERT_TRUE(TlnGui::ParseVui(text.data(), text.size(), &doc, nullptr));
        draw();
        draw();
        const ImGuiWindow* child = nullptr;
        // The child is looked up by the start of its name, parent and id, since the library
        // appends digits that the test does not work out.
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (std::string_view(w->Name).starts_with("Tall/c_")) child = w;
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->SizeFull.y, c.drawn);
    }
}

class VuiFiles : public ::testing::Test {
protected:
    engtest::TempFolder folder{"vui"};
    std::string path(const char* name) const { return folder.path + "/" + name; }

    // PollVuiFile takes no arguments, so the watch lives outside the fixture and would reach into
    // the next test, still tied to a document that went with this one.
    void TearDown() override { TlnGui::WatchVuiFile(nullptr, nullptr); }

    // Times are set outright so that a step can repeat, advance or turn back the clock without
    // sleeping.
    static void set_time(const std::string& file, int64_t seconds) { ASSERT_TRUE(guitest::set_file_time(file, seconds)); }
};

TEST_F(VuiFiles, FilesThatCannotBeReadLeaveTheDocumentAlone)
{
    ASSERT_TRUE(eng::fs::write_text_atomic(path("a.vui"), "Text \"A\"\nHeading \"B\""));
    // One byte over the limit, and all blanks: if it were read, it would parse as a valid empty
    // document and the node count below would fall from 2 to 0.
    ASSERT_TRUE(eng::fs::write_text_atomic(path("huge.vui"), std::string(TlnGui::VuiMaxFileBytes + 1, ' ')));
    // Opening a pipe for reading normally blocks until a writer appears, and there is none here. A
    // loader that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(path("pipe.vui").c_str(), 0600), 0);
    TlnGui::VuiDocumentHandle doc;
    const char* error = "unset";
    ASSERT_TRUE(TlnGui::LoadVuiFile(path("a.vui").c_str(), &doc, &error));
    EXPECT_EQ(error, nullptr);
    ASSERT_EQ(doc->nodes.size(), 2u);
    struct Case {
        std::string file;
        const char* error;
    } cases[] = {
        {path("missing.vui"), "could not open .vui file"},
        {path("huge.vui"), "read error"},
        {path("pipe.vui"), "read error"},
        {folder.path, "read error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(TlnGui::LoadVuiFile(c.file.c_str(), &doc, &error));
        EXPECT_STREQ(error, c.error);
        // A file that cannot be read never gets to the parser, so the earlier document stays valid
        // and whole. A file that is read but fails to parse does replace the nodes.
        EXPECT_TRUE(TlnGui::IsVuiDocumentValid(&doc));
        EXPECT_EQ(doc->nodes.size(), 2u);
    }
    // A file just under the bound is read.
    ASSERT_TRUE(eng::fs::write_text_atomic(path("big.vui"), std::string(TlnGui::VuiMaxFileBytes - 4, ' ') + "Text"));
    EXPECT_TRUE(TlnGui::LoadVuiFile(path("big.vui").c_str(), &doc, &error));
    EXPECT_EQ(doc->nodes.size(), 1u);
}

TEST_F(VuiFiles, TheWatchReloadsOnANewModificationTimeOnly)
{
    const std::string file = path("panel.vui");
    ASSERT_TRUE(eng::fs::write_text_atomic(file, "Text"));
    // The time is fixed before the watch starts, because the watch compares against the time the
    // file has then. The first step, which sets it again, must not reload.
    set_time(file, 1000000);
    TlnGui::VuiDocumentHandle doc;
    ASSERT_TRUE(TlnGui::LoadVuiFile(file.c_str(), &doc, nullptr));
    EXPECT_TRUE(TlnGui::WatchVuiFile(file.c_str(), &doc));

    struct Step {
        const char* what;
        // The steps build on one another. The second writes nothing and gets 2 nodes from the text
        // the first one left; the last gets 3 from the text the fourth one left.
        const char* text; // null: the file as it is
        int64_t time;     // 0: the first time again
        size_t nodes;
        // The broken text leaves its one complete node and an invalid document. Its time counts as
        // seen all the same, so the mended text is not picked up until the time changes again.
        bool valid;
    } steps[] = {
        {"same time, new text", "Text Text", 0, 1, true},
        {"new time", nullptr, 1000001, 2, true},
        {"a broken text with a new time", "Text }", 1000002, 1, false},
        {"mended, same time: not retried", "Text Text Text", 1000002, 1, false},
        {"an older time is a change too", nullptr, 999999, 3, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.text) {
            ASSERT_TRUE(eng::fs::write_text_atomic(file, s.text));
        }
        // Writing the file gives it the current time, so the wanted time has to be set after the
        // write and before the poll.
        set_time(file, s.time ? s.time : 1000000);
        TlnGui::PollVuiFile();
        EXPECT_EQ(doc->nodes.size(), s.nodes);
        EXPECT_EQ(TlnGui::IsVuiDocumentValid(&doc), s.valid);
    }

    // A null path ends the watch and returns false. The new text and time after it would bring the
    // count to 1 if the file were still watched; it stays at 3.
    EXPECT_FALSE(TlnGui::WatchVuiFile(nullptr, nullptr));
    ASSERT_TRUE(eng::fs::write_text_atomic(file, "Text"));
    set_time(file, 2000000);
    TlnGui::PollVuiFile();
    EXPECT_EQ(doc->nodes.size(), 3u);
}

} // namespace
