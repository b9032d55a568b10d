// The server's channels and games setting: read from and written to the two
// configuration files its owner edits, and looked up by number.
//
// Server thread only (and the starting thread before the server runs).
#include <algorithm>
#include <bit>
#include <filesystem>

#include "eng/files.h"
#include "eng/ini.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/rules/modes.h"
#include "server/lobby/channels.h"
#include "server/server.h"

namespace tlns {
namespace {

// Checked in read_channels_text: once this many channels are kept, further records in the file are
// skipped without a log line.
constexpr size_t channels_max = 64;

constexpr const char* channels_header =
    "# This server's channels (see the server operator's notes). The Owner edits them in the game "
    "(F9, Channels).\n"
    "# kind: Free, Training, Officers, Sharpshooter, Clan War, Scrim, Event, Staff. Ranks are "
    "inclusive, 0 (Private) to 74.\n";

constexpr const char* games_header =
    "# What this server plays: its Game Masters switch game types and maps off in the game (F9, "
    "Games).\n"
    "# modes_off: TB, TDM, SB, SNP, CTC, CPT, HOR, TRN, TS, OCC, HR2, PIR (or the full names). "
    "maps_off: level ids.\n";

// Drops every character of text that occurs in dropped, so "clan_war" without " &_" becomes
// "clanwar".
std::string without(std::string_view text, std::string_view dropped)
{
    std::string out;
    for (char c : text)
        if (dropped.find(c) == std::string_view::npos) out.push_back(c);
    return out;
}

// Out-of-range numbers are pulled to the nearest bound instead of being refused: an id of 300
// becomes 255, a capacity of 0 becomes 1.
uint64_t clamped(std::string_view text, uint64_t low, uint64_t high)
{
    return std::clamp<uint64_t>(read_unsigned(text), low, high);
}

// The mode bits named in a comma-separated list; names are matched with their
// case, as the owner's notes spell them.
uint16_t mode_bits(const eng::ini::Section& section, std::string_view key)
{
    // Bit m stands for mode index m, so the mode at index 3 sets 8. Sixteen bits hold indexes 0 to
    // 15. A piece that matches no code or full name adds nothing and is not reported.
    uint16_t bits = 0;
    for (std::string_view piece : eng::split(section.get(key), ',', false)) {
        piece = eng::trim(piece);
        for (int m = 0; m < tln::mode_count; ++m) {
            const tln::ModeInfo& info = tln::mode_info(m);
            if (piece == info.code || piece == info.name) bits |= uint16_t(1u << m);
        }
    }
    return bits;
}

// Blank pieces are dropped, so "a, ,b" gives two entries. File order and duplicates are kept.
std::vector<std::string> map_list(const eng::ini::Section& section, std::string_view key)
{
    std::vector<std::string> out;
    for (std::string_view piece : eng::split(section.get(key), ',', false)) {
        piece = eng::trim(piece);
        if (!piece.empty()) out.emplace_back(piece);
    }
    return out;
}

// The reverse of mode_bits. It writes the short code even where the owner typed the full name, and
// bits of 5 give the codes of modes 0 and 2.
std::string mode_codes(uint16_t bits)
{
    std::string out;
    for (int m = 0; m < tln::mode_count; ++m) {
        if (!(bits & (1u << m))) continue;
        if (!out.empty()) out.push_back(',');
        out += tln::mode_info(m).code;
    }
    return out;
}

std::string joined(const std::vector<std::string>& list)
{
    std::string out;
    for (const std::string& s : list) {
        if (!out.empty()) out.push_back(',');
        out += s;
    }
    return out;
}

// Turns one record into a config, filling in defaults for absent keys. Nothing is refused here;
// read_channels_text calls validate() on the result.
tln::ChannelConfig read_channel(const eng::ini::Section& s)
{
    tln::ChannelConfig c;
    c.id = uint8_t(clamped(s.get("id"), 0, 255));
    c.name = s.get_string("name");
    c.kind = channel_kind_from_text(s.get("kind", "free"));
    // The bound is 1000 and not 74, so a rank such as 80 reaches validate() as typed instead of
    // being quietly turned into 74.
    c.min_rank = s.has("min_rank") ? int32_t(clamped(s.get("min_rank"), 0, 1000)) : 0;
    c.max_rank = s.has("max_rank") ? int32_t(clamped(s.get("max_rank"), 0, 1000)) : 74;
    c.min_kd = s.get_float("min_kd", 0);
    c.capacity = s.has("capacity") ? uint16_t(clamped(s.get("capacity"), 1, 4096)) : 300;
    c.modes = mode_bits(s, "modes");
    c.maps = map_list(s, "maps");
    c.hidden = s.get_bool("hidden", false) ? 1 : 0;
    // Without an order of its own a channel sorts by its number, so the id has to be read before
    // this line.
    c.order = s.has("order") ? uint8_t(clamped(s.get("order"), 0, 255)) : c.id;
    return c;
}

} // namespace

uint8_t channel_kind_from_text(std::string_view text)
{
    const std::string value = eng::to_lower(eng::trim(text));
    // Spaces, ampersands and underscores are dropped before comparing: "CLAN_WAR" becomes
    // "clanwar", and so does the name "Clan War". The names are stripped of spaces and ampersands
    // in the same way.
    const std::string bare = without(value, " &_");
    for (int kind = 0; kind < 8; ++kind) {
        const std::string name = eng::to_lower(tln::channel_kind_name(kind));
        if (value == name || bare == without(name, " &")) return uint8_t(kind);
    }
    // These single words are accepted for kinds 0 to 2 whatever the full names of those kinds are,
    // which the loop has already tried.
    if (bare == "training") return 0;
    if (bare == "officers") return 1;
    if (bare == "sharpshooter") return 2;
    return 5;
}

std::vector<tln::ChannelConfig> read_channels_text(std::string_view text, const std::string& path,
                                                   uint32_t slots, uint32_t* revision,
                                                   std::string* parse_error)
{
    std::vector<tln::ChannelConfig> list;
    eng::ini::Document doc;
    // On this return the revision is left untouched, so the caller has to give it a starting
    // value.
    if (!eng::ini::parse(text, doc, parse_error)) return list;
    for (const eng::ini::Section* s : doc.sections_named("channel")) {
        tln::ChannelConfig c = read_channel(*s);
        std::string error;
        // The slots are capped at 65535 before the conversion to int. A record that fails is
        // skipped before the check for repeats, so it does not use up its number.
        if (!c.validate(int(std::min<uint32_t>(slots, 65535)), &error)) {
            eng::log_message(3, "Channels: [channel] %u in %s: %s (left out)", unsigned(c.id),
                             path.c_str(), error.c_str());
            continue;
        }
        // The first valid record with a given id wins, and later ones are dropped without a log
        // line.
        const bool repeated = std::any_of(list.begin(), list.end(),
                                          [&](const tln::ChannelConfig& o) { return o.id == c.id; });
        if (repeated || list.size() >= channels_max) continue;
        list.push_back(std::move(c));
    }
    // A missing version counts as 1, and 0 is raised to 1. This is filled in even when no channel
    // was kept.
    if (revision)
        *revision = uint32_t(std::clamp<uint64_t>(
            doc.root().has("version") ? read_unsigned(doc.root().get("version")) : 1, 1, UINT32_MAX));
    return list;
}

// The text is built from the records alone, so remarks and unknown keys an owner typed into an
// earlier file do not survive a save. Keys left out below for zero or empty values are read back
// as those same values.
std::string channels_file_text(const std::vector<tln::ChannelConfig>& channels, uint32_t revision)
{
    eng::ini::Document doc;
    eng::ini::Section& root = doc.section("");
    root.set("version", std::to_string(revision));
    for (const tln::ChannelConfig& c : channels) {
        eng::ini::Section s;
        s.name = "channel";
        s.entries.emplace_back("id", std::to_string(c.id));
        s.entries.emplace_back("name", c.name);
        s.entries.emplace_back("kind", tln::channel_kind_name(c.kind));
        s.entries.emplace_back("min_rank", std::to_string(c.min_rank));
        s.entries.emplace_back("max_rank", std::to_string(c.max_rank));
        // Two decimals are kept, so 1.234 comes back from the file as 1.23.
        if (c.min_kd > 0) s.entries.emplace_back("min_kd", eng::format("%.2f", double(c.min_kd)));
        s.entries.emplace_back("capacity", std::to_string(c.capacity));
        if (c.modes) s.entries.emplace_back("modes", mode_codes(c.modes));
        if (!c.maps.empty()) s.entries.emplace_back("maps", joined(c.maps));
        if (c.hidden) s.entries.emplace_back("hidden", "true");
        s.entries.emplace_back("order", std::to_string(c.order));
        doc.sections.push_back(std::move(s));
    }
    return std::string(channels_header) + eng::ini::write(doc);
}

bool read_games_text(std::string_view text, tln::GamesConfig& games, std::string* parse_error)
{
    // Cleared before parsing, so a failed parse cannot leave the previous setting in place.
    games = {};
    eng::ini::Document doc;
    if (!eng::ini::parse(text, doc, parse_error)) return false;
    games.modes_off = mode_bits(doc.root(), "modes_off");
    games.maps_off = map_list(doc.root(), "maps_off");
    games.normalise();
    return true;
}

std::string games_file_text(const tln::GamesConfig& games)
{
    eng::ini::Document doc;
    eng::ini::Section& root = doc.section("");
    root.set("modes_off", mode_codes(games.modes_off));
    root.set("maps_off", joined(games.maps_off));
    return std::string(games_header) + eng::ini::write(doc);
}

// The games file sits beside the channels file: "cfg/channels.cfg" gives "cfg/games.cfg". An empty
// result means no file is configured, and load_games and save_games both stop on it.
std::string Server::games_path() const
{
    if (options.channels_file.empty()) return {};
    return (std::filesystem::path(options.channels_file).parent_path() / "games.cfg").string();
}

void Server::load_channels()
{
    channels.clear();
    const std::string& path = options.channels_file;
    const std::optional<std::string> text = path.empty() ? std::nullopt : eng::fs::read_text(path);
    std::string parse_error;
    // Stays 1 if the text does not parse, since read_channels_text then returns before filling it
    // in.
    uint32_t revision = 1;
    if (text) channels = read_channels_text(*text, path, options.slots, &revision, &parse_error);
    if (text) channels_revision = revision;
    if (channels.empty()) {
        if (text)
            eng::log_message(3, "Channels: %s has no usable channels%s: the original thirteen are used",
                             path.c_str(),
                             parse_error.empty() ? "" : (" (" + parse_error + ")").c_str());
        else
            eng::log_message(1,
                             "Channels: %s does not exist yet: the original thirteen are used and "
                             "written there",
                             path.c_str());
        channels = tln::default_channels();
        // A default channel may not hold more than the server does: with 100 slots, a capacity of
        // 300 becomes 100. The cast cannot overflow, because the slots are below a 16-bit capacity
        // here.
        for (tln::ChannelConfig& c : channels)
            if (c.capacity > options.slots) c.capacity = uint16_t(options.slots);
        // The defaults are written when no text could be read. A file that was read but held no
        // usable channel is left as it is, so the owner's typing is not overwritten.
        if (!text && !path.empty()) save_channels();
    }
    // Stable, so channels with equal order keep the sequence they had in the file.
    std::stable_sort(channels.begin(), channels.end(),
                     [](const tln::ChannelConfig& a, const tln::ChannelConfig& b) {
                         return a.order < b.order;
                     });
}

void Server::load_games()
{
    games = {};
    const std::string path = games_path();
    if (path.empty()) return;
    const std::optional<std::string> text = eng::fs::read_text(path);
    // With no file, the cleared setting stands and nothing is switched off.
    if (!text) return;
    std::string parse_error;
    if (!read_games_text(*text, games, &parse_error)) {
        games = {};
        eng::log_message(3, "Games: %s: %s (every game type and map is played)", path.c_str(),
                         parse_error.c_str());
        return;
    }
    if (games.modes_off || !games.maps_off.empty())
        eng::log_message(1, "Games: %d game type(s) and %zu map(s) switched off",
                         std::popcount(games.modes_off), games.maps_off.size());
}

// Writes the channels and revision held in memory; changing the revision is up to the caller.
// False means nothing was saved, and with no file configured that happens without a log line.
bool Server::save_channels()
{
    if (options.channels_file.empty()) return false;
    if (eng::fs::write_text_atomic(options.channels_file, channels_file_text(channels, channels_revision)))
        return true;
    eng::log_message(3, "Channels: cannot write %s", options.channels_file.c_str());
    return false;
}

bool Server::save_games()
{
    const std::string path = games_path();
    if (path.empty()) return false;
    if (eng::fs::write_text_atomic(path, games_file_text(games))) return true;
    eng::log_message(3, "Games: %s cannot be written", path.c_str());
    return false;
}

// The pointer leads into the channels vector, so it must not be kept across anything that reloads,
// sorts or edits the list. A number not in use gives null.
const tln::ChannelConfig* Server::find_channel(uint8_t number) const
{
    for (const tln::ChannelConfig& c : channels)
        if (c.id == number) return &c;
    return nullptr;
}

bool Server::is_clan_war_channel(uint8_t number) const
{
    const tln::ChannelConfig* c = find_channel(number);
    // Kind 3 is the clan war kind. An unknown number is simply not one.
    return c && c->kind == 3;
}

} // namespace tlns
