// The shop pages' list and text makers over the built-in catalog and a bare
// session: trying a part on, the force marks and the strip's scroll, the
// stat lines, the part lists in both modes, a bag's odds and a spray's
// panel text.
#include "ui/social/shop_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "client/app.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"

namespace {

using tln::ItemInfo;

// Two parts of one slot and one of another, all of one force, with the
// slot names the part tabs use.
struct Parts {
    // Until a matching part is found the pointers stay null. They point straight at entries of the
    // catalog, so nothing here owns or copies an item.
    int force = -1;
    const ItemInfo* first = nullptr;
    const ItemInfo* same_slot = nullptr;
    const ItemInfo* other_slot = nullptr;
};

// Starts a fresh set for each force, so parts of two forces never mix, and returns the first set
// that is complete. The caller gets either all three parts or none of them.
Parts parts_of_some_force()
{
    for (const tln::ForceInfo& f : tln::forces()) {
        Parts p;
        p.force = f.id;
        for (const ItemInfo& item : tln::items()) {
            if (item.usable != 0 || item.force != f.id) continue;
            // The first part met fixes the slot the others are compared with. Pieces 2, 2, 5 fill
            // first, same_slot and other_slot in that order; a third part with piece 2 fits
            // neither branch and is dropped.
            if (!p.first)
                p.first = &item;
            else if (!p.same_slot && item.piece == p.first->piece)
                p.same_slot = &item;
            else if (!p.other_slot && item.piece != p.first->piece)
                p.other_slot = &item;
        }
        if (p.first && p.same_slot && p.other_slot) return p;
    }
    return {};
}

const ItemInfo* game_item()
{
    for (const ItemInfo& item : tln::items())
        if (item.usable != 0) return &item;
    return nullptr;
}

struct ShopHelpers : testing::Test {
    tln::App app;
    tln::Session& s = app.session;
    // Found while the fixture is being built, before SetUp runs. Since the search returns all
    // three parts or none, SetUp has to look at only one pointer.
    Parts parts = parts_of_some_force();
    void SetUp() override { ASSERT_TRUE(parts.other_slot) << "the catalog has no force with parts of two slots"; }
};

TEST_F(ShopHelpers, ATriedPartReplacesTheWornPartOfItsSlotAndNothingElseChangesTheOutfit)
{
    s.worn_items = {parts.first->id, parts.other_slot->id};
    const ItemInfo* elsewhere = nullptr; // a part of another force
    // Items whose force is 255 are passed over, so the part picked carries the id of one definite
    // force, which the last check of this test uses too.
    for (const ItemInfo& item : tln::items())
        if (item.usable == 0 && item.force != parts.force && item.force != 255) {
            elsewhere = &item;
            break;
        }
    ASSERT_TRUE(elsewhere);
    const std::vector<uint16_t> worn = {parts.first->id, parts.other_slot->id};
    // The outfits are compared as vectors, so order counts: in the same-slot case the worn part
    // drops out and the tried one is added at the end, behind the part of the other slot. A part
    // id of 0 stands for nothing tried.
    struct Case {
        const char* what;
        uint16_t part;
        std::vector<uint16_t> outfit;
    } cases[] = {
        {"nothing tried", 0, worn},
        {"a part of the same slot", parts.same_slot->id, {parts.other_slot->id, parts.same_slot->id}},
        {"a game item", game_item()->id, worn},
        {"another force's part", elsewhere->id, worn},
        {"an unknown id", 0xBFFF, worn},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::preview_outfit(s, parts.force, c.part), c.outfit) << c.what;
    // The worn parts of another force are not put on this one.
    EXPECT_TRUE(tln::worn_parts(s, elsewhere->force).empty());
}

TEST_F(ShopHelpers, MarkSpritesFollowTheCodesWithTheTwoArtNamesOfTheirOwn)
{
    // The first two rows are the exceptions; "sas" covers the ordinary rule, "mark_" followed by
    // the code.
    struct Case {
        const char* code;
        const char* sprite;
    } cases[] = {{"delta", "mark_deltaforce"}, {"rokmc", "mark_rok"}, {"sas", "mark_sas"}};
    for (const Case& c : cases) {
        const tln::ForceInfo* f = tln::force_by_code(c.code);
        ASSERT_TRUE(f) << c.code;
        EXPECT_EQ(tln::force_mark_sprite(*f), c.sprite);
    }
}

TEST(ForceStrip, TheScrollStaysBetweenNoneAndForcesMinusSlots)
{
    // The highest scroll is forces minus slots, but never below 0: 20 forces in 8 slots allow 12,
    // so 13 comes back as 12, while 6 forces in 8 slots allow none. The last row has neither
    // forces nor slots.
    struct Case {
        int scroll, forces, slots, kept;
    } cases[] = {
        {-3, 20, 8, 0}, {5, 20, 8, 5}, {12, 20, 8, 12}, {13, 20, 8, 12}, {4, 6, 8, 0}, {1, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::clamp_strip_scroll(c.scroll, c.forces, c.slots), c.kept)
            << c.scroll << " over " << c.forces << " forces in " << c.slots << " slots";
}

TEST(ForceStats, TheForcesOwnFiguresAddToThePartsAndOnlyGainsAreGreen)
{
    tln::ForceInfo force{};
    // A force's speed is a factor around 1: 1.02 is 0.02 above it and reads "+0.2". The headshot
    // figure is a fraction, so 0.05 reads "+5%", whereas the parts' figures below are whole
    // percents already.
    force.speed = 1.02f;
    force.avoid_headshot = 0.05f;
    tln::PartStats parts;
    parts.upper_defense = 3;
    parts.special_point = 0;
    const auto lines = tln::force_stat_lines(force, parts);
    struct Case {
        const char* label;
        const char* value;
        bool gain;
    } expected[] = {
        {"Moving speed", "+0.2", true},   {"Special point", "+0%", false}, {"Avoid headshot", "+5%", true},
        {"Upper Defense", "+3%", true},   {"Legs Defense", "+0%", false},
    };
    // The loop runs over the lines returned and indexes the table with them, so the table needs a
    // row for each line, in the same order. A line added to the function needs a row here as well.
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_STREQ(lines[i].label, expected[i].label);
        EXPECT_EQ(lines[i].value, expected[i].value) << expected[i].label;
        EXPECT_EQ(lines[i].gain, expected[i].gain) << expected[i].label;
    }
}

TEST_F(ShopHelpers, PartListsHoldTheForcesPartsOfTheTabCheapestFirstOnSaleOrHeld)
{
    // Tab t stands for names[t - 1], because the part tabs count from 1. If the slot's name
    // matches none of these, first_tab stays 0 and the assertion below stops the test.
    static constexpr const char* names[] = {"Head", "Face", "Torso", "Arms", "Legs", "Feet", "Accessory"};
    int first_tab = 0;
    for (int t = 1; t <= 7; ++t)
        if (std::string_view(parts.first->slot) == names[t - 1]) first_tab = t;
    ASSERT_GT(first_tab, 0);

    // The shop in force: every catalog part of the slot, cheapest first.
    s.server_shop = tln::ShopConfig{};
    std::vector<const ItemInfo*> shop = tln::part_list(s, parts.force, first_tab, false);
    // The fixture guarantees two parts in this slot, first and same_slot. Fewer would mean that
    // the shop list lost one of them.
    ASSERT_GE(shop.size(), 2u);
    for (const ItemInfo* item : shop) {
        EXPECT_EQ(item->force, parts.force);
        EXPECT_EQ(item->usable, 0);
        EXPECT_STREQ(item->slot, parts.first->slot);
    }
    // The comparison is strictly less, so neighbours of equal price pass as sorted.
    EXPECT_TRUE(std::is_sorted(shop.begin(), shop.end(), [](const ItemInfo* a, const ItemInfo* b) {
        return a->offers[0].price < b->offers[0].price;
    }));

    // A part taken off sale leaves the shop list; inventory mode lists what is held.
    tln::ShopEntry off;
    // The entry still carries an offer, so it is the cleared listed flag that takes the part off
    // the list, not a lack of prices.
    off.kind = tln::shop_item;
    off.item = shop.front()->id;
    off.listed = false;
    off.offers = {{0, 100}};
    s.server_shop->entries.push_back(off);
    const std::vector<const ItemInfo*> after = tln::part_list(s, parts.force, first_tab, false);
    // The size and the search belong together: exactly one part has gone, and it is the one taken
    // off sale.
    EXPECT_EQ(after.size(), shop.size() - 1);
    EXPECT_EQ(std::find(after.begin(), after.end(), shop.front()), after.end());

    // Both parts are held, but other_slot belongs to another tab, so only same_slot may appear,
    // and its being rented for an hour doesn't keep it out.
    s.item_times = {{parts.same_slot->id, 3600, 0}, {parts.other_slot->id, 0xFFFFFFFF, 0}};
    EXPECT_EQ(tln::part_list(s, parts.force, first_tab, true), std::vector<const ItemInfo*>{parts.same_slot});

    for (int outside : {0, 8, -1})
        EXPECT_TRUE(tln::part_list(s, parts.force, outside, false).empty()) << outside;
}

TEST(BagContents, EachPrizeHasItsShareOfTheWeightsAndNoWeightsCountAsOne)
{
    // One prize serves as the pattern for all rows: the loop below changes its weight and pushes a
    // copy. All lines therefore share the same prize text, and only the percentages differ.
    tln::CapsulePrize sp;
    sp.kind = tln::prize_sp;
    sp.lo = sp.hi = 500;
    tln::ShopCapsule bag;
    const std::string line = tln::capsule_prize_text(sp);
    // Weights 1 and 3 sum to 4, hence 25.0% and 75.0%. Two zero weights are divided by 1 instead
    // of 0. Three times 65535 is 196605, which 16 bits can't hold: a wrapped total of 65533 would
    // show about 100% for each prize.
    struct Case {
        std::vector<uint16_t> weights;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{1, 3}, "\n  25.0%  " + line + "\n  75.0%  " + line},
        {{0, 0}, "\n  0.0%  " + line + "\n  0.0%  " + line},
        {{65535, 65535, 65535}, "\n  33.3%  " + line + "\n  33.3%  " + line + "\n  33.3%  " + line},
    };
    for (const Case& c : cases) {
        bag.prizes.clear();
        for (uint16_t w : c.weights) {
            sp.weight = w;
            bag.prizes.push_back(sp);
        }
        EXPECT_EQ(tln::bag_contents_text(bag), c.text) << c.weights.size() << " prizes";
    }
}

TEST_F(ShopHelpers, ASpraysTextSaysHowLongItIsOwnedAndWhetherItIsCarried)
{
    const tln::SprayInfo* spray = tln::spray_by_id(3);
    ASSERT_TRUE(spray);
    const std::string head = std::string(spray->name) +
                             "\n\nYour mark on the wall in front of you: once a life, close enough to touch it, "
                             "with the Spray key (T). Everyone in the match sees it.";
    // The same time is passed to the text maker below, so no seconds have run off the terms and
    // each row's figure is exactly what is left.
    s.inventory_time = 100.0;
    // Time left is rounded up: two days and one second read as 3 days, and 30 seconds as 1 min. A
    // term of 0 gives the same text as not owning the spray. Carrying is mentioned only for an
    // owned spray whose id, 3 here, equals the carried one, so the row that carries 5 doesn't
    // mention it.
    struct Case {
        std::optional<uint32_t> left; // none: not owned
        int16_t carried;
        std::string tail;
    } cases[] = {
        {std::nullopt, 3, ""},
        {0, 0, ""},
        {0xFFFFFFFF, 3, "\n\nYou own it: For good, and carry it."},
        {2 * 86400 + 1, 0, "\n\nYou own it: 3 days left."},
        {3600, 5, "\n\nYou own it: 1 hours left."},
        {30, 0, "\n\nYou own it: 1 min left."},
    };
    for (const Case& c : cases) {
        s.spray_times.clear();
        if (c.left) s.spray_times.push_back({spray->id, *c.left, 0});
        s.carried_spray = c.carried;
        EXPECT_EQ(tln::spray_details_text(s, *spray, 100.0), head + c.tail);
    }
}

TEST_F(ShopHelpers, AnItemsTextNamesItDescribesItAddsAPartsEffectsAndWhatIsOwned)
{
    const ItemInfo* item = game_item();
    ASSERT_TRUE(item);
    // A copy, so that the fields can be changed while the catalog's entry keeps its own. The id,
    // name and description stay, and the expected text is built from them.
    ItemInfo plain = *parts.first; // a part without effects
    plain.speed = 0;
    // Each array decays to a pointer to its first element, so the writes reach the fields of plain
    // itself. Each array must have at least three elements.
    for (float* stat : {plain.head_defense, plain.upper_defense, plain.lower_defense, plain.special_point})
        stat[0] = stat[1] = stat[2] = 0;
    plain.clan_point = plain.fall_percent = plain.min_rank = 0;
    // Copied only after plain has been cleared, so speed is its one effect and the expected text
    // has a single effect line.
    ItemInfo quick = plain;
    quick.speed = 1;
    ItemInfo fast_item = *item; // effects are a part's only
    fast_item.speed = 1;
    app.frame_time = 100.0;
    s.inventory_time = 100.0;
    const auto head = [](const ItemInfo& i) { return std::string(i.name) + "\n\n" + i.description; };
    // The rows refer to the local items and don't copy them, so those must outlive the loop.
    struct Case {
        const char* what;
        const ItemInfo& item;
        std::optional<uint32_t> left; // none: not owned
        std::string tail;
    } cases[] = {
        {"a game item not owned", fast_item, std::nullopt, ""},
        {"a part without effects, not owned", plain, std::nullopt, ""},
        {"a part with an effect, owned for good", quick, tln::proto::held_for_good,
         "\n\nMoving speed +1.0\n\nYou own it: For good."},
        {"a part without effects, two hours left", plain, 7200, "\n\nYou own it: 2 hours left."},
    };
    for (const Case& c : cases) {
        // Terms from the row before must go first, or a row that expects no ownership line could
        // find one.
        s.item_times.clear();
        if (c.left) s.item_times.push_back({c.item.id, *c.left, 0});
        EXPECT_EQ(tln::item_details_text(app, c.item), head(c.item) + c.tail) << c.what;
    }
}

} // namespace
