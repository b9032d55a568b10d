// The local soldier's weapons over catalogue weapons: the trigger of
// semi-automatic and automatic weapons, the empty click, reloading, the
// scope's steps, the grenade's pin, throw and a switch during the throw,
// slot keys against the radio menu, and the spread and magnification.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "client/tests/world_play_rig.h"
#include "game/rules/radio.h"
#include "game/rules/weapons.h"

using playtest::Rig;
namespace action = tln::action;

namespace {

// Walks the ids 0 to 0x3FF in rising order and gives the first catalogue weapon that fits, so a
// test asks for properties and not for one named weapon. Null when nothing fits.
const tln::WeaponInfo* find_weapon(const std::function<bool(const tln::WeaponInfo&)>& fits)
{
    for (uint32_t id = 0; id < 0x400; ++id)
        if (const tln::WeaponInfo* w = tln::weapon_by_id(uint16_t(id)))
            if (fits(*w)) return w;
    return nullptr;
}

// The tests lean on these bounds: more than one round leaves a second shot after the first, and a
// rate above zero can be divided into 60 to get the time between shots.
bool gun(const tln::WeaponInfo& w)
{
    return w.weapon_class <= tln::class_pistol && w.magazine > 1 && w.reserve > 0 && w.rpm > 0;
}

// The soldier holds `weapon` in `slot`, drawn and ready.
void arm(Rig& r, int slot, const tln::WeaponInfo& weapon)
{
    // The slot is filled before it is selected, so the selection already finds the weapon and its
    // rounds there.
    r.w.loadout[size_t(slot)] = weapon.id;
    r.w.magazine[size_t(slot)] = weapon.magazine;
    r.w.reserve[size_t(slot)] = weapon.reserve;
    r.w.select_weapon(slot);
    // Cleared last, after the selection, so that no wait left there by drawing the weapon holds
    // back the trigger in the test's first frame.
    r.w.weapon_state[0] = 0;
}

TEST(LocalWeapons, ASemiAutomaticFiresOncePerPressAnAutomaticAtItsRate)
{
    const tln::WeaponInfo* semi = find_weapon([](const auto& w) { return gun(w) && !w.automatic; });
    const tln::WeaponInfo* autom =
        find_weapon([](const auto& w) { return gun(w) && w.automatic && w.magazine >= 30; });
    // ASSERT leaves the test on failure, so the pointers are not dereferenced below when the
    // catalogue has no such weapon.
    ASSERT_NE(semi, nullptr);
    ASSERT_NE(autom, nullptr);

    Rig r;
    arm(r, 1, *semi);
    r.action(action::shoot, true);
    // Three seconds with the trigger held, long enough for a repeated shot to show up if holding
    // alone could fire again.
    for (int i = 0; i < 180; ++i) r.frame(1.0f / 60);
    EXPECT_EQ(r.w.shots_fired, 1u);
    EXPECT_EQ(r.w.magazine[1], int32_t(semi->magazine) - 1);
    r.action(action::shoot, false);
    // One frame has to run with the trigger up, or the release and the next press would fall
    // between the same two frames and could not be told from holding.
    r.frame(1.0f / 60);
    EXPECT_FALSE(r.w.firing);
    r.action(action::shoot, true);
    for (int i = 0; i < 60; ++i) r.frame(1.0f / 60);
    EXPECT_EQ(r.w.shots_fired, 2u);

    Rig a;
    arm(a, 0, *autom);
    a.action(action::shoot, true);
    // Seconds between shots: 600 rounds a minute give 60 / 600 = 0.1.
    const float interval = 60.0f / autom->rpm;
    const int frames = 240; // 1 s
    for (int i = 0; i < frames; ++i) {
        a.frame(1.0f / 240);
        // From the first shot on, `firing` must stay set in the frames between shots too, not just
        // in those where a round leaves.
        if (a.w.shots_fired > 0) {
            EXPECT_TRUE(a.w.firing);
        }
    }
    // With an interval of 0.1 s this is 10 shots. The lower bound is then floor(1 / 0.10417) = 9
    // and the upper 10 + 1 = 11, the extra one being the shot at the very start.
    const float expected = 1.0f / interval;
    // The delay is met at frame ends, so a shot may wait up to a frame.
    EXPECT_GE(float(a.w.shots_fired), std::floor(1.0f / (interval + 1.0f / 240)));
    EXPECT_LE(float(a.w.shots_fired), std::ceil(expected) + 1);
    EXPECT_GT(a.w.weapon_state[5], 0.0f); // the recoil rose
}

TEST(LocalWeapons, AnEmptyGunClicksEveryThreeTenthsWhileHeld)
{
    const tln::WeaponInfo* weapon = find_weapon(gun);
    ASSERT_NE(weapon, nullptr);
    // Three frame lengths, since the pause between clicks must come from time passed and not from
    // a count of frames.
    for (float dt : {1.0f / 60, 1.0f / 144, 0.05f}) {
        Rig r;
        arm(r, 0, *weapon);
        r.w.magazine[0] = 0;
        r.w.reserve[0] = 0;
        r.action(action::shoot, true);
        std::vector<double> clicks;
        // A click is recognised from outside by a jump of this value: it rises by more than 0.1
        // from one frame to the next. The value after each frame becomes the base for the next
        // comparison.
        float before = r.w.weapon_state[1];
        for (double t = 0; t < 1.2; t += dt) {
            r.frame(dt);
            if (r.w.weapon_state[1] > before + 0.1f) clicks.push_back(r.app.frame_time);
            before = r.w.weapon_state[1];
        }
        // The first click comes at once and each later one at most 0.3 s plus a frame after the
        // last. For 0.05 s frames: 1.2 / 0.35 = 3.4, so 3 and the first make 4. The two shorter
        // frames give 4 as well.
        ASSERT_EQ(clicks.size(), size_t(std::floor(1.2 / (0.3 + dt))) + 1) << dt;
        for (size_t i = 1; i < clicks.size(); ++i) {
            // Never early, and late by one frame at the most; the 1e-4 only absorbs rounding in
            // the summed frame times.
            EXPECT_GE(clicks[i] - clicks[i - 1], 0.3 - 1e-4) << dt;
            EXPECT_LE(clicks[i] - clicks[i - 1], 0.3 + dt + 1e-4) << dt;
        }
        EXPECT_EQ(r.w.shots_fired, 0u);
        EXPECT_EQ(r.w.weapon_state[2], 0.0f); // nothing to reload from
    }
}

TEST(LocalWeapons, AnEmptyMagazineWithRoundsLeftReloadsAndRefills)
{
    const tln::WeaponInfo* weapon = find_weapon([](const auto& w) { return gun(w) && w.reload > 0.1f; });
    ASSERT_NE(weapon, nullptr);
    Rig r;
    arm(r, 0, *weapon);
    r.w.magazine[0] = 0;
    r.w.reserve[0] = 5;
    r.action(action::shoot, true);
    r.frame(1.0f / 60);
    // The reload's remaining time still equals the full reload after the frame that started it.
    // The tolerance is far below 1/60 s, so that frame must not already have been taken off.
    EXPECT_NEAR(r.w.weapon_state[2], weapon->reload, 1e-5f);
    EXPECT_EQ(r.w.fp_motion, "reload");
    EXPECT_EQ(r.w.shots_fired, 0u);
    r.action(action::shoot, false);
    // Runs a tenth of a second past the reload, so the refill is over whichever frame it ends in.
    for (float t = 0; t < weapon->reload + 0.1f; t += 1.0f / 60) r.frame(1.0f / 60);
    EXPECT_EQ(r.w.weapon_state[2], 0.0f);
    // Rounds are moved, not made: a magazine of 30 ends with 5 and a reserve of 0, a magazine of 2
    // with 2 and a reserve of 3.
    EXPECT_EQ(r.w.magazine[0], std::min(5, int32_t(weapon->magazine)));
    EXPECT_EQ(r.w.reserve[0], 5 - std::min(5, int32_t(weapon->magazine)));

    // The reload key: not with a full magazine, nor with an empty reserve.
    struct Case {
        int32_t mag, reserve;
        bool reloads;
    };
    // The last row is the counterpart: one round in the magazine and ten in reserve do start a
    // reload, so the two refusals are not just a dead key.
    const Case cases[] = {{int32_t(weapon->magazine), 10, false}, {1, 0, false}, {1, 10, true}};
    for (const Case& c : cases) {
        Rig k;
        arm(k, 0, *weapon);
        k.w.magazine[0] = c.mag;
        k.w.reserve[0] = c.reserve;
        k.tap(action::reload);
        EXPECT_EQ(k.w.weapon_state[2] > 0, c.reloads) << c.mag << " " << c.reserve;
    }
}

TEST(LocalWeapons, AReloadTakesWhatTheMagazineLacksUpToTheReserve)
{
    const tln::WeaponInfo* weapon =
        find_weapon([](const auto& w) { return gun(w) && w.reload > 0.1f; });
    ASSERT_NE(weapon, nullptr);
    const int32_t size = int32_t(weapon->magazine);
    // The table below starts from 3 rounds and expects some to be added, which makes sense only
    // for a magazine larger than that.
    ASSERT_GT(size, 3);
    struct Refill {
        int32_t mag, reserve;
        int32_t want_mag, want_reserve;
    };
    // For a magazine of 30: 3 and 100 become 30 and 73, since 27 are missing; 3 and 1 become 4 and
    // 0, as the reserve runs out first; 29 and 100 become 30 and 99. Rounds still in the magazine
    // are kept.
    const Refill refills[] = {
        {3, 100, size, 100 - (size - 3)},
        {3, 1, 4, 0},
        {size - 1, 100, size, 99},
    };
    for (const Refill& c : refills) {
        Rig k;
        arm(k, 0, *weapon);
        k.w.magazine[0] = c.mag;
        k.w.reserve[0] = c.reserve;
        k.tap(action::reload);
        ASSERT_GT(k.w.weapon_state[2], 0.0f) << c.mag << " " << c.reserve;
        // Stops as soon as the reload's time is used up. The added second is a limit, so a reload
        // that does not end fails the counts below instead of looping on.
        for (float t = 0; t < weapon->reload + 1.0f && k.w.weapon_state[2] > 0; t += 1.0f / 60)
            k.frame(1.0f / 60);
        EXPECT_EQ(k.w.magazine[0], c.want_mag) << c.mag << " " << c.reserve;
        EXPECT_EQ(k.w.reserve[0], c.want_reserve) << c.mag << " " << c.reserve;
    }
}

TEST(LocalWeapons, TheScopeStepsOffHalfFullOffOrOffFullOff)
{
    // The awp zooms 16 times in two steps; the aug 2 times in one.
    const tln::WeaponInfo* two = tln::weapon_by_code("awp");
    const tln::WeaponInfo* one = tln::weapon_by_code("aug");
    ASSERT_NE(two, nullptr);
    ASSERT_NE(one, nullptr);
    ASSERT_TRUE(two->two_step_zoom);
    ASSERT_FALSE(one->two_step_zoom);
    struct Step {
        int zoom_step;
        float magnification;
    };
    struct Case {
        const tln::WeaponInfo* weapon;
        std::vector<Step> steps;
    };
    // The awp's first step is half of 16, its second the full 16, and the third press takes the
    // scope off, where the magnification reads 0 and not 1. The aug goes straight to step 2. The
    // last row of each shows that the cycle begins again.
    const Case cases[] = {
        {two, {{1, 8}, {2, 16}, {0, 0}, {1, 8}}},
        {one, {{2, 2}, {0, 0}, {2, 2}}},
    };
    for (const Case& c : cases) {
        Rig r;
        arm(r, 0, *c.weapon);
        for (const Step& step : c.steps) {
            r.tap(action::zoom);
            EXPECT_EQ(r.w.zoom_step, step.zoom_step) << c.weapon->code;
            EXPECT_EQ(r.w.scoped, step.zoom_step != 0) << c.weapon->code;
            EXPECT_FLOAT_EQ(r.w.zoom_magnification(), step.magnification) << c.weapon->code;
        }
    }

    // The half step never magnifies less than twice: half of the aug's 2 is 2.
    Rig half;
    arm(half, 0, *one);
    // Set by hand, because the zoom key takes the aug from off to step 2 and so does not reach the
    // half step.
    half.w.scoped = true;
    half.w.zoom_step = 1;
    EXPECT_FLOAT_EQ(half.w.zoom_magnification(), 2);

    // A reload takes the scope off; no scope comes on while it runs.
    Rig r;
    arm(r, 0, *two);
    r.tap(action::zoom);
    // A full magazine would refuse the reload, and the scope would then have no reason to come
    // off.
    r.w.magazine[0] = 1;
    r.tap(action::reload);
    EXPECT_FALSE(r.w.scoped);
    r.tap(action::zoom);
    EXPECT_FALSE(r.w.scoped);
}

// The kind of grenade is tested together with the throwing class. Null when the catalogue has
// none.
const tln::WeaponInfo* blast_grenade()
{
    return find_weapon([](const auto& w) {
        return w.weapon_class == tln::class_throwing && w.grenade == tln::grenade_blast;
    });
}

TEST(LocalWeapons, TheSelfTestsGrenadeLeavesTheHandWithTheTriggerLetGo)
{
    const tln::WeaponInfo* grenade = blast_grenade();
    const tln::WeaponInfo* weapon = find_weapon(gun);
    ASSERT_NE(grenade, nullptr);
    ASSERT_NE(weapon, nullptr);
    Rig r;
    r.w.loadout[0] = weapon->id;
    r.w.magazine[0] = weapon->magazine;
    r.w.loadout[3] = grenade->id;
    r.w.magazine[3] = 1;
    // No shoot action is sent anywhere in this test: selecting the grenade this way must by itself
    // lead to the throw.
    ASSERT_TRUE(r.w.select_grenade());
    r.frame(1.0f / 60);
    EXPECT_EQ(r.w.fp_motion, "throw");
    // Waits for the grenade for up to 60 frames, one second, and stops in the frame it appears.
    for (int i = 0; i < 60 && r.w.grenades.empty(); ++i) r.frame(1.0f / 60);
    ASSERT_EQ(r.w.grenades.size(), 1u);
    EXPECT_EQ(r.w.grenades[0].weapon, grenade->id);
    EXPECT_EQ(r.w.magazine[3], 0);
}

TEST(LocalWeapons, AGrenadeIsHeldThenThrownAndASwitchThrowsItAtOnce)
{
    const tln::WeaponInfo* grenade = blast_grenade();
    const tln::WeaponInfo* weapon = find_weapon(gun);
    ASSERT_NE(grenade, nullptr);
    ASSERT_NE(weapon, nullptr);

    // Both runs are the same up to the release of the trigger; after that one lets the throw run
    // its course and the other changes weapon in the middle of it.
    for (bool switch_during_throw : {false, true}) {
        Rig r;
        r.w.loadout[0] = weapon->id;
        r.w.magazine[0] = weapon->magazine;
        arm(r, 3, *grenade);
        r.w.magazine[3] = 1;
        r.w.reserve[3] = 1;
        r.action(action::shoot, true);
        // Half a second with the trigger down: the grenade is to stay in the hand for as long as
        // it is held.
        for (int i = 0; i < 30; ++i) r.frame(1.0f / 60);
        EXPECT_TRUE(r.w.grenade_held);
        EXPECT_EQ(r.w.fp_motion, "hold");
        EXPECT_TRUE(r.w.grenades.empty());
        r.action(action::shoot, false);
        r.frame(1.0f / 60);
        EXPECT_FALSE(r.w.grenade_held);
        EXPECT_EQ(r.w.fp_motion, "throw");
        // The moment the grenade is due to leave, on the same clock as `frame_time`. Being still
        // ahead proves that the switch below falls inside the throw. Once nothing is due it reads
        // -1.
        ASSERT_GT(r.w.throw_at, r.app.frame_time);
        EXPECT_TRUE(r.w.grenades.empty());
        if (switch_during_throw) {
            // The switch must not cancel the throw or lose the grenade: it leaves at once, and the
            // slot still changes.
            r.tap(action::weapon_1, 0.01f);
            ASSERT_EQ(r.w.grenades.size(), 1u);
            EXPECT_EQ(r.w.slot, 0);
        } else {
            for (int i = 0; i < 30; ++i) r.frame(1.0f / 60);
            ASSERT_EQ(r.w.grenades.size(), 1u);
            EXPECT_EQ(r.w.slot, 3); // one round left: the slot stays
        }
        EXPECT_EQ(r.w.throw_at, -1.0);
        EXPECT_EQ(r.w.magazine[3], 0);
        // The throw uses up the round in the magazine alone, and the one in reserve is not drawn
        // yet.
        EXPECT_EQ(r.w.reserve[3], 1);
        const tln::GameWorld::ThrownGrenade& g = r.w.grenades[0];
        EXPECT_EQ(g.weapon, grenade->id);
        EXPECT_EQ(g.own, 1);
        EXPECT_EQ(g.fuse, grenade->fuse);
        // Thrown ahead of the eye, along the view and upward.
        EXPECT_GT(g.velocity.z, 1000.0f);
        EXPECT_GT(g.velocity.y, 150.0f);
        EXPECT_GT(g.position.z, r.w.camera.eye.z - 1.0f);
        // He looks along z, and the grenade starts 55 units ahead of his eye. The margin of 0.5
        // leaves no room for flight: at over 1000 units a second a single frame would add more
        // than 16.
        EXPECT_NEAR(g.position.z - r.w.local_eye.z, 55.0f, 0.5f);
    }

    // In third person it still leaves from his eye, not the camera's.
    Rig r;
    arm(r, 3, *grenade);
    r.w.third_person = true;
    r.frame(1.0f / 60);
    // Makes sure the next check can tell the two starting points apart: with the camera over 100
    // units behind, a grenade starting 55 ahead of it would still be behind his eye.
    ASSERT_GT(r.w.local_eye.z - r.w.camera.eye.z, 100.0f);
    // Called directly, without trigger or waiting, so the grenade must exist when the call
    // returns.
    r.w.throw_grenade();
    ASSERT_EQ(r.w.grenades.size(), 1u);
    EXPECT_GT(r.w.grenades[0].position.z, r.w.local_eye.z);
}

TEST(LocalWeapons, TheLastGrenadeThrownMovesToTheNextThrowingSlotOrTheFirst)
{
    const tln::WeaponInfo* grenade = blast_grenade();
    const tln::WeaponInfo* weapon = find_weapon(gun);
    ASSERT_NE(grenade, nullptr);
    struct Case {
        bool other_grenade;
        int32_t slot_after;
    };
    // With another grenade ready in slot 5 the hand moves there; without one it falls back to slot
    // 0.
    for (const Case c : {Case{true, 5}, Case{false, 0}}) {
        Rig r;
        r.w.loadout[0] = weapon->id;
        if (c.other_grenade) {
            r.w.loadout[5] = grenade->id;
            r.w.magazine[5] = 1;
        }
        arm(r, 3, *grenade);
        r.w.magazine[3] = 1;
        // Nothing in reserve makes this the last grenade. With one left, as in the test before,
        // the slot would stay.
        r.w.reserve[3] = 0;
        r.w.throw_grenade();
        EXPECT_EQ(r.w.slot, c.slot_after);
    }
}

TEST(LocalWeapons, TheRadioMenuTakesTheDigitsFromTheSlotKeys)
{
    const tln::WeaponInfo* weapon = find_weapon(gun);
    const tln::WeaponInfo* pistol =
        find_weapon([](const auto& w) { return gun(w) && w.weapon_class == tln::class_pistol; });
    ASSERT_NE(pistol, nullptr);
    Rig r;
    r.w.watch_only = false;
    // Slot 1 must hold something, or a digit that slipped through to the slot keys would change
    // nothing and go unnoticed.
    r.w.loadout[1] = pistol->id;
    arm(r, 0, *weapon);
    r.tap(action::radio_command);
    ASSERT_EQ(r.w.radio_group, 0);
    r.key('2', true);
    r.frame(1.0f / 60);
    // The key has to come up for a frame so that the second press of the same digit counts as a
    // new one.
    r.key('2', false);
    r.frame(1.0f / 60);
    EXPECT_EQ(r.w.radio_group, -1); // the line was said and the menu shut
    EXPECT_EQ(r.w.slot, 0);
    r.key('2', true);
    r.frame(1.0f / 60);
    EXPECT_EQ(r.w.slot, 1); // with the menu shut the digit picks the slot
}

TEST(LocalWeapons, TheWheelSkipsEmptySlotsAndAnEmptyThrowingSlot)
{
    const tln::WeaponInfo* weapon = find_weapon(gun);
    const tln::WeaponInfo* grenade = blast_grenade();
    Rig r;
    r.w.loadout[2] = weapon->id;
    r.w.loadout[4] = grenade->id; // no rounds: not usable
    r.w.loadout[5] = grenade->id;
    r.w.magazine[5] = 1;
    arm(r, 0, *weapon);
    // Slots 1 and 3 are empty and 4 has no rounds, so from 0 the wheel goes to 2, then 5, wraps
    // round to 0 and reaches 2 again.
    const int32_t expected[] = {2, 5, 0, 2};
    for (int32_t slot : expected) {
        // Set again before each frame, so that every frame gets one notch of its own.
        r.app.window.input.wheel = -1;
        r.frame(1.0f / 60);
        EXPECT_EQ(r.w.slot, slot);
    }
    r.app.window.input.wheel = 1;
    r.frame(1.0f / 60);
    EXPECT_EQ(r.w.slot, 0);
    EXPECT_EQ(r.w.previous_slot, 2);
}

TEST(LocalWeapons, TheCrosshairSpreadsWhenMovingAndOpensWithoutTheScope)
{
    // Scoped weapons are left out because they open further while the scope is off, and a running
    // factor above 1 is needed for the movement to show.
    const tln::WeaponInfo* weapon =
        find_weapon([](const auto& w) { return gun(w) && !w.scoped && w.spread.run > 1; });
    ASSERT_NE(weapon, nullptr);
    Rig r;
    EXPECT_EQ(r.w.crosshair_spread(1), 1.0f); // nothing in hand
    arm(r, 0, *weapon);
    r.frame(1.0f / 60);
    EXPECT_NEAR(r.w.crosshair_spread(1), weapon->spread.stand, 1e-4f);
    // The movement is written straight into the state and no frame runs before the check, so the
    // spread must be worked out from the current state at the call. A standing spread of 2 and a
    // factor of 1.5 give 3.
    r.w.move.vel = {0, 0, 400};
    EXPECT_NEAR(r.w.crosshair_spread(1), weapon->spread.stand * weapon->spread.run, 1e-4f);
    // The speed is still 400 here: in the air the air factor takes the place of the running factor
    // and is not multiplied with it.
    r.w.move.on_ground = 0;
    EXPECT_NEAR(r.w.crosshair_spread(1), weapon->spread.stand * weapon->spread.air, 1e-4f);

    // A scoped weapon opens by 4 while its scope is off.
    const tln::WeaponInfo* sniper = tln::weapon_by_code("awp");
    ASSERT_NE(sniper, nullptr);
    Rig s;
    arm(s, 0, *sniper);
    s.frame(1.0f / 60);
    ASSERT_FALSE(s.w.scoped);
    EXPECT_NEAR(s.w.crosshair_spread(1), sniper->spread.stand + 4, 1e-4f);
    s.tap(action::zoom);
    ASSERT_TRUE(s.w.scoped);
    EXPECT_NEAR(s.w.crosshair_spread(1), sniper->spread.stand, 1e-4f);
}

TEST(LocalWeapons, TheLastWeaponKeySwapsOnATapAndAHoldOnASharedKeyDoesNot)
{
    const tln::WeaponInfo* weapon = find_weapon(gun);
    const tln::WeaponInfo* pistol =
        find_weapon([](const auto& w) { return gun(w) && w.weapon_class == tln::class_pistol; });
    struct Case {
        const char* what;
        bool shared;
        float held_for;
        int32_t slot_after;
    };
    // The swap back to slot 0 is expected from a short press of the shared key. Held for half a
    // second, that key leaves slot 1 in hand, while a key of its own swaps however long it is
    // held.
    const Case cases[] = {
        {"a tap of the shared key", true, 0.1f, 0},
        {"a hold of the shared key", true, 0.5f, 1},
        {"its own key", false, 0.5f, 0},
    };
    for (const Case& c : cases) {
        Rig r;
        // As the settings start out, last weapon and drop weapon are on one key; moving the drop
        // to another key separates them.
        if (!c.shared) r.app.settings.keys[size_t(action::drop_weapon)] = 'G';
        r.w.loadout[1] = pistol->id;
        arm(r, 0, *weapon);
        // Going from 0 to 1 is what gives the key a previous slot to return to.
        r.w.select_weapon(1);
        ASSERT_EQ(r.w.previous_slot, 0);
        r.action(action::last_weapon, true);
        for (float t = 0; t < c.held_for; t += 1.0f / 60) r.frame(1.0f / 60);
        r.action(action::last_weapon, false);
        // A shared key shows whether it was tapped or held only when it comes up, so the release
        // needs a frame of its own.
        r.frame(1.0f / 60);
        EXPECT_EQ(r.w.slot, c.slot_after) << c.what;
        // -1 means that no press is being timed; a time left over here would count towards the
        // next press.
        EXPECT_EQ(r.w.switch_hold_since, -1.0) << c.what;
    }
}

TEST(LocalWeapons, AltGivesTheDigitsToTheChatMacrosNotTheSlots)
{
    const tln::WeaponInfo* weapon = find_weapon(gun);
    const tln::WeaponInfo* pistol =
        find_weapon([](const auto& w) { return gun(w) && w.weapon_class == tln::class_pistol; });
    // The Windows key codes for Alt, left Alt and right Alt. The 0 is the run without Alt, which
    // shows that the same digit does pick the slot.
    for (int alt : {18, 164, 165, 0}) {
        Rig r;
        r.w.loadout[1] = pistol->id;
        arm(r, 0, *weapon);
        if (alt) r.key(alt, true);
        r.key('2', true);
        r.frame(1.0f / 60);
        EXPECT_EQ(r.w.slot, alt ? 0 : 1) << alt;
    }
}

TEST(LocalWeapons, ThePadWalksTheRadioMenuAndSaysOrShutsIt)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> presses; // after the menu opened on group 0
        int32_t group_after, line_after;
    };
    const Case cases[] = {
        {"down twice", {0x2, 0x2}, 0, 2},
        {"up from the first wraps to the last", {0x1}, 0, tln::radio_group_size(0) - 1},
        {"down, then say", {0x2, 0x1000}, -1, 1},
        {"shut", {0x2, 0x2000}, -1, 1},
    };
    for (const Case& c : cases) {
        Rig r;
        r.app.pads.connected = true;
        // A press is a bit that is set now and was not set in the previous state. The test keeps
        // both states itself: one frame with the button down, then one with it up, so that the
        // same button can be pressed twice in a row.
        auto press = [&](uint32_t bits) {
            r.app.pads.buttons = bits;
            r.frame(1.0f / 60);
            r.app.pads.previous_buttons = bits;
            r.app.pads.buttons = 0;
            r.frame(1.0f / 60);
            r.app.pads.previous_buttons = 0;
        };
        press(r.app.settings.pad_buttons[size_t(action::radio_command)]);
        ASSERT_EQ(r.w.radio_group, 0) << c.what;
        for (uint32_t bits : c.presses) press(bits);
        EXPECT_EQ(r.w.radio_group, c.group_after) << c.what;
        EXPECT_EQ(r.w.radio_line, c.line_after) << c.what;
    }
}

TEST(LocalWeapons, HoldToScopeScopesWhileHeldAndNotWhileReloading)
{
    const tln::WeaponInfo* sniper =
        find_weapon([](const auto& w) { return w.scoped && w.zoom > 1 && w.magazine > 1; });
    ASSERT_NE(sniper, nullptr);
    Rig r;
    r.app.settings.scope_hold = true;
    arm(r, 0, *sniper);
    r.action(action::zoom, true);
    r.frame(1.0f / 60);
    EXPECT_TRUE(r.w.scoped);
    // Holding goes straight to the full step, also for a weapon that would take two presses to get
    // there.
    EXPECT_EQ(r.w.zoom_step, 2);
    // The view narrows by the magnification from the next frame (the
    // weapon runs after the camera).
    r.frame(1.0f / 60);
    // Degrees to radians, the factor being pi / 180.
    const float fov = r.app.settings.fov * 0.017453292f;
    // The magnification divides the tangent of half the angle, not the angle itself: 90 degrees at
    // twice the size become about 53, not 45.
    EXPECT_NEAR(r.w.camera.fov * 0.017453292f,
                2 * std::atan(std::tan(fov / 2) / sniper->zoom), 1e-3f);
    r.w.magazine[0] = 1;
    r.action(action::reload, true);
    r.frame(1.0f / 60);
    EXPECT_FALSE(r.w.scoped);
    // A second frame, because the zoom key is still down and could bring the scope back once the
    // frame that started the reload is over.
    r.frame(1.0f / 60);
    EXPECT_FALSE(r.w.scoped); // still held, but reloading
    r.action(action::zoom, false);
    r.frame(1.0f / 60);
    EXPECT_FALSE(r.w.scoped);
    EXPECT_EQ(r.w.zoom_step, 0);
}

TEST(LocalWeapons, TheSoldiersOwnEntryAndInputFlagsFollowTheWeapon)
{
    // Both conditions serve the 0.2 s run below: an automatic is still firing at its end, and a
    // reload longer than that is still going on.
    const tln::WeaponInfo* weapon =
        find_weapon([](const auto& w) { return gun(w) && w.automatic && w.reload > 0.2f; });
    const tln::WeaponInfo* sniper =
        find_weapon([](const auto& w) { return w.scoped && w.zoom > 1 && w.magazine > 1; });
    struct Case {
        const char* what;
        std::function<void(Rig&)> act;
        uint16_t set, clear;
    };
    using namespace tln::proto;
    // Each row names the flags that must be on and those that must be off after its action, so a
    // flag that is stuck on fails as surely as one that is missing.
    const Case cases[] = {
        {"standing", [](Rig&) {}, soldier_alive | soldier_on_ground,
         soldier_reloading | soldier_scoped | soldier_fired | soldier_walking},
        {"firing", [](Rig& r) { r.action(action::shoot, true); }, soldier_fired, soldier_reloading},
        {"reloading",
         [](Rig& r) {
             r.w.magazine[0] = 1;
             r.action(action::reload, true);
         },
         soldier_reloading, soldier_fired},
        {"scoped",
         [&](Rig& r) {
             // Replaces the gun armed for every row, so the weapon check below then expects the
             // sniper's id.
             arm(r, 0, *sniper);
             r.action(action::zoom, true);
         },
         soldier_scoped, soldier_reloading},
        {"walking", [](Rig& r) { r.app.settings.always_run = false; }, soldier_walking, 0},
        {"crouched", [](Rig& r) { r.w.test_move_flags = tln::move_crouch; }, soldier_crouched, 0},
    };
    for (const Case& c : cases) {
        Rig r;
        r.w.soldiers[r.w.own_id].id = r.w.own_id;
        arm(r, 0, *weapon);
        c.act(r);
        // Twelve frames are 0.2 s, which keeps the shooting and the reload under way when the
        // flags are read.
        for (int i = 0; i < 12; ++i) r.frame(1.0f / 60);
        const tln::GameWorld::Soldier& own = r.w.soldiers[r.w.own_id];
        // Compared with the whole mask, so that every flag of the row has to be set and not just
        // one of them.
        EXPECT_EQ(own.flags & c.set, c.set) << c.what;
        EXPECT_EQ(own.flags & c.clear, 0) << c.what;
        EXPECT_EQ(own.weapon, r.w.loadout[size_t(r.w.slot)]) << c.what;
        EXPECT_TRUE(own.alive) << c.what;
        EXPECT_EQ(own.position, r.w.shown_position) << c.what;
    }
}

TEST(LocalWeapons, AHeavierWeaponSlowsTheSoldier)
{
    const tln::WeaponInfo* slow = nullptr;
    const tln::WeaponInfo* fast = nullptr;
    // Looks through the whole catalogue for the two extremes, guns or not, as the widest gap in
    // speed gives the clearest difference in distance.
    for (uint32_t id = 0; id < 0x400; ++id)
        if (const tln::WeaponInfo* w = tln::weapon_by_id(uint16_t(id))) {
            if (!slow || w->move_speed < slow->move_speed) slow = w;
            if (!fast || w->move_speed > fast->move_speed) fast = w;
        }
    ASSERT_LT(slow->move_speed, fast->move_speed);
    float covered[2];
    for (int k = 0; k < 2; ++k) {
        Rig r;
        arm(r, 0, k == 0 ? *slow : *fast);
        r.w.test_move_flags = tln::test_forward;
        for (int i = 0; i < 128; ++i) r.frame(1.0f / 64);
        // The position itself is used as the distance covered, which relies on both soldiers
        // starting at z 0. Each runs for 128 / 64 = 2 s.
        covered[k] = r.w.move.pos.z;
    }
    // Comparing ratios makes the test independent of the actual speeds: 200 against 250 should
    // cover 0.8 of the distance. The margin allows for the start from rest.
    EXPECT_NEAR(covered[0] / covered[1], slow->move_speed / fast->move_speed, 0.05f);
}

} // namespace
