// What an application leaves in the process once it is gone: the kit's
// drawing state that followed it (its fonts, its sharp drawing) goes with
// it, so that whatever draws next in the process meets the kit's defaults.
#include "client/tests/live_app.h"
#include "ui/kit/sharp.h"
#include "ui/kit/text.h"

namespace {

struct AppLifetime : apptest::LiveApp {};

TEST_F(AppLifetime, TheKitKeepsNoFontOrSharpDrawingOfAnApplicationThatIsGone)
{
    app->settings.sharp_ui = true;
    ASSERT_TRUE(frames_until([this] { return app->frame_count > 3; }));
    ASSERT_TRUE(tln::ui::sharp_interface());
    ASSERT_NE(app->gui_host.font_regular, nullptr);
    ASSERT_EQ(tln::ui::font_regular(), app->gui_host.font_regular);

    app.reset();
    EXPECT_FALSE(tln::ui::sharp_interface());
    EXPECT_EQ(tln::ui::font_regular(), nullptr); // no GUI context and no host's font
    EXPECT_EQ(tln::ui::font_bold(), nullptr);
}

} // namespace
