// The code name page: only free forces can be picked, Enlist waits for two
// characters, Sign out goes back to the server list.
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
