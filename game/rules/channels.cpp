/*
 * Builds channel settings, decides which soldiers a channel admits, and brings edited channel and
 * map settings into range. Rank limits are stored inclusive at both ends, and the code that makes,
 * tests, describes and checks a channel relies on that. Admission and the limit text take the
 * fields as they stand, so an edited channel has to pass validate first. The list of maps not
 * played is cleaned by normalise, but looking a map up ignores case and so does not depend on it.
 */
#include "game/rules/channels.h"

#include <algorithm>
#include <cmath>

#include "eng/text.h"
#include "game/rules/ranks.h"

namespace tln {
namespace {

std::string clean_map_name(std::string_view text) {
    return eng::to_lower(eng::clean_text(text, map_name_max));
}

// The name a made or default channel starts with.
std::string channel_title(int kind, uint8_t id) {
    return eng::format("%s (ch %u)", channel_kind_name(kind), unsigned(id));
}

} // namespace

const char* channel_kind_name(int kind) {
    static constexpr const char* names[8] = {"Training Room", "NCO & Officers Lounge", "Sharpshooter Club",
                                             "Clan War", "Scrim", "Free Channel", "Event", "Staff"};
    return (kind >= 0 && kind < 8) ? names[kind] : "Free Channel";
}

ChannelConfig ChannelConfig::make(int id, int kind, int below, int above, float min_kd) {
    ChannelConfig c;
    c.id = static_cast<uint8_t>(id);
    c.kind = static_cast<uint8_t>(kind);
    c.name = channel_title(kind, c.id);
    // Turns the ranks just outside the limits into inclusive ones: above 5 gives min_rank 6, below
    // 4 gives max_rank 3.
    c.min_rank = above < 0 ? 0 : above + 1;
    c.max_rank = below < 0 ? top_rank : below - 1;
    c.min_kd = min_kd;
    return c;
}

bool ChannelConfig::admits(int rank, std::string* reason, float kd) const {
    // The first limit that fails supplies the reason, which names the rank just outside it: with
    // max_rank 3 the text says below rank 4. The clamp keeps that rank within the table when the
    // limits are out of range.
    if (max_rank < rank) {
        if (reason)
            *reason = eng::format("%s is for soldiers below %s.", name.c_str(),
                                  rank_name(std::clamp(max_rank + 1, 0, top_rank)));
        return false;
    }
    if (rank < min_rank) {
        if (reason)
            *reason = eng::format("%s is for soldiers above %s.", name.c_str(),
                                  rank_name(min_rank < 2 ? 0 : min_rank - 1));
        return false;
    }
    if (min_kd > 0 && kd < min_kd) {
        if (reason) *reason = eng::format("%s needs a K/D over %.1f.", name.c_str(), double(min_kd));
        return false;
    }
    return true;
}

// Rank limits take precedence, so a K/D limit is shown only when there are none. One-sided limits
// name the rank outside, 0..3 reading as below rank 4; two-sided ones name both ranks admitted.
std::string ChannelConfig::limit_text() const {
    const bool lower = min_rank >= 1;
    const bool upper = max_rank < top_rank;
    if (!lower && upper) return eng::format("Below %s", rank_short_name(max_rank + 1));
    if (lower && !upper) return eng::format("Above %s", rank_short_name(std::min(min_rank - 1, top_rank)));
    if (lower && upper)
        return eng::format("%s to %s", rank_short_name(std::min(min_rank, top_rank)),
                           rank_short_name(std::max(max_rank, 0)));
    if (min_kd > 0) return eng::format("K/D over %.1f", double(min_kd));
    return "Free";
}

// Refuses only a bad number, an empty name or reversed ranks, and corrects the rest in place.
// Corrections made before a refusal remain in the object.
bool ChannelConfig::validate(int max_capacity, std::string* error) {
    auto fail = [&](const char* text) {
        if (error) *error = text;
        return false;
    };
    if (id < 1 || id > 64) return fail("A channel's number is 1 to 64.");
    name = eng::clean_text(name, channel_name_max);
    if (name.empty()) return fail("A channel needs a name.");
    if (kind > 7) kind = 5;
    min_rank = std::clamp(min_rank, 0, top_rank);
    max_rank = std::clamp(max_rank, 0, top_rank);
    if (max_rank < min_rank) return fail("The lowest rank allowed is above the highest.");
    // Comes before the clamp, which would let a NaN through because its comparisons are all false.
    if (!std::isfinite(min_kd)) min_kd = 0;
    min_kd = std::clamp(min_kd, 0.0f, 10.0f);
    if (capacity == 0)
        capacity = 1;
    else
        capacity = static_cast<uint16_t>(std::min<int>(capacity, max_capacity <= 0 ? 1 : max_capacity));
    modes &= 0x0FFF;
    // The cut comes before cleaning, so names that clean to nothing still use up places here.
    if (maps.size() > channel_maps_max) maps.resize(channel_maps_max);
    std::vector<std::string> kept;
    kept.reserve(maps.size());
    for (const std::string& m : maps) {
        std::string clean = clean_map_name(m);
        if (!clean.empty()) kept.push_back(std::move(clean));
    }
    maps = std::move(kept);
    return true;
}

std::vector<ChannelConfig> default_channels() {
    struct Row {
        int kind, min_rank, max_rank;
        float min_kd;
    };
    // Indexed by channel number - 1.
    static constexpr Row rows[13] = {
        {0, 0, 3, 0},  {0, 0, 3, 0},  {1, 6, 74, 0},   {1, 6, 74, 0},  {2, 0, 74, 1.2f},
        {2, 0, 74, 1.2f}, {3, 0, 74, 0}, {3, 0, 74, 0}, {4, 21, 74, 0}, {5, 0, 74, 0},
        {5, 0, 74, 0}, {5, 0, 74, 0}, {5, 0, 74, 0},
    };
    std::vector<ChannelConfig> out;
    out.reserve(13);
    for (int i = 0; i < 13; ++i) {
        ChannelConfig c;
        c.id = static_cast<uint8_t>(i + 1);
        c.kind = static_cast<uint8_t>(rows[i].kind);
        c.name = channel_title(c.kind, c.id);
        c.min_rank = rows[i].min_rank;
        c.max_rank = rows[i].max_rank;
        c.min_kd = rows[i].min_kd;
        c.order = c.id;
        out.push_back(std::move(c));
    }
    return out;
}

bool GamesConfig::map_enabled(std::string_view name) const {
    // The two random choices stay enabled even when listed in maps_off.
    if (name == "allrandom" || name == "hotrandom") return true;
    for (const std::string& m : maps_off)
        if (eng::equals_nocase(m, name)) return false;
    return true;
}

void GamesConfig::normalise() {
    modes_off &= 0x0FFF;
    std::vector<std::string> kept;
    for (const std::string& m : maps_off) {
        // The limit counts names kept, so blanks and repeats take no place. Repeats are looked for
        // after cleaning, which makes "Alpha" and "alpha" one entry.
        if (kept.size() >= games_maps_max) break;
        std::string clean = clean_map_name(m);
        if (clean.empty() || std::find(kept.begin(), kept.end(), clean) != kept.end()) continue;
        kept.push_back(std::move(clean));
    }
    maps_off = std::move(kept);
}

} // namespace tln
