/*
 * Turns message ids and field values into bytes and back, on top of the byte primitives of
 * eng::net. A sender starts with begin_message and appends fields with the write functions; a
 * receiver calls open_body and takes the fields in the same order. Writers cut what is too long,
 * while the Reader records trouble in its flags and lets the caller decide at the end through
 * accepted(). The id catalogue is separate from that path: a constant table, built at compile
 * time, that answers lookups by id.
 */
#include "game/proto/framing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "eng/net/connection.h"

namespace tln::proto {

// The header states the limit as a number of its own, so this stops the build if the connection
// layer's limit moves without it.
static_assert(message_max == eng::net::kMaxMessage);

namespace {

// Most Msg values come from counting up from the last explicit one, so a name inserted in the
// middle shifts those after it and changes the protocol. These check the last id of each of the
// three runs.
static_assert(static_cast<int>(Msg::StaffShopSave) == 62);
static_assert(static_cast<int>(Msg::GamesState) == 124);
static_assert(static_cast<int>(Msg::GamesEdit) == 172);

// Source form of a catalogue entry. Index copies everything but the id into a MsgEntry, whose
// position then stands for the id, so the order of the rows has no effect on lookups.
struct CatalogueRow {
    int id;
    const char* name;
    bool from_client;
    bool reliable;
    bool reserved;
};

// id, name, sent by the client, reliable, reserved
constexpr CatalogueRow catalogue[] = {
    {1, "Hello", true, true, false},
    {2, "Login", true, true, true},
    {3, "Register", true, true, true},
    {4, "SetCodeName", true, true, true},
    {5, "ListChannels", true, true, false},
    {6, "JoinChannel", true, true, false},
    {7, "LeaveChannel", true, true, false},
    {8, "Chat", true, true, false},
    {9, "CreateRoom", true, true, false},
    {10, "JoinRoom", true, true, false},
    {11, "QuickJoin", true, true, false},
    {12, "LeaveRoom", true, true, false},
    {13, "ChangeRoom", true, true, false},
    {14, "SetTeam", true, true, false},
    {15, "SetReady", true, true, false},
    {16, "SetLoadout", true, true, false},
    {17, "KickPlayer", true, true, false},
    {18, "StartMatch", true, true, false},
    {19, "LoadDone", true, true, false},
    {20, "Input", true, false, false},
    {21, "Shoot", true, true, false},
    {22, "Throw", true, true, false},
    {23, "Radio", true, true, false},
    {24, "LeaveMatch", true, true, false},
    {25, "Buy", true, true, false},
    {26, "Equip", true, true, false},
    {27, "RechargeSp", true, true, true},
    {28, "ClanRequest", true, true, true},
    {29, "CreateClan", true, true, true},
    {30, "LeaveClan", true, true, true},
    {31, "ClanInvite", true, true, true},
    {32, "ClanAnswer", true, true, true},
    {33, "ClanKick", true, true, true},
    {34, "UseItem", true, true, true},
    {35, "ReportPlayer", true, true, false},
    {36, "CallVote", true, true, false},
    {37, "CastVote", true, true, false},
    {38, "StaffListReports", true, true, false},
    {39, "StaffResolveReport", true, true, false},
    {40, "StaffAction", true, true, false},
    {41, "StaffFindAccount", true, true, false},
    {42, "StaffEditAccount", true, true, false},
    {43, "StaffListRecordings", true, true, false},
    {44, "StaffRequestReplay", true, true, false},
    {45, "ClanSetMark", true, true, true},
    {46, "RewardsRequest", true, true, true},
    {47, "RewardsClaim", true, true, true},
    {48, "OpenBox", true, true, true},
    {49, "StaffRewardsRequest", true, true, true},
    {50, "StaffRewardsSave", true, true, true},
    {51, "UseSkill", true, true, false},
    {52, "PickClass", true, true, false},
    {53, "FriendAction", true, true, true},
    {54, "MailAction", true, true, true},
    {55, "ChatPrefs", true, true, false},
    {56, "ClanAction", true, true, true},
    {57, "ClanBrowse", true, true, true},
    {58, "RoomInvite", true, true, false},
    {59, "RoomInviteAnswer", true, true, false},
    {60, "Request", true, true, false},
    {61, "Spray", true, true, false},
    {62, "StaffShopSave", true, true, false},
    {64, "Welcome", false, true, false},
    {65, "Refused", false, true, false},
    {66, "Profile", false, true, false},
    {67, "Notice", false, true, false},
    {68, "ChannelList", false, true, false},
    {69, "ChannelJoined", false, true, false},
    {70, "LobbyState", false, true, false},
    {71, "RoomSummary", false, true, false},
    {72, "RoomRemoved", false, true, false},
    {73, "LobbyUser", false, true, false},
    {74, "LobbyUserLeft", false, true, false},
    {75, "ChatLine", false, true, false},
    {76, "RoomState", false, true, false},
    {77, "RoomLeft", false, true, false},
    {78, "MatchLoad", false, true, false},
    {79, "MatchBegin", false, true, false},
    {80, "Snapshot", false, false, false},
    {81, "Spawn", false, true, false},
    {82, "Damage", false, true, false},
    {83, "Kill", false, true, false},
    {84, "ShotFx", false, false, false},
    {85, "GrenadeFx", false, true, false},
    {86, "RoundStart", false, true, false},
    {87, "RoundEnd", false, true, false},
    {88, "Score", false, true, false},
    {89, "MatchOver", false, true, false},
    {90, "Inventory", false, true, false},
    {91, "ShopResult", false, true, false},
    {92, "ClanState", false, true, true},
    {93, "ClanInvited", false, true, true},
    {94, "RadioFx", false, true, false},
    {95, "StaffResult", false, true, false},
    {96, "StaffReportList", false, true, false},
    {97, "StaffAccountCard", false, true, false},
    {98, "StaffRecordingList", false, true, false},
    {99, "ReplayChunk", false, true, false},
    {100, "VoteState", false, true, false},
    {101, "RewardsState", false, true, true},
    {102, "BoxOpened", false, true, true},
    {103, "StaffRewards", false, true, true},
    {104, "ModeState", false, true, false},
    {105, "ModeEvent", false, true, false},
    {106, "FriendList", false, true, true},
    {107, "Mailbox", false, true, true},
    {108, "ClanDirectory", false, true, true},
    {109, "RoomInvited", false, true, false},
    {110, "ShopState", false, true, false},
    {111, "ServiceResult", false, true, false},
    {112, "CapsuleResult", false, true, false},
    {113, "SprayFx", false, true, false},
    {114, "ReplayList", false, true, false},
    {115, "Rearm", false, true, false},
    {116, "IdCard", false, true, true},
    {117, "SpecialPoint", false, true, false},
    {118, "HorrorItemUsed", false, true, false},
    {119, "CannonFx", false, true, false},
    {120, "ServerInfo", false, true, false},
    {121, "ManifestPart", false, true, false},
    {122, "ContentChunk", false, true, false},
    {123, "MatchRewards", false, true, false},
    {124, "GamesState", false, true, false},
    {160, "DropWeapon", true, true, false},
    {161, "PickUpWeapon", true, true, false},
    {162, "IdCardRequest", true, true, true},
    {163, "SendGift", true, true, false},
    {164, "UseHorrorItem", true, true, false},
    {165, "CannonUse", true, true, false},
    {166, "Join", true, true, false},
    {167, "Ready", true, true, false},
    {168, "Refresh", true, true, false},
    {169, "ContentRequest", true, true, false},
    {170, "ChannelEdit", true, true, false},
    {171, "MotdEdit", true, true, false},
    {172, "GamesEdit", true, true, false},
};

// The names form one table indexed by (id + 96) mod 256: index 0 is id 160
// and index 220 is id 124.
constexpr size_t name_slots = 221;

// Direct lookup table: id 160 lands in slot 0, 172 in 12, 1 in 97 and 124 in 220. The gaps (173 to
// 255, 0 and 63) fall inside the array, so named tells them from real entries. A row with an id
// from 125 to 159 would index past the end, which fails the build because the table is a constant
// expression; such an id needs a larger name_slots.
struct Index {
    std::array<MsgEntry, name_slots> entries{};
    std::array<bool, name_slots> named{};
    constexpr Index() {
        for (const CatalogueRow& row : catalogue) {
            const size_t at = static_cast<size_t>((row.id + 96) % 256);
            entries[at] = MsgEntry{row.name, row.from_client, row.reliable, row.reserved};
            named[at] = true;
        }
    }
};

constexpr Index catalogue_index{};

// An exponent of all ones marks infinity or NaN. The mask leaves the sign out, so 0x7F800000 and
// 0xFF800000 both fail, while 1.0 (0x3F800000) passes.
bool is_finite_bits(uint32_t bits) { return (bits & 0x7F800000u) != 0x7F800000u; }

} // namespace

const MsgEntry* msg_entry(uint8_t id) {
    // The sum is an int, so it reaches 351 for id 255 before the remainder brings it to 95. Ids
    // 125 to 159 give 221 to 255, and the range test must come before named is indexed. The
    // pointer returned is into static data and stays valid.
    const size_t at = static_cast<size_t>((id + 96) % 256);
    if (at >= name_slots || !catalogue_index.named[at]) return nullptr;
    return &catalogue_index.entries[at];
}

const char* msg_name(uint8_t id) {
    const MsgEntry* e = msg_entry(id);
    return e ? e->name : "?";
}

// Repeats the three rows marked unreliable in the catalogue without consulting it, so a change to
// a message's delivery belongs in both places. An id without a name counts as reliable.
bool msg_reliable(Msg id) { return id != Msg::Input && id != Msg::Snapshot && id != Msg::ShotFx; }

// [SECTION] Reading

float Reader::read_float() {
    const uint32_t bits = u32();
    if (!is_finite_bits(bits)) {
        // The four bytes were there, only their value is unacceptable: this flag says so, and the
        // 0 keeps infinities and NaN out of the caller's arithmetic until accepted() rejects the
        // message.
        invalid = true;
        return 0.0f;
    }
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Separate statements fix the wire order x, y, z. A non-finite component becomes 0 while the
// others keep their values, so only the invalid flag tells that the vector is damaged.
eng::Vec3 Reader::read_vec3() {
    eng::Vec3 v;
    v.x = read_float();
    v.y = read_float();
    v.z = read_float();
    return v;
}

float Reader::read_angle16() { return degrees_from_angle16(read_i16()); }

void Reader::read_string(std::string& out, size_t max) { out = blob(max); }

void Reader::read_bytes(std::vector<uint8_t>& out, size_t max) {
    const uint64_t n = varint();
    // Cleared before the first test, so every failure leaves out empty and not holding bytes from
    // an earlier read.
    out.clear();
    if (bad) return;
    // The count is compared while still 64 bits wide and against the bytes left, not by adding it
    // to pos, where a huge value could wrap. A count of 5 with 3 bytes left fails here, before
    // anything is copied.
    if (n > max || n > left()) {
        bad = true;
        return;
    }
    out.assign(data + pos, data + pos + n);
    pos += n;
}

void Reader::read_loadout(Loadout& out) {
    // No count is on the wire: the length of Loadout's array is the format, shared with
    // write_loadout. Resizing that array changes each message that carries a loadout.
    for (uint16_t& id : out.weapons) id = u16();
}

// Bounds the count before read_list sizes its vector, so a short message cannot ask for a large
// allocation. With 7 bytes left and 2-byte items, 3 pass and 4 are refused. A min_item of 0 leaves
// max as the only bound.
size_t Reader::read_count(size_t max, size_t min_item) {
    const uint64_t n = varint();
    // Division keeps the fit test free of overflow for any count.
    if (n > max || (min_item > 0 && n > left() / min_item)) {
        invalid = true;
        return 0;
    }
    return static_cast<size_t>(n);
}

void Reader::read_u16_list(std::vector<uint16_t>& out, size_t max) {
    read_list(out, max, 2, [](Reader& r, uint16_t& id) { id = r.u16(); });
}

bool open_body(std::span<const uint8_t> message, Msg id, Reader& out) {
    if (message.empty() || message[0] != static_cast<uint8_t>(id)) return false;
    // Assigning a whole new Reader also resets position and flags, so a used one can be passed in.
    // It points into message without copying, so those bytes must outlive it; on false, out is
    // untouched.
    out = Reader(message.data() + 1, message.size() - 1);
    return true;
}

// [SECTION] Writing

Bytes begin_message(Msg id) {
    Bytes out;
    out.reserve(64);
    out.push_back(static_cast<uint8_t>(id));
    return out;
}

// The reader must use the same max: with a smaller one, a text this function let through would set
// bad and lose the whole message.
void write_string(Bytes& out, std::string_view text, size_t max) {
    eng::net::write_blob(out, text.data(), std::min(text.size(), max));
}

void write_bytes(Bytes& out, std::span<const uint8_t> bytes, size_t max) {
    eng::net::write_blob(out, bytes.data(), std::min(bytes.size(), max));
}

size_t write_count(Bytes& out, size_t size, size_t max) {
    const size_t n = std::min(size, max);
    eng::net::put_varint(out, n);
    // The count is already written, so a caller that writes fewer or more items than this makes
    // the receiver misread the fields that follow.
    return n;
}

void write_u16_list(Bytes& out, std::span<const uint16_t> ids, size_t max) {
    write_list(out, ids, max, write_u16);
}

void write_loadout(Bytes& out, const Loadout& loadout) {
    for (uint16_t id : loadout.weapons) eng::net::put_u16(out, id);
}

int16_t angle16_from_degrees(float degrees) {
    // A writer never fails, and lround has no answer for these.
    if (!std::isfinite(degrees)) return 0;
    // Shifts the range so that a turn starts at 0; fmod keeps the sign, hence the correction
    // below. 270 becomes 450, then 90, and ends as -16384, which is -90 degrees. -200 becomes -20,
    // then 340, and ends as 29127, about 160 degrees.
    float a = std::fmod(degrees + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    const long v = std::lround((a - 180.0f) / 360.0f * 65536.0f);
    // v runs from -32768 to 32768, one more value than 16 bits hold. 179.999 rounds to 32768,
    // which the mask keeps as 0x8000 and the cast reads as -32768, or -180 degrees: the same
    // direction within rounding.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(v) & 0xFFFFu));
}

// One step is about 0.0055 degrees, so the results run from -180 to just under 180, and a round
// trip may differ from the original angle by about half a step besides whole turns.
float degrees_from_angle16(int16_t value) { return static_cast<float>(value) * (360.0f / 65536.0f); }

} // namespace tln::proto
