/*
 * Tests the layer under the message codecs: the catalogue of ids, the writers that append to a
 * Bytes buffer and the Reader that takes the fields back. A message is one id byte followed by
 * fields without type marks, so reads must follow the order and widths of the writes. Decoding
 * runs open_body, then the field reads, then accepted(); a failed read sets bad or invalid on the
 * Reader, and accepted() also wants the body used up. Writers cut what exceeds a maximum while
 * readers refuse it, so refusal tests give the writer a larger limit or type the bytes by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/proto/framing.h"

namespace tln::proto {
namespace {

// Every named id, typed apart from the catalogue so that a shifted enum value
// or a misplaced name shows.
struct Named {
    Msg msg;
    int id;
    const char* name;
};
// The ids form three runs: 1 to 62, 64 to 124 and 160 to 172. The first and last are sent by
// clients and the middle one by the server, so a new message has to go into the run that matches
// its direction.
const Named named_ids[] = {
        {Msg::Hello, 1, "Hello"},
        {Msg::Login, 2, "Login"},
        {Msg::Register, 3, "Register"},
        {Msg::SetCodeName, 4, "SetCodeName"},
        {Msg::ListChannels, 5, "ListChannels"},
        {Msg::JoinChannel, 6, "JoinChannel"},
        {Msg::LeaveChannel, 7, "LeaveChannel"},
        {Msg::Chat, 8, "Chat"},
        {Msg::CreateRoom, 9, "CreateRoom"},
        {Msg::JoinRoom, 10, "JoinRoom"},
        {Msg::QuickJoin, 11, "QuickJoin"},
        {Msg::LeaveRoom, 12, "LeaveRoom"},
        {Msg::ChangeRoom, 13, "ChangeRoom"},
        {Msg::SetTeam, 14, "SetTeam"},
        {Msg::SetReady, 15, "SetReady"},
        {Msg::SetLoadout, 16, "SetLoadout"},
        {Msg::KickPlayer, 17, "KickPlayer"},
        {Msg::StartMatch, 18, "StartMatch"},
        {Msg::LoadDone, 19, "LoadDone"},
        {Msg::Input, 20, "Input"},
        {Msg::Shoot, 21, "Shoot"},
        {Msg::Throw, 22, "Throw"},
        {Msg::Radio, 23, "Radio"},
        {Msg::LeaveMatch, 24, "LeaveMatch"},
        {Msg::Buy, 25, "Buy"},
        {Msg::Equip, 26, "Equip"},
        {Msg::RechargeSp, 27, "RechargeSp"},
        {Msg::ClanRequest, 28, "ClanRequest"},
        {Msg::CreateClan, 29, "CreateClan"},
        {Msg::LeaveClan, 30, "LeaveClan"},
        {Msg::ClanInvite, 31, "ClanInvite"},
        {Msg::ClanAnswer, 32, "ClanAnswer"},
        {Msg::ClanKick, 33, "ClanKick"},
        {Msg::UseItem, 34, "UseItem"},
        {Msg::ReportPlayer, 35, "ReportPlayer"},
        {Msg::CallVote, 36, "CallVote"},
        {Msg::CastVote, 37, "CastVote"},
        {Msg::StaffListReports, 38, "StaffListReports"},
        {Msg::StaffResolveReport, 39, "StaffResolveReport"},
        {Msg::StaffAction, 40, "StaffAction"},
        {Msg::StaffFindAccount, 41, "StaffFindAccount"},
        {Msg::StaffEditAccount, 42, "StaffEditAccount"},
        {Msg::StaffListRecordings, 43, "StaffListRecordings"},
        {Msg::StaffRequestReplay, 44, "StaffRequestReplay"},
        {Msg::ClanSetMark, 45, "ClanSetMark"},
        {Msg::RewardsRequest, 46, "RewardsRequest"},
        {Msg::RewardsClaim, 47, "RewardsClaim"},
        {Msg::OpenBox, 48, "OpenBox"},
        {Msg::StaffRewardsRequest, 49, "StaffRewardsRequest"},
        {Msg::StaffRewardsSave, 50, "StaffRewardsSave"},
        {Msg::UseSkill, 51, "UseSkill"},
        {Msg::PickClass, 52, "PickClass"},
        {Msg::FriendAction, 53, "FriendAction"},
        {Msg::MailAction, 54, "MailAction"},
        {Msg::ChatPrefs, 55, "ChatPrefs"},
        {Msg::ClanAction, 56, "ClanAction"},
        {Msg::ClanBrowse, 57, "ClanBrowse"},
        {Msg::RoomInvite, 58, "RoomInvite"},
        {Msg::RoomInviteAnswer, 59, "RoomInviteAnswer"},
        {Msg::Request, 60, "Request"},
        {Msg::Spray, 61, "Spray"},
        {Msg::StaffShopSave, 62, "StaffShopSave"},
        {Msg::Welcome, 64, "Welcome"},
        {Msg::Refused, 65, "Refused"},
        {Msg::Profile, 66, "Profile"},
        {Msg::Notice, 67, "Notice"},
        {Msg::ChannelList, 68, "ChannelList"},
        {Msg::ChannelJoined, 69, "ChannelJoined"},
        {Msg::LobbyState, 70, "LobbyState"},
        {Msg::RoomSummary, 71, "RoomSummary"},
        {Msg::RoomRemoved, 72, "RoomRemoved"},
        {Msg::LobbyUser, 73, "LobbyUser"},
        {Msg::LobbyUserLeft, 74, "LobbyUserLeft"},
        {Msg::ChatLine, 75, "ChatLine"},
        {Msg::RoomState, 76, "RoomState"},
        {Msg::RoomLeft, 77, "RoomLeft"},
        {Msg::MatchLoad, 78, "MatchLoad"},
        {Msg::MatchBegin, 79, "MatchBegin"},
        {Msg::Snapshot, 80, "Snapshot"},
        {Msg::Spawn, 81, "Spawn"},
        {Msg::Damage, 82, "Damage"},
        {Msg::Kill, 83, "Kill"},
        {Msg::ShotFx, 84, "ShotFx"},
        {Msg::GrenadeFx, 85, "GrenadeFx"},
        {Msg::RoundStart, 86, "RoundStart"},
        {Msg::RoundEnd, 87, "RoundEnd"},
        {Msg::Score, 88, "Score"},
        {Msg::MatchOver, 89, "MatchOver"},
        {Msg::Inventory, 90, "Inventory"},
        {Msg::ShopResult, 91, "ShopResult"},
        {Msg::ClanState, 92, "ClanState"},
        {Msg::ClanInvited, 93, "ClanInvited"},
        {Msg::RadioFx, 94, "RadioFx"},
        {Msg::StaffResult, 95, "StaffResult"},
        {Msg::StaffReportList, 96, "StaffReportList"},
        {Msg::StaffAccountCard, 97, "StaffAccountCard"},
        {Msg::StaffRecordingList, 98, "StaffRecordingList"},
        {Msg::ReplayChunk, 99, "ReplayChunk"},
        {Msg::VoteState, 100, "VoteState"},
        {Msg::RewardsState, 101, "RewardsState"},
        {Msg::BoxOpened, 102, "BoxOpened"},
        {Msg::StaffRewards, 103, "StaffRewards"},
        {Msg::ModeState, 104, "ModeState"},
        {Msg::ModeEvent, 105, "ModeEvent"},
        {Msg::FriendList, 106, "FriendList"},
        {Msg::Mailbox, 107, "Mailbox"},
        {Msg::ClanDirectory, 108, "ClanDirectory"},
        {Msg::RoomInvited, 109, "RoomInvited"},
        {Msg::ShopState, 110, "ShopState"},
        {Msg::ServiceResult, 111, "ServiceResult"},
        {Msg::CapsuleResult, 112, "CapsuleResult"},
        {Msg::SprayFx, 113, "SprayFx"},
        {Msg::ReplayList, 114, "ReplayList"},
        {Msg::Rearm, 115, "Rearm"},
        {Msg::IdCard, 116, "IdCard"},
        {Msg::SpecialPoint, 117, "SpecialPoint"},
        {Msg::HorrorItemUsed, 118, "HorrorItemUsed"},
        {Msg::CannonFx, 119, "CannonFx"},
        {Msg::ServerInfo, 120, "ServerInfo"},
        {Msg::ManifestPart, 121, "ManifestPart"},
        {Msg::ContentChunk, 122, "ContentChunk"},
        {Msg::MatchRewards, 123, "MatchRewards"},
        {Msg::GamesState, 124, "GamesState"},
        {Msg::DropWeapon, 160, "DropWeapon"},
        {Msg::PickUpWeapon, 161, "PickUpWeapon"},
        {Msg::IdCardRequest, 162, "IdCardRequest"},
        {Msg::SendGift, 163, "SendGift"},
        {Msg::UseHorrorItem, 164, "UseHorrorItem"},
        {Msg::CannonUse, 165, "CannonUse"},
        {Msg::Join, 166, "Join"},
        {Msg::Ready, 167, "Ready"},
        {Msg::Refresh, 168, "Refresh"},
        {Msg::ContentRequest, 169, "ContentRequest"},
        {Msg::ChannelEdit, 170, "ChannelEdit"},
        {Msg::MotdEdit, 171, "MotdEdit"},
        {Msg::GamesEdit, 172, "GamesEdit"},
};

TEST(MessageCatalogue, EveryEnumValueHasItsIdAndName) {
    // The runs hold 62, 61 and 13 ids, 136 together. A message added to the catalogue needs a row
    // in this table and a new count here and in the next test.
    ASSERT_EQ(std::size(named_ids), 136u);
    for (const Named& n : named_ids) {
        EXPECT_EQ(static_cast<int>(n.msg), n.id) << n.name;
        EXPECT_STREQ(msg_name(static_cast<uint8_t>(n.msg)), n.name);
    }
}

TEST(MessageCatalogue, NamesAndGaps) {
    EXPECT_STREQ(msg_name(1), "Hello");
    EXPECT_STREQ(msg_name(172), "GamesEdit");
    EXPECT_STREQ(msg_name(160), "DropWeapon");
    EXPECT_STREQ(msg_name(124), "GamesState");
    EXPECT_STREQ(msg_name(64), "Welcome");
    // The ids just outside the runs, together with 200 and the ends of the byte range. An unused
    // id has the name "?" rather than a null pointer, so the name can be printed unchecked, while
    // msg_entry does return null for it.
    for (int id : {0, 63, 125, 159, 173, 200, 255}) {
        EXPECT_STREQ(msg_name(static_cast<uint8_t>(id)), "?") << id;
        EXPECT_EQ(msg_entry(static_cast<uint8_t>(id)), nullptr) << id;
    }
    int named = 0;
    // Counts over all byte values, so a catalogue entry that named_ids lacks also shows. The
    // counter is an int because a uint8_t would wrap to 0 before reaching 256.
    for (int id = 0; id < 256; ++id) named += msg_entry(static_cast<uint8_t>(id)) != nullptr;
    EXPECT_EQ(named, 136);
}

TEST(MessageCatalogue, DirectionDeliveryAndReservedIds) {
    int reserved = 0, unreliable = 0;
    for (int id = 0; id < 256; ++id) {
        const MsgEntry* e = msg_entry(static_cast<uint8_t>(id));
        if (!e) continue;
        // Direction follows from the number alone: below 64 or from 160 up is a client message. Id
        // 63 lies in a gap and has been skipped above.
        EXPECT_EQ(e->from_client, id < 64 || id >= 160) << id;
        reserved += e->reserved;
        if (!e->reliable) {
            ++unreliable;
            // msg_reliable and the reliable member of the entry are two ways to the same answer
            // and must agree.
            EXPECT_FALSE(msg_reliable(static_cast<Msg>(id))) << id;
        } else {
            EXPECT_TRUE(msg_reliable(static_cast<Msg>(id))) << id;
        }
    }
    // A total catches a flag changed on any entry. For unreliable delivery, the total of three and
    // the three ids below fix the whole set; for reserved ids, the lines below are only samples.
    EXPECT_EQ(reserved, 31);
    EXPECT_EQ(unreliable, 3);
    EXPECT_FALSE(msg_entry(20)->reliable);
    EXPECT_FALSE(msg_entry(80)->reliable);
    EXPECT_FALSE(msg_entry(84)->reliable);
    EXPECT_TRUE(msg_entry(2)->reserved);
    EXPECT_TRUE(msg_entry(92)->reserved);
    EXPECT_TRUE(msg_entry(162)->reserved);
    EXPECT_FALSE(msg_entry(166)->reserved);
}

TEST(BeginMessage, ReservesAndWritesTheId) {
    const Bytes m = begin_message(Msg::ChatLine);
    ASSERT_EQ(m.size(), 1u);
    // 'K' is 75, the id of ChatLine.
    EXPECT_EQ(m[0], 'K');
    // The room set aside at the start lets the first fields be appended without a new allocation.
    EXPECT_GE(m.capacity(), 64u);
}

TEST(OpenBody, NeedsItsOwnIdByte) {
    Reader r;
    // An empty message has no id byte to compare and must be refused without reading anything.
    EXPECT_FALSE(open_body({}, Msg::Chat, r));
    // 9 is the id of CreateRoom, while Chat is 8.
    const uint8_t other[] = {9, 1, 2};
    EXPECT_FALSE(open_body(other, Msg::Chat, r));
    const uint8_t own[] = {8, 1, 2};
    ASSERT_TRUE(open_body(own, Msg::Chat, r));
    // The reader covers the body only, so three message bytes leave a size of 2.
    EXPECT_EQ(r.size, 2u);
    EXPECT_EQ(r.byte(), 1);
    // One byte is still unread. accepted() is true only when the body has been used up, so it has
    // to be asked after the last field.
    EXPECT_FALSE(r.accepted());
    EXPECT_EQ(r.byte(), 2);
    EXPECT_TRUE(r.accepted());
}

// A body of one string field with a maximum of 16, read the way every
// tagged decoder reads: fields, then the acceptance rule.
bool decode_one_string(const Bytes& message, std::string& out) {
    Reader r;
    if (!open_body(message, Msg::Ready, r)) return false;
    // The result of the read is not tested here: a failure stays recorded in the reader, and
    // accepted() reports it at the end.
    r.read_string(out, 16);
    return r.accepted();
}

TEST(Strings, MaximumLengthIsAcceptedOneMoreIsRefused) {
    Bytes m = begin_message(Msg::Ready);
    // The writer's limit of 100 is wider than the reader's 16, so 17 letters reach the reader
    // uncut and the refusal below is the reader's own.
    write_string(m, std::string(16, 'a'), 100);
    std::string out;
    EXPECT_TRUE(decode_one_string(m, out));
    EXPECT_EQ(out, std::string(16, 'a'));

    Bytes longer = begin_message(Msg::Ready);
    write_string(longer, std::string(17, 'a'), 100);
    EXPECT_FALSE(decode_one_string(longer, out));
    // out still held the 16 letters of the first message; a refused read clears it and leaves
    // neither the old text nor part of the new one.
    EXPECT_TRUE(out.empty());

    // Reads the same body without the helper, skipping the id byte, to see which flag the refusal
    // sets.
    Reader r(longer.data() + 1, longer.size() - 1);
    r.read_string(out, 16);
    EXPECT_TRUE(r.bad);
}

TEST(Strings, WriterCutsToTheMaximum) {
    Bytes m;
    write_string(m, "abcdefgh", 5);
    // The text is cut before its length is written, so the length byte is 5 and not 8.
    EXPECT_EQ(m, (Bytes{5, 'a', 'b', 'c', 'd', 'e'}));
    Bytes empty;
    write_string(empty, "", 5);
    // An empty text still takes one byte, its length of 0.
    EXPECT_EQ(empty, (Bytes{0}));
}

TEST(Strings, LengthAboveTheBytesLeftIsRefused) {
    // 167 is the id of Ready. The length says 5 and two bytes follow, which is within the maximum
    // of 16 but more than the message holds.
    const Bytes m = {167, 5, 'a', 'b'};
    std::string out = "x";
    EXPECT_FALSE(decode_one_string(m, out));
    EXPECT_TRUE(out.empty());
}

TEST(Acceptance, OneExtraByteIsRefused) {
    Bytes m = begin_message(Msg::Ready);
    write_string(m, "ok", 16);
    std::string out;
    EXPECT_TRUE(decode_one_string(m, out));
    // The text itself still reads well. The message is refused because the reader has not reached
    // the end.
    m.push_back(0);
    EXPECT_FALSE(decode_one_string(m, out));
}

TEST(Acceptance, ATruncatedBodyIsRefusedAndLaterReadsGiveZeros) {
    const uint8_t body[] = {1, 2, 3};
    Reader r(body, sizeof body);
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_TRUE(r.bad);
    // A read that lacks bytes moves the position to the end. The next byte() therefore gives 0 and
    // not the 1 at the start of the body, and no later field can be built from leftover bytes.
    EXPECT_EQ(r.pos, r.size);
    EXPECT_EQ(r.byte(), 0);
    EXPECT_FALSE(r.accepted());
}

TEST(Floats, NonFiniteValuesReadAsZeroAndSetInvalid) {
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float v : values) {
        Bytes b;
        write_float(b, v);
        write_float(b, 2.5f);
        Reader r(b.data(), b.size());
        EXPECT_EQ(r.read_float(), 0.0f);
        // The second value proves that reading goes on at the right place: a non-finite float uses
        // its four bytes, gives 0 and sets invalid, whereas bad marks a body that can no longer be
        // followed. accepted() refuses both.
        EXPECT_FLOAT_EQ(r.read_float(), 2.5f);
        EXPECT_TRUE(r.invalid);
        EXPECT_FALSE(r.bad);
        EXPECT_FALSE(r.accepted());
    }
    Bytes fine;
    // The largest finite float is still valid; only infinities and NaN are turned away.
    write_vec3(fine, eng::Vec3{1, -2, std::numeric_limits<float>::max()});
    Reader r(fine.data(), fine.size());
    const eng::Vec3 v = r.read_vec3();
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, -2);
    EXPECT_EQ(v.z, std::numeric_limits<float>::max());
    EXPECT_TRUE(r.accepted());
}

TEST(FlagsAndEnums, ReadLeniently) {
    // Traced through the reads: 0 and 7 are flags and give 0 and 1; then, with a limit of 12, 11
    // is kept while 12 and 200 become 0. None of this sets an error, so the body is accepted, and
    // a caller cannot tell a sent 0 from a number out of range.
    const uint8_t body[] = {0, 7, 11, 12, 200};
    Reader r(body, sizeof body);
    EXPECT_EQ(r.read_flag(), 0);
    EXPECT_EQ(r.read_flag(), 1);
    EXPECT_EQ(r.read_enum(12), 11);
    EXPECT_EQ(r.read_enum(12), 0);
    EXPECT_EQ(r.read_enum(12), 0);
    EXPECT_TRUE(r.accepted());
}

TEST(Varints, TenBytesCarryBit63AndNoMore) {
    // Each byte carries seven bits and its top bit announces another one. Nine bytes cover bits 0
    // to 62, so the lowest bit of the tenth is bit 63.
    Bytes ok(9, 0x80);
    ok.push_back(0x01);
    Reader r(ok.data(), ok.size());
    EXPECT_EQ(r.varint(), uint64_t(1) << 63);
    EXPECT_TRUE(r.accepted());

    Bytes bad(9, 0x80);
    // 0x81 in tenth place announces an eleventh byte, which no 64-bit value needs. The read fails
    // and gives 0, although the eleventh byte is present.
    bad.push_back(0x81);
    bad.push_back(0x00);
    Reader rb(bad.data(), bad.size());
    EXPECT_EQ(rb.varint(), 0u);
    EXPECT_TRUE(rb.bad);
}

TEST(Lists, CountAboveTheMaximumSetsInvalidEvenWhenTheBytesArePresent) {
    Bytes b;
    write_count(b, 3, 100);
    for (uint16_t id : {1, 2, 3}) write_u16(b, id);
    // Starts with a stray item to show that a list read replaces the contents and does not append
    // to them.
    std::vector<uint16_t> ids = {9};

    Reader at_max(b.data(), b.size());
    at_max.read_u16_list(ids, 3);
    EXPECT_EQ(ids, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_TRUE(at_max.accepted());

    // The same bytes with a maximum of 2. The three ids are all there, so only the maximum can
    // refuse them, and the values left by the first read are cleared.
    Reader over(b.data(), b.size());
    over.read_u16_list(ids, 2);
    EXPECT_TRUE(over.invalid);
    EXPECT_FALSE(over.bad);
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(over.accepted());
}

TEST(Lists, CountThatCannotFitSetsInvalidWithoutReadingItems) {
    const Bytes b = {3, 1, 0, 2, 0, 3};  // three ids need six bytes
    std::vector<uint16_t> ids;
    Reader r(b.data(), b.size());
    r.read_u16_list(ids, 10);
    EXPECT_TRUE(r.invalid);
    EXPECT_TRUE(ids.empty());
    // Only the count byte has been used. The fit is tested before any item is read, so a false
    // count cannot lead to a large allocation or a half-filled list.
    EXPECT_EQ(r.pos, 1u);

    // A huge count must not overflow the fit test.
    Bytes huge;
    // This count is 2 to the power 63. Multiplied by an item size of 2 in 64 bits it wraps to 0,
    // which would seem to fit in the empty rest of the buffer.
    eng::net::put_varint(huge, ~uint64_t(0) / 2 + 1);
    Reader h(huge.data(), huge.size());
    // The maximum is the largest size_t, so it cannot refuse the count and the fit test has to.
    EXPECT_EQ(h.read_count(~size_t(0), 2), 0u);
    EXPECT_TRUE(h.invalid);
}

TEST(Lists, RecordListsReadEachItem) {
    Bytes b;
    const std::vector<std::string> names = {"a", "bb", "ccc", "dddd"};
    // write_count returns the number it wrote, here 3 of 4. The loop must use that number, because
    // a fourth item would be left over as an extra field.
    const size_t n = write_count(b, names.size(), 3);
    for (size_t i = 0; i < n; ++i) write_string(b, names[i], 8);
    std::vector<std::string> out;
    Reader r(b.data(), b.size());
    // The 1 is the least an item can take, since an empty text is a single length byte. A larger
    // number would refuse valid lists of short texts.
    r.read_list(out, 3, 1, [](Reader& rd, std::string& s) { rd.read_string(s, 8); });
    EXPECT_EQ(out, (std::vector<std::string>{"a", "bb", "ccc"}));
    EXPECT_TRUE(r.accepted());
}

TEST(ByteBlocks, RespectTheirMaximum) {
    Bytes b;
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    write_bytes(b, data, 4);
    // The fifth byte is dropped and the length says 4, so the block stays readable.
    EXPECT_EQ(b, (Bytes{4, 1, 2, 3, 4}));
    std::vector<uint8_t> out;
    Reader r(b.data(), b.size());
    r.read_bytes(out, 4);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_TRUE(r.accepted());

    Reader small(b.data(), b.size());
    small.read_bytes(out, 3);
    // A block over its maximum sets bad, as a text does, whereas a list over its maximum sets
    // invalid.
    EXPECT_TRUE(small.bad);
    EXPECT_TRUE(out.empty());
}

TEST(Loadouts, SixIdsInSlotOrder) {
    Loadout l;
    l.weapons = {10, 41, 54, 51, 0xFFFF, 0x8001};
    Bytes b;
    write_loadout(b, l);
    // Six ids of two bytes with no count in front, so the number of slots is part of the format.
    // 0x8001 is sent as 0x01, 0x80.
    EXPECT_EQ(b, (Bytes{10, 0, 41, 0, 54, 0, 51, 0, 0xFF, 0xFF, 0x01, 0x80}));
    Loadout back;
    Reader r(b.data(), b.size());
    r.read_loadout(back);
    EXPECT_EQ(back, l);
    EXPECT_TRUE(r.accepted());
}

TEST(Angles, WrittenAsSignedFractionsOfATurn) {
    struct Case {
        float degrees;
        int16_t value;
    };
    // A full turn is 65536 steps, so 90 degrees is 16384. 180 degrees would be 32768, one more
    // than an int16_t holds, and becomes -32768, the same direction. 179.999 rounds up to that
    // value too, 540 and -540 lose whole turns first, and 359 counts as -1 degree, or -182. NaN is
    // written as 0.
    const Case cases[] = {{0, 0},          {90, 16384},      {-90, -16384}, {180, -32768}, {540, -32768},
                          {-180, -32768},  {359, -182},      {179.999f, -32768}, {45, 8192},
                          {-540, -32768},  {720, 0},         {std::nanf(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(angle16_from_degrees(c.degrees), c.value) << c.degrees;

    Bytes b;
    write_angle16(b, 90);
    // 16384 is 0x4000, low byte first.
    EXPECT_EQ(b, (Bytes{0x00, 0x40}));
    Reader r(b.data(), b.size());
    EXPECT_FLOAT_EQ(r.read_angle16(), 90.0f);
    EXPECT_FLOAT_EQ(degrees_from_angle16(-32768), -180.0f);
    // The largest value stands for about 179.995 degrees, so angles read back run from -180 up to
    // but not including 180.
    EXPECT_LT(degrees_from_angle16(32767), 180.0f);
}

TEST(FixedFields, LittleEndianRoundTrip) {
    Bytes b;
    write_byte(b, 0xAB);
    write_u16(b, 0x1234);
    write_u32(b, 0xDEADBEEF);
    write_u64(b, 0x0102030405060708ull);
    write_i16(b, -2);
    // -70000 needs more than 16 bits, so it shows a lost upper half as well as a lost sign.
    write_i32(b, -70000);
    write_flag(b, true);
    // The bytes are looked at directly, because a round trip would also succeed if writer and
    // reader both used the other byte order.
    EXPECT_EQ(b[1], 0x34);
    EXPECT_EQ(b[2], 0x12);
    Reader r(b.data(), b.size());
    EXPECT_EQ(r.byte(), 0xAB);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0xDEADBEEFu);
    EXPECT_EQ(r.u64(), 0x0102030405060708ull);
    EXPECT_EQ(r.read_i16(), -2);
    EXPECT_EQ(r.read_i32(), -70000);
    EXPECT_EQ(r.read_flag(), 1);
    // The widths add up to 22 bytes; a read of the wrong width would leave bytes over or run past
    // the end.
    EXPECT_TRUE(r.accepted());
}

} // namespace
} // namespace tln::proto
