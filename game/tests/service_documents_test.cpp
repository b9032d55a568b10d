/*
 * Checks how answers from the service become the game's records, and how outgoing requests are
 * worded. Typically a literal text goes through doc(), one reader turns the Value into a record,
 * and the record is compared with one built by hand, so a changed default or clamp shows up as a
 * difference. The number, flag and text rules come first because the record tests lean on them: a
 * friend's room of 70000 reads as 65535 just as json_read::u16 gives it. The tests keep no state
 * between them; two of them only share a constant clan text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/json.h"
#include "eng/text.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"
#include "game/service/account_documents.h"
#include "game/service/json_read.h"
#include "game/service/rewards_documents.h"
#include "game/service/rewards_state.h"
#include "game/service/social_documents.h"

namespace tln {
namespace {

using eng::json::Value;

// Only for texts that must be valid JSON. Where the parser may refuse, as in the loop over friend
// lists further down, the test calls eng::json::parse itself.
Value doc(std::string_view text)
{
    Value v;
    // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in a function
    // returning void. After a failed parse the test goes on with whatever v holds, and the text is
    // printed.
    EXPECT_TRUE(eng::json::parse(text, v)) << text;
    return v;
}

// [SECTION] The shared reading rules

struct NumberCase {
    const char* json;
    // What json_read::u32 gives with no fallback passed. A 0 here stands both for a number cut to
    // zero and for a value that is no usable number.
    uint64_t u32_read;
};

TEST(JsonRead, NumbersAreWholeCountsClampedToTheFieldWidth)
{
    // Fractions are dropped, so 12.9 reads 12. 5000000000 is past the 32-bit maximum and stops at
    // 4294967295, but 1e300 and 9.3e18 give 0 and not the maximum: a number that large counts as
    // unreadable. Texts, booleans, null and arrays are not converted, so a quoted 7 is 0 as well.
    const NumberCase cases[] = {
        {"12.9", 12}, {"-5", 0},     {"-0.5", 0},  {"5000000000", 4294967295u},
        {"1e300", 0}, {"9.3e18", 0}, {"\"7\"", 0}, {"true", 0},
        {"null", 0},  {"[1]", 0},
    };
    for (const NumberCase& c : cases) {
        const Value v = doc(c.json);
        EXPECT_EQ(json_read::u32(v), c.u32_read) << c.json;
    }
    // The narrower readers stop at their own maximum. Wrapping would give 4464 for 70000 and 44
    // for 300, values that look valid and are wrong.
    EXPECT_EQ(json_read::u16(doc("70000")), 65535);
    EXPECT_EQ(json_read::u8(doc("300")), 255);
    // A negative number takes the caller's fallback, here 7, and is not clamped to 0. The 0 for -5
    // in the table agrees with a default fallback of 0.
    EXPECT_EQ(json_read::u8(doc("-1"), 7), 7);
    EXPECT_EQ(json_read::u64(doc("9000000000000000000")), 9000000000000000000ull);
    // The upper limit lies between 9.0e18, read exactly, and 9.21e18, which gives the fallback 3.
    // Both are below 2^63, about 9.223e18, so numbers are turned away before they would overflow a
    // signed 64-bit integer.
    EXPECT_EQ(json_read::u64(doc("9210000000000000000"), 3), 3u);
}

TEST(JsonRead, FlagsAreTrueFalseOrNonZeroNumbers)
{
    EXPECT_TRUE(json_read::flag(doc("true")));
    EXPECT_TRUE(json_read::flag(doc("2")));
    // 0.5 counts as set, so the number itself is compared with zero. Cutting it to a whole number
    // first would make it 0 and the flag false.
    EXPECT_TRUE(json_read::flag(doc("0.5")));
    EXPECT_FALSE(json_read::flag(doc("0")));
    // A quoted true is a text, and a text sets no flag whatever word it holds.
    EXPECT_FALSE(json_read::flag(doc("\"true\"")));
    EXPECT_FALSE(json_read::flag(doc("{}")));
}

TEST(JsonRead, TextsKeepPrintableAsciiUpToTheirMaximumTrimmed)
{
    // The cut to 16 bytes comes before the trim: two spaces and the letters a to n fill the 16,
    // and trimming leaves 14 letters. Trimming first would keep two letters more, the result the
    // next check gets from a text without leading spaces.
    EXPECT_EQ(json_text(doc("\"  abcdefghijklmnopqrst\""), 16), "abcdefghijklmn");
    EXPECT_EQ(json_text(doc("\"abcdefghijklmnopqrst\""), 16), "abcdefghijklmnop");
    // The accented letter, the tab and the bell byte are dropped without a replacement, so the
    // letters on either side join: Ren and x become Renx. The spaces at both ends go with the
    // trim.
    EXPECT_EQ(json_text(doc("\"  Ren\\u00e9\\t\\u0007x  \""), 16), "Renx");
    EXPECT_EQ(json_text(doc("5"), 16), "");
}

TEST(JsonRead, WeaponsAreNamedByTextOnly)
{
    // Id 0 is a real weapon, the one coded A013, so 0 cannot stand for none and a failed lookup
    // must give no_weapon. The text 0 finds the same weapon, yet the plain number 17 further down
    // is refused.
    EXPECT_EQ(json_weapon_id(doc("\"A013\"")), 0);
    EXPECT_EQ(json_weapon_id(doc("\"0\"")), 0);
    EXPECT_EQ(json_weapon_id(doc("\"nothing\"")), no_weapon);
    EXPECT_EQ(json_weapon_id(doc("\"\"")), no_weapon);
    EXPECT_EQ(json_weapon_id(doc("17")), no_weapon);
    // This reader accepts a number as well as a code, as the item of a box reply needs. Its
    // numbers are clamped to 65535, and null gives 0 here, not no_weapon as in json_weapon_id.
    EXPECT_EQ(json_read::weapon_or_id(doc("\"A006\"")), 10);
    EXPECT_EQ(json_read::weapon_or_id(doc("70000")), 65535);
    EXPECT_EQ(json_read::weapon_or_id(doc("null")), 0);
}

// [SECTION] Clan marks

TEST(ClanMarkDocument, AValueThatIsNoObjectGivesTheDocumentDefault)
{
    for (const char* text : {"5", "null", "\"mark\"", "[1,2]"}) {
        // Background and symbol default to 1, not 0, so a reader that merely handed back a zeroed
        // record would fail here.
        const ClanMark m = ClanMark::from_json(doc(text));
        EXPECT_EQ(m.background, 1) << text;
        EXPECT_EQ(m.frame, 0) << text;
        EXPECT_EQ(m.symbol, 1) << text;
        EXPECT_TRUE(m.layers.empty()) << text;
    }
}

TEST(ClanMarkDocument, ClampsThenNormalises)
{
    const ClanMark big =
        ClanMark::from_json(doc(R"({"background": 300, "frame": -3, "symbol": 2.7})"));
    // Expected is built in the order the reader must follow: field values first, 300 stopped at
    // 255 and 2.7 cut to 2, then normalise(). The -3 leaves frame at its default 0. Since both
    // sides pass through normalise(), the test pins that it is applied, not what its rules are.
    ClanMark expected = document_clan_mark();
    expected.background = 255;
    expected.symbol = 2;
    expected.normalise();
    EXPECT_EQ(big, expected);
    // A background of 0 does not survive reading, even when the document states it; it ends as 1,
    // like a missing one.
    EXPECT_EQ(ClanMark::from_json(doc(R"({"background": 0})")).background, 1);
}

TEST(ClanMarkDocument, WritesItsMembersInOrderAndReadsBack)
{
    ClanMark m = document_clan_mark();
    m.background = 4;
    m.frame = 2;
    m.symbol = 9;
    // One layer is 24 hex digits, that is 12 bytes. The ASSERT after it makes sure the layer was
    // accepted, or the round trip below would compare two empty emblems and prove little.
    m.layers_from_hex("05646432325a00ff00ff00ff");
    ASSERT_EQ(m.layers.size(), 1u);
    const Value v = ClanMark::to_json(m);
    // The whole dumped text is compared, so the order of the members matters as much as their
    // values. The emblem is compared with what layers_to_hex() writes, not with the digits typed
    // above.
    EXPECT_EQ(v.dump(), std::string(R"({"background":4,"frame":2,"symbol":9,"emblem":")") +
                            m.layers_to_hex() + "\"}");
    EXPECT_EQ(ClanMark::from_json(v), m);
    EXPECT_EQ(ClanMark::to_json(document_clan_mark()).find("emblem").text, "");
}

TEST(ClanMarkDocument, KeepsAtMostTwentyFourLayers)
{
    std::string hex;
    // Thirty copies of one valid layer. The surplus is dropped and the layers up to the limit are
    // kept; an emblem that is too long is not refused as a whole.
    for (int i = 0; i < 30; ++i)
        hex += "05646432325a00ff00ff00ff";
    const ClanMark m = ClanMark::from_json(doc("{\"emblem\": \"" + hex + "\"}"));
    EXPECT_EQ(m.layers.size(), clan_mark_max_layers);
}

// [SECTION] Friends, mail, clans

TEST(FriendListDocument, ReadsEveryMemberOfAnEntry)
{
    const FriendList list = FriendList::from_json(doc(R"({"entries": [{
        "name": "Kestrel", "state": 2, "online": true, "xp": 1200, "clan": "Owls",
        "where": "In room 4", "channel": 3, "room": 70000, "joinable": 1,
        "last_seen": 1700000000, "server": 99, "server_name": "Downtown"}]})"));
    ASSERT_EQ(list.entries.size(), 1u);
    // The entry is compared as a whole, so a member the reader forgets shows up as a difference.
    // Two values change on the way: room 70000 stops at 65535, and joinable, sent as the number 1,
    // becomes true.
    FriendEntry e;
    e.name = "Kestrel";
    e.state = 2;
    e.online = true;
    e.xp = 1200;
    e.clan = "Owls";
    e.where = "In room 4";
    e.channel = 3;
    e.room = 65535;
    e.joinable = true;
    e.last_seen = 1700000000;
    e.server = 99;
    e.server_name = "Downtown";
    EXPECT_EQ(list.entries[0], e);
}

TEST(FriendListDocument, AnElementThatIsNoObjectStillAddsADefaultEntry)
{
    const FriendList list = FriendList::from_json(doc(R"({"entries": [5, {"name": "A"}]})"));
    // The 5 still takes its place in the list as a default entry, so positions in the record match
    // positions in the document and A stays second.
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0], FriendEntry{});
    EXPECT_EQ(list.entries[1].name, "A");
    // Without an array under entries the list is empty, whether the member is missing, is an
    // object, or the document itself is an array.
    EXPECT_TRUE(FriendList::from_json(doc("{}")).entries.empty());
    EXPECT_TRUE(FriendList::from_json(doc(R"({"entries": {"name": "A"}})")).entries.empty());
    EXPECT_TRUE(FriendList::from_json(doc("[1, 2]")).entries.empty());
}

TEST(MailboxDocument, TextsAreCutToSixHundredBytesUncleaned)
{
    // 350 two-byte characters: 700 bytes, cut at 600 bytes as they are.
    std::string letter;
    for (int i = 0; i < 350; ++i)
        letter += "\xc3\xa9";
    // Built member by member and not through doc(), so that the raw bytes reach the reader without
    // passing the parser.
    Value d(eng::json::Kind::object);
    Value item(eng::json::Kind::object);
    item["text"] = Value(letter);
    item["from"] = Value("\x01 Quill \x7f");
    d["items"].push_back(item);
    const Mailbox box = Mailbox::from_json(d);
    ASSERT_EQ(box.items.size(), 1u);
    // 600 bytes hold exactly 300 of the two-byte letters, so the expected text ends on a whole
    // one.
    EXPECT_EQ(box.items[0].text, letter.substr(0, 600));
    // The sender is cleaned and trimmed, losing both control bytes and the spaces beside them,
    // while the letter's text keeps its bytes.
    EXPECT_EQ(box.items[0].from, "Quill");
    // The document names no limits, so 50 and 30 are the reader's own defaults.
    EXPECT_EQ(box.saved_max, 50);
    EXPECT_EQ(box.unsaved_max, 30);
}

TEST(MailboxDocument, ReadsItsLimitsAndEachLetter)
{
    const Mailbox box = Mailbox::from_json(doc(R"({"now": 77, "saved_max": 5, "unsaved_max": 100000,
        "items": [{"id": 4, "from": "Sys", "time": 70, "text": "hi\n", "read": true, "saved": false,
                   "system": 1, "expires": 900}]})"));
    EXPECT_EQ(box.now, 77u);
    EXPECT_EQ(box.saved_max, 5);
    EXPECT_EQ(box.unsaved_max, 65535);
    MailItem m;
    m.id = 4;
    m.from = "Sys";
    m.time = 70;
    // The line break stays in the text, where the rule for names would have dropped it as a
    // control byte.
    m.text = "hi\n";
    m.read = true;
    m.system = true;
    m.expires = 900;
    ASSERT_EQ(box.items.size(), 1u);
    EXPECT_EQ(box.items[0], m);
}

// A format pattern whose one %s takes true or false for member, so two tests read the same clan
// and differ in that flag alone. Another percent sign added to this text would be taken as a
// format mark too.
const char* full_clan = R"({"member": %s, "name": "Owls", "master": "Kestrel", "notice": "Be kind",
    "founded": "2024-01-02", "mark": {"background": 3, "frame": 1, "symbol": 4, "emblem": ""},
    "members": [{"name": "Kestrel", "xp": 10, "online": true, "rank": 4, "joined": 5}, 7],
    "my_rank": 2, "applicants": [{"name": "Wren", "xp": 3, "time": 8, "online": false}],
    "log": [{"time": 9, "text": "Wren applied"}], "applied": "Hawks", "open": true,
    "wins": 1, "losses": 2, "draws": 3, "points": 4, "rank": 70000,
    "invite": {"clan": "Crows", "from": "Rook", "members": 12}})";

TEST(ClanStateDocument, AMemberReadsTheWholeClan)
{
    ClanRef invite;
    // Set beforehand so that the last check can tell an invitation left alone from one that was
    // reset to empty.
    invite.clan = "untouched";
    const proto::ClanState s =
        proto::ClanState::from_json(doc(eng::format(full_clan, "true")), &invite);
    EXPECT_TRUE(s.member);
    EXPECT_EQ(s.name, "Owls");
    EXPECT_EQ(s.master, "Kestrel");
    EXPECT_EQ(s.notice, "Be kind");
    EXPECT_EQ(s.founded, "2024-01-02");
    EXPECT_EQ(s.mark.background, 3);
    EXPECT_EQ(s.mark.symbol, 4);
    // The 7 in the members list is no object and becomes a default ClanMember, hence two members
    // and not one.
    ASSERT_EQ(s.members.size(), 2u);
    EXPECT_EQ(s.members[0], (ClanMember{"Kestrel", 10, true, 4, 5}));
    EXPECT_EQ(s.members[1], ClanMember{});
    EXPECT_EQ(s.my_rank, 2);
    ASSERT_EQ(s.applicants.size(), 1u);
    EXPECT_EQ(s.applicants[0], (ClanApplicant{"Wren", 3, 8, false}));
    ASSERT_EQ(s.log.size(), 1u);
    EXPECT_EQ(s.log[0], (ClanLogLine{9, "Wren applied"}));
    EXPECT_EQ(s.applied, "Hawks");
    EXPECT_TRUE(s.open);
    // The document sends 1, 2, 3 and 4; a counter left at 0 would bring the sum below 10.
    EXPECT_EQ(s.wins + s.losses + s.draws + s.points, 10u);
    EXPECT_EQ(s.rank, 65535);
    EXPECT_EQ(invite.clan, "untouched"); // a member is not invited
}

TEST(ClanStateDocument, AnOutsiderReadsOnlyWhatHeAppliedToAndHisInvitation)
{
    ClanRef invite;
    const proto::ClanState s =
        proto::ClanState::from_json(doc(eng::format(full_clan, "false")), &invite);
    // With member false the name, mark, lists, counters and rank in the same text are ignored.
    // Only applied is taken into the state, and the invitation goes to the separate ClanRef.
    proto::ClanState expected;
    expected.applied = "Hawks";
    EXPECT_EQ(s, expected);
    EXPECT_EQ(invite.clan, "Crows");
    EXPECT_EQ(invite.from, "Rook");
    EXPECT_EQ(invite.members, 12);
    // The invitation in the text carries no mark, so it gets the document default.
    EXPECT_EQ(invite.mark, document_clan_mark());
    // Not asked for: no place to put it, and nothing breaks.
    EXPECT_EQ(proto::ClanState::from_json(doc(eng::format(full_clan, "false"))), expected);
}

TEST(ClanDirectoryDocument, ReadsEachClanSummary)
{
    const ClanDirectory d =
        ClanDirectory::from_json(doc(R"({"clans": [{"name": "Owls of the long night",
        "owner": "Kestrel", "founded": "2024", "notice": "hi", "members": 9, "online": 2, "open": true,
        "mark": 5, "wins": 1, "losses": 2, "draws": 3, "points": 4, "rank": 8}, "x"]})"));
    ASSERT_EQ(d.clans.size(), 2u);
    // A clan's name has a shorter limit than the 16 bytes of a friend's name. Its twelfth byte is
    // a space, which the trim would take off after a cut there, so no blank is left at the end.
    EXPECT_EQ(d.clans[0].name, "Owls of the");
    EXPECT_EQ(d.clans[0].members, 9);
    EXPECT_EQ(d.clans[0].online, 2);
    EXPECT_TRUE(d.clans[0].open);
    // The mark was sent as the number 5, so the mark's own default applies and the rest of the
    // summary is still read.
    EXPECT_EQ(d.clans[0].mark, document_clan_mark());
    EXPECT_EQ(d.clans[0].rank, 8);
    EXPECT_EQ(d.clans[1], ClanSummary{});
}

// [SECTION] ID cards, replies, accounts

TEST(IdCardDocument, AnUnknownPlayerKeepsTheNameAskedFor)
{
    const IdCard c =
        IdCard::from_json(doc(R"({"found": false, "xp": 50, "clan": "Owls"})"), "Kestrel");
    // With found false the xp and the clan in the answer are ignored: the expected card is a fresh
    // one with only the asked-for name set.
    IdCard expected;
    expected.code_name = "Kestrel";
    EXPECT_EQ(c, expected);
    // An empty slot must be no_weapon; a 0 would show the player carrying A013.
    for (uint16_t w : c.loadout.weapons)
        EXPECT_EQ(w, no_weapon);
    EXPECT_EQ(IdCard::from_json(doc("[]"), "Wren").code_name, "Wren");
    // A name that is empty, or nothing but control bytes, names nobody.
    for (const char* name : {R"("")", R"("\u0001\u0002")"})
        EXPECT_EQ(IdCard::from_json(doc(std::string(R"({"found": true, "code_name": )") + name + "}"),
                                    "Wren")
                      .code_name,
                  "Wren")
            << name;
}

TEST(IdCardDocument, AKnownPlayerReadsStatsLoadoutAndParts)
{
    const IdCard c = IdCard::from_json(doc(R"({"found": true, "code_name": "Kes trel\u0001",
        "clan": "Owls", "clan_mark": {"background": 2}, "message": "hello", "xp": 5000000000,
        "name_colour": 3, "clan_colour": 400, "online": true, "room": 12, "where": "Lobby",
        "stats": {"kills": 1, "deaths": 2, "wins": 3, "losses": 4, "headshots": 5, "matches": 6,
                  "forfeits": 7, "team_kills": 8, "missions": 9, "attended": 10, "rounds": 11,
                  "survived": 12, "shots": 10000000000, "hits": 13},
        "force": 3, "loadout": ["A013", 17, ""], "parts": [1, 70000, "x", -4]})"),
                                       "ignored");
    EXPECT_TRUE(c.found);
    // The control byte is dropped but the inner space stays, since only the ends are trimmed. The
    // name in the document wins over the one passed by the caller.
    EXPECT_EQ(c.code_name, "Kes trel");
    EXPECT_EQ(c.clan_mark.background, 2);
    // 5000000000 does not fit the 32 bits of xp and stops at the maximum, while shots is a 64-bit
    // count and keeps its 10000000000 whole.
    EXPECT_EQ(c.xp, 4294967295u);
    EXPECT_EQ(c.clan_colour, 255);
    EXPECT_EQ(c.survived, 12u);
    EXPECT_EQ(c.shots, 10000000000ull);
    EXPECT_EQ(c.force, 3);
    // Only A013 names a weapon, id 0. The number 17 is not taken as an id and the empty text names
    // nothing, and the three slots the document does not mention stay empty too.
    const std::array<uint16_t, 6> slots = {0,         no_weapon, no_weapon,
                                           no_weapon, no_weapon, no_weapon};
    EXPECT_EQ(c.loadout.weapons, slots);
    // Parts keep their positions: 70000 is clamped, and the text and the -4 become 0 instead of
    // being left out.
    EXPECT_EQ(c.parts, (std::vector<uint16_t>{1, 65535, 0, 0}));
}

TEST(ReplyDocuments, CarryWhatTheCallerGaveAndReadTheRest)
{
    const OpenBoxReply box = OpenBoxReply::from_json(doc(R"({"ok": true, "kind": 4, "amount": 9,
        "item": "A006", "text": "You got an M4A1"})"),
                                                     3);
    // The leading 3 is the caller's own argument coming back, as the document does not carry it.
    // A006 becomes weapon id 10.
    EXPECT_EQ(box, (OpenBoxReply{3, true, 4, 9, 10, "You got an M4A1"}));
    EXPECT_EQ(OpenBoxReply::from_json(doc(R"({"item": 70000})"), 0).item, 65535);

    const PrizeReply none = PrizeReply::from_json(doc(R"({"ok": 1})"), 1001);
    EXPECT_EQ(none.id, 1001);
    EXPECT_TRUE(none.ok);
    // Without a prize in the reply the default one is used, and its weight is 1. A weight of 0
    // that the document states is kept, as the next case shows.
    EXPECT_EQ(none.prize, PrizeReply::default_prize());
    EXPECT_EQ(none.prize.weight, 1);
    const PrizeReply full = PrizeReply::from_json(
        doc(R"({"prize": {"kind": 2, "item": 7, "days": 30, "lo": 5, "hi": 9, "weight": 0}})"), 4);
    EXPECT_EQ(full.prize, (CapsulePrize{2, 7, 30, 5, 9, 0}));

    EXPECT_EQ(ServiceReply::from_json(doc(R"({"ok": true, "weapon": "A006", "text": "Sold"})"), 7,
                                      no_weapon),
              (ServiceReply{7, true, 10, "Sold"}));
    // The caller's 22 comes back although the document names A006, which is 10. In the case
    // before, no_weapon was passed and the document's weapon was read.
    EXPECT_EQ(ServiceReply::from_json(doc(R"({"weapon": "A006"})"), 6, 22).weapon, 22);
    EXPECT_EQ(ServiceReply::from_json(doc(R"({"weapon": 3})"), 6, no_weapon).weapon, no_weapon);
}

TEST(AccountRecordDocument, ReadsTheStaffView)
{
    const AccountRecord a = AccountRecord::from_json(doc(R"({"id": 1001, "username": "kes\u0001",
        "code_name": "Kestrel\t", "clan": "Owls", "global_role": 300, "xp": 1, "sp": 2,
        "stats": {"kills": 3, "deaths": 4, "wins": 5, "losses": 6, "matches": 7}, "created": 8,
        "muted_until": 9, "banned_until": -30, "ban_reason": "spam", "online": true,
        "weapons": {"A013": 1, "A006": 2}, "forces": [1, 2, 3], "items": [1, 2, 3]})"));
    // The label is a #, the id, a space and the username. Staff see the texts as they are stored:
    // the control byte and the tab stay, where the ID card reader drops such bytes.
    EXPECT_EQ(a.label, "#1001 kes\x01");
    EXPECT_EQ(a.code_name, "Kestrel\t");
    EXPECT_EQ(a.global_role, 255);
    EXPECT_EQ(a.matches, 7u);
    // A negative value is kept apart from 0 here, but only as -1: the -30 does not come through,
    // and it does not become 0 as in the unsigned fields.
    EXPECT_EQ(a.banned_until, -1);
    EXPECT_EQ(a.ban_reason, "spam");
    // Weapons come as an object and forces as an array, and both are kept as the number of their
    // elements. Items are read as a plain number, so an array gives 0 and 70000 stops at 65535.
    EXPECT_EQ(a.weapons, 2);
    EXPECT_EQ(a.forces, 3);
    EXPECT_EQ(a.items, 0);
    EXPECT_EQ(AccountRecord::from_json(doc("7")), AccountRecord{});
    EXPECT_EQ(AccountRecord::from_json(doc("7")).label, "#0 ");
    EXPECT_EQ(AccountRecord::from_json(doc(R"({"banned_until": 12.9})")).banned_until, 12);
    EXPECT_EQ(AccountRecord::from_json(doc(R"({"banned_until": 1e300})")).banned_until, 0);
    EXPECT_EQ(AccountRecord::from_json(doc(R"({"items": 70000})")).items, 65535);
}

TEST(RewardsStateDocument, ReadsTheDayTheWeekQuestsBoxesAndEvents)
{
    const RewardsState r =
        RewardsState::from_json(doc(R"({"now": 100, "day_ends": 200, "minutes": 70000,
        "play": [{"sp": 50}, {"minutes": 30, "sp": 10, "box": 2}], "play_claimed": 3,
        "week": [{"sp": 5}, 9], "week_at": 4, "signed_today": true,
        "quests": [{"def": {"id": 7, "goal": 1, "sp": 20}, "progress": 3, "claimed": 1, "event": 12}, "q"],
        "all_quests_sp": 500, "all_claimed": false, "boxes": [1, 2],
        "events": [{"id": 3, "name": "Harvest", "running": true, "drop_permille": 25}],
        "tables": [{"box": 1, "prizes": [{"kind": 0, "weight": 5, "lo": 10, "hi": 20}]}]})"));
    EXPECT_EQ(r.now, 100u);
    EXPECT_EQ(r.day_ends, 200u);
    EXPECT_EQ(r.minutes, 65535);
    ASSERT_EQ(r.play.size(), 2u);
    // The first step names no minutes and no box and gets 60 and box_none, so the step's defaults
    // are not zeros.
    EXPECT_EQ(r.play[0], (PlayStep{60, 50, box_none}));
    EXPECT_EQ(r.play[1], (PlayStep{30, 10, 2}));
    EXPECT_EQ(r.play_claimed, 3);
    ASSERT_EQ(r.week.size(), 2u);
    EXPECT_EQ(r.week[0], (WeekDay{5, box_none}));
    EXPECT_EQ(r.week[1], WeekDay{});
    EXPECT_EQ(r.week_at, 4);
    EXPECT_TRUE(r.signed_today);
    ASSERT_EQ(r.quests.size(), 2u);
    EXPECT_EQ(r.quests[0].quest.id, 7);
    // The document's goal becomes target, and the weight it leaves out becomes 10.
    EXPECT_EQ(r.quests[0].quest.target, 1);
    EXPECT_EQ(r.quests[0].quest.weight, 10);
    EXPECT_EQ(r.quests[0].progress, 3u);
    EXPECT_TRUE(r.quests[0].claimed);
    EXPECT_EQ(r.quests[0].event, 12u);
    // The text in place of a quest adds a default one, whose target is 1 and not 0.
    EXPECT_EQ(r.quests[1].quest.target, 1);
    EXPECT_EQ(r.all_quests_sp, 500u);
    EXPECT_EQ(r.all_quests_box, box_none);
    // Two counts were sent; the other slots stay 0.
    const std::array<uint16_t, box_kind_count> boxes = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(r.boxes, boxes);
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].name, "Harvest");
    // An event that leaves out its percentages gets 100 for both. A drop chance of 25 is kept even
    // though no box is named for it.
    EXPECT_EQ(r.events[0].sp_pct, 100);
    EXPECT_EQ(r.events[0].xp_pct, 100);
    EXPECT_EQ(r.events[0].drop_box, box_none);
    EXPECT_EQ(r.events[0].drop_permille, 25);
    ASSERT_EQ(r.tables.size(), 1u);
    // The expected table is read by box_from_json from the same text, so this checks that both
    // roads agree, not what the single fields of a table mean.
    EXPECT_EQ(r.tables[0],
              box_from_json(
                  doc(R"({"box": 1, "prizes": [{"kind": 0, "weight": 5, "lo": 10, "hi": 20}]})")));
}

TEST(RewardsStateDocument, TakesOnlyTenBoxCountsAndDefaultsTheRest)
{
    const RewardsState r =
        RewardsState::from_json(doc(R"({"boxes": [1,2,3,4,5,6,7,8,9,10,11,12]})"));
    // The array has ten slots, so the 11 and 12 at the end of the document have no place and the
    // last slot holds 10.
    EXPECT_EQ(r.boxes[9], 10);
    EXPECT_EQ(RewardsState::from_json(doc("[]")), RewardsState{});
    EXPECT_EQ(RewardsState{}.all_quests_box, box_none);
}

// Documents a hostile service might send: every reader gives its defined
// record and none of them fails.
TEST(HostileDocuments, GiveTheDefinedRecords)
{
    // This nesting must still parse: a refusal would read as nothing and give 0 friends, while the
    // table expects 1, the single element of the outermost array.
    std::string deep;
    for (int i = 0; i < 60; ++i)
        deep += "[";
    for (int i = 0; i < 60; ++i)
        deep += "]";
    const std::string long_text(100000, 'x');
    struct Case {
        std::string json;
        size_t friends;
        // Looked at only when friends is above zero, since an empty list has no first entry.
        std::string first_name;
    };
    // A number as name gives an empty one, and state -1 and xp 1e300 both give 0. The 100000
    // letters are cut to 16. The zero, escape and delete bytes are dropped, leaving the visible
    // rest of the colour code. The last two have no array under entries and give no friends.
    const Case cases[] = {
        {"{\"entries\": " + deep + "}", 1, ""},
        {R"({"entries": [{"name": 123456789012345678901234567890, "state": -1, "xp": 1e300}]})", 1,
         ""},
        {"{\"entries\": [{\"name\": \"" + long_text + "\"}]}", 1, std::string(16, 'x')},
        {R"({"entries": [{"name": "\u0000\u001b[31mred\u007f"}]})", 1, "[31mred"},
        {R"({"entries": null})", 0, ""},
        {R"("entries")", 0, ""},
    };
    for (const Case& c : cases) {
        Value v;
        if (!eng::json::parse(c.json, v)) v = Value(); // the parser's refusal reads as nothing
        const FriendList list = FriendList::from_json(v);
        // ASSERT keeps the lines below from indexing an empty list. The printed text is cut to 80
        // characters so that a failure does not print all of the 100000 letters.
        ASSERT_EQ(list.entries.size(), c.friends) << c.json.substr(0, 80);
        if (c.friends) {
            EXPECT_EQ(list.entries[0].name, c.first_name);
            EXPECT_EQ(list.entries[0].state, 0);
            EXPECT_EQ(list.entries[0].xp, 0u);
        }
    }
    const Value wrong_kinds = doc(R"({"found": "yes", "member": "true", "items": "many", "now": "1",
        "stats": [1], "loadout": {"0": "A013"}, "parts": 4, "prize": [1], "mark": "ff",
        "clans": {"a": 1}, "id": -1, "username": 5})");
    EXPECT_EQ(IdCard::from_json(wrong_kinds, "A").found, false);
    // The quoted true does not make a member, so this takes the outsider's road, and with nothing
    // applied for the state equals a fresh one.
    EXPECT_EQ(proto::ClanState::from_json(wrong_kinds), proto::ClanState{});
    EXPECT_TRUE(Mailbox::from_json(wrong_kinds).items.empty());
    EXPECT_EQ(Mailbox::from_json(wrong_kinds).now, 0u);
    EXPECT_TRUE(ClanDirectory::from_json(wrong_kinds).clans.empty());
    EXPECT_EQ(PrizeReply::from_json(wrong_kinds, 0).prize, PrizeReply::default_prize());
    // An id of -1 and a username that is a number leave 0 and an empty text, from which the label
    // is built.
    EXPECT_EQ(AccountRecord::from_json(wrong_kinds).label, "#0 ");
    EXPECT_EQ(
        RewardsState::from_json(doc(R"({"play": 1, "week": "x", "quests": {}, "boxes": {"0": 4},
        "events": null, "tables": 7, "now": -1})")),
        RewardsState{});
}

// [SECTION] Request words

TEST(RequestWords, NameEachOperationAndTheLastOneBeyond)
{
    EXPECT_STREQ(friend_op_name(0), "add");
    EXPECT_STREQ(friend_op_name(6), "unblock");
    // A number past the last word gives the last word again: friend operations end at 6, so 9 is
    // unblock too, just as 8 is unmute among the staff operations.
    EXPECT_STREQ(friend_op_name(9), "unblock");
    EXPECT_STREQ(mail_op_name(3), "delete_read");
    EXPECT_STREQ(mail_op_name(200), "report");
    EXPECT_STREQ(clan_op_name(7), "cancel_apply");
    EXPECT_STREQ(clan_op_name(10), "set_open");
    EXPECT_STREQ(claim_kind_name(0), "sign_in");
    EXPECT_STREQ(claim_kind_name(4), "all");
    EXPECT_STREQ(staff_op_name(5), "set_role");
    EXPECT_STREQ(staff_op_name(6), "mute");
    EXPECT_STREQ(staff_op_name(7), "unmute");
    EXPECT_STREQ(staff_op_name(8), "unmute");
    EXPECT_STREQ(account_field_name(0), "code_name");
    EXPECT_STREQ(account_field_name(13), "durability");
    // Account fields differ from the operations: beyond the last one, 13, the name is empty and
    // the last word is not repeated.
    EXPECT_STREQ(account_field_name(14), "");
}

TEST(RequestWords, AStaffEditSendsTheServicesFormOfWhatWasTyped)
{
    // Taken from the item catalogue, so the expected codes and ids follow it when it changes.
    const ItemInfo& first = items()[0];
    struct Case {
        uint8_t field;
        std::string typed;
        std::string sent;
    };
    // Fields 6 and 7 turn a force's code or name into its id, 8 and 9 do so for items, and 4 and
    // 13 turn a weapon into its code. What is not recognised goes out as typed: delta with a
    // trailing space stays, while the weapon field accepts spaces around A006. Fields 0 and 1
    // leave even a known word alone.
    const Case cases[] = {
        {6, "delta", "1"},
        {7, "DELTA", "1"},
        {6, "Delta Force", "1"},
        {6, "delta ", "delta "},
        {8, first.code, std::to_string(first.id)},
        {9, eng::to_upper(first.name), std::to_string(first.id)},
        {8, "no such item", "no such item"},
        {4, "0", "A013"},
        {13, " A006 ", "A006"},
        {5, "nothing", "nothing"},
        {1, "A013", "A013"},
        {0, "delta", "delta"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(account_field_value(c.field, c.typed), c.sent) << c.typed;
}

} // namespace
} // namespace tln
