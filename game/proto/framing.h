// Message framing of the game protocol: the id byte and its catalogue, the
// shared field encodings, the reader with its two failure flags and the
// acceptance rule, and the start of every message a sender builds.
//
//   offset  size  field
//   0       1     message id (Msg)
//   1       n     body: fields in a fixed order, no tags, no alignment;
//                 the message ends where the datagram payload ends
//
//   form        bytes        written                  read
//   byte        1            as is                    as is
//   flag        1            0 or 1                   non-zero reads as 1
//   enum byte   1            as held                  >= count reads as 0
//   u16..u64    2/4/8        little-endian            little-endian
//   float32     4            IEEE single              inf/NaN read as 0, set `invalid`
//   varint      1..10        unsigned LEB128          at most 10 bytes
//   string      varint + n   cut to the field's max   n above max or bytes left: `bad`
//   list        varint + ..  min(size, max) items     count above max or unable to fit: `invalid`
//   vec3        12           three float32            three float32
//   angle16     2            signed fraction of turn  value * 360 / 65536 degrees
//   byte block  varint + n   count then bytes         as string, with its own max
//
// A message is acted on only when, after its last field, neither flag is set
// and every body byte was consumed; otherwise both ends drop it silently.
// Readers are local to the reading function and never shared; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eng/message.h"
#include "game/rules/forces.h"

namespace tln::proto {

constexpr uint32_t protocol_version = 24;
// The largest message the connection layer carries (eng::net::kMaxMessage);
// an encoder whose lists could pass it cuts or splits them.
constexpr size_t message_max = 65536;

using Bytes = eng::net::Bytes;

enum class Msg : uint8_t {
    // Client to server.
    Hello = 1, Login, Register, SetCodeName, ListChannels, JoinChannel, LeaveChannel, Chat,
    CreateRoom, JoinRoom, QuickJoin, LeaveRoom, ChangeRoom, SetTeam, SetReady, SetLoadout,
    KickPlayer, StartMatch, LoadDone, Input, Shoot, Throw, Radio, LeaveMatch, Buy, Equip,
    RechargeSp, ClanRequest, CreateClan, LeaveClan, ClanInvite, ClanAnswer, ClanKick, UseItem,
    ReportPlayer, CallVote, CastVote, StaffListReports, StaffResolveReport, StaffAction,
    StaffFindAccount, StaffEditAccount, StaffListRecordings, StaffRequestReplay, ClanSetMark,
    RewardsRequest, RewardsClaim, OpenBox, StaffRewardsRequest, StaffRewardsSave, UseSkill,
    PickClass, FriendAction, MailAction, ChatPrefs, ClanAction, ClanBrowse, RoomInvite,
    RoomInviteAnswer, Request, Spray, StaffShopSave,
    // Server to client, '@' to '|'.
    Welcome = 64, Refused, Profile, Notice, ChannelList, ChannelJoined, LobbyState, RoomSummary,
    RoomRemoved, LobbyUser, LobbyUserLeft, ChatLine, RoomState, RoomLeft, MatchLoad, MatchBegin,
    Snapshot, Spawn, Damage, Kill, ShotFx, GrenadeFx, RoundStart, RoundEnd, Score, MatchOver,
    Inventory, ShopResult, ClanState, ClanInvited, RadioFx, StaffResult, StaffReportList,
    StaffAccountCard, StaffRecordingList, ReplayChunk, VoteState, RewardsState, BoxOpened,
    StaffRewards, ModeState, ModeEvent, FriendList, Mailbox, ClanDirectory, RoomInvited,
    ShopState, ServiceResult, CapsuleResult, SprayFx, ReplayList, Rearm, IdCard, SpecialPoint,
    HorrorItemUsed, CannonFx, ServerInfo, ManifestPart, ContentChunk, MatchRewards, GamesState,
    // Client to server again.
    DropWeapon = 160, PickUpWeapon, IdCardRequest, SendGift, UseHorrorItem, CannonUse, Join,
    Ready, Refresh, ContentRequest, ChannelEdit, MotdEdit, GamesEdit,
};

// One row of the catalogue. A reserved id has a name, but nothing writes,
// reads or handles it; receivers ignore it.
struct MsgEntry {
    const char* name;
    bool from_client;
    bool reliable;
    bool reserved;
};

// Null for ids without a name (0, 63, 125..159, 173..255).
const MsgEntry* msg_entry(uint8_t id);
// For diagnostics only: "?" for an id without a name.
const char* msg_name(uint8_t id);
// Only Input, Snapshot and ShotFx travel unreliably.
bool msg_reliable(Msg id);

// [SECTION] Reading

struct Reader : eng::net::Reader {
    // Set when a value was present but not acceptable.
    bool invalid = false;

    Reader() = default;
    Reader(const uint8_t* bytes, size_t count) {
        data = bytes;
        size = count;
    }
    explicit Reader(std::span<const uint8_t> bytes) : Reader(bytes.data(), bytes.size()) {}

    uint8_t read_flag() { return byte() != 0 ? 1 : 0; }
    uint8_t read_enum(unsigned count) {
        const uint8_t v = byte();
        return v < count ? v : 0;
    }
    int16_t read_i16() { return static_cast<int16_t>(u16()); }
    int32_t read_i32() { return static_cast<int32_t>(u32()); }
    float read_float();
    eng::Vec3 read_vec3();
    float read_angle16();
    void read_string(std::string& out, size_t max);
    void read_bytes(std::vector<uint8_t>& out, size_t max);
    void read_loadout(Loadout& out);

    // The count of a list whose items take at least `min_item` bytes each;
    // 0 with `invalid` set when it is above `max` or cannot fit.
    size_t read_count(size_t max, size_t min_item);
    template <class T, class ReadItem>
    void read_list(std::vector<T>& out, size_t max, size_t min_item, ReadItem read_item) {
        const size_t n = read_count(max, min_item);
        out.clear();
        out.resize(n);
        for (T& item : out) read_item(*this, item);
    }
    void read_u16_list(std::vector<uint16_t>& out, size_t max);

    bool accepted() const { return !bad && !invalid && pos == size; }
};

// A reader over the body of `message` when its first byte is `id`; false
// for an empty message or another id.
bool open_body(std::span<const uint8_t> message, Msg id, Reader& out);

// [SECTION] Writing

// A new message: 64 bytes reserved, so short ones cost one allocation, and
// the id byte appended.
Bytes begin_message(Msg id);

inline void write_byte(Bytes& out, uint8_t v) { eng::net::put_byte(out, v); }
inline void write_flag(Bytes& out, bool v) { eng::net::put_byte(out, v ? 1 : 0); }
inline void write_u16(Bytes& out, uint16_t v) { eng::net::put_u16(out, v); }
inline void write_u32(Bytes& out, uint32_t v) { eng::net::put_u32(out, v); }
inline void write_u64(Bytes& out, uint64_t v) { eng::net::put_u64(out, v); }
inline void write_i16(Bytes& out, int16_t v) { eng::net::put_u16(out, static_cast<uint16_t>(v)); }
inline void write_i32(Bytes& out, int32_t v) { eng::net::put_u32(out, static_cast<uint32_t>(v)); }
inline void write_float(Bytes& out, float v) { eng::net::put_f32(out, v); }
inline void write_vec3(Bytes& out, const eng::Vec3& v) { eng::net::write_vec3(out, v); }
// Cuts to `max` bytes first; the cut may split a multi-byte character.
void write_string(Bytes& out, std::string_view text, size_t max);
void write_bytes(Bytes& out, std::span<const uint8_t> bytes, size_t max);
// Writes min(size, max) and gives that count back: the caller writes that
// many items.
size_t write_count(Bytes& out, size_t size, size_t max);
// The count and the first min(size, max) items: the writer beside read_list.
template <class T, class WriteItem>
void write_list(Bytes& out, std::span<const T> items, size_t max, WriteItem write_item) {
    const size_t n = write_count(out, items.size(), max);
    for (size_t i = 0; i < n; ++i) write_item(out, items[i]);
}
void write_u16_list(Bytes& out, std::span<const uint16_t> ids, size_t max);
void write_loadout(Bytes& out, const Loadout& loadout);

// Degrees as a signed 16-bit fraction of a turn: -180 gives -32768, 90 gives
// 16384, and what rounds to +32768 wraps to -32768.
int16_t angle16_from_degrees(float degrees);
float degrees_from_angle16(int16_t value);
inline void write_angle16(Bytes& out, float degrees) { write_i16(out, angle16_from_degrees(degrees)); }

} // namespace tln::proto
