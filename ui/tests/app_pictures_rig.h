// The kit's frames drawing an application's pages on a real device: the
// fixture's data folder under a scratch folder (with a lobby archive of the
// test's own art when it gives one), its lobby sheets loaded and on the
// device, and window animations off. Test code.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "client/app.h"
#include "data/atlases.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "gui/motion.h"
#include "ui/kit/images.h"
#include "ui/kit/sheets.h"
#include "ui/kit/tests/frame_rig.h"

namespace uitest {

class AppPictures : public KitFrames {
protected:
    engtest::TempFolder temp;
    tln::App app;
    TlnGui::MotionSettings motion;

    // `lobby_art`, when given, is written as the fixture's "lobby/l09.mrg".
    explicit AppPictures(const std::string& scratch, std::vector<cvtest::FixtureFile> lobby_art = {})
        : temp{scratch}, lobby_files(std::move(lobby_art))
    {
    }

    void SetUp() override
    {
        KitFrames::SetUp();
        if (HasFatalFailure()) return;
        const std::string folder = temp.path + "/corvane";
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder));
        if (!lobby_files.empty()) {
            ASSERT_TRUE(cvtest::write_plain_archive(folder + "/lobby/l09.mrg", lobby_files));
        }
        ASSERT_TRUE(app.data.set_root(folder));
        app.sheets.data = &app.data;
        app.sheets.device = device.get();
        ASSERT_TRUE(cv1::data::load_lobby_atlases(app.sheets, app.data));
        ASSERT_TRUE(tln::ui::load_sheet_pixels(app.sheets, app.data));
        ASSERT_TRUE(tln::ui::upload_sheets(app.sheets, device.get()));
        tln::ui::set_sheets(&app.sheets);
        app.loaded = true;
        // A window fades in over its first frames by the wall clock; the
        // pictures read back after three frames would catch it part way.
        motion = *TlnGui::GetMotionSettings();
        TlnGui::GetMotionSettings()->window_animations = false;
    }
    void TearDown() override
    {
        *TlnGui::GetMotionSettings() = motion;
        tln::ui::set_sheets(nullptr);
        tln::ui::clear_images(app.sheets);
        KitFrames::TearDown();
    }

private:
    std::vector<cvtest::FixtureFile> lobby_files;
};

} // namespace uitest
