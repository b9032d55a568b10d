// Clan marks (emblems) with their layers and layer text, the clan name rule,
// and the clan ranks with what each may do.
//
// Plain values and pure functions: no shared state, any thread. Marks that
// come from outside (messages, service documents) are taken as sent;
// whoever needs them in range calls normalise().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eng/json.h"

namespace tln {

inline constexpr size_t clan_mark_max_layers = 24;
inline constexpr size_t emblem_shape_count = 60;

// One shape of an emblem. The comments give the ranges normalise() keeps.
struct EmblemLayer {
    uint8_t shape = 0;   // 0..59
    uint8_t across = 0;  // 0..200
    uint8_t down = 0;    // 0..200
    uint8_t width = 2;   // 2..250
    uint8_t height = 2;  // 2..250
    uint16_t turn = 0;   // degrees, 0..359
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t opacity = 255; // 16..255
    uint8_t flags = 0;     // bit 0 outline only, bits 1..3 outline weight, bit 4 mirrored

    void normalise();
    bool operator==(const EmblemLayer&) const = default;
};

inline constexpr uint8_t emblem_flag_outline = 0x01;
inline constexpr uint8_t emblem_flag_mirrored = 0x10;
inline int emblem_outline_weight(uint8_t flags) { return (flags >> 1) & 7; }

struct ClanMark {
    uint8_t background = 1; // 0 is not allowed
    uint8_t frame = 0;
    uint8_t symbol = 0;
    std::vector<EmblemLayer> layers; // drawing order, at most 24

    void normalise();
    // 24 lower-case hexadecimal digits a layer; no layers give "".
    std::string layers_to_hex() const;
    // Replaces the layers by those of a layer text, then normalises.
    void layers_from_hex(std::string_view text);

    // The central service's form (game/service/social_documents.cpp):
    // {"background", "frame", "symbol", "emblem": layer text}. Reading never
    // fails: a value that is not an object gives background 1, frame 0,
    // symbol 1 and no layers; the result is normalised.
    static eng::json::Value to_json(const ClanMark& mark);
    static ClanMark from_json(const eng::json::Value& value);

    bool operator==(const ClanMark&) const = default;
};

const char* emblem_shape_name(uint32_t shape); // "?" outside 0..59

// False with the reason in `error` (when given) for a name that is not
// allowed.
bool check_clan_name(std::string_view name, std::string* error = nullptr);

enum class ClanRank : uint8_t { recruit = 0, member = 1, lieutenant = 2, co_owner = 3, owner = 4 };

const char* clan_rank_name(int rank); // "Recruit" outside 1..4

// Operations as clan_may_act numbers them.
enum class ClanOp : int {
    invite = 0,          // ask a soldier into the clan
    answer_applications = 1,
    act_on_member = 2,   // on a member of lower rank
    raise = 3,
    lower = 4,
    edit_notice = 5,
    change_emblem = 6,
    open_close = 7,
    // 8 and 9 need the Owner too; the client asks for neither.
};

int clan_min_rank(int op);
bool clan_may_act(int actor_rank, int op, int target_rank);

} // namespace tln
