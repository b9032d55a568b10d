// The channel page's list: one row a channel of the server's list, in its
// order, with the load band, the kind's colour and grey for closed ones.
// Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/proto/server_settings.h"
#include "ui/kit/classic/fields.h"

namespace tln {

class App;

// The channels whose name holds `search` (ASCII case folded), each row
// carrying the channel's index in `channels`; `out` is replaced.
void channel_rows(const std::vector<proto::ChannelInfo>& channels, std::string_view search,
                  std::vector<ui::ListRow>& out);

// The search text, kept for the program's life so that it survives leaving
// and coming back to the page.
std::string& channel_search_text();

// The channel list screen.
void channels_page(App& app);

} // namespace tln
