// Menu art and text helpers. The pictures come through the UI image cache,
// which uploads each once; the library index is asked anew on every call,
// which is cheap beside a frame.
#include "client/art.h"

#include "client/app.h"
#include "eng/text.h"
#include "game/rules/modes.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "ui/kit/images.h"

namespace tln {

namespace {

// The numbers by which the data index and the image cache know the two libraries the pictures here
// come from.
constexpr int lobby_library = 3;
constexpr int effect_library = 5;

// The order matters: load_weapon_category_art takes the first category that has a picture for the
// code.
constexpr const char* weapon_categories[] = {"rifle", "sniper", "mg",    "pistol",
                                             "hg",    "knife",  "shotgun", "smg"};

// Entry i describes mode i + 1, so the order is fixed by the mode numbers. Each entry is several
// literals joined by the compiler; a comma lost between two entries would merge them and shift
// every later mode.
constexpr const char* mode_texts[] = {
    "Both sides respawn. The first team to the point goal wins: 2 a kill, 1 more for a "
    "headshot, grenade or knife kill.",
    "Everyone for themselves, back in at once wherever there is room. The first to the kill "
    "count wins.",
    "Reach the score by eliminating the enemy's snipers: sniper rifles, sidearms and knives "
    "only. Soldiers come back.",
    "Kill the captain on the other side first: a big head, 1,000 HP and the captain's mark. A "
    "captain a round, each in turn; the rest come back.",
    "Kill every captain on the other side. A captain for every three, the side's health shared "
    "out between them, and every captain shown to all.",
    "The infected host zombies spread the virus to every last human; the humans must bring them "
    "down to survive. Friends won't stay friends for long.",
    "Targets that stand and move. Nothing wears out and nothing counts.",
    "Points to the goal: more for a double, a multi, a head shot, a grenade or a knife. Rage "
    "after three deaths, magazines from the fallen, your killer marked.",
    "The Silo: take both missile consoles, or bring the sample to one. The defenders hold until "
    "the clock runs out.",
    "A quarter start as undead and pick a class: Boss, Driller, Heavy or Hunter, each with "
    "skills of its own. The undead come back; the humans have supplies and a girl to rescue.",
    "Pirates against marines on the Pirate Ship: hold the three strongholds for points, open the "
    "treasure when it washes up.",
};

} // namespace

ui::Picture load_weapon_category_art(App& app, const WeaponInfo& weapon)
{
    const std::string& code = weapon.like.empty() ? weapon.code : weapon.like;
    std::string name;
    // Tries up to 16 names, eight categories by two endings, with the .tga before the .bmp within
    // each category. The index is asked first so that the image cache is only given names that
    // exist.
    for (const char* category : weapon_categories) {
        for (const char* ending : {"_lb.tga", "_lb.bmp"}) {
            name = "cv_a_";
            name += category;
            name += '_';
            name += code;
            name += ending;
            if (app.data.find(lobby_library, name)) return ui::image(app.sheets, lobby_library, name);
        }
    }
    return {};
}

const char* mode_description(uint8_t mode)
{
    // Mode 0 must be caught before the subtraction below, which would index entry -1.
    if (mode < 1 || mode > std::size(mode_texts)) return nullptr;
    return mode_texts[mode - 1];
}

std::string time_left_text(uint32_t seconds)
{
    // This has to come first, or the marker would be shown as 49711 days.
    if (seconds == 0xFFFFFFFFu) return "For good";
    // Days and hours round up: 86,401 seconds give "2 days left", while exactly 86,400 fall
    // through to "24 hours left". Subtracting one before dividing keeps exact multiples from
    // gaining a unit, so 3,600 is 1 hour and 3,601 is 2.
    if (seconds > 86400) return eng::format("%u days left", (seconds - 1) / 86400 + 1);
    if (seconds >= 3600) return eng::format("%u hours left", (seconds - 1) / 3600 + 1);
    // Minutes round down instead, but never to zero: 3,599 seconds give 59, and anything under a
    // minute gives 1.
    const uint32_t minutes = seconds / 60;
    return eng::format("%u min left", minutes < 1 ? 1u : minutes);
}

ui::Picture spray_picture(App& app, const SprayInfo& spray)
{
    // The spray's own picture from the lobby library is preferred. If it is null, empty or fails
    // to load, the texture sprayed on walls stands in, taken from the effect library.
    if (spray.picture && *spray.picture) {
        ui::Picture can = ui::image(app.sheets, lobby_library, spray.picture);
        if (can.texture || can.id) return can;
    }
    return ui::image(app.sheets, effect_library, spray.texture ? spray.texture : "");
}

ui::Picture stage_picture(const StagePicture& stage)
{
    ui::Picture p;
    // A stage without a texture gives the empty picture, so the handle is never asked of a null
    // pointer.
    if (!stage.texture) return p;
    p.texture = stage.texture;
    p.id = static_cast<ImTextureID>(stage.texture->native_handle());
    p.width = float(stage.width);
    p.height = float(stage.height);
    return p;
}

std::string win_condition_text(const ModeInfo& mode, uint8_t goal)
{
    // The goal's upper limit decides whether the mode has a goal at all, so this is tested before
    // the goal passed in is looked at. A goal of 7 then reads "7 WIN" in a rounds mode, and 100
    // with the label "kills" reads "100 KILLS".
    if (mode.goal_max == 0) return "-";
    if (mode.rounds) return eng::format("%u WIN", unsigned(goal));
    return eng::format("%u %s", unsigned(goal), eng::to_upper(mode.goal_label ? mode.goal_label : "").c_str());
}

} // namespace tln
