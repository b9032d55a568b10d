// Bodies of the server settings messages (after the id byte):
//
//   ChannelInfo               68 ChannelList              170 ChannelEdit
//   id          byte          server_name str<=64         op       byte (0..2)
//   name        str<=48       channels    list<=64        channel  ChannelInfo
//   kind        byte          revision    u32             revision u32
//   limit_text  str<=32       may_edit    bool
//   players     i16                                       171 MotdEdit
//   capacity    i16           games setting body          text     str<=512
//   may_enter   bool          modes_off   u16
//   min_rank    byte          maps_off    list of str<=32 172 GamesEdit
//   max_rank    byte                      (min(n, 256) read)   games setting body
//   min_kd      f32 (finite)
//   modes       u16                                       124 GamesState
//   hidden      bool                                      games setting body
//   order       byte                                      may_edit bool
//   maps        list of str<=32 (min(n, 64) read)
#include "game/proto/server_settings.h"

#include <algorithm>

#include "game/proto/tagged_decode.h"

namespace tln::proto {

using detail::decode_with;

namespace {

// The whole list, each name cut to `max_len`.
void write_names(Bytes& out, std::span<const std::string> names, size_t max_len) {
    write_list(out, names, names.size(),
               [max_len](Bytes& o, const std::string& name) { write_string(o, name, max_len); });
}

// A list of names read as min(count, max): a longer list leaves bytes over
// rather than setting the invalid flag.
void read_names(std::vector<std::string>& out, size_t max, size_t max_len, Reader& in) {
    const uint64_t count = in.varint();
    out.clear();
    out.resize(size_t(std::min<uint64_t>(count, max)));
    for (std::string& name : out) in.read_string(name, max_len);
}

} // namespace

// [SECTION] Channels

bool may_edit_channels(uint8_t global_role, uint8_t server_role) { return global_role >= 2 || server_role >= 3; }

bool may_edit_games(uint8_t global_role, uint8_t server_role) { return global_role >= 2 || server_role >= 2; }

void write_channel_info(Bytes& out, const ChannelInfo& c) {
    write_byte(out, c.id);
    write_string(out, c.name, channel_info_name_max);
    write_byte(out, c.kind);
    write_string(out, c.limit_text, channel_limit_text_max);
    write_i16(out, c.players);
    write_i16(out, c.capacity);
    write_flag(out, c.may_enter);
    write_byte(out, c.min_rank);
    write_byte(out, c.max_rank);
    write_float(out, c.min_kd);
    write_u16(out, c.modes);
    write_flag(out, c.hidden);
    write_byte(out, c.order);
    write_names(out, c.maps, map_name_max);
}

void read_channel_info(ChannelInfo& c, Reader& in) {
    c.id = in.byte();
    in.read_string(c.name, channel_info_name_max);
    c.kind = in.byte();
    in.read_string(c.limit_text, channel_limit_text_max);
    c.players = in.read_i16();
    c.capacity = in.read_i16();
    c.may_enter = in.read_flag();
    c.min_rank = in.byte();
    c.max_rank = in.byte();
    c.min_kd = in.read_float();
    c.modes = in.u16();
    c.hidden = in.read_flag();
    c.order = in.byte();
    read_names(c.maps, channel_maps_max, map_name_max, in);
}

void write_channel_infos(Bytes& out, std::span<const ChannelInfo> channels, size_t max) {
    write_list(out, channels, max, write_channel_info);
}

void write_channel_list(Bytes& out, const ChannelList& l) {
    write_string(out, l.server_name, channel_list_server_name_max);
    write_channel_infos(out, l.channels, channel_list_max);
    write_u32(out, l.revision);
    write_flag(out, l.may_edit);
}

void read_channel_list(ChannelList& l, Reader& in) {
    in.read_string(l.server_name, channel_list_server_name_max);
    in.read_list(l.channels, channel_list_max, 1, [](Reader& r, ChannelInfo& c) { read_channel_info(c, r); });
    l.revision = in.u32();
    l.may_edit = in.read_flag();
}

Bytes encode_channel_list(const ChannelList& l) {
    Bytes out = begin_message(Msg::ChannelList);
    write_channel_list(out, l);
    return out;
}

bool decode_channel_list(std::span<const uint8_t> message, ChannelList& out) {
    return decode_with(message, Msg::ChannelList, [&](Reader& in) { read_channel_list(out, in); });
}

const char* channel_edit_log_name(uint8_t op) {
    switch (op) {
    case 0: return "channel.save";
    case 1: return "channel.delete";
    case 2: return "channel.move";
    default: return "";
    }
}

void write_channel_edit(Bytes& out, const ChannelEdit& e) {
    write_byte(out, e.op);
    write_channel_info(out, e.channel);
    write_u32(out, e.revision);
}

Bytes encode_channel_edit(const ChannelEdit& e) {
    Bytes out = begin_message(Msg::ChannelEdit);
    write_channel_edit(out, e);
    return out;
}

bool decode_channel_edit(std::span<const uint8_t> message, ChannelEdit& out) {
    const bool read = decode_with(message, Msg::ChannelEdit, [&](Reader& in) {
        out.op = in.byte();
        read_channel_info(out.channel, in);
        out.revision = in.u32();
    });
    return read && out.op <= uint8_t(ChannelEditOp::move);
}

Bytes encode_motd_edit(std::string_view text) {
    Bytes out = begin_message(Msg::MotdEdit);
    write_string(out, text, motd_edit_max);
    return out;
}

bool decode_motd_edit(std::span<const uint8_t> message, std::string& text) {
    return decode_with(message, Msg::MotdEdit, [&](Reader& in) { in.read_string(text, motd_edit_max); });
}

// [SECTION] Games setting

void write_games_config(Bytes& out, const GamesConfig& g) {
    write_u16(out, g.modes_off);
    write_names(out, g.maps_off, map_name_max);
}

void read_games_config(GamesConfig& g, Reader& in) {
    g.modes_off = in.u16();
    read_names(g.maps_off, games_maps_max, map_name_max, in);
}

Bytes encode_games_edit(const GamesConfig& g) {
    Bytes out = begin_message(Msg::GamesEdit);
    write_games_config(out, g);
    return out;
}

bool decode_games_edit(std::span<const uint8_t> message, GamesConfig& out) {
    return decode_with(message, Msg::GamesEdit, [&](Reader& in) { read_games_config(out, in); });
}

Bytes encode_games_state(const GamesConfig& g, bool may_edit) {
    Bytes out = begin_message(Msg::GamesState);
    write_games_config(out, g);
    write_flag(out, may_edit);
    return out;
}

void read_games_state(GamesState& s, Reader& in) {
    read_games_config(s.config, in);
    s.may_edit = in.read_flag();
}

bool decode_games_state(std::span<const uint8_t> message, GamesState& out) {
    return decode_with(message, Msg::GamesState, [&](Reader& in) { read_games_state(out, in); });
}

} // namespace tln::proto
