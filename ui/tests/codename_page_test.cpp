// The code name page: its heading for a new soldier and for a free rename,
// only free forces can be picked, Enlist waits for two characters, Sign out
// goes back to the server list.
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "client/app.h"
#include "game/rules/forces.h"
#include "ui/menus/codename.h"
#include "ui/tests/bare_menu_rig.h"

namespace {

struct CodenamePage : menutest::BareMenuRig {};

std::string label_of(const tln::ForceInfo& force)
{
    std::string label = force.name;
    if (force.price != 0) label.append("\n").append(std::to_string(force.price)).append(" SP");
    return label.append("##force").append(std::to_string(force.id));
}

// A free rename of a code name the service knows names it; every other
// sign-in without a code name to keep is welcomed as a recruit.
TEST_F(CodenamePage, TheHeadingNamesTheKnownCodeNameOnlyForAFreeRename)
{
    const std::string welcome =
        "Welcome, recruit.\nChoose the code name everyone will know you by, on every server, and "
        "the force you start in. ARTC is free for every new soldier; the other forces are sold in "
        "the Character Shop.";
    const std::string rename =
        "Choose a new code name.\nAnother soldier already goes by Viper on Quillon, so this one "
        "name change is free.";
    struct Case {
        const char* what;
        bool free_rename;
        const char* known;
        const std::string& heading;
    } const cases[] = {
        {"a new soldier", false, "", welcome},
        {"a free rename of a known code name", true, "Viper", rename},
        {"a free rename without a known code name", true, "", welcome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.session.free_rename = c.free_rename;
        app.session.code_name = c.known;
        std::string said;
        auto draw = [&] {
            // The GUI library's log takes every text the page draws, line by line.
            ImGui::LogToBuffer();
            tln::codename_page(app);
            said = ImGui::GetCurrentContext()->LogBuffer.c_str();
            ImGui::LogFinish();
        };
        settle(draw);
        EXPECT_NE(said.find(c.heading), std::string::npos) << said;
        EXPECT_EQ(said.find(&c.heading == &welcome ? rename : welcome), std::string::npos) << said;
    }
}

TEST_F(CodenamePage, OnlyAFreeForceCanBePicked)
{
    auto draw = [&] { tln::codename_page(app); };
    const auto forces = tln::forces();
    ASSERT_GT(forces.size(), 1u);
    ASSERT_EQ(forces[0].price, 0u);
    settle(draw);
    for (size_t i = 1; i < forces.size(); ++i) {
        if (forces[i].price == 0) continue;
        app.ui->starting_force = 0;
        EXPECT_FALSE(click("##codename", label_of(forces[i]).c_str(), draw)) << forces[i].name;
        EXPECT_EQ(app.ui->starting_force, 0) << forces[i].name;
    }
    app.ui->starting_force = 5;
    ASSERT_TRUE(click("##codename", label_of(forces[0]).c_str(), draw));
    EXPECT_EQ(app.ui->starting_force, 0);
}

TEST_F(CodenamePage, EnlistWaitsForTwoCharactersAndSignOutLeaves)
{
    auto draw = [&] { tln::codename_page(app); };
    app.screen = tln::Screen::codename;
    app.ui->starting_force = 99; // described as the last force, never out of range
    app.ui->typed_codename = std::string(1, 'X');
    settle(draw);
    EXPECT_FALSE(click("##codename", "Enlist", draw));
    app.ui->typed_codename = "Xy";
    EXPECT_TRUE(click("##codename", "Enlist", draw));
    EXPECT_EQ(app.ui->typed_codename, "Xy"); // kept while the service answers
    ASSERT_TRUE(click("##codename", "Sign out", draw));
    EXPECT_EQ(app.screen, tln::Screen::servers);
}

} // namespace
