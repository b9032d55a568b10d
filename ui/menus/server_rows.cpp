// Outside texts (names, addresses) are only ever appended: no format string
// and no widget id is made from them.
#include "ui/menus/server_rows.h"

#include <algorithm>
#include <cstdio>

#include "game/rules/ranks.h"

namespace tln {

namespace {

// Id 0 stands for no id and matches nothing, even if a list holds a 0.
bool holds(std::span<const uint64_t> ids, uint64_t id)
{
    return id != 0 && std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The limits belong to the slower class: 89 is green, 90 and 179 are middle, 180 is far.
uint32_t ping_colour(int32_t ping)
{
    if (ping < 90) return server_green;
    if (ping < 180) return server_middle;
    return server_far;
}

// The comparisons are strict and work on the share, not on free slots: 29 of 32 is 0.906 and reads
// "Full", 16 of 32 reads "Normal". The hide_full filter counts players instead and still keeps 29
// of 32.
const char* load_text(float load)
{
    if (load > 0.9f) return "Full";
    if (load > 0.6f) return "Busy";
    if (load > 0.3f) return "Normal";
    return "Smooth";
}

ui::ListCell cell(std::string text, uint32_t colour, int align, bool bold = false)
{
    ui::ListCell c;
    c.text = std::move(text);
    c.colour = colour;
    c.align = align;
    c.bold = bold;
    return c;
}

// The tab is decided first, then the switches, and an entry must pass them all.
bool kept(const ServerEntry& entry, const ServerFilters& filters, const ServerViewer& viewer,
          bool out_of_rank)
{
    // The player's own PC skips the other filters: it is listed on the all tab alone and goes away
    // when only recent servers are wanted.
    if (entry.this_pc) return filters.tab == servers_all && !filters.recent_only;
    switch (filters.tab) {
    case servers_official:
        if (!entry.official) return false;
        break;
    case servers_community:
        // Servers added by address are not community ones; they appear under all, and under
        // favourites when marked.
        if (entry.official || entry.saved) return false;
        break;
    case servers_favourites:
        if (!holds(viewer.favourites, entry.id)) return false;
        break;
    default:
        break;
    }
    if (filters.recent_only && !holds(viewer.recent, entry.id)) return false;
    // Zero slots means that the size is not known, so such an entry is not treated as full.
    if (filters.hide_full && entry.slots != 0 && entry.players >= entry.slots) return false;
    if (filters.hide_locked && entry.locked) return false;
    if (filters.hide_above_rank && out_of_rank) return false;
    if (filters.hide_download && entry.pack_bytes != 0) return false;
    return true;
}

// An entry added by address shows the name the player gave it, then what
// its server calls itself when that differs; one added without a name
// (its name is its address) goes by the server's.
std::string name_text(const ServerEntry& entry, bool favourite)
{
    std::string text = entry.name;
    if (entry.saved) {
        const std::string address = entry.address_text();
        // The name is run through the same conversion as an address, so both sides are compared in
        // the same written form. typed_server stores the address as the name when the player typed
        // none, and this recognises that case.
        const bool unnamed = ServerEntry::from_saved({entry.name, entry.name}).address_text() ==
                             address;
        const std::string& own = entry.answered_name;
        // With name Home, address A and a server calling itself Arena, the row reads "Home
        // (Arena, A)", or "Home  (A)" before an answer; without a given name it reads "Arena
        // (A)".
        if (unnamed && !own.empty())
            text = own + "  (" + address + ")";
        else if (!own.empty() && own != entry.name)
            text += "  (" + own + ", " + address + ")";
        else
            text += "  (" + address + ")";
    }
    // Official hides the verified tag, so a row carries at most one of the two.
    if (entry.official)
        text += "  [Official]";
    else if (entry.tier == 1)
        text += "  [Verified]";
    if (entry.locked) text += "  [Locked]";
    if (entry.min_rank != 0) text += std::string("  ") + rank_name(entry.min_rank) + "+";
    if (entry.pack_bytes != 0) {
        char size[32];
        // 1572864 bytes give "1.5 MB"; snprintf cuts the text at the buffer's size.
        std::snprintf(size, sizeof size, "  %.1f MB", double(entry.pack_bytes) / 1048576.0);
        text += size;
    }
    if (favourite) text += "  *";
    return text;
}

} // namespace

// Rows keep the order of the list, and their cells go state, name, players, ping, so the columns
// of the shown list must follow that order.
std::vector<ui::ListRow> server_rows(std::span<const ServerEntry> list,
                                     const ServerFilters& filters, const ServerViewer& viewer)
{
    std::vector<ui::ListRow> rows;
    rows.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const ServerEntry& entry = list[i];
        // A rank equal to the minimum is enough, and staff are never out of rank.
        const bool out_of_rank = !viewer.staff && entry.min_rank > viewer.rank;
        if (!kept(entry, filters, viewer, out_of_rank)) continue;
        ui::ListRow& row = rows.emplace_back();
        // The id is the index into the unfiltered list, which is how a picked row leads back to
        // its entry. Rows must be built again when the list changes.
        row.id = int(i);
        row.cells.reserve(4);
        // The own PC needs no ping or count, so its cells are fixed texts that depend only on
        // whether it is hosting.
        if (entry.this_pc) {
            const bool running = entry.online;
            row.cells.push_back(cell(running ? "Open" : "Ready", server_green, 1));
            row.cells.push_back(cell(entry.name, server_name_colour, 0, true));
            row.cells.push_back(cell(running ? "Hosting" : "-", server_players_colour, 1));
            row.cells.push_back(cell("0", running ? server_green : server_dim, 1));
            continue;
        }
        const bool answered = entry.online;
        // The test for zero slots prevents a division by zero and gives a load of 0, which reads
        // "Smooth".
        const float load = entry.slots != 0 ? float(entry.players) / float(entry.slots) : 0.0f;
        const uint32_t by_ping = answered ? ping_colour(entry.ping_ms) : server_dim;
        row.cells.push_back(cell(answered ? load_text(load) : "-", by_ping, 1));
        // Being out of rank dims the name even of an official server.
        const uint32_t name_colour = out_of_rank      ? server_dim
                                     : entry.official ? server_official_name
                                                      : server_name_colour;
        row.cells.push_back(
            cell(name_text(entry, holds(viewer.favourites, entry.id)), name_colour, 0, true));
        // A server added by address has no count but its own answers'.
        std::string players = "-";
        // A listed server may show its known count before it answers, provided that it has slots;
        // one added by address shows "-" until then.
        if (answered || (entry.slots != 0 && !entry.saved)) {
            char text[32];
            std::snprintf(text, sizeof text, "%u / %u", unsigned(entry.players),
                          unsigned(entry.slots));
            players = text;
        }
        row.cells.push_back(
            cell(std::move(players), out_of_rank ? server_dim : server_players_colour, 1));
        // A negative ping is shown as 0.
        row.cells.push_back(cell(answered ? std::to_string(std::max(entry.ping_ms, 0)) : "-",
                                 by_ping, 1));
    }
    return rows;
}

// Keeps the selection on a visible row and returns the index to use, or -1. With rows 1 and 3
// shown and 5 selected, the selection becomes 1.
int settle_server_selection(const std::vector<ui::ListRow>& rows, size_t list_size, int& selected)
{
    // The selection is left alone here, so it is found again once the filters let its row back in.
    if (rows.empty()) return -1;
    const bool on_a_row = std::any_of(rows.begin(), rows.end(),
                                      [&](const ui::ListRow& row) { return row.id == selected; });
    if (!on_a_row) selected = rows.front().id;
    // Guards against rows that were built from a longer list than the present one.
    return selected >= 0 && size_t(selected) < list_size ? selected : -1;
}

// Returns whether the list changed. Removal comes before the size check, so a full list can still
// lose an entry, and it takes out duplicates of the id as well.
bool toggle_favourite(std::vector<uint64_t>& favourites, uint64_t id)
{
    if (id == 0) return false;
    if (std::erase(favourites, id) != 0) return true;
    if (favourites.size() >= favourites_max) return false;
    favourites.push_back(id);
    return true;
}

// Entries are matched by name alone, so saved ones sharing it go together, while a listed server
// of the same name stays. The name must not be a reference into either vector, because erasing
// moves the strings while they are being compared.
void remove_direct_server(std::vector<SavedServer>& saved, std::vector<ServerEntry>& servers,
                          const std::string& name)
{
    std::erase_if(saved, [&](const SavedServer& s) { return s.name == name; });
    std::erase_if(servers, [&](const ServerEntry& e) { return e.saved && e.name == name; });
}

SavedServer typed_server(const std::string& name, const std::string& address)
{
    return SavedServer{name.empty() ? address : name, address};
}

// The unit changes at 1048576 bytes: 10240 gives "10 KB", 1048575 still gives "1024 KB", and
// 1572864 gives "1.5 MB".
std::string download_size_text(uint64_t bytes)
{
    char text[48];
    if (bytes < 1048576)
        std::snprintf(text, sizeof text, "%.0f KB", double(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1048576.0);
    return text;
}

// Phases without a line of their own, 5 among them, read as connecting.
const char* join_phase_text(int phase)
{
    switch (phase) {
    case 2: return "Asking Quillon for your ticket...";
    case 3: return "The server is checking your ticket...";
    case 4: return "Reading what this server adds...";
    case 6: return "Downloading this server's packs...";
    case 7: return "Checking and loading the packs...";
    case 8: return "Entering...";
    default: return "Connecting...";
    }
}

// For 5242880 bytes in 2 packs the middle reads "5.0 MB to download (2 packs)".
std::string pack_question_text(uint64_t bytes, size_t packs)
{
    return "This server adds its own weapons, maps or characters: " + download_size_text(bytes) +
           " to download (" + std::to_string(packs) + (packs == 1 ? " pack" : " packs") +
           "). They are kept, so the next join is quick.";
}

// Nothing to download counts as finished, which also avoids dividing by zero. The division is done
// in double, as whole numbers would give 0 until the end, and more bytes than announced still stop
// at 1.
float download_fraction(uint64_t done, uint64_t total)
{
    if (total == 0) return 1.0f;
    return std::min(1.0f, float(double(done) / double(total)));
}

} // namespace tln
