// Bodies of the joining messages (after the id byte; no tags, little-endian):
//
//   1 Hello (13 bytes)      120 ServerInfo            66 Profile
//   version   u32           id          u64           account     u64
//   platform  byte          name        str<=64       name        str<=16
//   value_1   u32           motd        str<=512      xp..matches 8 x u32
//   value_2   u32           tier        byte          force       byte
//                           this_pc     flag          loadout     6 x u16
//   166 Join                min_rank    byte          sp_charge   byte
//   ticket    str<=4096     max_rank    byte          clan        str<=24
//   password  str<=32       min_kd      f32 (finite)  mark        clan mark
//                           manifest    str<=64       role        byte
//   167 Ready               pack_bytes  u32           name_colour byte
//   digest    str<=64       reserved    u32           clan_colour byte
//                           players     u16           fake_rank   byte
//   168 Refresh (4 bytes)   slots       u16           forfeits..  6 x u32
//   revision  u32                                     shots       u64
//                           64 Welcome                hits        u64
//   65 Refused              id          i32           server_role byte
//   reason    str<=200      server_name str<=64       global_role byte
//                           motd        str<=512      revision    u32
//   67 Notice
//   kind      byte
//   text      str<=300
//
//   90 Inventory
//   weapons       u16 list<=1024    TimedEntry: id u16, seconds_left u32, value u16
//   forces        u16 list<=64      WeaponTerm: id u16, seconds_left u32, condition byte
//   items         TimedEntry<=2048  Gift: id u32, kind byte, item u16, days u16,
//   equipped      u16 list<=256           from str<=16
//   weapon_terms  WeaponTerm<=1024
//   force_terms   TimedEntry<=64
//   sprays        TimedEntry<=64
//   spray         u16
//   coins         u32
//   gifts         Gift<=30
//   horror        7 x u16
//   bags          TimedEntry<=64
#include "game/proto/join.h"

#include <algorithm>

#include "game/proto/tagged_decode.h"
#include "game/rules/ranks.h"

namespace tln::proto {

using detail::decode_exact;
using detail::decode_with;

// [SECTION] Peer states

bool peer_state_takes(PeerState state, uint8_t id) {
    // Tested before the state, so Hello is taken in every state, even again from a joined peer. It
    // is also the one id a connected or ticket peer can get through, since both of those cases end
    // in false.
    if (id == uint8_t(Msg::Hello)) return true;
    switch (state) {
    case PeerState::hello: return id == uint8_t(Msg::Join);
    case PeerState::admitted: return id == uint8_t(Msg::Ready) || id == uint8_t(Msg::ContentRequest);
    case PeerState::joined:
        // Joined works by exclusion: any id but these three passes, even a number that names no
        // message. Refresh (168) passes, Join (166) does not. A true answer here therefore does
        // not mean the id is known; the code that dispatches the message still has to sort that
        // out.
        return id != uint8_t(Msg::Join) && id != uint8_t(Msg::Ready) && id != uint8_t(Msg::ContentRequest);
    case PeerState::connected:
    case PeerState::ticket: break;
    }
    // Also reached by a state value that has no enumerator, such as 3, so such a peer gets nothing
    // past Hello. The switch has no default, which lets a compiler that checks enum switches point
    // at a newly added state.
    return false;
}

// [SECTION] Hello

void write_hello(Bytes& out, const Hello& h) {
    // The body carries no tags, so position alone tells the fields apart and decode_hello has to
    // read them in this same order. The sizes 4 + 1 + 4 + 4 make the 13 of hello_body_size; a new
    // field has to change that constant too.
    write_u32(out, h.version);
    write_byte(out, h.platform);
    write_u32(out, h.client_value_1);
    write_u32(out, h.client_value_2);
}

Bytes encode_hello(const Hello& h) {
    Bytes out = begin_message(Msg::Hello);
    write_hello(out, h);
    return out;
}

bool decode_hello(std::span<const uint8_t> message, Hello& out) {
    // The length given to decode_exact counts the id byte, hence 1 + 13 = 14 for the whole
    // message. The lambda fills out in place, so its fields mean something only after a true
    // answer.
    return decode_exact(message, Msg::Hello, 1 + hello_body_size, [&](Reader& in) {
        out.version = in.u32();
        out.platform = in.byte();
        out.client_value_1 = in.u32();
        out.client_value_2 = in.u32();
    });
}

const char* version_refusal(uint32_t version) {
    // Against protocol version 24, a Hello with 23 gets the first text and one with 25 the second;
    // an equal version falls through both tests. The results are string literals, so the caller
    // neither frees them nor has to copy them to keep them.
    if (version < protocol_version) return "Your game is older than this server's: update the game.";
    if (version > protocol_version) return "This server is out of date: it cannot be joined until its owner updates it.";
    return "";
}

// [SECTION] ServerInfo

void write_server_info(Bytes& out, const ServerInfo& s) {
    // read_server_info mirrors this order field by field. Swapping two neighbours of one type on
    // one side only, such as min_rank and max_rank, would still decode without an error and just
    // exchange the values.
    write_u64(out, s.id);
    write_string(out, s.name, server_name_max);
    write_string(out, s.motd, motd_max);
    write_byte(out, s.tier);
    write_flag(out, s.this_pc);
    write_byte(out, s.min_rank);
    write_byte(out, s.max_rank);
    write_float(out, s.min_kd);
    write_string(out, s.manifest, manifest_digest_max);
    write_u32(out, s.pack_bytes);
    write_u32(out, s.reserved);
    write_u16(out, s.players);
    write_u16(out, s.slots);
}

void read_server_info(ServerInfo& s, Reader& in) {
    // Returns no status: a short or malformed body shows in the reader's flags, which
    // decode_server_info checks through decode_with once the reading is done. Code that calls this
    // directly has to look at those flags itself.
    s.id = in.u64();
    in.read_string(s.name, server_name_max);
    in.read_string(s.motd, motd_max);
    s.tier = in.byte();
    s.this_pc = in.read_flag();
    s.min_rank = in.byte();
    s.max_rank = in.byte();
    s.min_kd = in.read_float();
    in.read_string(s.manifest, manifest_digest_max);
    s.pack_bytes = in.u32();
    s.reserved = in.u32();
    s.players = in.u16();
    s.slots = in.u16();
}

Bytes encode_server_info(const ServerInfo& s) {
    Bytes out = begin_message(Msg::ServerInfo);
    write_server_info(out, s);
    return out;
}

bool decode_server_info(std::span<const uint8_t> message, ServerInfo& out) {
    // Whether bytes are left over can be known only after the lambda has run, so a message refused
    // for trailing bytes has already overwritten out. Read out only when this answers true.
    return decode_with(message, Msg::ServerInfo, [&](Reader& in) { read_server_info(out, in); });
}

uint8_t server_info_max_rank(int highest_rank_setting) {
    // Has to come before the clamp. A setting equal to the top rank would otherwise go out as its
    // own number and read as a limit, while 255 says there is none.
    if (highest_rank_setting >= top_rank) return 255;
    // Clamping before the cast keeps a negative setting from turning into no limit: -1 cast
    // straight to a byte would be 255, but clamped it becomes 0.
    return uint8_t(std::clamp(highest_rank_setting, 0, 255));
}

// [SECTION] Join, Ready, Refresh

void write_join(Bytes& out, const Join& j) {
    // The ticket goes first and may take up to 4096 bytes, the password up to 32. Both are written
    // even when there is nothing to put in them, because the reader expects two strings by
    // position.
    write_string(out, j.ticket, ticket_max);
    write_string(out, j.password, server_password_max);
}

Bytes encode_join(const Join& j) {
    Bytes out = begin_message(Msg::Join);
    write_join(out, j);
    return out;
}

bool decode_join(std::span<const uint8_t> message, Join& out) {
    return decode_with(message, Msg::Join, [&](Reader& in) {
        in.read_string(out.ticket, ticket_max);
        in.read_string(out.password, server_password_max);
    });
}

Bytes encode_ready(std::string_view digest) {
    Bytes out = begin_message(Msg::Ready);
    // Uses the same cap as ServerInfo's manifest, so a digest that fits in the one message fits in
    // the other. Raise it for both or not at all.
    write_string(out, digest, manifest_digest_max);
    return out;
}

bool decode_ready(std::span<const uint8_t> message, std::string& digest) {
    return decode_with(message, Msg::Ready, [&](Reader& in) { in.read_string(digest, manifest_digest_max); });
}

Bytes encode_refresh(uint32_t revision) {
    Bytes out = begin_message(Msg::Refresh);
    write_u32(out, revision);
    return out;
}

bool decode_refresh(std::span<const uint8_t> message, uint32_t& revision) {
    // 5 is the id byte plus the four bytes of the revision.
    return decode_exact(message, Msg::Refresh, 5, [&](Reader& in) { revision = in.u32(); });
}

// [SECTION] Welcome, Refused, Notice

void write_welcome(Bytes& out, const Welcome& w) {
    // The id is signed here and is read back with read_i32, unlike the unsigned ids in most of the
    // other bodies.
    write_i32(out, w.id);
    write_string(out, w.server_name, server_name_max);
    write_string(out, w.motd, motd_max);
}

Bytes encode_welcome(const Welcome& w) {
    Bytes out = begin_message(Msg::Welcome);
    write_welcome(out, w);
    return out;
}

bool decode_welcome(std::span<const uint8_t> message, Welcome& out) {
    return decode_with(message, Msg::Welcome, [&](Reader& in) {
        out.id = in.read_i32();
        in.read_string(out.server_name, server_name_max);
        in.read_string(out.motd, motd_max);
    });
}

Bytes encode_refused(std::string_view reason) {
    Bytes out = begin_message(Msg::Refused);
    // Longer texts run into refusal_max, 200 bytes; both texts of version_refusal are well below
    // it.
    write_string(out, reason, refusal_max);
    return out;
}

bool decode_refused(std::span<const uint8_t> message, std::string& reason) {
    return decode_with(message, Msg::Refused, [&](Reader& in) { in.read_string(reason, refusal_max); });
}

Bytes encode_notice(const Notice& n) {
    Bytes out = begin_message(Msg::Notice);
    write_byte(out, n.kind);
    write_string(out, n.text, notice_text_max);
    return out;
}

bool decode_notice(std::span<const uint8_t> message, Notice& out) {
    return decode_with(message, Msg::Notice, [&](Reader& in) {
        // The kind is kept as a raw byte and is not compared with NoticeKind, so a value above 3
        // reaches the caller, who needs an answer for it.
        out.kind = in.byte();
        in.read_string(out.text, notice_text_max);
    });
}

// [SECTION] Profile

uint8_t profile_role(uint8_t server_role, uint8_t global_role) {
    // The global role only ever raises the server role. Global 1 lifts 0 to 1 and leaves 2 alone;
    // global 2 or 3 lifts 0..3 to 3 and leaves 4 and above alone. Global 0, or a value past 3,
    // gives the server role unchanged.
    switch (global_role) {
    case 1: return server_role < 2 ? 1 : server_role;
    case 2:
    case 3: return server_role < 4 ? 3 : server_role;
    default: return server_role;
    }
}

void write_profile(Bytes& out, const Profile& p) {
    write_u64(out, p.account);
    write_string(out, p.name, code_name_max);
    // The order within the braces is the wire order and has to match the pointer list in
    // read_profile. The list needs a single element type, which is why the 64-bit shots and hits
    // are written on their own further down.
    for (uint32_t v : {p.xp, p.sp, p.kills, p.deaths, p.wins, p.losses, p.headshots, p.matches}) write_u32(out, v);
    write_byte(out, p.force);
    write_loadout(out, p.loadout);
    write_byte(out, p.sp_charge);
    write_string(out, p.clan, clan_name_max);
    write_clan_mark(out, p.mark);
    // Written as it stands, not worked out here: whoever fills the Profile sets role with
    // profile_role. The two roles it comes from travel separately, just before the revision.
    write_byte(out, p.role);
    write_byte(out, p.name_colour);
    write_byte(out, p.clan_colour);
    write_byte(out, p.fake_rank);
    for (uint32_t v : {p.forfeits, p.team_kills, p.missions, p.attended, p.rounds, p.survived}) write_u32(out, v);
    write_u64(out, p.shots);
    write_u64(out, p.hits);
    write_byte(out, p.server_role);
    write_byte(out, p.global_role);
    write_u32(out, p.revision);
}

void read_profile(Profile& p, Reader& in) {
    p.account = in.u64();
    in.read_string(p.name, code_name_max);
    // Loops over pointers because the elements of a braced list are constant copies; looping over
    // the fields themselves would leave the profile unchanged.
    for (uint32_t* v : {&p.xp, &p.sp, &p.kills, &p.deaths, &p.wins, &p.losses, &p.headshots, &p.matches})
        *v = in.u32();
    p.force = in.byte();
    in.read_loadout(p.loadout);
    p.sp_charge = in.byte();
    in.read_string(p.clan, clan_name_max);
    read_clan_mark(p.mark, in);
    p.role = in.byte();
    p.name_colour = in.byte();
    p.clan_colour = in.byte();
    p.fake_rank = in.byte();
    // Same order as the second list in write_profile. A mismatch would not fail the decoding,
    // since each of the six is four bytes wide; the counts would just land in the wrong fields.
    for (uint32_t* v : {&p.forfeits, &p.team_kills, &p.missions, &p.attended, &p.rounds, &p.survived})
        *v = in.u32();
    p.shots = in.u64();
    p.hits = in.u64();
    p.server_role = in.byte();
    p.global_role = in.byte();
    p.revision = in.u32();
}

Bytes encode_profile(const Profile& p) {
    Bytes out = begin_message(Msg::Profile);
    write_profile(out, p);
    return out;
}

bool decode_profile(std::span<const uint8_t> message, Profile& out) {
    return decode_with(message, Msg::Profile, [&](Reader& in) { read_profile(out, in); });
}

// [SECTION] Inventory

void write_timed_entries(Bytes& out, std::span<const TimedEntry> entries, size_t max) {
    // Each entry takes 2 + 4 + 2 = 8 bytes. The cap is passed in because items, force terms,
    // sprays and bags share this layout but have different limits, 2048 for items and 64 for the
    // others.
    write_list(out, entries, max, [](Bytes& o, const TimedEntry& e) {
        write_u16(o, e.id);
        write_u32(o, e.seconds_left);
        write_u16(o, e.value);
    });
}

void write_weapon_terms(Bytes& out, std::span<const WeaponTerm> terms, size_t max) {
    // Seven bytes an entry: unlike TimedEntry, it ends in a single condition byte. The two layouts
    // start alike, so reading one list with the other's reader would drift by a byte per entry.
    write_list(out, terms, max, [](Bytes& o, const WeaponTerm& t) {
        write_u16(o, t.id);
        write_u32(o, t.seconds_left);
        write_byte(o, t.condition);
    });
}

void write_gifts(Bytes& out, std::span<const Gift> gifts, size_t max) {
    // Nine fixed bytes and then the sender's name, so gifts differ in size and can be found only
    // by reading the list from its start.
    write_list(out, gifts, max, [](Bytes& o, const Gift& g) {
        write_u32(o, g.id);
        write_byte(o, g.kind);
        write_u16(o, g.item);
        write_u16(o, g.days);
        write_string(o, g.from, code_name_max);
    });
}

void write_horror_counts(Bytes& out, const uint16_t (&counts)[7]) {
    // No count goes on the wire; both sides rely on there being seven, 14 bytes in all. Taking the
    // array by reference to exactly seven elements makes any other length a compile error.
    for (uint16_t c : counts) write_u16(out, c);
}

void write_inventory(Bytes& out, const Inventory& v) {
    // With the lists at their caps and 16-byte gift names, the body comes to 28546 bytes before
    // list counts and name lengths. That is under the 65536-byte message limit, so there is no
    // measuring and splitting as for LobbyState. Raising a cap means doing this sum again.
    write_u16_list(out, v.weapons, inventory_weapons_max);
    write_u16_list(out, v.forces, inventory_forces_max);
    write_timed_entries(out, v.items, inventory_items_max);
    write_u16_list(out, v.equipped, inventory_equipped_max);
    write_weapon_terms(out, v.weapon_terms, inventory_weapon_terms_max);
    write_timed_entries(out, v.force_terms, inventory_force_terms_max);
    write_timed_entries(out, v.sprays, inventory_sprays_max);
    write_u16(out, v.spray);
    write_u32(out, v.coins);
    write_gifts(out, v.gifts, inventory_gifts_max);
    write_horror_counts(out, v.horror);
    write_timed_entries(out, v.bags, inventory_bags_max);
}

void read_timed_entries(std::vector<TimedEntry>& out, size_t max, Reader& in) {
    in.read_list(out, max, 1, [](Reader& r, TimedEntry& e) {
        e.id = r.u16();
        e.seconds_left = r.u32();
        e.value = r.u16();
    });
}

void read_weapon_terms(std::vector<WeaponTerm>& out, size_t max, Reader& in) {
    in.read_list(out, max, 1, [](Reader& r, WeaponTerm& t) {
        t.id = r.u16();
        t.seconds_left = r.u32();
        t.condition = r.byte();
    });
}

void read_gifts(std::vector<Gift>& out, size_t max, Reader& in) {
    // The name is read with code_name_max, the cap write_gifts uses; the two have to change
    // together.
    in.read_list(out, max, 1, [](Reader& r, Gift& g) {
        g.id = r.u32();
        g.kind = r.byte();
        g.item = r.u16();
        g.days = r.u16();
        r.read_string(g.from, code_name_max);
    });
}

void read_horror_counts(uint16_t (&counts)[7], Reader& in) {
    for (uint16_t& c : counts) c = in.u16();
}

void read_inventory(Inventory& v, Reader& in) {
    // Follows write_inventory step for step. After a list goes wrong the later reads have no
    // meaning, so the result counts only once decode_inventory has answered true.
    in.read_u16_list(v.weapons, inventory_weapons_max);
    in.read_u16_list(v.forces, inventory_forces_max);
    read_timed_entries(v.items, inventory_items_max, in);
    in.read_u16_list(v.equipped, inventory_equipped_max);
    read_weapon_terms(v.weapon_terms, inventory_weapon_terms_max, in);
    read_timed_entries(v.force_terms, inventory_force_terms_max, in);
    read_timed_entries(v.sprays, inventory_sprays_max, in);
    v.spray = in.u16();
    v.coins = in.u32();
    read_gifts(v.gifts, inventory_gifts_max, in);
    read_horror_counts(v.horror, in);
    read_timed_entries(v.bags, inventory_bags_max, in);
}

Bytes encode_inventory(const Inventory& v) {
    Bytes out = begin_message(Msg::Inventory);
    write_inventory(out, v);
    return out;
}

bool decode_inventory(std::span<const uint8_t> message, Inventory& out) {
    return decode_with(message, Msg::Inventory, [&](Reader& in) { read_inventory(out, in); });
}

} // namespace tln::proto
