// The Channels tab: the joined server's channels listed, one at a time in
// an editor that works on a copy, moved and deleted; and the server's
// message of the day. Every change goes to the server, whose new channel
// list is what the tab shows next.
#include <algorithm>
#include <cstdio>

#include "client/app.h"
#include "client/ui_state.h"
#include "eng/text.h"
#include "game/rules/channels.h"
#include "game/rules/modes.h"
#include "game/rules/ranks.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/staff/tabs.h"

namespace tln {

// Gives the lowest free id from 1 to 64, so gaps are filled first: 1, 2 and 4 in use give 3. With
// all of them taken it returns 0, which is never a channel's id here.
uint8_t new_channel_id(const std::vector<proto::ChannelInfo>& channels)
{
    // 65 places so that id 64 is a valid index; place 0 is not used, and ids out of range are
    // passed over below.
    bool used[65] = {};
    for (const proto::ChannelInfo& c : channels)
        if (c.id >= 1 && c.id <= 64) used[c.id] = true;
    for (int id = 1; id <= 64; ++id)
        if (!used[id]) return uint8_t(id);
    return 0;
}

int step_capacity(int capacity, int step)
{
    // No step means no change at all, not even the clamp, so a capacity outside 5..512 stays as it
    // is until somebody steps it.
    if (step == 0) return capacity;
    // The size goes by the capacity before the step, so up and down need not meet: 95 steps up to
    // 100, and 100 steps down to 90.
    const int by = capacity < 100 ? 5 : 10;
    const int next = capacity + (step > 0 ? by : -by);
    return std::clamp(next, 5, 512);
}

// Reads the editor's comma list into map names: " Alpha, ,BETA" gives "alpha" and "beta". Empty
// pieces are dropped, so a blank field gives an empty list, and names past channel_maps_max are
// not read.
std::vector<std::string> split_channel_maps(std::string_view text)
{
    std::vector<std::string> maps;
    size_t at = 0;
    // at may equal the size, after a comma at the end or for an empty text. That pass finds one
    // empty piece and drops it, and at = end + 1 then ends the loop.
    while (at <= text.size() && maps.size() < channel_maps_max) {
        size_t end = text.find(',', at);
        if (end == std::string_view::npos) end = text.size();
        std::string piece = eng::to_lower(trim_blanks(text.substr(at, end - at)));
        if (!piece.empty()) {
            if (piece.size() > map_name_max) piece.resize(map_name_max);
            maps.push_back(std::move(piece));
        }
        at = end + 1;
    }
    return maps;
}

namespace {

// What the kit's text field holds at most, less a character that would not
// fit whole.
constexpr size_t opened_field_max = 247;

// The opposite of split_channel_maps. Save also uses it to work out what text the editor was
// opened on, so both uses must join in the same way.
std::string joined_maps(const std::vector<std::string>& maps)
{
    std::string text;
    for (const std::string& map : maps) {
        if (!text.empty()) text += ", ";
        text += map;
    }
    return text;
}

} // namespace

// The editor works on this copy, so a new channel list from the server does not disturb what is
// being typed. The maps are edited as separate text, while the copy's own list keeps what the
// editor opened on, which Save compares with.
void open_channel_editor(UiState& ui, const proto::ChannelInfo& channel)
{
    ui.staff_channel_edit = channel;
    ui.staff_channel_maps = joined_maps(channel.maps);
    ui.staff_channel_editing = true;
}

namespace {

// Matches the ids 1 to 64 that new_channel_id can give out; raise both together.
constexpr int channels_max = 64;

int index_of(const std::vector<proto::ChannelInfo>& channels, int id)
{
    // staff_channel_selected is 0 for a new channel the server has not listed yet and -1 for none,
    // and neither is to match a row.
    if (id <= 0) return -1;
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].id == id) return int(i);
    return -1;
}

void caption(std::string_view text, float y)
{
    ui::classic_text(text, staff::grey, 0, false, 468, y, 564, y + 18, 12);
}

void draw_row(const proto::ChannelInfo& c, float x0, float y0, float x1, float y1)
{
    char text[48];
    std::snprintf(text, sizeof text, "%u", unsigned(c.id));
    ui::classic_text(text, staff::grey, 0, false, x0 + 6, y0 + 2, x0 + 30, y0 + 17, 11);
    std::string name = one_line(c.name);
    if (c.hidden) name += "  (hidden)";
    ui::classic_text(name, staff::light, 0, false, x0 + 30, y0 + 2, x1 - 80, y0 + 17, 12);
    std::snprintf(text, sizeof text, "%d / %d", int(c.players), int(c.capacity));
    ui::classic_text(text, staff::grey, 2, false, x1 - 80, y0 + 2, x1 - 6, y0 + 17, 11);
    const std::string limit = c.limit_text.empty() ? std::string("anyone") : one_line(c.limit_text);
    ui::classic_text(std::string(channel_kind_name(c.kind)) + "  -  " + limit, staff::grey, 0,
                     false, x0 + 30, y0 + 17, x1 - 6, y1, 11);
}

void draw_motd(Session& s, UiState& u)
{
    ui::classic_label("MESSAGE OF THE DAY", 108, 568, 916);
    // The text is taken from the session once, so a later change of s.motd does not wipe out what
    // is being typed. Undo is the way to take the session's text again.
    if (!u.staff_motd_loaded) {
        u.staff_motd_text = s.motd;
        u.staff_motd_loaded = true;
    }
    ui::classic_edit(13005, u.staff_motd_text, 512, "shown to everyone joining this server", false,
                     true, 108, 590, 746, 612, staff::field_back, staff::light);
    const bool differs = u.staff_motd_text != s.motd;
    if (ui::classic_text_button(13006, "Save", differs,
                                "No claim to be official; at most 512 letters", 752, 589, 832,
                                613)) {
        s.edit_motd(u.staff_motd_text);
        // Set at once, without waiting for an answer, so that the two texts agree and both buttons
        // go grey in the next frame.
        s.motd = u.staff_motd_text;
    }
    if (ui::classic_text_button(13007, "Undo", differs, nullptr, 838, 589, 916, 613))
        u.staff_motd_text = s.motd;
    ui::classic_text("Owners cannot mail players: this line is how a server speaks to everyone "
                     "who comes.",
                     staff::grey, 0, false, 108, 618, 916, 634, 11);
}

void draw_editor(Session& s, UiState& u)
{
    // A reference into UiState: each widget changes the editor's copy directly, and nothing
    // reaches the session before Save.
    proto::ChannelInfo& e = u.staff_channel_edit;
    char text[96];
    std::snprintf(text, sizeof text,
                  u.staff_channel_selected == 0 ? "NEW CHANNEL  #%u" : "CHANNEL  #%u",
                  unsigned(e.id));
    ui::classic_label(text, 468, 158, 916);

    caption("Name", 184);
    ui::classic_edit(13010, e.name, int(channel_name_max), "1 to 32 letters", false, true, 564, 182,
                     916, 204, staff::field_back, staff::light);
    caption("Kind", 212);
    const int kind_step =
        ui::classic_arrow_selector(13011, channel_kind_name(e.kind), true, 564, 212, 916, 234);
    // Wraps round the eight kinds; stepping back from 0 gives -1, which the added 8 turns into 7.
    if (kind_step != 0) e.kind = uint8_t(((int(e.kind) + kind_step) % 8 + 8) % 8);

    // The highest rank is held to top_rank first and the lowest to it second. In the other order
    // the lowest could be checked against a limit that is itself lowered afterwards, and end up
    // above it.
    e.max_rank = uint8_t(std::min<int>(e.max_rank, top_rank));
    e.min_rank = uint8_t(std::min<int>(e.min_rank, e.max_rank));
    caption("Lowest rank", 240);
    std::snprintf(text, sizeof text, "%u  %s", unsigned(e.min_rank), rank_name(e.min_rank));
    const int low_step = ui::classic_arrow_selector(13012, text, true, 564, 240, 916, 262);
    // Stops at the highest rank, as the step below stops at the lowest, so the two can meet but
    // not cross.
    if (low_step != 0)
        e.min_rank = uint8_t(std::clamp(int(e.min_rank) + low_step, 0, int(e.max_rank)));
    caption("Highest rank", 268);
    std::snprintf(text, sizeof text, "%u  %s", unsigned(e.max_rank), rank_name(e.max_rank));
    const int high_step = ui::classic_arrow_selector(13013, text, true, 564, 268, 916, 290);
    if (high_step != 0)
        e.max_rank = uint8_t(std::clamp(int(e.max_rank) + high_step, int(e.min_rank), top_rank));

    caption("Lowest K/D", 296);
    // Written as a negated comparison so that it also catches a value that is not a number, which
    // a plain "below 0" test would let through.
    if (!(e.min_kd >= 0.0f)) e.min_kd = 0.0f;
    e.min_kd = std::min(e.min_kd, 10.0f);
    ui::classic_trackbar(13014, &e.min_kd, "%.1f", true, 564, 296, 916, 318, 0.0f, 10.0f);

    caption("Soldiers", 324);
    // Only the display hides a negative capacity; the stored value changes when somebody steps it.
    std::snprintf(text, sizeof text, "%d at most", std::max(int(e.capacity), 0));
    const int cap_step = ui::classic_arrow_selector(13015, text, true, 564, 324, 916, 346);
    if (cap_step != 0) e.capacity = int16_t(step_capacity(e.capacity, cap_step));

    bool hidden = e.hidden != 0;
    if (ui::classic_checkbox(13016, "Hidden from those who cannot enter", hidden, true, nullptr,
                             468, 352))
        e.hidden = hidden ? 1 : 0;
    // No bits set means every game is allowed, so unticking the last box opens the channel to all
    // of them rather than to none.
    ui::classic_text(e.modes == 0 ? "Games: every one" : "Games", staff::grey, 0, false, 468, 380,
                     916, 398, 12);
    for (int k = 0; k < mode_count; ++k) {
        const ModeInfo& mode = mode_info(k);
        bool on = (e.modes >> k & 1) != 0;
        // Three boxes to a row: k = 4 falls in the second column of the second row, at about 617,
        // 422. Bit k of modes stands for the mode numbered k.
        if (ui::classic_checkbox(13020 + k, mode.code, on, true, mode.name,
                                 468 + float(k % 3) * 149.333f, 400 + float(k / 3) * 22))
            e.modes = uint16_t(on ? e.modes | 1u << k : e.modes & ~(1u << k));
    }
    caption("Maps", 494);
    ui::classic_edit(13040, u.staff_channel_maps, 400,
                     "empty: all its games offer; else map ids, commas", false, true, 564, 492, 916,
                     514, staff::field_back, staff::light);

    // Trimmed to decide whether Save can be pressed: a name of blanks alone does not count.
    const std::string name = trim_blanks(e.name);
    if (ui::classic_text_button(13041, "Save", !name.empty(),
                                "Everyone sees the change at once; nobody is put out (CH-4)", 806,
                                526, 916, 552)) {
        // Name and maps are put into a second copy, so saving does not change the text in the
        // fields under the user's hands.
        proto::ChannelInfo saved = e;
        saved.name = name;
        saved.maps = split_channel_maps(u.staff_channel_maps);
        // The text field holds 250 bytes: a longer list the editor opened
        // on reaches the field cut short, and saving that would drop the
        // maps past the cut that nobody touched.
        const std::string opened = joined_maps(e.maps);
        // All three tests are needed. Taking the last map out by hand also leaves a shorter text
        // that the old one starts with, and only the nearly full field tells a cut list from that.
        // "alpha, beta" shortened to "alpha" is therefore saved as typed.
        if (opened.size() > u.staff_channel_maps.size() &&
            opened.starts_with(u.staff_channel_maps) &&
            u.staff_channel_maps.size() >= opened_field_max)
            saved.maps = e.maps;
        // The first argument is the kind of change: 0 saves, as here, while the tab below passes 1
        // to delete and 2 to move.
        s.edit_channel(0, saved);
    }
    if (ui::classic_text_button(13042, "Revert", u.staff_channel_selected > 0, nullptr, 696, 526,
                                800, 552)) {
        // Looked up again by id, as the list may have changed since the editor was opened; Revert
        // therefore gives the channel as the session now has it.
        const int at = index_of(s.channels, u.staff_channel_selected);
        if (at >= 0) open_channel_editor(u, s.channels[size_t(at)]);
    }
}

} // namespace

// Drawn at the panel's tab area, (108, 158, 916, 674).
void channels_tab(App& app, float, float, float, float)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    if (!s.staff_here) {
        ui::classic_text("The Owner and Server Admins edit this server's channels.", staff::grey, 1,
                         false, 108, 238, 916, 258, 12);
        return;
    }
    const std::vector<proto::ChannelInfo>& channels = s.channels;
    char text[48];
    std::snprintf(text, sizeof text, "CHANNELS  %zu of %d", channels.size(), channels_max);
    ui::classic_label(text, 108, 158, 456);

    // A new channel counts as selected 0 until its id turns up in the session's list. From then on
    // it is an ordinary row, so the heading changes and Revert becomes usable.
    if (u.staff_channel_selected == 0 && u.staff_channel_editing &&
        index_of(channels, u.staff_channel_edit.id) >= 0)
        u.staff_channel_selected = u.staff_channel_edit.id;
    int selected = index_of(channels, u.staff_channel_selected);
    // The selected channel is gone from the list, so the editor is closed rather than left holding
    // a channel that can no longer be found.
    if (selected < 0 && u.staff_channel_selected > 0) {
        u.staff_channel_selected = -1;
        u.staff_channel_editing = false;
    }
    const int clicked = ui::classic_list(
        13000, int(channels.size()), selected,
        [&](int i, float x0, float y0, float x1, float y1, bool, bool) {
            draw_row(channels[size_t(i)], x0, y0, x1, y1);
        },
        108, 180, 456, 524, 34);
    if (clicked >= 0 && size_t(clicked) < channels.size()) {
        // Kept in step with the click, so that the buttons below act on the new row within the
        // same frame. Opening the editor replaces its copy, and unsaved changes go with it.
        selected = clicked;
        u.staff_channel_selected = channels[size_t(clicked)].id;
        open_channel_editor(u, channels[size_t(clicked)]);
    }

    // With fewer than 64 channels at least one id from 1 to 64 is free, so new_channel_id cannot
    // return 0 in the branch below.
    if (ui::classic_text_button(13001, "New", channels.size() < size_t(channels_max), nullptr, 108,
                                532, 190.5f, 556)) {
        proto::ChannelInfo fresh;
        fresh.id = new_channel_id(channels);
        fresh.name = "New Channel";
        fresh.kind = 5;
        fresh.min_rank = 0;
        fresh.max_rank = uint8_t(top_rank);
        fresh.capacity = 100;
        fresh.may_enter = 1;
        // Places are counted from 1, so one more than the number of channels puts the new one
        // last.
        fresh.order = uint8_t(std::min<size_t>(channels.size() + 1, 255));
        open_channel_editor(u, fresh);
        // Marks the editor's copy as a channel not yet on the server; nothing is sent until Save
        // is pressed in the editor.
        u.staff_channel_selected = 0;
        selected = -1;
    }
    const bool picked = selected >= 0;
    const bool first = picked && selected == 0;
    const bool last = picked && size_t(selected) + 1 == channels.size();
    if (ui::classic_text_button(13002, "Move up", picked && !first, nullptr, 196.5f, 532, 279,
                                556)) {
        proto::ChannelInfo moved = channels[size_t(selected)];
        // Rows count from 0 and places from 1, so the row's own index is the place above it: row 3
        // stands in place 4 and asks for 3.
        moved.order = uint8_t(std::min(selected, 255));
        s.edit_channel(2, moved);
    }
    if (ui::classic_text_button(13003, "Move down", picked && !last, nullptr, 285, 532, 367.5f,
                                556)) {
        proto::ChannelInfo moved = channels[size_t(selected)];
        // By the same count row 3, in place 4, asks for place 5, which is the index plus 2.
        moved.order = uint8_t(std::min(selected + 2, 255));
        s.edit_channel(2, moved);
    }
    // Needs more than one channel, so the last one cannot be deleted here.
    if (staff_confirm_button(app, 13004, "Delete", "Sure?", picked && channels.size() > 1,
                             "Its lobby goes back to the channel list; matches being played "
                             "finish first",
                             373.5f, 532, 456, 556)) {
        s.edit_channel(1, channels[size_t(selected)]);
        // The editor closes at once instead of waiting for the list without this channel, so a
        // late Save cannot be pressed on it.
        u.staff_channel_selected = -1;
        u.staff_channel_editing = false;
    }

    draw_motd(s, u);
    // Drawn after the list and its buttons, so a row clicked or a channel started in this frame is
    // already the one shown.
    if (u.staff_channel_editing)
        draw_editor(s, u);
    else
        ui::classic_text("Pick a channel, or New.", staff::grey, 1, false, 468, 238, 916, 258, 12);
}

} // namespace tln
