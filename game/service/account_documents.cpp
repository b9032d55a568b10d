/*
 * Reads the central service's JSON documents into plain records, and turns operation numbers and
 * typed staff input into the words that requests carry. A record starts from its defaults and is
 * filled member by member through the json_read helpers, so a missing or wrongly typed member
 * gives a default instead of an error. What the caller asked for, such as the box or the
 * operation, is passed in beside the document and kept in the record. No state is shared between
 * calls, so they need no order.
 */
#include "game/service/account_documents.h"

#include <array>

#include "eng/text.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"
#include "game/service/json_read.h"

namespace tln {

using eng::json::Kind;
using eng::json::Value;
namespace jr = json_read;

namespace {

// Gives a reference rather than a pointer, so lookups can be nested, as with "stats" below,
// without a null check between them.
const Value& at(const Value& object, const char* key)
{
    return object.find(key);
}

// How many elements of an array or members of an object; 0 for any other
// kind.
uint16_t entries(const Value& v)
{
    size_t n = 0;
    if (v.kind == Kind::array)
        n = v.items.size();
    else if (v.kind == Kind::object)
        n = v.members.size();
    // Clamped before the cast, which would otherwise wrap: 70,000 entries give 65,535, not 4,464.
    return uint16_t(n < UINT16_MAX ? n : UINT16_MAX);
}

template <size_t N>
const char* word(const std::array<const char*, N>& words, uint8_t value)
{
    // An index past the end falls back to the last word, so 9 against a table of seven reads entry
    // 6.
    return words[value < N ? value : N - 1];
}

} // namespace

// `asked` is the name the caller looked up. It stands in for a missing or empty code name, so even
// a card that was not found can be shown under a name.
IdCard IdCard::from_json(const Value& document, std::string_view asked)
{
    IdCard c;
    c.found = jr::flag(at(document, "found"));
    const Value& name = at(document, "code_name");
    c.code_name = name.kind == Kind::string ? json_text(name, 16) : std::string();
    // A name that cleans to nothing would leave a card nobody can be told by.
    if (c.code_name.empty()) c.code_name = std::string(asked);
    // A card that was not found keeps the defaults for everything past its name, whatever else the
    // document holds.
    if (!c.found) return c;
    c.clan = json_text(at(document, "clan"), 24);
    c.clan_mark = ClanMark::from_json(at(document, "clan_mark"));
    c.message = json_text(at(document, "message"), 60);
    c.xp = jr::u32(at(document, "xp"));
    c.name_colour = jr::u8(at(document, "name_colour"));
    c.clan_colour = jr::u8(at(document, "clan_colour"));
    c.online = jr::flag(at(document, "online"));
    c.room = jr::u16(at(document, "room"));
    c.where = json_text(at(document, "where"), 96);
    // The counters sit in a nested object but are stored flat in the card. Shots and hits are read
    // as 64 bits; the other counters stop at 4,294,967,295.
    const Value& stats = at(document, "stats");
    c.kills = jr::u32(at(stats, "kills"));
    c.deaths = jr::u32(at(stats, "deaths"));
    c.wins = jr::u32(at(stats, "wins"));
    c.losses = jr::u32(at(stats, "losses"));
    c.headshots = jr::u32(at(stats, "headshots"));
    c.matches = jr::u32(at(stats, "matches"));
    c.forfeits = jr::u32(at(stats, "forfeits"));
    c.team_kills = jr::u32(at(stats, "team_kills"));
    c.missions = jr::u32(at(stats, "missions"));
    c.attended = jr::u32(at(stats, "attended"));
    c.rounds = jr::u32(at(stats, "rounds"));
    c.survived = jr::u32(at(stats, "survived"));
    c.shots = jr::u64(at(stats, "shots"));
    c.hits = jr::u64(at(stats, "hits"));
    c.force = jr::u8(at(document, "force"));
    const Value& loadout = at(document, "loadout");
    // The record's fixed slot count drives the loop, so extra elements in the document are
    // ignored. Only strings name a weapon here: a bare number leaves the slot at 0xFFFF.
    for (size_t i = 0; i < c.loadout.weapons.size(); ++i)
        c.loadout.weapons[i] = json_weapon_id(loadout.at(i));
    // The reference points into `document`, or to a shared empty vector when "parts" is not an
    // array. An element that is not a number is kept as 0, so the later parts hold their
    // positions.
    const std::vector<Value>& parts = jr::elements(at(document, "parts"));
    c.parts.reserve(parts.size());
    for (const Value& part : parts)
        c.parts.push_back(jr::u16(part));
    return c;
}

OpenBoxReply OpenBoxReply::from_json(const Value& document, uint8_t box)
{
    OpenBoxReply r;
    r.box = box;
    r.ok = jr::flag(at(document, "ok"));
    r.kind = jr::u8(at(document, "kind"));
    r.amount = jr::u32(at(document, "amount"));
    // A string is looked up as a weapon and gives 0xFFFF when it names none; a number is taken as
    // an id, and a missing member gives 0.
    r.item = jr::weapon_or_id(at(document, "item"));
    r.text = json_text(at(document, "text"), 160);
    return r;
}

// Also the initial value of PrizeReply::prize, so a reply without a prize compares equal to one
// built by default. The weight of 1 must match the fallback used in from_json.
CapsulePrize PrizeReply::default_prize()
{
    CapsulePrize p;
    p.kind = 0;
    p.item = 0;
    p.days = 0;
    p.lo = 0;
    p.hi = 0;
    p.weight = 1;
    return p;
}

PrizeReply PrizeReply::from_json(const Value& document, uint16_t id)
{
    PrizeReply r;
    r.id = id;
    r.ok = jr::flag(at(document, "ok"));
    const Value& prize = at(document, "prize");
    // Without a prize object the default prize stays whole. Inside one, a missing weight reads as
    // 1, but a weight sent as 0 stays 0.
    if (prize.kind == Kind::object) {
        r.prize.kind = jr::u8(at(prize, "kind"));
        r.prize.item = jr::weapon_or_id(at(prize, "item"));
        r.prize.days = jr::u16(at(prize, "days"));
        r.prize.lo = jr::u32(at(prize, "lo"));
        r.prize.hi = jr::u32(at(prize, "hi"));
        r.prize.weight = jr::u16(at(prize, "weight"), 1);
    }
    r.text = json_text(at(document, "text"), 160);
    return r;
}

ServiceReply ServiceReply::from_json(const Value& document, uint8_t op, uint16_t weapon)
{
    ServiceReply r;
    r.op = op;
    r.ok = jr::flag(at(document, "ok"));
    r.weapon = weapon;
    const Value& named = at(document, "weapon");
    // The weapon of the request wins: if it was 12, the reply's own "weapon" is ignored. Only a
    // request that named none takes it from the reply.
    if (weapon == no_weapon && named.kind == Kind::string) r.weapon = json_weapon_id(named);
    r.text = json_text(at(document, "text"), 160);
    return r;
}

// Texts are taken with raw_text, so unlike in the other records they are neither cleaned nor cut
// to a length.
AccountRecord AccountRecord::from_json(const Value& object)
{
    AccountRecord a;
    // Id 42 with username "abc" gives "#42 abc". With both missing the result is "#0 ", the same
    // as the field's default.
    a.label = "#";
    a.label += std::to_string(jr::u64(at(object, "id")));
    a.label += ' ';
    a.label += jr::raw_text(at(object, "username"));
    a.code_name = jr::raw_text(at(object, "code_name"));
    a.clan = jr::raw_text(at(object, "clan"));
    a.global_role = jr::u8(at(object, "global_role"));
    a.xp = jr::u32(at(object, "xp"));
    a.sp = jr::u32(at(object, "sp"));
    const Value& stats = at(object, "stats");
    a.kills = jr::u32(at(stats, "kills"));
    a.deaths = jr::u32(at(stats, "deaths"));
    a.wins = jr::u32(at(stats, "wins"));
    a.losses = jr::u32(at(stats, "losses"));
    a.matches = jr::u32(at(stats, "matches"));
    a.created = jr::u64(at(object, "created"));
    a.muted_until = jr::u64(at(object, "muted_until"));
    const int64_t banned = jr::signed_value(at(object, "banned_until"));
    // Folds the negative values into one marker, so -5 and -1 compare equal; 0 and positive times
    // pass unchanged.
    a.banned_until = banned < 0 ? -1 : banned;
    a.ban_reason = jr::raw_text(at(object, "ban_reason"));
    a.online = jr::flag(at(object, "online"));
    // Only the sizes of these two collections are kept. "items" is itself a number, so an array
    // sent there would read as 0.
    a.weapons = entries(at(object, "weapons"));
    a.forces = entries(at(object, "forces"));
    a.items = jr::u16(at(object, "items"));
    return a;
}

// [SECTION] Request words

const char* friend_op_name(uint8_t op)
{
    // The position is the operation's number, so 3 gives "cancel". Inserting a word in the middle
    // would change what the later numbers send.
    static constexpr std::array<const char*, 7> words = {"add",    "accept", "decline", "cancel",
                                                         "remove", "block",  "unblock"};
    return word(words, op);
}

const char* mail_op_name(uint8_t op)
{
    static constexpr std::array<const char*, 7> words = {
        "read", "delete", "read_all", "delete_read", "save", "unsave", "report"};
    return word(words, op);
}

// Numbers past 9 give "set_open", the last word, so a new operation needs its word added at the
// matching position.
const char* clan_op_name(uint8_t op)
{
    static constexpr std::array<const char*, 10> words = {
        "promote", "demote",  "transfer",     "notice",  "apply",
        "accept",  "decline", "cancel_apply", "disband", "set_open"};
    return word(words, op);
}

// Kinds from 3 up give "all".
const char* claim_kind_name(uint8_t kind)
{
    static constexpr std::array<const char*, 4> words = {"sign_in", "play", "quest", "all"};
    return word(words, kind);
}

const char* staff_op_name(uint8_t op)
{
    // A server's global-chat mute and unmute bear the words of the ordinary ones.
    static constexpr std::array<const char*, 8> words = {"kick",  "mute",     "unmute", "ban",
                                                         "unban", "set_role", "mute",   "unmute"};
    return word(words, op);
}

const char* account_field_name(uint8_t field)
{
    static constexpr std::array<const char*, 14> words = {
        "code_name",     "sp",          "xp",           "rank",       "grant_weapon",
        "revoke_weapon", "grant_force", "revoke_force", "grant_item", "revoke_item",
        "clear_loadout", "grant_box",   "coins",        "durability"};
    // Does not fall back to the last word as the other tables do: an unknown field would then be
    // sent as an edit of "durability".
    return field < words.size() ? words[field] : "";
}

// The case numbers are positions in the table of account_field_name and must move with it. Input
// that matches nothing leaves the switch and is returned as typed.
std::string account_field_value(uint8_t field, std::string_view typed)
{
    switch (field) {
    case 8: // grant_item
    case 9: // revoke_item
        // Code and name are both compared without regard to case, and the first row that matches
        // either one wins.
        for (const ItemInfo& item : items())
            if (eng::equals_nocase(item.code, typed) || eng::equals_nocase(item.name, typed))
                return std::to_string(item.id);
        break;
    case 6: // grant_force
    case 7: // revoke_force
        for (const ForceInfo& force : forces()) {
            // Rows with ids from builtin_force_count up are skipped, so a name that only such a
            // row bears is sent as typed.
            if (force.id >= builtin_force_count) continue;
            if (eng::equals_nocase(force.name, typed) || eng::equals_nocase(force.code, typed))
                return std::to_string(force.id);
        }
        break;
    case 4:  // grant_weapon
    case 5:  // revoke_weapon
    case 13: // durability
        // Going through the id lets different spellings of one weapon end as the same item code.
        if (const WeaponInfo* weapon = weapon_by_id(weapon_id_from_text(typed)))
            return weapon->item_code;
        break;
    default:
        break;
    }
    return std::string(typed);
}

} // namespace tln
