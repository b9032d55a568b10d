// Message boxes and the file dialogs in GUI frames without a renderer,
// pressed through the library's mouse events at the places their labels are
// drawn; the file dialogs list real folders made in a scratch folder.
#include "gui/dialogs.h"

#include "eng/files.h"
#include "eng/tests/temp_folder.h"
#include "gui/tests/glyph_reader.h"
#include "gui/tests/gui_frame_fixture.h"

#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Draws one replaceable body per frame, finds labels by reading the drawn glyphs back and presses
// them with mouse events. Tests set the body, open a box or dialog, let some frames pass and then
// press; a body that stores each answer in a list lets them check that an answer comes on exactly
// one frame. The file dialog tests build on this with a scratch folder and a dialog state that
// they change between frames. Labels can be pressed only after a frame has drawn them.
class Dialogs : public guitest::GuiFrame {
protected:
    // Run inside each frame drawn by draw(). What it captures by reference must live for as long
    // as it is drawn.
    std::function<void()> body = [] {};

    void SetUp() override
    {
        GuiFrame::SetUp();
        frame([] { guitest::bake_glyphs(ImGui::GetFontSize()); });
    }
    void draw() { frame(body); }
    void draw(int frames)
    {
        for (int i = 0; i < frames; ++i) draw();
    }
    // The text a window and its child windows drew on the last frame; blanks
    // and control bytes draw no glyph.
    static std::string text_of(const char* window)
    {
        std::string all;
        // Closed windows keep their old vertices, hence the check for active ones. A child window
        // counts when its root has the name, so the lists inside a dialog are read too.
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (w->Active && (std::strcmp(w->Name, window) == 0 || (w->ParentWindow && std::strcmp(w->RootWindow->Name, window) == 0)))
                all += guitest::text_of(guitest::read_glyphs(w->DrawList->VtxBuffer.Data, w->DrawList->VtxBuffer.Size,
                                                             ImGui::GetFontSize()));
        return all;
    }
    // Where the last drawing of `label` stands, in any window.
    static ImVec2 place_of(const std::string& label)
    {
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
            if (!w->Active) continue;
            std::vector<guitest::ReadGlyph> g = guitest::read_glyphs(w->DrawList->VtxBuffer.Data,
                                                                     w->DrawList->VtxBuffer.Size, ImGui::GetFontSize());
            // The search runs from the end because a title can hold the same word: in the "Save
            // File" dialog it finds the button "Save" and not the title.
            const size_t at = guitest::text_of(g).rfind(label);
            if (at != std::string::npos) return ImVec2(g[at].pos.x + 2, g[at].pos.y + 5);
        }
        ADD_FAILURE() << "not drawn: " << label;
        // Far outside the display, so the press that follows hits nothing.
        return ImVec2(-100, -100);
    }
    void press(const std::string& label)
    {
        // Looked up once, before the mouse moves. Moving, pressing and releasing then take a frame
        // each, so a press costs three frames, and an answer given on release comes with the last
        // of them.
        const ImVec2 at = place_of(label);
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        draw();
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        draw();
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        draw();
    }
};

TEST_F(Dialogs, AMessageBoxNeverAskedForDrawsNothingAndAnswersNothing)
{
    // Starts with a value other than the expected one, so the check proves that the call wrote it.
    int answer = -1;
    guitest::Drawn d;
    body = [&] { d = drawn([&] { answer = TlnGui::MessageBox("never", "Text", TlnGui::MessageBoxButtonsOk); }); };
    for (int i = 0; i < 5; ++i) {
        draw();
        EXPECT_EQ(answer, TlnGui::MessageBoxNoAnswer);
        EXPECT_TRUE(d.v.empty());
    }
    ImGuiWindow* w = ImGui::FindWindowByName("never");
    // Both outcomes are right: a window never made, or one that is known but not shown.
    EXPECT_TRUE(w == nullptr || !w->Active);
}

TEST_F(Dialogs, EachButtonSetAnswersWithThePressedButton)
{
    // The expected text runs title, message and labels together because blanks draw no glyph. The
    // format marks come out unchanged, so the message is not used as a format. The last case has
    // an unknown button set, which falls back to a single OK.
    struct Case {
        int buttons;
        const char* shown; // the box's text and labels as drawn
        const char* press;
        int answer;
    } cases[] = {
        {TlnGui::MessageBoxButtonsOk, "boxSaved%s%d.OK", "OK", TlnGui::MessageBoxOk},
        {TlnGui::MessageBoxButtonsOkCancel, "boxSaved%s%d.OKCancel", "OK", TlnGui::MessageBoxOk},
        {TlnGui::MessageBoxButtonsOkCancel, "boxSaved%s%d.OKCancel", "Cancel", TlnGui::MessageBoxCancel},
        {TlnGui::MessageBoxButtonsYesNo, "boxSaved%s%d.YesNo", "Yes", TlnGui::MessageBoxYes},
        {TlnGui::MessageBoxButtonsYesNo, "boxSaved%s%d.YesNo", "No", TlnGui::MessageBoxNo},
        {7, "boxSaved%s%d.OK", "OK", TlnGui::MessageBoxOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        SCOPED_TRACE(c.buttons);
        std::vector<int> answers;
        body = [&] { answers.push_back(TlnGui::MessageBox("box", "Saved %s %d.", c.buttons)); };
        draw();
        // The request is made in a frame that does not draw the box, and it waits until the body
        // next asks for it.
        frame([] { TlnGui::OpenMessageBox("box"); });
        // At 10 ms a frame this is 0.3 s, well past the 0.16 s fade.
        draw(30);
        EXPECT_EQ(text_of("box"), c.shown);
        // Drops the answers of the waiting frames, so the count covers only the three frames of
        // the press.
        answers.clear();
        press(c.press);
        EXPECT_EQ(std::count(answers.begin(), answers.end(), c.answer), 1);
        // One more frame without the box, so that the text read next is not left from the frame of
        // the press.
        draw();
        EXPECT_EQ(text_of("box"), "") << "the box closed";
    }
}

TEST_F(Dialogs, AMessageBoxFadesInOverItsFirstSixteenHundredthsOfASecond)
{
    body = [] { TlnGui::MessageBox("fade", "Fading", TlnGui::MessageBoxButtonsOk); };
    draw(3); // called while closed: the fade rests at 0
    frame([] { TlnGui::OpenMessageBox("fade"); });
    auto alpha = [] {
        ImGuiWindow* w = ImGui::FindWindowByName("fade");
        int a = -1;
        // Takes the strongest alpha of all vertices, because parts that are faint by style stay
        // below 255 even when the fade is over.
        for (const ImDrawVert& v : w->DrawList->VtxBuffer) a = std::max(a, int(v.col >> IM_COL32_A_SHIFT));
        return a;
    };
    std::vector<int> seen;
    for (int i = 0; i < 25; ++i) {
        draw();
        ImGuiWindow* w = ImGui::FindWindowByName("fade");
        ASSERT_NE(w, nullptr);
        // Only frames with something to measure count; the size check below then proves that this
        // held for all 25.
        if (w->Active && w->DrawList->VtxBuffer.Size > 0) seen.push_back(alpha());
    }
    // The first frame sizes the box unseen; from then on the alpha climbs
    // to full in 0.16 s of 10 ms frames.
    ASSERT_EQ(seen.size(), 25u);
    EXPECT_LT(seen[1], 64);
    EXPECT_TRUE(std::is_sorted(seen.begin() + 1, seen.end())) << testing::PrintToString(seen);
    // If full alpha is never reached, the search stops at the end and gives 25, which fails the
    // upper bound. Sixteen frames of 10 ms make the 0.16 s, with a little room on both sides.
    const size_t full = size_t(std::find(seen.begin(), seen.end(), 255) - seen.begin());
    EXPECT_GE(full, 14u);
    EXPECT_LE(full, 17u);
}

TEST_F(Dialogs, SixteenBoxesWaitAtOnceAndASeventeenthTakesTheFirstOnesPlace)
{
    // Draws a single box and says whether its request was still waiting. A box that appears is
    // closed with OK, so it does not stand over the next one.
    auto shows = [&](const std::string& id) {
        body = [&] { TlnGui::MessageBox(id.c_str(), "x", TlnGui::MessageBoxButtonsOk); };
        draw(2);
        ImGuiWindow* w = ImGui::FindWindowByName(id.c_str());
        const bool shown = w && w->Active;
        if (shown) press("OK");
        return shown;
    };
    frame([] {
        char id[8];
        // Runs up to and including 16, which makes 17 requests. One buffer is reused for every id,
        // so a waiting request cannot depend on the caller's text.
        for (int i = 0; i <= 16; ++i) {
            std::snprintf(id, sizeof id, "b%d", i);
            TlnGui::OpenMessageBox(id);
        }
        // If the repeated request took a place of its own, another box would be pushed out, which
        // the checks of "b1" and "b15" are there to notice.
        TlnGui::OpenMessageBox("b5"); // already waiting: no new place
    });
    EXPECT_FALSE(shows("b0"));
    for (const char* id : {"b16", "b1", "b5", "b15"}) EXPECT_TRUE(shows(id)) << id;
    // "b5" was asked for twice but kept one place, and that was used up when it was shown above.
    EXPECT_FALSE(shows("b5")) << "a box's request is used once";
}

TEST(FileDialogFilter, TextsBecomeOneExtension)
{
    // With a star, only what follows the last dot counts, so "*.tar.gz" gives ".gz", and no text
    // after a dot gives no filter. Without a star the text itself is the extension and gets a
    // leading dot if it has none.
    struct Case {
        const char* filter;
        const char* want;
    } cases[] = {
        {nullptr, ""}, {"", ""},           {"*", ""},          {"*.vui", ".vui"}, {"*.tar.gz", ".gz"},
        {".vui", ".vui"}, {"png", ".png"}, {"*png", ""},       {"a.", ".a."},     {"*.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter ? c.filter : "null");
        // Old text in the output shows that it is overwritten even when the filter is null or
        // empty.
        std::string out = "stale";
        TlnGui::SetFileDialogFilter(c.filter, &out);
        EXPECT_EQ(out, c.want);
    }
}

class FileDialogs : public Dialogs {
protected:
    engtest::TempFolder scratch{"dialogs"};
    TlnGui::FileDialogState state;
    // Not an answer of the dialog, so a status that was never set can be told apart.
    TlnGui::FileDialogStatus status = -1;
    std::string path;

    void SetUp() override
    {
        Dialogs::SetUp();
        // Set after the base set-up, which draws its own frame to bake the glyphs.
        body = [this] { status = TlnGui::FileDialog(&state, "Files##test", &path); };
    }
    void make_dir(const std::string& name) { ASSERT_TRUE(std::filesystem::create_directory(scratch.path + "/" + name)); }
    void make_file(const std::string& name) { ASSERT_TRUE(eng::fs::write_text_atomic(scratch.path + "/" + name, "x")); }
    // Opens the dialog and turns it to a folder.
    void show(const std::string& folder)
    {
        // Opening puts the working folder into the state, so the wanted folder has to be set after
        // this frame, with a refresh to list it.
        draw();
        state.folder = folder;
        state.refresh = true;
        draw(3);
    }
};

TEST_F(FileDialogs, FoldersComeFirstThenMatchingFilesEachInByteOrder)
{
    // "tab\there.vui" is a folder whose name fits the filter; it must still be listed with the
    // folders.
    for (const char* d : {"zed", "Sub", "sub", "%s%n", "\x01\x1b[31m", "tab\there.vui"}) make_dir(d);
    // For ".vui" the filter leaves out "a.VUI" because case counts, and ".vui" and "vui" because
    // neither has a name followed by the extension.
    for (const char* f : {"b.vui", "a.VUI", "A.vui", "c.txt", ".vui", "x.y.vui", "vui", "%s.vui", "\x02.vui"})
        make_file(f);
    // Links are listed as what they point to: this one as a folder, the next as a file.
    std::filesystem::create_directory_symlink(scratch.path + "/zed", scratch.path + "/link");
    std::filesystem::create_symlink(scratch.path + "/b.vui", scratch.path + "/alias.vui");
    ASSERT_EQ(mkfifo((scratch.path + "/pipe.vui").c_str(), 0600), 0);

    state.filter = ".vui";
    show(scratch.path);
    // Order by byte value: control bytes, then "%", then capitals, then small letters, so "Sub"
    // stands before "link".
    EXPECT_EQ(state.folders,
              (std::vector<std::string>{"\x01\x1b[31m", "%s%n", "Sub", "link", "sub", "tab\there.vui", "zed"}));
    EXPECT_EQ(state.files, (std::vector<std::string>{"\x02.vui", "%s.vui", "A.vui", "alias.vui", "b.vui", "x.y.vui"}));
    // Names are drawn as they are, folders in the navigation colour.
    const std::string shown = text_of("Files##test");
    // Control bytes draw nothing, so the first folder reads "[31m", the tab vanishes from
    // "tabhere.vui" and the first file is only ".vui".
    EXPECT_NE(shown.find("..[DIR][31m[DIR]%s%n[DIR]Sub[DIR]link[DIR]sub[DIR]tabhere.vui[DIR]zed"
                         ".vui%s.vuiA.vuialias.vuib.vuix.y.vui"),
              std::string::npos)
        << shown;

    state.filter.clear();
    state.refresh = true;
    draw();
    // Nine files were written and the link to "b.vui" makes ten.
    EXPECT_EQ(state.files.size(), 10u) << "every regular file, the FIFO left out";
}

TEST_F(FileDialogs, WalkingDownAndUpListsEachFolder)
{
    make_dir("inner");
    make_file("inner/deep.txt");
    make_file("top.txt");
    show(scratch.path);
    press("[DIR]inner");
    // The press changes the folder; this frame makes sure the new listing is in before it is
    // checked.
    draw();
    EXPECT_EQ(state.folder, scratch.path + "/inner");
    EXPECT_EQ(state.files, std::vector<std::string>{"deep.txt"});
    press("..");
    draw();
    EXPECT_EQ(state.folder, scratch.path);
    EXPECT_EQ(state.files, std::vector<std::string>{"top.txt"});

    // The root has no parent, so ".." stays there and lists it again.
    show("/");
    press("..");
    draw();
    EXPECT_EQ(state.folder, "/");
    EXPECT_NE(std::find(state.folders.begin(), state.folders.end(), "usr"), state.folders.end());

    // A folder that vanished gives way to the working folder.
    make_dir("gone");
    show(scratch.path + "/gone");
    // Removed while it is on show, so the next refresh meets a folder that no longer exists. The
    // dialog has to stay open.
    std::filesystem::remove(scratch.path + "/gone");
    state.refresh = true;
    draw();
    EXPECT_EQ(state.folder, std::filesystem::current_path().string());
    EXPECT_EQ(status, TlnGui::FileDialogShowing);
}

TEST_F(FileDialogs, AnEmptyNameConfirmsNothingAndAPickedFileIsTheAnswer)
{
    make_file("one.vui");
    make_file("two.vui");
    show(scratch.path);
    // The name field is still empty, so the dialog stays open and gives no answer.
    press("Open");
    EXPECT_EQ(status, TlnGui::FileDialogShowing);
    EXPECT_TRUE(state.open);
    // A click on a file only copies its name into the field; the answer takes a press of the
    // button.
    press("two.vui");
    EXPECT_STREQ(state.name, "two.vui");
    const std::string want = scratch.path + "/two.vui";
    std::vector<int> seen;
    // From here the status of each frame is kept, which shows that the choice is reported once and
    // not on every frame of the press.
    body = [&] { seen.push_back(TlnGui::FileDialog(&state, "Files##test", &path)); };
    press("Open");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), TlnGui::FileDialogChosen), 1);
    EXPECT_EQ(path, want);
    // The answer came on the release, the last frame of the press, so no later call has opened the
    // dialog again.
    EXPECT_FALSE(state.open);

    // The next call starts afresh in the working folder; Cancel answers 2.
    seen.clear();
    draw(3);
    EXPECT_EQ(state.folder, std::filesystem::current_path().string());
    press("Cancel");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), TlnGui::FileDialogCancelled), 1);
    EXPECT_FALSE(state.open);

    // An absolute name replaces the folder.
    draw(3);
    // Written straight into the field as if typed. It begins with a slash, so the folder is not
    // put in front of it.
    std::snprintf(state.name, sizeof state.name, "%s", "/elsewhere/x.vui");
    press("Open");
    EXPECT_EQ(path, "/elsewhere/x.vui");
}

TEST_F(Dialogs, TheSaveDialogKeepsTheDefaultNameItOpenedWith)
{
    std::vector<TlnGui::FileDialogResult> results;
    const char* name = "first.vui";
    // The name is captured by reference, so changing the variable changes what the next frame
    // passes in.
    body = [&] { results.push_back(TlnGui::SaveFileDialog(name, "vui")); };
    draw(3);
    name = "second.vui"; // ignored while showing
    draw(3);
    // The two labels stand side by side, while the title reads "SaveFile" without its blank, so
    // this match can only be the buttons.
    EXPECT_NE(text_of("Save File##tln").find("SaveCancel"), std::string::npos);
    press("Save");
    auto chosen = std::find_if(results.begin(), results.end(),
                               [](const TlnGui::FileDialogResult& r) { return r.status == TlnGui::FileDialogChosen; });
    // Must stop here if nothing was chosen, as the iterator is used on the next line.
    ASSERT_NE(chosen, results.end());
    EXPECT_EQ(chosen->path, std::filesystem::current_path().string() + "/first.vui");

    // Shown again, it takes the new default.
    results.clear();
    // The body is still calling, so the dialog opens anew and reads the default name, by now the
    // second one.
    draw(3);
    press("Save");
    ASSERT_FALSE(results.empty());
    // The press ends on the frame that answers, so the last result is the choice.
    EXPECT_EQ(results.back().status, TlnGui::FileDialogChosen);
    EXPECT_EQ(results.back().path, std::filesystem::current_path().string() + "/second.vui");

    // The open dialog says "Open".
    std::vector<TlnGui::FileDialogResult> opened;
    // Replacing the body ends the calls for the save dialog, so only the open dialog is drawn from
    // here on.
    body = [&] { opened.push_back(TlnGui::OpenFileDialog("*.vui")); };
    draw(3);
    EXPECT_NE(text_of("Open File##tln").find("OpenCancel"), std::string::npos);
    press("Cancel");
    // Counted over all frames since opening: Cancel, too, is answered on one frame only.
    EXPECT_EQ(std::count_if(opened.begin(), opened.end(),
                            [](const TlnGui::FileDialogResult& r) { return r.status == TlnGui::FileDialogCancelled; }),
              1);
}

} // namespace
