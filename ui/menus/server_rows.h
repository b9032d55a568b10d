// The server list as the page shows it: which entries each tab, view and
// filter keeps, and the four cells of each kept row with their texts and
// colours; the selection rule, the favourites menu item, removing a server
// added by address, and the texts the joining modals write. No drawing and
// no GUI: the page draws what these give. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "client/app.h"
#include "ui/kit/classic/fields.h"

namespace tln {

// 0 All, 1 Official, 2 Community, 3 Favourites.
enum ServersTab : int { servers_all = 0, servers_official = 1, servers_community = 2,
                        servers_favourites = 3 };

struct ServerFilters {
    int tab = servers_all;
    bool recent_only = false;
    bool hide_full = false;
    bool hide_locked = false;
    bool hide_above_rank = false;
    bool hide_download = false;
};

// Who looks at the list.
struct ServerViewer {
    int rank = 0;
    bool staff = false; // a global role: no rank limit, no server password
    std::span<const uint64_t> favourites;
    std::span<const uint64_t> recent;
};

// Colours of the list, 0xAABBGGRR.
inline constexpr uint32_t server_green = 0xff48d060;
inline constexpr uint32_t server_middle = 0xff6ec4e0;
inline constexpr uint32_t server_far = 0xff2692ec;
inline constexpr uint32_t server_dim = 0xff7a8080;
inline constexpr uint32_t server_official_name = 0xff6ec4e0;
inline constexpr uint32_t server_name_colour = 0xffe8ecec;
inline constexpr uint32_t server_players_colour = 0xffc2c8c8;
// At most this many favourites are added from the list.
inline constexpr size_t favourites_max = 64;

// One row per kept entry in the list's order; a row's id is the entry's
// index. Cells: condition, name, players, ping.
std::vector<ui::ListRow> server_rows(std::span<const ServerEntry> list,
                                     const ServerFilters& filters, const ServerViewer& viewer);

// The selection kept when it is the entry of a row, else the first row's;
// left alone without rows. The chosen entry's index, -1 for none.
int settle_server_selection(const std::vector<ui::ListRow>& rows, size_t list_size,
                            int& selected);

// Removes the id when held, else appends it while fewer than
// `favourites_max` are held. True when the list changed.
bool toggle_favourite(std::vector<uint64_t>& favourites, uint64_t id);

// Every saved pair and every entry added by address with that name.
void remove_direct_server(std::vector<SavedServer>& saved, std::vector<ServerEntry>& servers,
                          const std::string& name);

// What the add-server modal saves: the name, or the address without one.
SavedServer typed_server(const std::string& name, const std::string& address);

// "%.0f KB" below 1 MiB, else "%.1f MB".
std::string download_size_text(uint64_t bytes);
// The joining modal's line for a join phase.
const char* join_phase_text(int phase);
// The pack question for the packs' total size and count.
std::string pack_question_text(uint64_t bytes, size_t packs);
// Done over total, 1 when the total is 0, at most 1.
float download_fraction(uint64_t done, uint64_t total);

} // namespace tln
