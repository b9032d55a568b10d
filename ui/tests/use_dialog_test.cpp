// The use-item dialog over the weapon shop: the body each kind of item
// gets, the choice it sends to the stand-in's "/v1/item/use" by clicks on
// the swatches, the rank arrows, "Wear my own", the code name field and
// Confirm, and the dialog closing for an unknown item.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/kit/classic/draw.h"
#include "ui/social/shop/dialogs.h"
#include "ui/tests/shop_dialogs_rig.h"

namespace {

using dialogtest::item_of_function;
using dialogtest::ShopDialogs;

// Screen points the clicks land on. Confirm, Cancel and "Wear my own" stand in one row, so they
// share buttons_y, and the two arrows share arrow_y.
constexpr float confirm_x = 598, cancel_x = 678, buttons_y = 504;
constexpr float wear_own_x = 378;
constexpr float arrow_left_x = 358, arrow_right_x = 666, arrow_y = 312;

struct UseDialog : ShopDialogs {
    // Opens the dialog through the UI state it reads, without a click. The three fields are set
    // before run so that the first pass already sees them together, and the name is overwritten
    // even by default, so no text is carried over from an earlier open.
    void open(const tln::ItemInfo& item, uint32_t choice = 0, std::string name = {})
    {
        u.use_item_id = item.id;
        u.use_item_choice = choice;
        u.use_item_name = std::move(name);
        run(3);
    }
    // The item, value and text of each use the stand-in took.
    std::vector<eng::json::Value> uses() { return link.service_bodies(app, "/v1/item/use"); }
};

TEST_F(UseDialog, ASwatchClickedIsTheColourSentAndItsGlowIsPreviewed)
{
    const tln::ItemInfo& colour = item_of_function(5);
    s.code_name = "Viper";
    open(colour, 0);
    ASSERT_TRUE(shown("Use an item"));
    // Swatches stand 44 apart from x = 332, so this is swatch 3 at x = 464.
    click_at(332 + 44 * 3, 314);
    EXPECT_EQ(u.use_item_choice, 3u);
    run(2);
    // The preview glows in colour 3 and the chosen swatch is framed.
    EXPECT_TRUE(drew_colour((tln::ui::name_colour(3) & 0xffffff) | 60u << 24)); // the glow ring
    EXPECT_TRUE(drew_colour(0xff3cecd6));
    click_at(confirm_x, buttons_y);
    // UINT32_MAX in use_item_id means that no dialog is open; Confirm closes it as it sends.
    EXPECT_EQ(u.use_item_id, UINT32_MAX);
    const std::vector<eng::json::Value> sent = uses();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].find("item").as_uint(0), colour.id);
    EXPECT_EQ(sent[0].find("value").as_uint(99), 3u);
    EXPECT_EQ(sent[0].find("text").as_string(), "");
}

TEST_F(UseDialog, TheNineSwatchesAreThePlainNameAndTheEightGlows)
{
    // Written as 0xRRGGBB in swatch order: entry 0 is the plain name, 1 to 8 are the glows. If the
    // count grew, the entries not filled in would be zero and the check would fail for them.
    const uint32_t rgb[tln::name_colour_count] = {0xE2E3DC, 0xFFD24A, 0xB6F23A, 0x4AE2FF, 0xFF8A2A,
                                                  0xFF5AC8, 0xFF4A3A, 0xB08CFF, 0xFFFFFF};
    for (int i = 0; i < tln::name_colour_count; ++i) {
        const uint32_t c = rgb[i];
        // Swaps red and blue and adds full alpha, since drawing colours keep red in the low byte:
        // 0xFFD24A becomes 0xff4ad2ff.
        const uint32_t packed = 0xff000000u | (c & 0xff) << 16 | (c & 0xff00) | (c >> 16 & 0xff);
        EXPECT_EQ(tln::swatch_colour(i), packed) << i;
    }
}

TEST_F(UseDialog, TheRankMarkIsHeldToFiveThroughTwentyNineWhateverItStartsFrom)
{
    const tln::ItemInfo& mark = item_of_function(7);
    struct Case {
        uint32_t choice;
        uint8_t sent;
    };
    // 255 is the value for wearing one's own rank, so it goes to the low end, 5, where a plain
    // clamp would give 29 as it does for 30 and 100000.
    const Case cases[] = {{0, 5}, {4, 5}, {255, 5}, {5, 5}, {17, 17}, {29, 29}, {30, 29}, {100000, 29}};
    for (const Case& c : cases) {
        u.use_item_id = mark.id;
        u.use_item_choice = c.choice;
        // The terms are asked for directly, with no run in between, so the raw choice is what gets
        // held to the range.
        const tln::UseTerms t = tln::use_terms(app);
        EXPECT_EQ(t.value, c.sent) << c.choice;
        EXPECT_EQ(t.mark, c.sent) << c.choice;
    }
}

TEST_F(UseDialog, TheRankArrowsStopAtTheEndsAndConfirmSendsTheMark)
{
    const tln::ItemInfo& mark = item_of_function(7);
    open(mark, 5);
    click_at(arrow_left_x, arrow_y);
    EXPECT_EQ(u.use_item_choice, 5u);
    click_at(arrow_right_x, arrow_y);
    EXPECT_EQ(u.use_item_choice, 6u);
    // Set by hand to reach the upper end without 23 more clicks from 6.
    u.use_item_choice = 29;
    click_at(arrow_right_x, arrow_y);
    EXPECT_EQ(u.use_item_choice, 29u);
    click_at(arrow_left_x, arrow_y);
    EXPECT_EQ(u.use_item_choice, 28u);
    click_at(confirm_x, buttons_y);
    const std::vector<eng::json::Value> sent = uses();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].find("value").as_uint(0), 28u);
}

TEST_F(UseDialog, WearMyOwnIsOffWhileTheOwnRankIsWornAndSendsTwoFiftyFive)
{
    const tln::ItemInfo& mark = item_of_function(7);
    // A fake_rank of 255 means no mark is worn, so there is nothing to take off and the click must
    // leave the dialog open.
    s.profile.fake_rank = 255;
    open(mark, 5);
    click_at(wear_own_x, buttons_y);
    EXPECT_EQ(u.use_item_id, mark.id) << "nothing to take off";
    EXPECT_TRUE(uses().empty());

    // The same dialog, still open after the refused click, must notice that a mark is now worn;
    // the run lets it draw with the button on before the next click.
    s.profile.fake_rank = 12;
    run(2);
    click_at(wear_own_x, buttons_y);
    EXPECT_EQ(u.use_item_id, UINT32_MAX);
    const std::vector<eng::json::Value> sent = uses();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].find("item").as_uint(0), mark.id);
    // The choice was opened at 5, yet 255 goes out: this button sends its own value, not the mark
    // being picked.
    EXPECT_EQ(sent[0].find("value").as_uint(0), 255u);
}

TEST_F(UseDialog, ANewCodeNameMustDifferAndGoesAsTyped)
{
    const tln::ItemInfo& rename = item_of_function(11);
    s.code_name = "Viper";
    struct Case {
        const char* typed;
        bool can_confirm;
    };
    // Only an empty name and the exact present name are refused. One letter less, one more or
    // another case counts as a new name.
    const Case cases[] = {{"", false}, {"Viper", false}, {"Vipe", true}, {"Viperr", true},
                          {"viper", true}};
    for (const Case& c : cases) {
        u.use_item_id = rename.id;
        u.use_item_name = c.typed;
        EXPECT_EQ(tln::use_terms(app).can_confirm, c.can_confirm) << c.typed;
    }

    // Typed into the field, a letter more enables Confirm.
    open(rename, 0, "Viper");
    // The name is still the present one, so Confirm is off and the dialog stays. The count of two
    // uses further down also proves that this click sent nothing.
    click_at(confirm_x, buttons_y);
    EXPECT_EQ(u.use_item_id, rename.id);
    // The click gives the name field the focus; without it the typed letter would not reach the
    // name.
    click_at(500, 317);
    type("X");
    EXPECT_EQ(u.use_item_name, "ViperX");
    click_at(confirm_x, buttons_y);
    EXPECT_EQ(u.use_item_id, UINT32_MAX);

    // Control bytes are the account service's to judge: sent as they stand.
    open(rename, 0, std::string("\x01\x1f\x7f", 3));
    click_at(confirm_x, buttons_y);
    const std::vector<eng::json::Value> sent = uses();
    ASSERT_EQ(sent.size(), 2u);
    // The service client's workers may deliver the two in either order.
    std::vector<std::string> texts;
    for (const eng::json::Value& use : sent) {
        texts.push_back(use.find("text").as_string());
        EXPECT_EQ(use.find("value").as_uint(9), 0u);
    }
    // Sorting makes the comparison independent of arrival order. The control bytes come first
    // because 0x01 is below 'V'.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{std::string("\x01\x1f\x7f", 3), "ViperX"}));
}

TEST_F(UseDialog, TheThreeResetsSayWhatGoesAndSendNothingButTheItem)
{
    struct Case {
        uint8_t function;
        const char* text;
    };
    const Case cases[] = {
        {12, "Your kills, deaths and head shots go back to zero."},
        {13, "Your wins and losses go back to zero."},
        {14, "Your record of leaving games and team kills is cleared."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(tln::reset_text(c.function)), c.text);
        const tln::ItemInfo& reset = item_of_function(c.function);
        // A name left from an earlier code name change does not go along.
        open(reset, 7, "Leftover");
        click_at(confirm_x, buttons_y);
        EXPECT_EQ(u.use_item_id, UINT32_MAX) << int(c.function);
        // Each round expects exactly one use, so the call has to return only what came in since
        // the round before.
        const std::vector<eng::json::Value> sent = uses();
        ASSERT_EQ(sent.size(), 1u) << int(c.function);
        EXPECT_EQ(sent[0].find("item").as_uint(0), reset.id);
        // The dialog was opened with choice 7, but a reset takes no value and sends 0. The 9 given
        // here differs from 0, so a missing value cannot pass for a sent one.
        EXPECT_EQ(sent[0].find("value").as_uint(9), 0u);
        EXPECT_EQ(sent[0].find("text").as_string(), "");
    }
}

TEST_F(UseDialog, CancelAndAnUnknownItemCloseWithoutSending)
{
    open(item_of_function(5), 2);
    click_at(cancel_x, buttons_y);
    EXPECT_EQ(u.use_item_id, UINT32_MAX);
    // 0x10005 does not fit in sixteen bits and its low half is 5, so an id narrowed before the
    // lookup would be taken for item 5 instead of an unknown one.
    for (uint32_t id : {0xFFFFu, 0x10005u}) {
        u.use_item_id = id;
        run(2);
        EXPECT_EQ(u.use_item_id, UINT32_MAX) << id;
        EXPECT_FALSE(shown("Use an item")) << id;
    }
    // Checked once at the end, so it covers Cancel and both unknown ids.
    EXPECT_TRUE(uses().empty());
}

} // namespace
