// Layer text of a clan mark, 24 hexadecimal digits a layer, in drawing order:
//
//   digits  field
//   0..1    shape
//   2..3    across
//   4..5    down
//   6..7    width
//   8..9    height
//   10..13  turn, most significant digit first
//   14..15  red
//   16..17  green
//   18..19  blue
//   20..21  opacity
//   22..23  flags
//
// Written in lower case; read in either case.
#include "game/rules/clans.h"

#include <algorithm>

#include "eng/crypto.h"

namespace tln {

// An unknown shape falls back to 0, while sizes and positions move to the nearest limit. The turn
// wraps instead, so 725 degrees becomes 5.
void EmblemLayer::normalise() {
    if (shape >= emblem_shape_count) shape = 0;
    across = std::min<uint8_t>(across, 200);
    down = std::min<uint8_t>(down, 200);
    width = std::clamp<uint8_t>(width, 2, 250);
    height = std::clamp<uint8_t>(height, 2, 250);
    turn = uint16_t(turn % 360);
    opacity = std::max<uint8_t>(opacity, 16);
    flags &= 0x1F;
}

void ClanMark::normalise() {
    if (background == 0) background = 1;
    // Cuts from the end of the drawing order, so the layers drawn last are the ones lost.
    if (layers.size() > clan_mark_max_layers) layers.resize(clan_mark_max_layers);
    for (EmblemLayer& layer : layers) layer.normalise();
}

std::string ClanMark::layers_to_hex() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(layers.size() * 12);
    // Each layer gives 12 bytes in the order of the table above. The turn goes high byte first:
    // 300 is 0x012c and is written "012c". Values are written as they stand, without normalising.
    for (const EmblemLayer& l : layers)
        bytes.insert(bytes.end(), {l.shape, l.across, l.down, l.width, l.height, uint8_t(l.turn >> 8),
                                   uint8_t(l.turn & 0xFF), l.red, l.green, l.blue, l.opacity, l.flags});
    return eng::crypto::to_hex(bytes.data(), bytes.size());
}

void ClanMark::layers_from_hex(std::string_view text) {
    layers.clear();
    size_t at = 0;
    // Stops at a short tail, an unreadable group or the layer limit, keeping the layers already
    // read: 50 digits give two layers and the last two digits are ignored. The subtraction cannot
    // wrap, as at advances only when 24 digits remained.
    while (text.size() - at >= 24 && layers.size() < clan_mark_max_layers) {
        uint8_t b[12];
        if (!eng::crypto::from_hex(text.data() + at, 24, b, sizeof b)) break;
        EmblemLayer l;
        l.shape = b[0];
        l.across = b[1];
        l.down = b[2];
        l.width = b[3];
        l.height = b[4];
        l.turn = uint16_t(b[5] << 8 | b[6]);
        l.red = b[7];
        l.green = b[8];
        l.blue = b[9];
        l.opacity = b[10];
        l.flags = b[11];
        layers.push_back(l);
        at += 24;
    }
    normalise();
}

const char* emblem_shape_name(uint32_t shape) {
    // A name's position is the shape number stored in marks, so inserting or reordering names
    // would relabel existing emblems. The order must stay as it is.
    static const char* const names[emblem_shape_count] = {
        "Circle", "Ring", "Half circle", "Quarter", "Square", "Rounded square", "Frame", "Triangle",
        "Right triangle", "Trapezoid", "Parallelogram", "Diamond", "Pentagon", "Hexagon", "Octagon", "Star",
        "Four-point star", "Burst", "Cross", "Line", "Chevron", "Arrow", "Crescent", "Shield", "Snowflake",
        "Bolt", "Heart", "Crown", "Gear", "Drop", "Skull", "Flame", "Bomb", "Knife", "Rifle", "Sniper rifle",
        "Pistol", "Shotgun", "Machine gun", "Grenade", "C4", "Crosshair", "Scope", "Explosion", "Helmet",
        "Vest", "Medal", "Trophy", "Flag", "Rocket", "Globe", "Sun", "Moon", "Cloud", "Tree", "Gem", "Key",
        "Eye", "Mask", "Compass",
    };
    return shape < emblem_shape_count ? names[shape] : "?";
}

bool check_clan_name(std::string_view name, std::string* error) {
    auto refuse = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    // Must come first, because front() and back() below need a name that is not empty. Length is
    // counted in bytes.
    if (name.size() < 2 || name.size() > 12) return refuse("A clan name is 2 to 12 characters.");
    if (name.front() == ' ' || name.back() == ' ' || name.find("  ") != std::string_view::npos)
        return refuse("Spaces go between words in a clan name.");
    for (char ch : name) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == ' ' || ch == '_' || ch == '-';
        if (!ok) return refuse("Use letters, digits, spaces, _ and - in a clan name.");
    }
    return true;
}

const char* clan_rank_name(int rank) {
    switch (rank) {
    case 1: return "Member";
    case 2: return "Lieutenant";
    case 3: return "Co-Owner";
    case 4: return "Owner";
    default: return "Recruit";
    }
}

// Operations 5 to 7 need a Co-Owner, 8 and 9 the Owner; every other number, known or not, needs a
// Lieutenant.
int clan_min_rank(int op) {
    if (op >= 5 && op <= 7) return 3;
    if (op == 8 || op == 9) return 4;
    return 2;
}

bool clan_may_act(int actor_rank, int op, int target_rank) {
    if (actor_rank < clan_min_rank(op)) return false;
    switch (op) {
    case 2: return target_rank < actor_rank;
    // The target must still rank below the actor after being raised. An Owner (4) may raise a
    // Lieutenant (2) to Co-Owner, since 3 < 4, but a Co-Owner (3) may not, since 3 < 3 fails.
    case 3: return target_rank + 1 < actor_rank;
    // A Recruit has no rank below to be lowered to.
    case 4: return target_rank < actor_rank && target_rank != 0;
    default: return true;
    }
}

} // namespace tln
