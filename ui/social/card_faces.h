// What every shop card shares: the places on a card face, its palette, and
// the small drawers the cards place their texts, pictures and buttons with.
// Main thread only, inside the page's classic window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/classic/cards.h"

namespace tln {
class App;
struct WeaponInfo;
struct ForceInfo;
struct ItemInfo;
struct SprayInfo;
struct ShopCapsule;
struct GiftEntry;
namespace ui {
struct Picture;
}
} // namespace tln

namespace tln::cards {

inline constexpr uint32_t colour_text = 0xffe8ecec;
inline constexpr uint32_t colour_selected = 0xff5ae8e0;
inline constexpr uint32_t colour_grey = 0xff7a8080;
inline constexpr uint32_t colour_alarm = 0xff4050ec;
inline constexpr uint32_t colour_short = 0xff30a0ec;
inline constexpr uint32_t colour_owned = 0xff48d060;
inline constexpr uint32_t colour_in_use = 0xff10efad;
inline constexpr uint32_t colour_quiet = 0xffc2c8c8;

inline constexpr int64_t day_seconds = 86400;

// What a card shows, made apart from the drawing so that the rules can be
// read without a frame.
struct FaceText {
    std::string text; // empty: nothing drawn
    uint32_t colour = colour_text;
    float size = 11;
};

struct FaceButton {
    int place = 1; // counted from the right: 1 at x1-48, 2 at x1-96, 3 at x1-144
    int id = 0;
    const char* sprite = "";
    bool enabled = false;
    std::string help;
    int action = 0; // the card's own meaning
};

struct CardFace {
    std::string name;
    FaceText state;
    FaceText label; // at the bottom left, or at the end of the state line
    bool label_on_state_line = false;
    float label_right = 100; // the bottom-left label's right edge from the cell's left
    FaceText side; // right-aligned under the state line
    int condition = -1; // a condition bar when 0..100
    std::vector<FaceButton> buttons;

    const FaceButton* button(const char* sprite) const;
};

// The texts, the condition and the buttons of the face; the action of the
// button pressed this frame, else -1.
int draw_face(const ui::Card& cell, const CardFace& face);
void draw_picture(const ui::Picture& picture, float left, float top, float right, float bottom);

// A time left in seconds (-1 for good) as the pages write it, and its
// colour: under a day short, else owned.
std::string time_text(int64_t left);
uint32_t time_colour(int64_t left);

// [SECTION] The faces of the cards, by their buttons' actions

enum WeaponAction : int { weapon_buy, weapon_view, weapon_kit_in, weapon_kit_out, weapon_mend, weapon_sell };
CardFace weapon_face(const App& app, const WeaponInfo& weapon, bool in_shop);

enum ForceAction : int { force_buy, force_play, force_view, force_leave };
CardFace force_face(const App& app, const ForceInfo& force, bool in_shop);

enum ItemAction : int { item_buy, item_use, item_wear, item_view, item_sell };
CardFace item_face(const App& app, const ItemInfo& item, bool in_shop);

// The one-press cards of the item shop and the Gift tab: the button's
// action is always 0. A horror item or crate index the shop does not have
// gives an empty face.
CardFace duffle_bag_face(const App& app, const ShopCapsule& bag, int index);
CardFace horror_item_face(const App& app, int index);
CardFace supply_crate_face(const App& app, int index, size_t force_parts);
enum SprayAction : int { spray_buy, spray_carry, spray_view };
CardFace spray_face(const App& app, const SprayInfo& spray, bool in_shop);
// Empty (no buttons) for a gift the session no longer holds.
CardFace gift_face(const App& app, const GiftEntry& entry);

} // namespace tln::cards
