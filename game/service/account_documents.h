// The central service's remaining documents that the client keeps as
// records, read by the lenient rules of game/service/json_read.h, and the
// words the client puts into its own requests for each operation.
//
//   document        members (defaults in the records below)
//   ID card         {"found", "code_name", "clan", "clan_mark", "message",
//                    "xp", "name_colour", "clan_colour", "online", "room",
//                    "where", "stats": {"kills", "deaths", "wins", "losses",
//                    "headshots", "matches", "forfeits", "team_kills",
//                    "missions", "attended", "rounds", "survived", "shots",
//                    "hits"}, "force", "loadout": [weapon x6], "parts"}
//   box opening     {"ok", "kind", "amount", "item": weapon or id, "text"}
//   prize           {"ok", "prize": {"kind", "item", "days", "lo", "hi",
//                    "weight"}, "text"}
//   service reply   {"ok", "weapon": weapon, "text"}
//   account         {"id", "username", "code_name", "clan", "global_role",
//                    "xp", "sp", "stats": {"kills", "deaths", "wins",
//                    "losses", "matches"}, "created", "muted_until",
//                    "banned_until", "ban_reason", "online", "weapons",
//                    "forces", "items"}
//
// Pure functions over constant tables; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eng/json.h"
#include "game/rules/clans.h"
#include "game/rules/forces.h"
#include "game/rules/shop.h"
#include "game/service/social_documents.h"

namespace tln {

struct IdCard {
    bool found = false;
    std::string code_name; // 16; the name asked for when the service sends none
    std::string clan;      // 24
    ClanMark clan_mark = document_clan_mark();
    std::string message; // 60
    uint32_t xp = 0;
    uint8_t name_colour = 0;
    uint8_t clan_colour = 0;
    bool online = false;
    uint16_t room = 0;
    std::string where; // 96
    uint32_t kills = 0, deaths = 0, wins = 0, losses = 0, headshots = 0, matches = 0, forfeits = 0,
             team_kills = 0, missions = 0, attended = 0, rounds = 0, survived = 0;
    uint64_t shots = 0, hits = 0;
    uint8_t force = 0;
    Loadout loadout; // every slot 0xFFFF
    std::vector<uint16_t> parts;

    bool operator==(const IdCard&) const = default;

    static IdCard from_json(const eng::json::Value& document, std::string_view asked);
};

struct OpenBoxReply {
    uint8_t box = 0; // the box kind asked to open
    bool ok = false;
    uint8_t kind = 0; // BoxPrizeKind
    uint32_t amount = 0;
    uint16_t item = 0;
    std::string text; // 160

    bool operator==(const OpenBoxReply&) const = default;

    static OpenBoxReply from_json(const eng::json::Value& document, uint8_t box);
};

struct PrizeReply {
    uint16_t id = 0; // the capsule turned or bag opened
    bool ok = false;
    CapsulePrize prize = default_prize();
    std::string text; // 160

    bool operator==(const PrizeReply&) const = default;

    // Kind 0, item 0, days 0, lo 0, hi 0, weight 1.
    static CapsulePrize default_prize();
    static PrizeReply from_json(const eng::json::Value& document, uint16_t id);
};

struct ServiceReply {
    uint8_t op = 0; // proto::RequestOp of the request
    bool ok = false;
    uint16_t weapon = 0xFFFF;
    std::string text; // 160

    bool operator==(const ServiceReply&) const = default;

    // `weapon` is kept, unless it is 0xFFFF and "weapon" is a string.
    static ServiceReply from_json(const eng::json::Value& document, uint8_t op, uint16_t weapon);
};

struct AccountRecord {
    std::string label = "#0 "; // "#<id> <username>"
    std::string code_name;     // as sent
    std::string clan;          // as sent
    uint8_t global_role = 0;
    uint32_t xp = 0, sp = 0;
    uint32_t kills = 0, deaths = 0, wins = 0, losses = 0, matches = 0;
    uint64_t created = 0;
    uint64_t muted_until = 0;
    int64_t banned_until = 0; // -1 for any negative value sent
    std::string ban_reason;   // as sent
    bool online = false;
    uint16_t weapons = 0; // elements or members of "weapons"
    uint16_t forces = 0;
    uint16_t items = 0; // a number

    bool operator==(const AccountRecord&) const = default;

    static AccountRecord from_json(const eng::json::Value& object);
};

// [SECTION] Request words

// Each word lives as long as the program; a value past the table gives the
// last word.
const char* friend_op_name(uint8_t op);    // proto::FriendOp
const char* mail_op_name(uint8_t op);      // proto::MailOp
const char* clan_op_name(uint8_t op);      // the clan requests' operations
const char* claim_kind_name(uint8_t kind); // proto::ClaimKind
const char* staff_op_name(uint8_t op);     // proto::StaffOp
// "" past 13: such a field has no word and the client sends no edit.
const char* account_field_name(uint8_t field); // proto::AccountField

// The value a staff edit of `field` sends for what was typed: an item's or a
// force's id in decimal, a weapon's item code, else the text as typed.
std::string account_field_value(uint8_t field, std::string_view typed);

} // namespace tln
