/*
 * Checks that weapon statistics written as JSON by weapon_stats_to_json come back through
 * registry_from_manifest. One test sends the rows of weapons() through that pair, first as a Value
 * in memory and then as dumped text, and compares the results field by field; rows that in_bounds
 * rejects must be refused with an exact error. The other test pins the written text itself.
 * in_bounds and expect_same_statistics restate the reader's limits by hand, so a limit changed in
 * the reader has to be changed here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "eng/json.h"
#include "game/pack/manifest.h"
#include "game/pack/weapon_stats.h"
#include "game/rules/weapons.h"

namespace tln::pack {
namespace {

using eng::json::Kind;
using eng::json::Value;

// A one-weapon manifest around the written statistics, with the identity
// members a pack author adds.
Value manifest_of(const Value& stats, const WeaponInfo& like)
{
    // Works on a copy, because the caller's statistics must stay as the writer made them. The
    // writer puts out no id, code, name or like, so an entry without the next four members would
    // not be a complete weapon.
    Value entry = stats;
    entry["id"] = 0x8000;
    entry["code"] = "x:test:" + like.code;
    entry["name"] = like.code;
    entry["like"] = like.code;
    Value manifest(Kind::object);
    manifest["format"] = 1;
    // The other sections are present but empty, so the weapon entry is the only content the reader
    // has to judge.
    manifest["packs"] = Value(Kind::array);
    Value weapons(Kind::array);
    weapons.push_back(std::move(entry));
    manifest["weapons"] = std::move(weapons);
    manifest["forces"] = Value(Kind::array);
    manifest["parts"] = Value(Kind::array);
    manifest["maps"] = Value(Kind::array);
    return manifest;
}

// The reader's bounds, which a few built-in rows lie outside of.
bool in_bounds(const WeaponInfo& w)
{
    // Grip 8 is left out along with 0 and everything above 10: a grip of 9 passes, while 8 and 11
    // do not.
    const bool grip = (w.grip >= 1 && w.grip <= 7) || w.grip == 9 || w.grip == 10;
    // The limits are inclusive except for move_speed, which must be above zero. A blast radius of
    // 2000 passes and 2200 does not.
    return grip && w.rpm >= 1 && w.rpm <= 1200 && w.damage >= 0 && w.damage <= 500 &&
           w.blast_radius >= 0 && w.blast_radius <= 2000 && w.move_speed > 0 &&
           w.move_speed <= 1.5f && w.pellets >= 1 && w.pellets <= 16;
}

// The record the reader should make of `w`: its statistics with the reader's
// clamps applied.
void expect_same_statistics(const WeaponInfo& w, const WeaponInfo& r)
{
    // The comparisons below carry no message of their own; the trace adds the weapon's code to a
    // failure.
    SCOPED_TRACE(w.code);
    EXPECT_EQ(r.weapon_class, w.weapon_class);
    // A price of 0 comes back as 1, and any other price is unchanged.
    EXPECT_EQ(r.price, std::max<uint32_t>(w.price, 1));
    // Floats are compared exactly, with no tolerance. Widening a float to double loses nothing, so
    // a difference means that the writer, the text or the reader dropped digits.
    EXPECT_EQ(r.damage, w.damage);
    EXPECT_EQ(r.head, w.head);
    EXPECT_EQ(r.leg, w.leg);
    EXPECT_EQ(r.range, w.range);
    EXPECT_EQ(r.falloff_start, w.falloff_start);
    EXPECT_EQ(r.falloff_min, w.falloff_min);
    EXPECT_EQ(r.rpm, w.rpm);
    // Flags go through JSON as true or false, so only zero against non-zero survives and the raw
    // numbers are not compared.
    EXPECT_EQ(r.automatic != 0, w.automatic != 0);
    // Counts above the limit are cut down, not refused: a magazine of 400 would read as 300.
    EXPECT_EQ(r.magazine, std::min<uint16_t>(w.magazine, 300));
    EXPECT_EQ(r.reserve, std::min<uint16_t>(w.reserve, 999));
    // Times are clamped at both ends, so a reload of 0 comes back as 0.1 and one of 12 as 10.
    EXPECT_EQ(r.reload, std::clamp(w.reload, 0.1f, 10.0f));
    EXPECT_EQ(r.draw, std::clamp(w.draw, 0.05f, 5.0f));
    EXPECT_EQ(r.spread.stand, w.spread.stand);
    EXPECT_EQ(r.spread.crouch, w.spread.crouch);
    EXPECT_EQ(r.spread.move, w.spread.move);
    EXPECT_EQ(r.spread.move_rate, w.spread.move_rate);
    EXPECT_EQ(r.spread.per_shot, w.spread.per_shot);
    EXPECT_EQ(r.spread.max, w.spread.max);
    EXPECT_EQ(r.spread.recover, w.spread.recover);
    EXPECT_EQ(r.spread.run, w.spread.run);
    EXPECT_EQ(r.spread.air, w.spread.air);
    EXPECT_EQ(r.spread.walk, w.spread.walk);
    EXPECT_EQ(r.recoil.up, w.recoil.up);
    EXPECT_EQ(r.recoil.up_max, w.recoil.up_max);
    EXPECT_EQ(r.recoil.side, w.recoil.side);
    EXPECT_EQ(r.recoil.recover, w.recoil.recover);
    EXPECT_EQ(r.recoil.side_max, w.recoil.side_max);
    EXPECT_EQ(r.move_speed, w.move_speed);
    EXPECT_EQ(r.grip, w.grip);
    EXPECT_EQ(r.carried, w.carried);
    EXPECT_EQ(r.scoped != 0, w.scoped != 0);
    // The zoom of an unscoped weapon is lost on purpose, since it is written as 0. The image and
    // scope.move are kept with or without the flag.
    EXPECT_EQ(r.zoom, w.scoped ? w.zoom : 0.0f);
    EXPECT_EQ(r.image, w.image);
    EXPECT_EQ(r.scope.move, w.scope.move);
    EXPECT_EQ(r.pellets, w.pellets);
    EXPECT_EQ(r.grenade, std::min<uint8_t>(w.grenade, 4));
    EXPECT_EQ(r.fuse, w.fuse);
    EXPECT_EQ(r.blast_radius, w.blast_radius);
    EXPECT_EQ(r.melee_range, w.melee_range);
}

// Every built-in weapon read back through the manifest reader keeps its
// statistics, except the rows the reader's bounds refuse, by code: the grips
// 11 (m134) and 18 (flintlock_sword_m), and the flashbang's blast radius of
// 2200.
TEST(PackWeaponStats, EveryBuiltInWeaponReadsBackOrIsRefusedOutOfBounds)
{
    std::set<std::string> refused;
    size_t read_back = 0;
    for (const WeaponInfo& w : weapons()) {
        Value stats;
        weapon_stats_to_json(stats, w);
        const Value manifest = manifest_of(stats, w);
        // A fresh registry for each row keeps the size check at 1 and lets the rows share the id
        // 0x8000.
        Registry registry;
        std::string error;
        const bool ok = registry_from_manifest(manifest, registry, &error);
        if (!in_bounds(w)) {
            EXPECT_FALSE(ok) << w.code;
            // The whole text is compared, so the refusal must come from the bounds check and must
            // name this entry.
            EXPECT_EQ(error, "a pack weapon out of bounds: x:test:" + w.code);
            refused.insert(w.code);
            continue;
        }
        // These two stop the test on failure, because weapons[0] is read next.
        ASSERT_TRUE(ok) << w.code << ": " << error;
        ASSERT_EQ(registry.weapons.size(), 1u);
        expect_same_statistics(w, registry.weapons[0]);
        // Through the text too, as a pack author would save it.
        Value reparsed;
        ASSERT_TRUE(eng::json::parse(manifest.dump(), reparsed));
        Registry again;
        ASSERT_TRUE(registry_from_manifest(reparsed, again, &error)) << error;
        expect_same_statistics(w, again.weapons[0]);
        ++read_back;
    }
    // Naming the refused rows keeps in_bounds from quietly excusing more of them: a new built-in
    // weapon outside the bounds fails here until it is listed.
    EXPECT_EQ(refused, (std::set<std::string>{"m134", "flintlock_sword_m", "flashbang"}));
    EXPECT_EQ(weapon_by_code("m134")->grip, 11);
    EXPECT_EQ(weapon_by_code("flintlock_sword_m")->grip, 18);
    EXPECT_GT(read_back, 0u);
}

TEST(PackWeaponStats, MembersInOrderWithIntegersAndShortestFloats)
{
    WeaponInfo w;
    w.weapon_class = 4;
    w.price = 2500;
    w.damage = 30.0f;
    w.head = 4.0f;
    w.leg = 0.75f;
    w.range = 9000;
    w.falloff_start = 3000;
    // 0.7 and the 0.32 below have no exact binary form, so they show how a float is printed after
    // widening: 0.7f becomes 0.699999988079071. Values such as 0.75 and 2.5 are exact and stay
    // short.
    w.falloff_min = 0.7f;
    w.rpm = 600;
    w.automatic = 1;
    w.magazine = 30;
    w.reserve = 90;
    w.reload = 2.5f;
    w.draw = 0.5f;
    // The last two initialisers are walk 1 and air 2, while the JSON puts air before walk. Their
    // different values make a swap visible.
    w.spread = {0.32f, 0.25f, 2, 2.5f, 0.125f, 3, 7, 1.5f, 1, 2};
    w.recoil = {0.5f, 5.5f, 0.25f, 14, 2.5f};
    w.move_speed = 1;
    w.grip = 7;
    w.carried = "cv_w_pistol";
    w.scoped = 1;
    w.zoom = 2;
    w.image = "scope.dds";
    w.scope.move = 1.5f;
    w.pellets = 1;
    w.grenade = 0;
    Value out(Kind::array);  // reset, whatever it held
    weapon_stats_to_json(out, w);
    // Comparing the complete dump fixes the order of members as well as their values. fuse,
    // blast_radius and melee_range were not set above and must print as 0.
    EXPECT_EQ(out.dump(),
              R"({"class":4,"price":2500,"damage":30,"head":4,"leg":0.75,"range":9000,)"
              R"("falloff_start":3000,"falloff_min":0.699999988079071,"rpm":600,"automatic":true,)"
              R"("magazine":30,"reserve":90,"reload":2.5,"draw":0.5,)"
              R"("spread":{"stand":0.3199999928474426,"crouch":0.25,"move":2,"move_rate":2.5,)"
              R"("per_shot":0.125,"max":3,"recover":7,"run":1.5,"air":2,"walk":1},)"
              R"("recoil":{"up":0.5,"up_max":5.5,"side":0.25,"recover":14,"side_max":2.5},)"
              R"("move_speed":1,"grip":7,"carried":"cv_w_pistol",)"
              R"("scope":{"zoom":2,"image":"scope.dds","move":1.5},)"
              R"("pellets":1,"grenade":0,"fuse":0,"blast_radius":0,"melee_range":0})");
    // A damage of 30.0f prints as 30, just as an integer would, so the text cannot tell the two
    // kinds apart and the flag is checked instead.
    EXPECT_TRUE(out.find("grip").is_integer);
    EXPECT_FALSE(out.find("damage").is_integer);

    // A zoom left in a record without the scope flag is written as no scope.
    w.scoped = 0;
    weapon_stats_to_json(out, w);
    // w.zoom is still 2 here. The fallback of -1 differs from the expected 0, so a missing member
    // would not pass for a written zero.
    EXPECT_EQ(out.find("scope").find("zoom").as_double(-1), 0.0);
}

} // namespace
} // namespace tln::pack
