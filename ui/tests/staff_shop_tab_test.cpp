// The staff panel's Shop tab over a session joined to a loopback host: the
// catalog's offers taken off, added and set in one step, the number fields,
// the lobby line, saving and undoing, the editor without the right to edit,
// the capsules and bags page with its limits, and data from outside beyond
// the editor's caps.
#include <algorithm>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/ui_state.h"
#include "eng/gui/gui_host.h"
#include "game/proto/content.h"
#include "game/proto/shop.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"
#include "ui/staff/editors/shop.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/text.h"
#include "ui/staff/tabs.h"
#include "ui/tests/staff_tab_rig.h"

namespace {

using tln::ShopOffer;

// Classic points of the tab, as the panel places it at (108, 158, 916, 674).
constexpr float page_y = 190;                 // the page's top
constexpr float editor_x = 456;               // the catalog's editing column
constexpr float offer_row = 286;              // its first offer row
constexpr float capsule_row = 378;            // the first prize row, away from the official server
constexpr float save_x = 831, undo_x = 678, bar_y = 659;

struct ShopTab : menutest::StaffTabRig {
    void SetUp() override
    {
        StaffTabRig::SetUp();
        app.session.profile.role = 2; // a Game Master of this server
    }
    tln::UiState& u() { return *app.ui; }
    const tln::ShopConfig& copy() { return *app.ui->staff_shop; }
    // The server's shop as ShopState brought it, then the tab on that page.
    void serve(const tln::ShopConfig& shop, int page)
    {
        app.session.server_shop = shop;
        u().staff_shop.reset();
        u().staff_shop_dirty = false;
        u().staff_shop_page = page;
        show(tln::staff_tab_shop);
    }
    const tln::ShopEntry* entry(uint8_t kind, uint16_t id)
    {
        for (const tln::ShopEntry& e : copy().entries)
            if (e.kind == kind && e.item == id) return &e;
        return nullptr;
    }
    std::vector<ShopOffer> offers(uint8_t kind, uint16_t id)
    {
        return copy().ware_offers(kind, id).offers;
    }
    void press_offer_off(int row) { press(904, offer_row + 24.0f * float(row) + 9); }
    void press_add_offer(size_t offers) { press(editor_x + 60, offer_row + 24.0f * float(offers) + 10); }
    // The one-step buttons of a weapon with that many offers.
    void press_step(size_t offers, float x)
    {
        press(x, offer_row + 24.0f * float(offers) + 32 + 22 + 11);
    }
    std::vector<tln::ShopCapsule> capsules(size_t n, size_t prizes)
    {
        std::vector<tln::ShopCapsule> list(n);
        for (size_t i = 0; i < n; ++i) {
            list[i].id = uint16_t(1000 + i);
            list[i].name = "Capsule " + std::to_string(i);
            list[i].prizes.assign(prizes, tln::added_prize());
        }
        return list;
    }
};

constexpr uint16_t ak = 0; // a rifle the catalog rents for 7, 30 and 90 days and sells for good

TEST_F(ShopTab, OffersTakenOffAndAddedAndTheGamesOwnBack)
{
    const std::vector<ShopOffer> own = tln::catalog_offers(tln::shop_weapon, ak);
    ASSERT_EQ(own.size(), 4u);
    serve(tln::ShopConfig::defaults(), 0);
    u().staff_catalog_kind = tln::shop_weapon;
    u().staff_catalog_ware = -1;
    step(2);
    EXPECT_TRUE(drawn_in(tln::staff::grey, editor_x, page_y + 80, 916, page_y + 100))
        << "Pick something to change how it is sold.";
    press(260, 261); // the first row
    ASSERT_EQ(u().staff_catalog_ware, ak);

    press_add_offer(4); // four offers: no "Add an offer"
    EXPECT_EQ(offers(tln::shop_weapon, ak), own);
    EXPECT_FALSE(u().staff_shop_dirty);
    EXPECT_TRUE(drawn_in(tln::staff::good, 362, 246, 432, 262)) << "\"on sale\"";

    press_offer_off(0); // the 7 days
    EXPECT_EQ(offers(tln::shop_weapon, ak), (std::vector<ShopOffer>(own.begin() + 1, own.end())));
    EXPECT_TRUE(u().staff_shop_dirty);
    ASSERT_NE(entry(tln::shop_weapon, ak), nullptr);
    step();
    EXPECT_TRUE(drawn_in(tln::staff::attention, 362, 246, 432, 262)) << "\"CHANGED\"";
    EXPECT_TRUE(drawn_in(tln::staff::attention, editor_x, 212, 916, 230))
        << "changed from the game's own";

    press_add_offer(3); // the first free days, 1, at the last offer's price
    std::vector<ShopOffer> now = offers(tln::shop_weapon, ak);
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(now.back(), (ShopOffer{1, own.back().price}));

    press_step(4, 869); // "As the game had it"
    EXPECT_EQ(entry(tln::shop_weapon, ak), nullptr);
    EXPECT_EQ(offers(tln::shop_weapon, ak), own);
    step();
    EXPECT_TRUE(drawn_in(tln::staff::good, 362, 246, 432, 262)) << "\"on sale\" again";
    EXPECT_FALSE(drawn_in(tln::staff::attention, editor_x, 212, 916, 230)) << "as the game had it";
}

TEST_F(ShopTab, RentableAndForGoodInOneStep)
{
    struct Case {
        uint32_t base;
        float button;
        std::vector<ShopOffer> after;
    } cases[] = {
        {9950, 556, {{7, 1200}, {30, 3500}, {90, 7000}, {0, 9950}}},
        {300, 556, {{7, 100}, {30, 100}, {90, 200}, {0, 300}}},
        {9950, 739, {{0, 9950}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.base) + (c.button > 700 ? " for good" : " rentable"));
        tln::ShopConfig shop = tln::ShopConfig::defaults();
        shop.entries = {{tln::shop_weapon, ak, true, {{15, 2000}, {0, c.base}}, true}};
        serve(shop, 0);
        u().staff_catalog_kind = tln::shop_weapon;
        u().staff_catalog_ware = ak;
        step(2);
        press_step(2, c.button);
        EXPECT_EQ(offers(tln::shop_weapon, ak), c.after);
        EXPECT_TRUE(u().staff_shop_dirty);
    }
}

TEST_F(ShopTab, NumberFieldsStoreOnlyWhatReadsAndLiesInRange)
{
    serve(tln::ShopConfig::defaults(), 1);
    ASSERT_EQ(copy().coin_price, 3000u);
    struct Case {
        const char* typed;
        uint32_t price;
    } cases[] = {
        {"12a", 3000}, {"4500", 4500}, {"0", 1}, {"-5", tln::shop_price_max},
        {"", tln::shop_price_max}, {" +7", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type_at(278, page_y + 33, c.typed);
        EXPECT_EQ(copy().coin_price, c.price);
    }
    EXPECT_TRUE(u().staff_shop_dirty);
    type_at(568, page_y + 33, "95");
    EXPECT_EQ(copy().gift_discount, 90);
    step();
    EXPECT_TRUE(drawn_in(tln::staff::light, 616, page_y + 24, 916, page_y + 43))
        << "a 10,000 SP thing is sent for 1,000";
}

TEST_F(ShopTab, TheLobbyLineTypedAndTheHousesOwnBack)
{
    serve(tln::ShopConfig::defaults(), 3);
    ASSERT_EQ(copy().marquee, tln::default_marquee());
    type_at(512, page_y + 37, "Double SP weekend");
    EXPECT_EQ(copy().marquee, "Double SP weekend");
    EXPECT_TRUE(u().staff_shop_dirty);
    // The band shows it in red.
    EXPECT_TRUE(drawn_in(0xFF4A4AFB, 108, page_y + 108, 916, page_y + 134));
    press(198, page_y + 160); // "The house's own line"
    EXPECT_EQ(copy().marquee, tln::default_marquee());
}

// The fonts the program draws with, from the system's font folders as the
// GUI host loads them, for as long as it lives; the kit's slots are left
// empty again after, as the rig found them.
struct ProgramFonts {
    eng::GuiHost host;
    ProgramFonts()
    {
        host.load_fonts(eng::system_font_index());
        tln::ui::set_fonts(host);
    }
    ~ProgramFonts()
    {
        eng::GuiHost none;
        tln::ui::set_fonts(none);
    }
};

// A long line is in the band through its whole lap but the short gap after
// its end: its letters, in the program's own classic font, are narrower than
// a fixed guess per letter, which left the band empty for seconds of every
// lap. (The rig's built-in font is about as wide as that guess.)
TEST_F(ShopTab, ALongLobbyLineIsInItsBandAllRoundTheLap)
{
    ProgramFonts fonts;
    // With no font file found the host falls back to the built-in font.
    if (fonts.host.font_ui == fonts.host.font_regular)
        GTEST_SKIP() << "no system font for the classic look";
    tln::ShopConfig shop = tln::ShopConfig::defaults();
    shop.marquee.clear();
    while (shop.marquee.size() + 16 <= tln::shop_marquee_max) shop.marquee += "Big weekend sale";
    const float band = page_y + 108;
    int shown = 0, empty = 0, longest_empty = 0;
    // Half-second steps over more than a lap of a line this long (its
    // letters and the band's 808 units at 60 units a second), so a gap
    // comes once or twice.
    for (int step = 0; step < 2 * 60; ++step) {
        // The rig's clock: each frame sets the application's from it.
        clock = 1000.0 + 0.5 * step;
        serve(shop, 3);
        if (drawn_in(0xFF4A4AFB, 108, band, 916, band + 26)) {
            ++shown;
            empty = 0;
        } else {
            longest_empty = std::max(longest_empty, ++empty);
        }
    }
    EXPECT_GT(shown, 0);
    // The 60-unit gap is one second: two steps, three where it straddles.
    EXPECT_LE(longest_empty, 3) << shown << " steps with the line, the band empty for "
                                << longest_empty << " in a row";
}

TEST_F(ShopTab, SaveSendsTheCopyAndUndoAsksAgain)
{
    serve(tln::ShopConfig::defaults(), 1);
    to_server();
    press(save_x, bar_y);
    EXPECT_TRUE(to_server().empty()) << "nothing to save yet";

    type_at(278, page_y + 33, "4321");
    key(ImGuiKey_Enter);
    press(save_x, bar_y);
    const std::vector<tln::ShopConfig> saved =
        decoded<tln::ShopConfig>([](const tln::proto::Bytes& m, tln::ShopConfig& c) {
            return tln::proto::decode_staff_shop_save(m, c);
        });
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].coin_price, 4321u);
    EXPECT_FALSE(u().staff_shop_dirty);
    step(2);
    // No ShopState came back: the tab follows the server's shop again.
    EXPECT_EQ(copy().coin_price, 3000u);
    EXPECT_TRUE(drawn_in(tln::staff::grey, 108, bar_y - 9, 606, bar_y + 10)) << "as the server has it";

    type_at(278, page_y + 33, "5000");
    key(ImGuiKey_Enter);
    ASSERT_TRUE(u().staff_shop_dirty);
    EXPECT_TRUE(drawn_in(tln::staff::attention, 108, bar_y - 9, 606, bar_y + 10))
        << "Changes not saved yet.";
    press(undo_x, bar_y);
    EXPECT_FALSE(u().staff_shop_dirty);
    step();
    EXPECT_EQ(copy().coin_price, 3000u);
    const std::vector<tln::proto::Request> asked =
        decoded<tln::proto::Request>([](const tln::proto::Bytes& m, tln::proto::Request& r) {
            return tln::proto::decode_request(m, r);
        });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].op, uint8_t(tln::proto::RequestOp::shop));
}

TEST_F(ShopTab, WaitingForTheServersShopShowsTheBuiltInOne)
{
    app.session.server_shop.reset();
    u().staff_shop_page = 1;
    show(tln::staff_tab_shop);
    ASSERT_TRUE(u().staff_shop.has_value());
    EXPECT_EQ(copy(), app.session.shop_config());
    EXPECT_TRUE(drawn_in(tln::staff::grey, 108, bar_y - 9, 606, bar_y + 10));
}

TEST_F(ShopTab, WithoutTheRightToEditOnlyTheChoicesWork)
{
    app.session.profile.role = 1;
    alone = tln::staff_shop_tab;
    tln::ShopConfig shop = tln::ShopConfig::defaults();
    shop.entries = {{tln::shop_weapon, ak, true, {{0, 9950}}, true}};
    serve(shop, 0);
    u().staff_catalog_ware = ak;
    step(2);
    press_step(1, 556); // "Rentable": disabled
    EXPECT_EQ(offers(tln::shop_weapon, ak), (std::vector<ShopOffer>{{0, 9950}}));
    EXPECT_FALSE(u().staff_shop_dirty);
    press(save_x, bar_y);
    EXPECT_FALSE(u().staff_shop_dirty);

    press(108 + 82 * 2 + 39, page_y + 11); // "Items"
    EXPECT_EQ(u().staff_catalog_kind, tln::shop_item);
    EXPECT_EQ(u().staff_catalog_ware, -1);
    type_at(273, page_y + 38, "Sprays?");
    EXPECT_EQ(u().staff_catalog_search, "Sprays?");
    press(108 + 82 * 3 + 39, page_y + 11);
    EXPECT_EQ(u().staff_catalog_kind, tln::shop_spray);
    EXPECT_TRUE(drawn_in(tln::staff::grey, 108, page_y + 90, 438, page_y + 110))
        << "Nothing by that name.";
}

TEST_F(ShopTab, ThirtyTwoCapsulesAtMostAndTheTwoClickDelete)
{
    tln::ShopConfig shop = tln::ShopConfig::defaults();
    shop.capsules = capsules(31, 1);
    serve(shop, 2);
    press(163, 587); // "New capsule"
    ASSERT_EQ(copy().capsules.size(), 32u);
    EXPECT_EQ(copy().capsules.back().name, "New Capsule");
    EXPECT_EQ(copy().capsules.back().id, 1031);
    EXPECT_EQ(u().staff_capsule_index, 31);
    EXPECT_TRUE(u().staff_shop_dirty);
    press(163, 587);
    EXPECT_EQ(copy().capsules.size(), 32u) << "32 is the most";

    u().staff_capsule_index = 0;
    press(281, 587); // "Delete": armed
    EXPECT_EQ(copy().capsules.size(), 32u);
    step(200); // more than 3 s later the next click only arms again
    press(281, 587);
    EXPECT_EQ(copy().capsules.size(), 32u);
    press(281, 587);
    ASSERT_EQ(copy().capsules.size(), 31u);
    EXPECT_EQ(copy().capsules[0].name, "Capsule 1");
    step();
    EXPECT_EQ(u().staff_capsule_index, 0) << "the first of the rest";
}

TEST_F(ShopTab, PrizesFromOneToSixteenWithTheirRangesAndChances)
{
    tln::ShopConfig shop = tln::ShopConfig::defaults();
    shop.capsules = capsules(1, 1);
    serve(shop, 2);
    press(904, capsule_row + 9); // no "x" for the only prize
    ASSERT_EQ(copy().capsules[0].prizes.size(), 1u);
    press(416, capsule_row + 24 + 10); // "Add a prize"
    ASSERT_EQ(copy().capsules[0].prizes.size(), 2u);
    EXPECT_EQ(copy().capsules[0].prizes[1], tln::added_prize());

    // The first prize to Coins by its kind's right arrow: 1 to 2.
    press(446, capsule_row + 9);
    ASSERT_EQ(copy().capsules[0].prizes[0].kind, tln::prize_coin);
    EXPECT_EQ(copy().capsules[0].prizes[0].lo, 1u);
    EXPECT_EQ(copy().capsules[0].prizes[0].hi, 2u);
    type_at(498, capsule_row + 9, "5");
    EXPECT_EQ(copy().capsules[0].prizes[0].lo, 5u);
    EXPECT_EQ(copy().capsules[0].prizes[0].hi, 5u) << "hi follows lo up";
    type_at(598, capsule_row + 9, "3");
    EXPECT_EQ(copy().capsules[0].prizes[0].hi, 5u) << "hi below lo stores lo";
    type_at(598, capsule_row + 9, "70");
    EXPECT_EQ(copy().capsules[0].prizes[0].hi, 70u);

    // Weights 1 and 3: 25.0 % and 75.0 %, in green.
    type_at(810, capsule_row + 9, "1");
    type_at(810, capsule_row + 24 + 9, "3");
    EXPECT_EQ(copy().capsules[0].prizes[0].weight, 1);
    EXPECT_EQ(copy().capsules[0].prizes[1].weight, 3);
    EXPECT_TRUE(drawn_in(tln::staff::good, 836, capsule_row, 888, capsule_row + 19));

    press(904, capsule_row + 24 + 9); // the second out
    EXPECT_EQ(copy().capsules[0].prizes.size(), 1u);

    tln::ShopConfig full = tln::ShopConfig::defaults();
    full.capsules = capsules(1, 16);
    serve(full, 2);
    press(416, capsule_row + 24 * 9 + 10); // below the rows that fit: no "Add a prize"
    EXPECT_EQ(copy().capsules[0].prizes.size(), 16u);
}

TEST_F(ShopTab, DataBeyondTheCapsIsDrawnAndOnlyAddingIsBlocked)
{
    tln::ShopConfig shop = tln::ShopConfig::defaults();
    shop.capsules = capsules(40, 1);
    tln::ShopCapsule& first = shop.capsules[0];
    first.name.assign(300, 'W');
    first.coins = 255;
    first.prizes.assign(100, {tln::prize_coin, 0, 0, 65535, 65535, 65535});
    first.prizes.back().weight = 7;
    shop.entries = {{tln::shop_weapon, ak, true, {}, true}};
    for (uint16_t d = 1; d <= 10; ++d)
        shop.entries[0].offers.push_back({d, 100u * d});
    serve(shop, 2);
    EXPECT_TRUE(drawn_in(tln::staff::good, 836, capsule_row, 888, capsule_row + 19));
    EXPECT_FALSE(u().staff_shop_dirty) << "a name longer than its field is no change";
    EXPECT_EQ(copy().capsules[0].name.size(), 300u);

    press(163, 587); // "New capsule": past 32 already
    EXPECT_EQ(copy().capsules.size(), 40u);
    // The prizes past the page's rows scroll into view; the last one out.
    hover(600, capsule_row + 60);
    ImGui::GetIO().AddMouseWheelEvent(0, -200);
    step(2);
    press(904, capsule_row + 24 * 8 + 9);
    ASSERT_EQ(copy().capsules[0].prizes.size(), 99u);
    EXPECT_EQ(copy().capsules[0].prizes.back().weight, 65535) << "the weight-7 prize was last";
    EXPECT_TRUE(u().staff_shop_dirty);

    // Ten offers: drawn, no "Add an offer"; a change keeps four.
    u().staff_shop_page = 0;
    u().staff_catalog_kind = tln::shop_weapon;
    u().staff_catalog_ware = ak;
    step(2);
    press_offer_off(9);
    ASSERT_NE(entry(tln::shop_weapon, ak), nullptr);
    EXPECT_EQ(entry(tln::shop_weapon, ak)->offers,
              (std::vector<ShopOffer>{{1, 100}, {2, 200}, {3, 300}, {4, 400}}));
}

TEST_F(ShopTab, DuffleBagsAreEditedOnlyOnTheOfficialServer)
{
    serve(tln::ShopConfig::defaults(), 4);
    EXPECT_EQ(to_service("/v1/qushop").size(), 1u) << "the service's bags asked for";
    press(163, 587); // "New bag", read-only here
    EXPECT_TRUE(copy().bags.empty());
    EXPECT_FALSE(u().staff_shop_dirty);

    tln::proto::ServerInfo info;
    info.tier = 2;
    app.session.server_info = info;
    serve(tln::ShopConfig::defaults(), 4);
    press(163, 587);
    ASSERT_EQ(copy().bags.size(), 1u);
    EXPECT_EQ(copy().bags[0].name, "New Duffle Bag");
    EXPECT_EQ(copy().bags[0].price, 10000u);
    EXPECT_TRUE(u().staff_shop_dirty);
}

} // namespace
