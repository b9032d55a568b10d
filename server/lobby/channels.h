// The texts of the channels and games files, as free functions so that the
// tests and the fuzzer reach them without files. The server's own loading
// and saving (Server::load_channels and the rest) lives in lobby/channels.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/channels.h"

namespace tlns {

// A kind as an owner may spell it ("Clan War", "clan_war", "CLANWAR"...);
// anything unknown is a free channel.
uint8_t channel_kind_from_text(std::string_view text);

// The channels a file's text holds, checked against the server's slots;
// records that fail are logged with the path and left out. Fills the
// revision (at least 1) and, when the text does not parse, the parse error
// (the list is then empty).
std::vector<tln::ChannelConfig> read_channels_text(std::string_view text, const std::string& path,
                                                   uint32_t slots, uint32_t* revision,
                                                   std::string* parse_error);
std::string channels_file_text(const std::vector<tln::ChannelConfig>& channels, uint32_t revision);

// False, with the setting empty, when the text does not parse.
bool read_games_text(std::string_view text, tln::GamesConfig& games, std::string* parse_error);
std::string games_file_text(const tln::GamesConfig& games);

} // namespace tlns
