// Every message of the joining, lobby, room, chat and server-settings
// families: a filled record encoded and decoded again, the generic malformed
// forms (cut short, one byte too many, another id, empty), every string one
// byte over its maximum, and per message the lists over their maxima and the
// values out of range.
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/proto/records.h"
#include "game/proto/server_settings.h"
#include "message_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tln::proto {
namespace {

using namespace test_cases;

// [SECTION] Filled records
// Every string is filled to its maximum with a letter of its own, so a test
// can find it in the bytes and make it one byte too long.

RoomSettings filled_settings(char a, char b, char c, char d, char e) {
    // The five letters have to differ from one another and from those of other strings in the same
    // message. Mode 11 is the highest a reader keeps; 12 would come back as 0. Neighbouring flags
    // alternate between 0 and 1, so that a swap shows.
    RoomSettings s;
    s.name = fill(a, 32);
    s.password = fill(b, 16);
    s.mode = 11;
    s.map = fill(c, 32);
    s.max_players = 12;
    s.goal = 150;
    s.time_limit = 10;
    s.third_person = 1;
    s.observers = 0;
    s.join_in_progress = 1;
    s.balance_teams = 0;
    s.night = 1;
    s.bots = 5;
    s.bot_level = 2;
    s.no_sniper = 1;
    s.clan_match = 1;
    s.clan_names[0] = fill(d, 24);
    s.clan_names[1] = fill(e, 24);
    return s;
}

// Most ids have two different bytes, so this loadout also serves the layout test: 0x0102 has to
// appear as 0x02, 0x01.
Loadout filled_loadout() {
    Loadout l;
    l.weapons = {0x0102, 0x8003, 0x0405, 0xFFFF, 0x0607, 0x0809};
    return l;
}

// Builds a mark with the asked number of layers. The layer's index goes into most fields, so
// layers out of order are noticed, and the bases 10, 20, 30 and 40 keep neighbouring fields apart.
// More than 24 layers may be asked for to test the cut and the refusal.
ClanMark filled_mark(size_t layers) {
    ClanMark m;
    m.background = 7;
    m.frame = 8;
    m.symbol = 9;
    for (size_t i = 0; i < layers; ++i) {
        EmblemLayer l;
        l.shape = uint8_t(i);
        l.across = uint8_t(10 + i);
        l.down = uint8_t(20 + i);
        l.width = uint8_t(30 + i);
        l.height = uint8_t(40 + i);
        l.turn = uint16_t(0x0100 + i);
        l.red = 0xAA;
        l.green = uint8_t(i);
        l.blue = 0x55;
        l.opacity = 200;
        // Keeps the five low bits; for the layer counts used here that is the index itself.
        l.flags = uint8_t(i & 0x1F);
        m.layers.push_back(l);
    }
    return m;
}

// The largest possible seat: both strings, the 24 layers and the 32 worn ids stand at their
// maxima. The letters are the caller's, so that two seats in one message can be told apart.
SeatInfo filled_seat(char name, char clan, uint32_t id) {
    SeatInfo s;
    s.id = id;
    s.name = fill(name, 16);
    s.xp = 123456789;
    s.team = 1;
    s.place = 3;
    s.ready = 1;
    s.host = 1;
    s.force = 0x81;
    s.loadout = filled_loadout();
    s.ping = 0x1234;
    s.clan = fill(clan, 24);
    s.mark = filled_mark(24);
    s.name_colour = 4;
    s.clan_colour = 6;
    for (uint16_t i = 0; i < 32; ++i) s.worn.push_back(uint16_t(0xC000 + i));
    return s;
}

// xp and room use their upper bytes, so a field read too narrow does not come back equal.
LobbyUser filled_user(char name, char clan, uint32_t id) {
    LobbyUser u;
    u.id = id;
    u.name = fill(name, 16);
    u.xp = 0xDEADBEEF;
    u.room = 0x0203;
    u.clan = fill(clan, 24);
    u.name_colour = 1;
    u.clan_colour = 2;
    return u;
}

// A summary's mode and night are not range-checked: 200 and 9 come back unchanged, while a
// RoomSettings reader turns such values into 0.
RoomSummary filled_summary(char name, char map, char host, char c1, char c2) {
    RoomSummary r;
    r.number = 0x0506;
    r.name = fill(name, 32);
    r.mode = 200; // taken as sent
    r.map = fill(map, 32);
    r.host = fill(host, 16);
    r.players = 7;
    r.max_players = 16;
    r.playing = 1;
    r.locked = 1;
    r.join_in_progress = 1;
    r.observers = 1;
    r.night = 9; // taken as sent
    r.no_sniper = 1;
    r.clan_match = 1;
    r.clan_names[0] = fill(c1, 24);
    r.clan_names[1] = fill(c2, 24);
    return r;
}

// Several fields stand at their maxima: 255 for max_rank, all 32 bits of pack_bytes and all 16 of
// slots. 1.25 has an exact float value, so plain equality holds after the round trip.
ServerInfo filled_server_info() {
    ServerInfo s;
    s.id = 0x0102030405060708ull;
    s.name = fill('n', 64);
    s.motd = fill('m', 512);
    s.tier = 2;
    s.this_pc = 1;
    s.min_rank = 3;
    s.max_rank = 255;
    s.min_kd = 1.25f;
    s.manifest = fill('d', 64);
    s.pack_bytes = 0xFFFFFFFF;
    s.reserved = 1;
    s.players = 300;
    s.slots = 0xFFFF;
    return s;
}

// The counters run 1, 2, 3 and so on, so any two that change places are noticed. shots and hits
// need more than 32 bits, which checks that they are carried as 64-bit values.
Profile filled_profile() {
    Profile p;
    p.account = 0x1122334455667788ull;
    p.name = fill('n', 16);
    p.xp = 1;
    p.sp = 2;
    p.kills = 3;
    p.deaths = 4;
    p.wins = 5;
    p.losses = 6;
    p.headshots = 7;
    p.matches = 8;
    p.force = 11;
    p.loadout = filled_loadout();
    p.sp_charge = 100;
    p.clan = fill('c', 24);
    p.mark = filled_mark(24);
    p.role = 3;
    p.name_colour = 5;
    p.clan_colour = 6;
    p.fake_rank = 255;
    p.forfeits = 9;
    p.team_kills = 10;
    p.missions = 11;
    p.attended = 12;
    p.rounds = 13;
    p.survived = 14;
    p.shots = 0xA0A0A0A0A0ull;
    p.hits = 0x0B0B0B0B0Bull;
    p.server_role = 2;
    p.global_role = 3;
    p.revision = 77;
    return p;
}

// Puts at least one entry into each list, so no list is tested merely by its zero count. Entries
// held for good stand beside entries with a term, and the zero values in some of them check that
// zero is taken as sent.
Inventory filled_inventory() {
    Inventory v;
    v.weapons = {1, 2, 0x8001};
    v.forces = {0, 5, 0x81};
    v.items = {{22795, held_for_good, 0}, {1028, 3600, 2}};
    v.equipped = {22795, 0xC001};
    v.weapon_terms = {{5, 86400, 100}, {6, 0, 0}};
    v.force_terms = {{8, 120, 0}};
    v.sprays = {{3, held_for_good, 0}};
    v.spray = 3;
    v.coins = 4242;
    Gift g;
    g.id = 99;
    g.kind = 2;
    g.item = 1020;
    g.days = 30;
    g.from = fill('f', 16);
    v.gifts = {g};
    // Gives 1, 101, 201 up to 601: seven different counts, most of them too large for one byte.
    for (int i = 0; i < 7; ++i) v.horror[i] = uint16_t(100 * i + 1);
    v.bags = {{4, held_for_good, 3}};
    return v;
}

// A player count of -2 checks the sign. The caller chooses the number of maps, and more than 64 is
// allowed here for the test of that limit.
ChannelInfo filled_channel(char name, char limit, size_t maps) {
    ChannelInfo c;
    c.id = 64;
    c.name = fill(name, 48);
    c.kind = 7;
    c.limit_text = fill(limit, 32);
    c.players = -2;
    c.capacity = 4096;
    c.may_enter = 1;
    c.min_rank = 6;
    c.max_rank = 74;
    c.min_kd = 1.2f;
    c.modes = 0x0FFF;
    c.hidden = 1;
    c.order = 3;
    // Map names are 32 digits, so they cannot be mistaken for the letters that mark the channel's
    // other strings.
    for (size_t i = 0; i < maps; ++i) c.maps.push_back(std::string(32, char('0' + i % 10)));
    return c;
}

// The names are short and different, map0, map1 and so on, so a dropped or doubled entry changes
// the list. The caller may ask for more than the 256 a reader takes.
GamesConfig filled_games(size_t maps) {
    GamesConfig g;
    g.modes_off = 0x0A05;
    for (size_t i = 0; i < maps; ++i) g.maps_off.push_back("map" + std::to_string(i));
    return g;
}

// Uses nine letters, A to I, one for each string of the settings and of the two seats. The second
// seat carries the first id of the bots' range.
RoomState filled_room_state() {
    RoomState s;
    s.room = 0x0708;
    s.settings = filled_settings('A', 'B', 'C', 'D', 'E');
    s.playing = 1;
    s.seats.push_back(filled_seat('F', 'G', 7));
    s.seats.push_back(filled_seat('H', 'I', first_bot_seat_id));
    return s;
}

// [SECTION] The table

auto byte_request(Msg id) {
    // Fixes the expected id, so the result has the same shape as the other decoders in the table;
    // the copy stays valid after this function returns.
    return [id](Span m, uint8_t& v) { return decode_byte_request(m, id, v); };
}

// Builds the table behind the three generic tests. A row needs a record that comes back equal, so
// flags hold 0 or 1 and limited values stay in range. The letters listed at the end must belong to
// strings at their maximum, because the overlong form is made by adding one byte.
std::vector<MessageCase> all_messages() {
    std::vector<MessageCase> cases;

    // Joining.
    const Hello hello{24, 3, 1, 3};
    cases.push_back(make_case("Hello", hello, encode_hello(hello), decode_hello, {}));
    const ServerInfo info = filled_server_info();
    cases.push_back(make_case("ServerInfo", info, encode_server_info(info), decode_server_info,
                              {{'n', 64}, {'m', 512}, {'d', 64}}));
    const Join join{fill('t', 4096), fill('p', 32)};
    cases.push_back(make_case("Join", join, encode_join(join), decode_join, {{'t', 4096}, {'p', 32}}));
    const std::string digest = fill('d', 64);
    cases.push_back(make_case("Ready", digest, encode_ready(digest), decode_ready, {{'d', 64}}));
    cases.push_back(make_case("Refresh", uint32_t(0xCAFEF00D), encode_refresh(0xCAFEF00D), decode_refresh, {}));
    // A negative first member checks that Welcome keeps the sign.
    const Welcome welcome{-5, fill('s', 64), fill('m', 512)};
    cases.push_back(make_case("Welcome", welcome, encode_welcome(welcome), decode_welcome, {{'s', 64}, {'m', 512}}));
    const std::string reason = fill('r', 200);
    cases.push_back(make_case("Refused", reason, encode_refused(reason), decode_refused, {{'r', 200}}));
    const Notice notice{3, fill('x', 300)};
    cases.push_back(make_case("Notice", notice, encode_notice(notice), decode_notice, {{'x', 300}}));
    const Profile profile = filled_profile();
    cases.push_back(make_case("Profile", profile, encode_profile(profile), decode_profile, {{'n', 16}, {'c', 24}}));
    const Inventory inventory = filled_inventory();
    cases.push_back(make_case("Inventory", inventory, encode_inventory(inventory), decode_inventory, {{'f', 16}}));

    // Lobby, room and chat: client to server.
    for (Msg id : {Msg::JoinChannel, Msg::SetTeam, Msg::SetReady})
        cases.push_back(make_case(msg_name(uint8_t(id)), uint8_t(0xA5), encode_byte_request(id, 0xA5),
                                  byte_request(id), {}));
    cases.push_back(make_case("KickPlayer", uint32_t(0x80000002), encode_kick_player(0x80000002),
                              decode_kick_player, {}));
    const ChatPrefs prefs{1, 0};
    cases.push_back(make_case("ChatPrefs", prefs, encode_chat_prefs(prefs), decode_chat_prefs, {}));
    // 120 bytes is the limit for text from a client; the ChatLine row further down uses 160, the
    // limit from the server.
    const Chat chat{3, fill('t', 16), fill('x', 120)};
    cases.push_back(make_case("Chat", chat, encode_chat(chat), decode_chat, {{'t', 16}, {'x', 120}}));
    const RoomSettings settings = filled_settings('a', 'b', 'c', 'd', 'e');
    // Shared by CreateRoom and ChangeRoom, which carry the same record under different ids.
    const std::vector<StringField> settings_strings = {{'a', 32}, {'b', 16}, {'c', 32}, {'d', 24}, {'e', 24}};
    cases.push_back(make_case("CreateRoom", settings, encode_create_room(settings), decode_create_room,
                              settings_strings));
    cases.push_back(make_case("ChangeRoom", settings, encode_change_room(settings), decode_change_room,
                              settings_strings));
    // The flag is 1 because a reader turns other nonzero values into 1, which would break the
    // equality.
    const JoinRoom join_room{0xFEDC, fill('p', 16), 1};
    cases.push_back(make_case("JoinRoom", join_room, encode_join_room(join_room), decode_join_room, {{'p', 16}}));
    const SetLoadout set_loadout{0x80, filled_loadout()};
    cases.push_back(make_case("SetLoadout", set_loadout, encode_set_loadout(set_loadout), decode_set_loadout, {}));
    // Kind 2 with an item from 0xC000 upwards is what the reader takes; the test of Equip has the
    // refused pairs.
    const Equip equip{2, 0xC123};
    cases.push_back(make_case("Equip", equip, encode_equip(equip), decode_equip, {}));
    const std::string invitee = fill('i', 16);
    cases.push_back(make_case("RoomInvite", invitee, encode_room_invite(invitee), decode_room_invite, {{'i', 16}}));
    const RoomInviteAnswer answer{0x0304, 1};
    cases.push_back(make_case("RoomInviteAnswer", answer, encode_room_invite_answer(answer),
                              decode_room_invite_answer, {}));

    // Lobby, room and chat: server to client.
    const ChannelJoined joined{9, fill('c', 48)};
    cases.push_back(make_case("ChannelJoined", joined, encode_channel_joined(joined), decode_channel_joined,
                              {{'c', 48}}));
    LobbyState lobby;
    lobby.rooms.push_back(filled_summary('a', 'b', 'c', 'd', 'e'));
    // A default record behind the full one checks that empty strings between other records do not
    // shift what follows, here the user list.
    lobby.rooms.push_back(RoomSummary{});
    lobby.users.push_back(filled_user('f', 'g', 1));
    lobby.users.push_back(LobbyUser{});
    cases.push_back(make_case("LobbyState", lobby, encode_lobby_state(lobby), decode_lobby_state,
                              {{'a', 32}, {'b', 32}, {'c', 16}, {'d', 24}, {'e', 24}, {'f', 16}, {'g', 24}}));
    const RoomSummary summary = filled_summary('a', 'b', 'c', 'd', 'e');
    cases.push_back(make_case("RoomSummary", summary, encode_room_summary(summary), decode_room_summary,
                              {{'a', 32}, {'b', 32}, {'c', 16}, {'d', 24}, {'e', 24}}));
    cases.push_back(make_case("RoomRemoved", uint16_t(0xABCD), encode_room_removed(0xABCD), decode_room_removed, {}));
    const LobbyUser user = filled_user('n', 'c', 0x01020304);
    cases.push_back(make_case("LobbyUser", user, encode_lobby_user(user), decode_lobby_user, {{'n', 16}, {'c', 24}}));
    cases.push_back(make_case("LobbyUserLeft", uint32_t(0x0A0B0C0D), encode_lobby_user_left(0x0A0B0C0D),
                              decode_lobby_user_left, {}));
    const ChatLine line{4, fill('s', 16), 1, fill('x', 160), fill('t', 16), fill('c', 24), 2};
    cases.push_back(make_case("ChatLine", line, encode_chat_line(line), decode_chat_line,
                              {{'s', 16}, {'x', 160}, {'t', 16}, {'c', 24}}));
    const RoomState room = filled_room_state();
    cases.push_back(make_case("RoomState", room, encode_room_state(room), decode_room_state,
                              {{'A', 32}, {'B', 16}, {'C', 32}, {'D', 24}, {'E', 24}, {'F', 16}, {'G', 24}}));
    const std::string left = fill('r', 120);
    cases.push_back(make_case("RoomLeft", left, encode_room_left(left), decode_room_left, {{'r', 120}}));
    const RoomInvited invited{0x1111, fill('i', 16), fill('t', 32), 6, fill('m', 32), 5, 8, 12, fill('c', 48), 1};
    cases.push_back(make_case("RoomInvited", invited, encode_room_invited(invited), decode_room_invited,
                              {{'i', 16}, {'t', 32}, {'m', 32}, {'c', 48}}));

    // Server settings.
    ChannelList channels;
    channels.server_name = fill('s', 64);
    // 64 maps is the most a channel may have. The default channel after it checks that the reader
    // finds the next record behind a list of full length.
    channels.channels.push_back(filled_channel('a', 'b', 64));
    channels.channels.push_back(ChannelInfo{});
    channels.revision = 41;
    channels.may_edit = 1;
    cases.push_back(make_case("ChannelList", channels, encode_channel_list(channels), decode_channel_list,
                              {{'s', 64}, {'a', 48}, {'b', 32}}));
    // Op 2 is the highest one known, and 41 is the revision sent along with the edit.
    const ChannelEdit edit{2, filled_channel('a', 'b', 3), 41};
    cases.push_back(make_case("ChannelEdit", edit, encode_channel_edit(edit), decode_channel_edit,
                              {{'a', 48}, {'b', 32}}));
    const std::string motd = fill('m', 512);
    cases.push_back(make_case("MotdEdit", motd, encode_motd_edit(motd), decode_motd_edit, {{'m', 512}}));
    GamesConfig games = filled_games(256);
    // The other names are only a few bytes long, so one entry is filled to 32 to give the overlong
    // test something to lengthen. It sits inside the list and not at its start.
    games.maps_off[7] = fill('q', 32);
    cases.push_back(make_case("GamesEdit", games, encode_games_edit(games), decode_games_edit, {{'q', 32}}));
    GamesState state;
    state.config = games;
    state.may_edit = 1;
    // The encoder takes the configuration and the right to edit as two arguments, while the
    // decoder fills one GamesState. state therefore has to hold the same two values for the
    // comparison.
    cases.push_back(make_case("GamesState", state, encode_games_state(games, true), decode_games_state, {{'q', 32}}));
    return cases;
}

// [SECTION] Generic rules over every message

TEST(ProtoMessages, EveryFilledRecordSurvivesEncodeAndDecode) { expect_round_trips(all_messages()); }

TEST(ProtoMessages, EveryMessageRefusesItsMalformedForms) { expect_malformed_refused(all_messages()); }

TEST(ProtoMessages, EveryStringOneByteOverItsMaximumIsRefused) { expect_long_strings_refused(all_messages()); }

TEST(ProtoMessages, WritersCutStringsToTheirMaximum) {
    // Both strings are far beyond their limits. A reader refuses an overlong string, so the decode
    // succeeds only because the writer has cut them to 16 and 120 bytes.
    Chat chat{0, fill('t', 40), fill('x', 500)};
    Chat got;
    ASSERT_TRUE(decode_chat(encode_chat(chat), got));
    EXPECT_EQ(got.target, fill('t', 16));
    EXPECT_EQ(got.text, fill('x', 120));

    RoomSettings s;
    s.name = fill('n', 40);
    RoomSettings back;
    ASSERT_TRUE(decode_create_room(encode_create_room(s), back));
    EXPECT_EQ(back.name, fill('n', 32));

    ChannelInfo channel;
    channel.name = fill('c', 60);
    // The name lies inside a nested record here, so this checks that the cut also happens when a
    // channel is written as part of an edit.
    ChannelEdit edit{0, channel, 1};
    ChannelEdit edit_back;
    ASSERT_TRUE(decode_channel_edit(encode_channel_edit(edit), edit_back));
    EXPECT_EQ(edit_back.channel.name, fill('c', 48));
}

TEST(ProtoMessages, RequestsWithoutBodyIgnoreAnyBody) {
    for (Msg id : {Msg::ListChannels, Msg::LeaveChannel, Msg::QuickJoin, Msg::LeaveRoom, Msg::StartMatch}) {
        SCOPED_TRACE(msg_name(uint8_t(id)));
        // The message is its id alone. decode_empty compares that byte and leaves the rest unread,
        // so the extra 7 does no harm, but an empty span has no id to compare and is refused.
        Bytes m = encode_empty(id);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0], uint8_t(id));
        EXPECT_TRUE(decode_empty(m, id));
        m.push_back(7);
        EXPECT_TRUE(decode_empty(m, id));
        EXPECT_FALSE(decode_empty(Span{}, id));
        // The wrong id is tried while the message is otherwise one that was just taken, so the id
        // must be what decides.
        m[0] = uint8_t(id) + 1;
        EXPECT_FALSE(decode_empty(m, id));
    }
}

// [SECTION] Layouts, checked byte for byte

TEST(ProtoLayouts, FixedMessages) {
    // The first number of each expected row is the message id. Where a value has several bytes
    // they stand low byte first, as in Refresh, where 0x01020304 gives 4, 3, 2, 1.
    // RoomInviteAnswer is given 5 as its answer and still expects 1, because the writer turns a
    // flag into 0 or 1.
    struct Case {
        const char* name;
        Bytes got;
        Bytes want;
    } cases[] = {
        {"Hello", encode_hello(Hello{}), {1, 24, 0, 0, 0, 3, 1, 0, 0, 0, 3, 0, 0, 0}},
        {"Refresh", encode_refresh(0x01020304), {168, 4, 3, 2, 1}},
        {"Notice", encode_notice(Notice{2, "ab"}), {67, 2, 2, 'a', 'b'}},
        {"Refused", encode_refused("no"), {65, 2, 'n', 'o'}},
        {"Equip", encode_equip(Equip{2, 0xC001}), {26, 2, 0x01, 0xC0}},
        {"ChatPrefs", encode_chat_prefs(ChatPrefs{1, 0}), {55, 1, 0}},
        {"RoomInviteAnswer", encode_room_invite_answer(RoomInviteAnswer{0x0102, 5}), {59, 2, 1, 1}},
        {"KickPlayer", encode_kick_player(0x80000001), {17, 1, 0, 0, 0x80}},
        {"JoinChannel", encode_byte_request(Msg::JoinChannel, 4), {6, 4}},
        {"RoomRemoved", encode_room_removed(0x0203), {72, 3, 2}},
        {"LobbyUserLeft", encode_lobby_user_left(9), {74, 9, 0, 0, 0}},
        {"Chat", encode_chat(Chat{7, "", "hi"}), {8, 7, 0, 2, 'h', 'i'}},
        {"JoinRoom", encode_join_room(JoinRoom{0x0A0B, "pw", 1}), {10, 0x0B, 0x0A, 2, 'p', 'w', 1}},
        {"Join", encode_join(Join{"t", ""}), {166, 1, 't', 0}},
        {"Ready", encode_ready("ab"), {167, 2, 'a', 'b'}},
        {"Welcome", encode_welcome(Welcome{-1, "s", ""}), {64, 0xFF, 0xFF, 0xFF, 0xFF, 1, 's', 0}},
        {"MotdEdit", encode_motd_edit("m"), {171, 1, 'm'}},
        {"RoomLeft", encode_room_left(""), {77, 0}},
        {"RoomInvite", encode_room_invite("bo"), {58, 2, 'b', 'o'}},
        {"ChannelJoined", encode_channel_joined(ChannelJoined{3, "c"}), {69, 3, 1, 'c'}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(ProtoLayouts, SetLoadoutIsFourteenBytes) {
    // Fourteen bytes: the id, the force and six ids of two bytes. With two different halves in
    // most ids, a writer that put the high byte first would fail.
    const Bytes m = encode_set_loadout(SetLoadout{0x80, filled_loadout()});
    const Bytes want = {16, 0x80, 0x02, 0x01, 0x03, 0x80, 0x05, 0x04, 0xFF, 0xFF, 0x07, 0x06, 0x09, 0x08};
    EXPECT_EQ(m, want);
}

TEST(ProtoLayouts, RoomSettingsRecord) {
    RoomSettings s; // a fresh record
    Bytes out;
    // Writes the bare record, so no message id comes first. The expected bytes are the defaults of
    // RoomSettings, among them the name, the map and 16 players; changing a default therefore
    // needs a change here too.
    write_room_settings(out, s);
    const Bytes want = {11, 'L', 'e', 't', '\'', 's', ' ', 'p', 'l', 'a', 'y', '!', 0, 0, 7, 'm', 'i', 's', 's', 'i',
                        'l', 'e', 16, 5, 3, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(out, want);
}

TEST(ProtoLayouts, SeatLobbyUserAndSummaryRecords) {
    SeatInfo seat;
    seat.id = 0x80000001;
    seat.name = "b";
    seat.xp = 0x0100;
    seat.team = 0;
    seat.place = 2;
    seat.ready = 1;
    seat.host = 0;
    seat.force = 3;
    seat.loadout.weapons = {1, 2, 3, 4, 5, 6};
    seat.ping = 0;
    seat.mark.background = 1;
    // Eleven values but twelve bytes: the turn of 90 is 16 bits wide and shows as 90, 0. Before
    // the layer stand background, frame, symbol and the layer count.
    seat.mark.layers.push_back(EmblemLayer{5, 100, 100, 50, 50, 90, 255, 0, 0, 255, 0});
    // The worn list ends the record: two colour bytes of 0, the count 1, then 0xC001 as 0x01,
    // 0xC0. The test of the 33 worn ids relies on the list being last.
    seat.worn = {0xC001};
    Bytes out;
    write_seat(out, seat);
    const Bytes want = {1, 0, 0, 0x80, 1, 'b', 0, 1, 0, 0, 0, 2, 1, 0, 3, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0, 0,
                        0,   // clan
                        1, 0, 0, 1, 5, 100, 100, 50, 50, 90, 0, 255, 0, 0, 255, 0, // mark
                        0, 0, 1, 0x01, 0xC0};
    EXPECT_EQ(out, want);

    LobbyUser user{2, "u", 3, 4, "c", 5, 6};
    Bytes u;
    write_lobby_user(u, user);
    EXPECT_EQ(u, (Bytes{2, 0, 0, 0, 1, 'u', 3, 0, 0, 0, 4, 0, 1, 'c', 5, 6}));

    // Flags that are left out stay 0, so the position of each 1 in the expected bytes identifies
    // its field. The first clan name is empty and gives a single 0 before the length and letter of
    // the second.
    RoomSummary r;
    r.number = 1;
    r.name = "n";
    r.mode = 2;
    r.map = "m";
    r.host = "h";
    r.players = 3;
    r.max_players = 4;
    r.playing = 1;
    r.locked = 1;
    r.night = 1;
    r.clan_names[1] = "x";
    Bytes s;
    write_room_summary(s, r);
    EXPECT_EQ(s, (Bytes{1, 0, 1, 'n', 2, 1, 'm', 1, 'h', 3, 4, 1, 1, 0, 0, 1, 0, 0, 0, 1, 'x'}));
}

TEST(ProtoLayouts, ChatLineAndChannelInfo) {
    // The empty string between the filled ones still costs its length byte, the 0 before the
    // clan's 1, 'c'.
    const Bytes line = encode_chat_line(ChatLine{5, "s", 2, "t", "", "c", 1});
    EXPECT_EQ(line, (Bytes{75, 5, 1, 's', 2, 1, 't', 0, 1, 'c', 1}));

    ChannelInfo c;
    c.id = 1;
    c.name = "n";
    c.kind = 0;
    c.limit_text = "Free";
    // The player count is a signed 16-bit value, so -1 appears as 0xFF, 0xFF. The capacity of 300
    // is 0x012C and follows as 0x2C, 0x01.
    c.players = -1;
    c.capacity = 300;
    c.may_enter = 1;
    c.min_rank = 0;
    c.max_rank = 3;
    c.min_kd = 1.0f;
    c.modes = 0x0102;
    c.hidden = 0;
    c.order = 1;
    c.maps = {"ab"};
    Bytes out;
    write_channel_info(out, c);
    EXPECT_EQ(out, (Bytes{1, 1, 'n', 0, 4, 'F', 'r', 'e', 'e', 0xFF, 0xFF, 0x2C, 0x01, 1, 0, 3, 0, 0, 0x80, 0x3F,
                          0x02, 0x01, 0, 1, 1, 2, 'a', 'b'}));

    GamesConfig g;
    g.modes_off = 0x0801;
    g.maps_off = {"x"};
    // The state is the edit's body with one more byte at the end, the right to edit. The two
    // messages are told apart by their ids.
    EXPECT_EQ(encode_games_state(g, true), (Bytes{124, 0x01, 0x08, 1, 1, 'x', 1}));
    EXPECT_EQ(encode_games_edit(g), (Bytes{172, 0x01, 0x08, 1, 1, 'x'}));
}

TEST(ProtoLayouts, ServerInfoAndRoomInvited) {
    ServerInfo s;
    // Eight different bytes, so the 64-bit id shows its order completely. In the expected bytes,
    // reserved is set to 1 and takes four bytes, while players and slots take two each.
    s.id = 0x0102030405060708ull;
    s.name = "n";
    s.motd = "m";
    s.tier = 1;
    s.this_pc = 1;
    s.min_rank = 2;
    s.max_rank = 3;
    s.min_kd = 2.0f;
    s.manifest = "d";
    s.pack_bytes = 0x0A0B0C0D;
    s.reserved = 1;
    s.players = 0x0102;
    s.slots = 0x0304;
    EXPECT_EQ(encode_server_info(s), (Bytes{120, 8, 7, 6, 5, 4, 3, 2, 1, 1, 'n', 1, 'm', 1, 1, 2, 3, 0, 0, 0, 0x40,
                                            1, 'd', 0x0D, 0x0C, 0x0B, 0x0A, 1, 0, 0, 0, 2, 1, 4, 3}));

    // The strings have one letter each and the numbers differ, so a field out of place changes the
    // bytes.
    const RoomInvited r{0x0102, "i", "t", 4, "m", 5, 6, 7, "c", 1};
    EXPECT_EQ(encode_room_invited(r), (Bytes{109, 2, 1, 1, 'i', 1, 't', 4, 1, 'm', 5, 6, 7, 1, 'c', 1}));
}

TEST(ProtoLayouts, ProfileFieldOffsets) {
    // Marks single fields with values of their own and looks for their low bytes at fixed offsets.
    // This finds fields that moved, which a round trip cannot: a writer and reader that move
    // together still agree.
    Profile p;
    p.account = 1;
    p.name = "ab";
    p.xp = 0x11;
    p.matches = 0x18;
    p.force = 0x77;
    p.sp_charge = 0x64;
    p.role = 0x33;
    p.fake_rank = 0x44;
    p.forfeits = 0x21;
    p.survived = 0x26;
    p.shots = 0x55;
    p.hits = 0x66;
    p.server_role = 0x02;
    p.global_role = 0x03;
    p.revision = 0x99;
    const Bytes m = encode_profile(p);
    // id, account (8), name (1 + 2), then the eight counters from offset 12.
    EXPECT_EQ(m[12], 0x11);
    // matches is the last of the eight four-byte counters, seven counters or 28 bytes behind xp.
    // The loadout after the force takes twelve bytes, from 45 to 56.
    EXPECT_EQ(m[12 + 28], 0x18);
    EXPECT_EQ(m[44], 0x77);                 // force
    EXPECT_EQ(m[45], 0xFF);                 // loadout slot 0, empty
    EXPECT_EQ(m[57], 0x64);                 // sp_charge
    EXPECT_EQ(m[58], 0);                    // clan, empty
    // A fresh mark has background 1. Frame, symbol and the layer count fill 60 to 62, which leads
    // to the role at 63.
    EXPECT_EQ(m[59], 1);                    // mark background
    EXPECT_EQ(m[63], 0x33);                 // role after the empty layer list
    EXPECT_EQ(m[66], 0x44);                 // fake_rank
    EXPECT_EQ(m[67], 0x21);                 // forfeits
    // Sixth of the four-byte values that start at 67, so five of them, 20 bytes, lie before it.
    // The 64-bit shots then follow at 87 + 4 = 91.
    EXPECT_EQ(m[67 + 20], 0x26);            // survived
    EXPECT_EQ(m[91], 0x55);                 // shots
    EXPECT_EQ(m[99], 0x66);                 // hits
    EXPECT_EQ(m[107], 0x02);                // server_role
    EXPECT_EQ(m[108], 0x03);                // global_role
    EXPECT_EQ(m[109], 0x99);                // revision
    EXPECT_EQ(m.size(), 113u);
}

TEST(ProtoLayouts, ServerInfoProfileAndInventoryLengths) {
    // Fixed fields plus one length byte per empty string or list.
    EXPECT_EQ(encode_server_info(ServerInfo{}).size(), 1u + 8 + 1 + 1 + 1 + 1 + 1 + 1 + 4 + 1 + 4 + 4 + 2 + 2);
    // Adds up to 111, two fewer than the 113 of the test above, whose name has two letters. The 32
    // stands for the eight counters, the 12 for the loadout and the 24 for the six values from
    // forfeits to survived.
    EXPECT_EQ(encode_profile(Profile{}).size(), 1u + 8 + 1 + 32 + 1 + 12 + 1 + 1 + 3 + 1 + 1 + 1 + 1 + 1 + 24 +
                                                    8 + 8 + 1 + 1 + 4);
    // The id, seven empty lists, spray, coins, the empty gift list, seven horror counts of two
    // bytes and the empty bag list: 30 bytes.
    EXPECT_EQ(encode_inventory(Inventory{}).size(), 1u + 7 + 2 + 4 + 1 + 14 + 1);
}

// [SECTION] Lists over their maxima, values out of range

Bytes over_count(Msg id, const std::function<void(Bytes&)>& body) {
    // Puts a body written by hand behind a message id. The ordinary encoders cut their lists, so a
    // message with too many entries has to be made this way.
    Bytes out = begin_message(id);
    body(out);
    return out;
}

TEST(ProtoRecords, ClanMarkLayersAreCutOnWritingAndRefusedOverTwentyFour) {
    Profile p = filled_profile();
    // Thirty layers go in and 24 come back, so the writer cuts both the list and its count.
    p.mark = filled_mark(30);
    Profile got;
    ASSERT_TRUE(decode_profile(encode_profile(p), got));
    EXPECT_EQ(got.mark.layers.size(), 24u);

    Bytes body;
    write_byte(body, 1);
    write_byte(body, 0);
    write_byte(body, 0);
    const ClanMark big = filled_mark(25);
    // The last argument is the maximum the writer cuts at. Raised to 25 it lets one layer too many
    // through, complete with its bytes. The three bytes before it are background, frame and
    // symbol.
    write_clan_mark_layers(body, big.layers, 25);
    Reader in(body);
    // Starts with three layers, so the empty list at the end shows that the refused reading
    // removed them.
    ClanMark mark = filled_mark(3);
    read_clan_mark(mark, in);
    EXPECT_TRUE(in.invalid);
    EXPECT_TRUE(mark.layers.empty());
}

TEST(ProtoRecords, SeatWornListOverThirtyTwoIsRefused) {
    SeatInfo seat = filled_seat('a', 'b', 1);
    seat.worn.push_back(0xC0FF); // 33
    Bytes cut;
    write_seat(cut, seat);
    Reader in(cut);
    SeatInfo got;
    read_seat(got, in);
    EXPECT_TRUE(in.accepted());
    EXPECT_EQ(got.worn.size(), 32u);

    // The same seat written by hand with all 33 ids.
    Bytes over;
    write_seat(over, seat);
    // Removes the worn list written by write_seat, which is the end of the record: one count byte
    // and 32 ids of two bytes. The 33 ids are then written in its place, with the maximum raised
    // to match.
    over.resize(over.size() - 1 - 64); // drop the list
    write_u16_list(over, seat.worn, 33);
    Reader in2(over);
    read_seat(got, in2);
    EXPECT_TRUE(in2.invalid);
    // got still held 32 ids from the first reading, so an empty list shows that they were cleared.
    EXPECT_TRUE(got.worn.empty());
}

TEST(ProtoRecords, SettingsReadOutOfRangeEnumsAsZeroAndFlagsAsOne) {
    RoomSettings s;
    // One past the last mode and a night that does not exist, which both become 0, while
    // third_person is a flag and becomes 1 for 9.
    s.mode = 12;
    s.night = 5;
    s.third_person = 9;
    Bytes m = encode_create_room(s);
    // The id byte, the default name of 11 letters with its length byte, and the empty password's
    // length byte come first, so the mode is at 14.
    EXPECT_EQ(m[1 + 12 + 1], 12); // the mode is written as held
    RoomSettings got;
    // Set to valid values beforehand, so the zeros below must come from the reader and are not
    // leftovers of a fresh record.
    got.mode = 3;
    got.night = 1;
    ASSERT_TRUE(decode_create_room(m, got));
    EXPECT_EQ(got.mode, 0);
    EXPECT_EQ(got.night, 0);
    EXPECT_EQ(got.third_person, 1);

    m = encode_join_room(JoinRoom{1, "", 0});
    // The flag is the last byte. It is changed in the encoded message, so the check depends on the
    // reader alone.
    m.back() = 0x7F;
    JoinRoom j;
    ASSERT_TRUE(decode_join_room(m, j));
    EXPECT_EQ(j.watch, 1);
}

TEST(ProtoJoin, ServerInfoWithANonFiniteKdIsRefused) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        ServerInfo s = filled_server_info();
        s.min_kd = bad;
        ServerInfo got;
        EXPECT_FALSE(decode_server_info(encode_server_info(s), got));
        // A NaN or an infinity must not stay behind in the result, even though the message as a
        // whole is refused.
        EXPECT_EQ(got.min_kd, 0.0f);
    }
}

TEST(ProtoJoin, InventoryListsOverTheirMaximaAreRefused) {
    const Inventory v = filled_inventory();
    struct Case {
        const char* list;
        size_t max;
    } cases[] = {{"weapons", 1024}, {"forces", 64}, {"items", 2048}, {"equipped", 256}, {"weapon_terms", 1024},
                 {"force_terms", 64}, {"sprays", 64}, {"gifts", 30}, {"bags", 64}};
    for (const Case& c : cases) {
        // Tries each list at its maximum, which is taken, and one above it, which is refused. The
        // other lists keep their normal content, so the result depends on the one under test.
        for (size_t n : {c.max, c.max + 1}) {
            SCOPED_TRACE(std::string(c.list) + " " + std::to_string(n));
            Inventory big = v;
            // A std::string, so the comparisons with list names below compare text and not the
            // addresses of two literals.
            const std::string which = c.list;
            std::vector<uint16_t> ids(n, 7);
            std::vector<TimedEntry> timed(n, TimedEntry{1, 2, 3});
            // Gives the writer n as its maximum for the list under test and the normal maximum for
            // the rest. With weapons and n = 1025, the weapon writer lets all 1025 ids through and
            // the force writer still stops at 64.
            const auto list_max = [&](const char* name, size_t normal) { return which == name ? n : normal; };
            // The writers with the one list's maximum raised to n.
            const Bytes m = over_count(Msg::Inventory, [&](Bytes& out) {
                // The calls follow the order of the inventory's layout. A list added to the
                // message needs its writer in the same place here, and its maximum in the table
                // above.
                write_u16_list(out, which == "weapons" ? ids : big.weapons, list_max("weapons", 1024));
                write_u16_list(out, which == "forces" ? ids : big.forces, list_max("forces", 64));
                write_timed_entries(out, which == "items" ? timed : big.items, list_max("items", 2048));
                write_u16_list(out, which == "equipped" ? ids : big.equipped, list_max("equipped", 256));
                std::vector<WeaponTerm> terms(n, WeaponTerm{1, 2, 3});
                write_weapon_terms(out, which == "weapon_terms" ? terms : big.weapon_terms,
                                   list_max("weapon_terms", 1024));
                write_timed_entries(out, which == "force_terms" ? timed : big.force_terms, list_max("force_terms", 64));
                write_timed_entries(out, which == "sprays" ? timed : big.sprays, list_max("sprays", 64));
                write_u16(out, big.spray);
                write_u32(out, big.coins);
                std::vector<Gift> gifts(n, big.gifts[0]);
                // Copies of a filled gift, so the name inside is read as well.
                write_gifts(out, which == "gifts" ? gifts : big.gifts, list_max("gifts", 30));
                write_horror_counts(out, big.horror);
                write_timed_entries(out, which == "bags" ? timed : big.bags, list_max("bags", 64));
            });
            Inventory got;
            EXPECT_EQ(decode_inventory(m, got), n == c.max);
        }
    }
}

TEST(ProtoJoin, InventoryWriterCutsLongLists) {
    Inventory v;
    // Both lists are above their maxima, 1024 and 30, and are sent cut, so the message is still
    // taken.
    v.weapons.assign(1100, 3);
    v.gifts.assign(31, Gift{});
    Inventory got;
    ASSERT_TRUE(decode_inventory(encode_inventory(v), got));
    EXPECT_EQ(got.weapons.size(), 1024u);
    EXPECT_EQ(got.gifts.size(), 30u);
}

TEST(ProtoJoin, ListCountsThatCannotFitAreRefusedWithoutReadingItems) {
    Bytes m = begin_message(Msg::Inventory);
    eng::net::put_varint(m, 1000); // 1000 weapon ids, but two bytes follow
    write_u16(m, 1);
    Inventory got;
    // A thousand ids would need 2000 bytes and two are there. The count is refused for that
    // although it is within the maximum of 1024, and no id is read.
    EXPECT_FALSE(decode_inventory(m, got));
    EXPECT_TRUE(got.weapons.empty());
}

TEST(ProtoLobby, LobbyStateListsOverTheirMaximaAreRefusedWhole) {
    for (size_t rooms : {size_t(512), size_t(513)}) {
        const Bytes m = over_count(Msg::LobbyState, [&](Bytes& out) {
            std::vector<RoomSummary> list(rooms);
            // The number of rooms doubles as the writer's maximum, so 513 go out in full. A user
            // list with one entry follows, which completes the message apart from the count under
            // test.
            write_room_summaries(out, list, rooms);
            write_lobby_users(out, std::vector<LobbyUser>(1), 1024);
        });
        LobbyState got;
        EXPECT_EQ(decode_lobby_state(m, got), rooms == 512) << rooms;
    }
    for (size_t users : {size_t(1024), size_t(1025)}) {
        const Bytes m = over_count(Msg::LobbyState, [&](Bytes& out) {
            // No rooms here, so the user count alone decides.
            write_room_summaries(out, {}, 512);
            write_lobby_users(out, std::vector<LobbyUser>(users), users);
        });
        LobbyState got;
        EXPECT_EQ(decode_lobby_state(m, got), users == 1024) << users;
    }
    LobbyState big;
    // Default records are small, so the cut to 512 and 1024 comes from the list maxima and not
    // from the limit on the message's size.
    big.rooms.resize(600);
    big.users.resize(1100);
    LobbyState got;
    ASSERT_TRUE(decode_lobby_state(encode_lobby_state(big), got));
    EXPECT_EQ(got.rooms.size(), 512u);
    EXPECT_EQ(got.users.size(), 1024u);
}

// 512 rooms with every text at its longest and 516 users come to about
// 100 KB, above what the connection layer carries in one message.
TEST(ProtoLobby, LobbyStateAboveTheMessageLimitIsSplit) {
    LobbyState full;
    for (uint16_t i = 0; i < 512; ++i) {
        // At its longest a room takes 145 bytes and a user 54, so 512 * 145 + 516 * 54 gives
        // 102104 bytes.
        RoomSummary r;
        r.number = i;
        r.name = std::string(room_name_max, 'n');
        r.map = std::string(room_map_max, 'm');
        r.host = std::string(code_name_max, 'h');
        r.clan_names[0] = std::string(clan_name_max, 'a');
        r.clan_names[1] = std::string(clan_name_max, 'b');
        // Room numbers and user ids are unique, so the final comparison notices an entry that is
        // lost, doubled or out of order although the texts are alike.
        full.rooms.push_back(r);
    }
    for (uint32_t i = 0; i < 516; ++i) {
        LobbyUser u;
        u.id = i + 1;
        u.name = std::string(code_name_max, 'u');
        u.clan = std::string(clan_name_max, 'c');
        full.users.push_back(u);
    }
    const Bytes first = encode_lobby_state(full);
    // On its own, encode_lobby_state keeps within the limit by leaving out what does not fit; the
    // remaining entries come from encode_lobby_state_parts.
    EXPECT_LE(first.size(), message_max);
    const std::vector<Bytes> parts = encode_lobby_state_parts(full);
    ASSERT_GT(parts.size(), 1u);
    EXPECT_EQ(parts[0], first);

    // The client's way: LobbyState replaces both lists, the rest add to them.
    LobbyState seen;
    ASSERT_TRUE(decode_lobby_state(parts[0], seen));
    // Confirms that the first part really is incomplete, so the messages after it have something
    // to add.
    EXPECT_LT(seen.rooms.size() + seen.users.size(), 512u + 516u);
    for (size_t i = 1; i < parts.size(); ++i) {
        EXPECT_LE(parts[i].size(), message_max);
        RoomSummary room;
        LobbyUser user;
        // A decoder refuses a message with another id, so trying both finds the type of the part.
        if (decode_room_summary(parts[i], room))
            seen.rooms.push_back(room);
        else if (decode_lobby_user(parts[i], user))
            seen.users.push_back(user);
        else
            ADD_FAILURE() << "part " << i << " is neither RoomSummary nor LobbyUser";
    }
    // Needs the full lists in their original order, so the parts have to be applied in the order
    // in which they were returned.
    EXPECT_EQ(seen, full);

    // A lobby that fits is one message, as before.
    LobbyState small;
    small.rooms.assign(full.rooms.begin(), full.rooms.begin() + 10);
    small.users.assign(full.users.begin(), full.users.begin() + 10);
    const std::vector<Bytes> one = encode_lobby_state_parts(small);
    ASSERT_EQ(one.size(), 1u);
    LobbyState got;
    ASSERT_TRUE(decode_lobby_state(one[0], got));
    EXPECT_EQ(got, small);
}

TEST(ProtoLobby, RoomStateSeatsOverTwentyFourAreRefused) {
    RoomState s;
    // The ordinary encoder cuts the 25 seats to 24, so the message with all of them is then
    // written by hand, with the writer's maximum raised.
    s.seats.assign(25, SeatInfo{});
    RoomState got;
    ASSERT_TRUE(decode_room_state(encode_room_state(s), got));
    EXPECT_EQ(got.seats.size(), 24u);

    const Bytes m = over_count(Msg::RoomState, [&](Bytes& out) {
        write_u16(out, s.room);
        write_room_settings(out, s.settings);
        write_byte(out, s.playing);
        write_seats(out, s.seats, 25);
    });
    EXPECT_FALSE(decode_room_state(m, got));
}

TEST(ProtoLobby, ChatTextLimitsDifferByDirection) {
    Bytes chat = begin_message(Msg::Chat);
    write_byte(chat, 0);
    write_string(chat, "", 16);
    // write_string would cut the text to the maximum it is given; write_blob has no maximum, so
    // all 121 bytes are sent.
    eng::net::write_blob(chat, fill('x', 121));
    Chat c;
    EXPECT_FALSE(decode_chat(chat, c));

    ChatLine line;
    // Longer than a client may send, but exactly the limit for a line from the server.
    line.text = fill('x', 160);
    ChatLine got;
    ASSERT_TRUE(decode_chat_line(encode_chat_line(line), got));
    EXPECT_EQ(got.text.size(), 160u);
}

TEST(ProtoLobby, EquipOnlyForPackItems) {
    struct Case {
        uint8_t kind;
        uint16_t item;
        bool ok;
    } cases[] = {{2, 0xC000, true}, {2, 0xFFFF, true}, {2, 0xBFFF, false}, {2, 0x1234, false}, {1, 0xC001, false}};
    // Two conditions have to hold together: kind 2 and an item of at least 0xC000. 0xBFFF fails
    // just below that bound, and 0xC001 fails because of its kind.
    for (const Case& c : cases) {
        Equip got;
        EXPECT_EQ(decode_equip(encode_equip(Equip{c.kind, c.item}), got), c.ok) << int(c.kind) << " " << c.item;
    }
}

TEST(ProtoSettings, ChannelListCountsOverTheMaximumOrThePayloadAreRefused) {
    ChannelList list;
    list.channels.assign(65, ChannelInfo{});
    ChannelList got;
    ASSERT_TRUE(decode_channel_list(encode_channel_list(list), got));
    EXPECT_EQ(got.channels.size(), 64u);

    Bytes over = begin_message(Msg::ChannelList);
    write_string(over, "s", 64);
    // Raised to 65 so that the writer does not cut. The revision and the flag after it complete
    // the message, which leaves the count as the cause of the refusal.
    write_channel_infos(over, list.channels, 65);
    write_u32(over, 0);
    write_flag(over, false);
    // Filled so that the check for an empty list afterwards shows that it was cleared.
    got.channels.assign(2, ChannelInfo{});
    EXPECT_FALSE(decode_channel_list(over, got));
    EXPECT_TRUE(got.channels.empty());

    Bytes short_of = begin_message(Msg::ChannelList);
    write_string(short_of, "s", 64);
    eng::net::put_varint(short_of, 50); // 50 channels, 5 bytes follow
    write_u32(short_of, 0);
    write_flag(short_of, false);
    // Leaves out the id byte and uses the reader directly, so that its invalid mark can be seen;
    // decode_channel_list reports just success or failure.
    Reader in(Span(short_of).subspan(1));
    read_channel_list(got, in);
    EXPECT_TRUE(in.invalid);
    EXPECT_TRUE(got.channels.empty());
}

TEST(ProtoSettings, ChannelWithANanKdOrAnUnknownOpIsRefused) {
    ChannelEdit edit{0, filled_channel('a', 'b', 2), 3};
    // The bad float is inside the nested channel and still makes the whole edit fail.
    edit.channel.min_kd = std::numeric_limits<float>::quiet_NaN();
    ChannelEdit got;
    EXPECT_FALSE(decode_channel_edit(encode_channel_edit(edit), got));

    for (uint8_t op : {0, 1, 2, 3, 255}) {
        ChannelEdit e{op, filled_channel('a', 'b', 0), 3};
        EXPECT_EQ(decode_channel_edit(encode_channel_edit(e), got), op <= 2) << int(op);
    }
    // An unknown op gives an empty string and not a null pointer, so a caller can use the result
    // as text without a check.
    EXPECT_STREQ(channel_edit_log_name(1), "channel.delete");
    EXPECT_STREQ(channel_edit_log_name(3), "");
}

TEST(ProtoSettings, MapListsReadTheirMaximumAndLeaveTheRestOver) {
    // Unlike most lists here, the maps are not cut by the writer: all 65 go out. The reader stops
    // after 64, and what it leaves behind makes the decode fail.
    ChannelEdit edit{0, filled_channel('a', 'b', 65), 3};
    ChannelEdit got;
    EXPECT_FALSE(decode_channel_edit(encode_channel_edit(edit), got));
    edit.channel.maps.pop_back();
    ASSERT_TRUE(decode_channel_edit(encode_channel_edit(edit), got));
    EXPECT_EQ(got.channel.maps.size(), 64u);

    GamesConfig g = filled_games(257);
    GamesConfig back;
    EXPECT_FALSE(decode_games_edit(encode_games_edit(g), back));
    const Bytes long_list = encode_games_edit(g);
    // Looks at the reader itself: it has taken 256 names and marks nothing as wrong, but one name
    // is still unread. The refusal by decode_games_edit comes from these leftover bytes, a
    // different path from the lists whose count is refused outright.
    Reader in(Span(long_list).subspan(1));
    read_games_config(back, in);
    EXPECT_FALSE(in.bad);
    EXPECT_FALSE(in.invalid);
    EXPECT_EQ(back.maps_off.size(), 256u);
    EXPECT_LT(in.pos, in.size);

    g.maps_off.pop_back();
    ASSERT_TRUE(decode_games_edit(encode_games_edit(g), back));
    EXPECT_EQ(back.maps_off, g.maps_off);

    // A huge count reads at most the maximum and then runs out of bytes.
    Bytes huge = begin_message(Msg::GamesEdit);
    write_u16(huge, 0);
    // The number of passes must follow the maximum and not this count, and it must not be used to
    // reserve memory.
    eng::net::put_varint(huge, uint64_t(1) << 60);
    EXPECT_FALSE(decode_games_edit(huge, back));
}

TEST(ProtoSettings, WhoMayEditChannelsAndTheGamesSetting) {
    struct Case {
        uint8_t global, server;
        bool channels, games;
    } cases[] = {{0, 0, false, false}, {1, 1, false, false}, {0, 2, false, true}, {1, 2, false, true},
                 {0, 3, true, true},   {0, 4, true, true},   {2, 0, true, true},  {3, 0, true, true}};
    // By the table, a global role of 2 or more or a server role of 3 or more may edit both. Server
    // role 2 may edit the games setting but not the channels, and global role 1 adds nothing.
    for (const Case& c : cases) {
        EXPECT_EQ(may_edit_channels(c.global, c.server), c.channels) << int(c.global) << " " << int(c.server);
        EXPECT_EQ(may_edit_games(c.global, c.server), c.games) << int(c.global) << " " << int(c.server);
    }
}

TEST(ProtoSettings, MotdOfExactlyItsMaximumIsRead) {
    std::string text;
    ASSERT_TRUE(decode_motd_edit(encode_motd_edit(fill('m', 512)), text));
    EXPECT_EQ(text.size(), 512u);
    Bytes over = begin_message(Msg::MotdEdit);
    // Written without a maximum, since encode_motd_edit may not send more than 512 bytes; one byte
    // above that is refused.
    eng::net::write_blob(over, fill('m', 513));
    EXPECT_FALSE(decode_motd_edit(over, text));
}

// [SECTION] Joining rules

TEST(ProtoJoin, HelloIsExactlyThirteenBodyBytes) {
    Bytes m = encode_hello(Hello{});
    ASSERT_EQ(m.size(), 14u);
    Hello got;
    EXPECT_TRUE(decode_hello(m, got));
    EXPECT_EQ(got, Hello{});
    // Leaves 13 bytes in the message, one too few. The two added afterwards make 15, one too many,
    // so both sides of the exact length are tried.
    m.pop_back();
    EXPECT_FALSE(decode_hello(m, got));
    m.push_back(0);
    m.push_back(0);
    EXPECT_FALSE(decode_hello(m, got));
}

TEST(ProtoJoin, VersionRefusals) {
    // The accepted version is 24. A lower one blames the game and a higher one the server, and an
    // empty string means that there is no refusal.
    EXPECT_STREQ(version_refusal(23), "Your game is older than this server's: update the game.");
    EXPECT_STREQ(version_refusal(0), "Your game is older than this server's: update the game.");
    EXPECT_STREQ(version_refusal(25), "This server is out of date: it cannot be joined until its owner updates it.");
    EXPECT_STREQ(version_refusal(24), "");
}

TEST(ProtoJoin, RefreshIsExactlyFourBodyBytes) {
    uint32_t revision = 0;
    Bytes m = encode_refresh(9);
    // The extra byte refuses the message although the four bytes of the revision are complete. A
    // revision of 0 is an ordinary value and is taken.
    m.push_back(0);
    EXPECT_FALSE(decode_refresh(m, revision));
    EXPECT_TRUE(decode_refresh(encode_refresh(0), revision));
    EXPECT_EQ(revision, 0u);
}

TEST(ProtoJoin, ServerInfoMaxRank) {
    // Ranks from 74 upwards become 255 and negative ones 0, so the result fits one byte; 73 is the
    // highest that passes unchanged.
    EXPECT_EQ(server_info_max_rank(74), 255);
    EXPECT_EQ(server_info_max_rank(300), 255);
    EXPECT_EQ(server_info_max_rank(73), 73);
    EXPECT_EQ(server_info_max_rank(0), 0);
    EXPECT_EQ(server_info_max_rank(-4), 0);
}

TEST(ProtoJoin, ProfileRoleFromServerAndGlobalRoles) {
    struct Case {
        uint8_t server, global, role;
    } cases[] = {{0, 0, 0}, {3, 0, 3}, {4, 0, 4}, {0, 1, 1}, {1, 1, 1}, {2, 1, 2}, {4, 1, 4},
                 {0, 2, 3}, {3, 2, 3}, {4, 2, 4}, {0, 3, 3}, {4, 3, 4}, {2, 7, 2}};
    // The result is the higher of the server role and what the global role stands for: 1 counts as
    // 1, while 2 and 3 count as 3. So server 2 with global 1 stays 2, and server 4 stays 4
    // throughout. An unknown global role such as 7 adds nothing.
    for (const Case& c : cases)
        EXPECT_EQ(profile_role(c.server, c.global), c.role) << int(c.server) << " " << int(c.global);
}

TEST(ProtoJoin, PeerStatesDecideWhichMessagesAreTaken) {
    const uint8_t hello = uint8_t(Msg::Hello), join = uint8_t(Msg::Join), ready = uint8_t(Msg::Ready),
                  content = uint8_t(Msg::ContentRequest), refresh = uint8_t(Msg::Refresh),
                  chat = uint8_t(Msg::Chat), games = uint8_t(Msg::GamesEdit), input = uint8_t(Msg::Input);
    // Hello is taken in all five states listed. Beyond that, the hello state takes Join, ticket
    // takes neither Join nor Ready, and admitted takes Ready and ContentRequest. Joined takes the
    // game's messages but none of the earlier joining steps again.
    struct Case {
        PeerState state;
        uint8_t id;
        bool taken;
    } cases[] = {
        {PeerState::connected, hello, true}, {PeerState::connected, join, false},
        {PeerState::connected, chat, false}, {PeerState::hello, hello, true},
        {PeerState::hello, join, true},      {PeerState::hello, ready, false},
        {PeerState::ticket, hello, true},    {PeerState::ticket, join, false},
        {PeerState::ticket, ready, false},   {PeerState::admitted, ready, true},
        {PeerState::admitted, content, true}, {PeerState::admitted, join, false},
        {PeerState::admitted, refresh, false}, {PeerState::joined, refresh, true},
        {PeerState::joined, chat, true},     {PeerState::joined, games, true},
        {PeerState::joined, input, true},    {PeerState::joined, join, false},
        {PeerState::joined, ready, false},   {PeerState::joined, content, false},
        {PeerState::joined, hello, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(peer_state_takes(c.state, c.id), c.taken) << int(c.state) << " " << int(c.id);
    // Pins the numbers behind the names, so a state inserted before these two is noticed here.
    EXPECT_EQ(int(PeerState::admitted), 4);
    EXPECT_EQ(int(PeerState::joined), 5);
}

} // namespace
} // namespace tln::proto
