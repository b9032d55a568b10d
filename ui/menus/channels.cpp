// The channel page: the joined server's channels with their load, the
// search kept for the program's life, Enter by button or double click, the
// showcase panels, the chat box, and the way back to the server list.
// Entering is only asked for here; the session's answer changes the screen.
// Channel names and limits come from the server and are drawn as text.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/art.h"
#include "data/names.h"
#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/classic/space.h"
#include "ui/menus/channels.h"
#include "ui/menus/chat_box.h"
#include "ui/menus/furniture.h"

namespace tln {

namespace {

constexpr uint32_t grey = 0xff7a8080;
// Indexed by a channel's kind; the last colour also serves every kind above 5.
constexpr uint32_t kind_colours[] = {0xff5edde0, 0xff78c8ec, 0xffffc882,
                                     0xff4860ec, 0xff46aaec, 0xffe8ecec};

// Corners in classic units; mark names the sprite drawn over the top left corner.
struct Showcase {
    float l, t, r, b;
    const char* weapon; // null: a force
    const char* mark;
};

// The order matters: draw_showcase gets the position as its index and picks the force by it, so
// the force entries belong at 2 and 3.
constexpr Showcase showcases[] = {
    {490, 374, 743, 518, "evl_scar_h", "ico_new_1"},
    {744, 374, 997, 518, "ak74", "ico_hot_1"},
    {490, 520, 743, 664, nullptr, "ico_new_1"},
    {744, 520, 997, 664, nullptr, "ico_hot_1"},
};

// The server sends counts as signed 16-bit numbers: below 0 counts as none.
unsigned count_of(int16_t n)
{
    // A bare cast would turn -1 into 4294967295.
    return n > 0 ? unsigned(n) : 0u;
}

// A capacity of 0 gives load 0 instead of a division by zero. The result may pass 1 when more
// players than the capacity are reported.
float load_of(const proto::ChannelInfo& c)
{
    const unsigned capacity = count_of(c.capacity);
    return capacity == 0 ? 0.0f : float(count_of(c.players)) / float(capacity);
}

// The three cells follow the order of the titles in channels_page. The id is the index into the
// session's list, so clicks find the right channel even when a search hides some rows.
ui::ListRow channel_row(const proto::ChannelInfo& c, int index)
{
    const bool open = c.may_enter != 0;
    const float load = load_of(c);
    ui::ListRow row;
    row.id = index;
    row.cells.resize(3);
    ui::ListCell& condition = row.cells[0];
    // The bounds are exclusive: 45 of 50 is still "Busy", 46 of 50 is "Full". The word is only a
    // label; may_enter alone decides whether the channel opens.
    condition.text = load > 0.9f ? "Full" : load > 0.6f ? "Busy" : load > 0.3f ? "Normal" : "Smooth";
    // A closed channel keeps its load word but loses the colour. "Normal" and "Smooth" share the
    // green.
    condition.colour = !open ? grey : load > 0.9f ? 0xff3c50e6 : load > 0.6f ? 0xff2692ec : 0xff48d060;
    condition.align = 1;
    ui::ListCell& name = row.cells[1];
    name.text = c.name;
    name.colour = open ? kind_colours[std::min<int>(c.kind, 5)] : grey;
    name.bold = true;
    ui::ListCell& players = row.cells[2];
    players.text = eng::format("%u / %u", count_of(c.players), count_of(c.capacity));
    players.colour = open ? 0xffc2c8c8 : grey;
    players.align = 1;
    return row;
}

void draw_picture_in(const ui::Picture& p, const Showcase& s)
{
    // An empty picture is no error: the caller still draws the name and price.
    if (!p.id || p.width <= 0 || p.height <= 0) return;
    // Scales to the tighter side, up or down, keeping proportions. The 44 is 12 above and 32 below
    // for the caption, the 24 is 12 at each side. In the first box, 253 by 144, that leaves 229 by
    // 100, so a 400 by 200 picture gets scale 0.5 and is drawn 200 by 100.
    const float scale = std::min((s.b - s.t - 44) / std::max(p.height, 1.0f),
                                 (s.r - s.l - 24) / std::max(p.width, 1.0f));
    const float cx = (s.l + s.r) / 2, cy = s.t + 12 + (s.b - s.t - 44) / 2;
    const float w = p.width * scale, h = p.height * scale;
    ui::classic_image(p, 0xffffffff, false, cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
}

// Paints in layers: dark ground, picture, caption, then the mark on top. If the weapon or force is
// not found, the ground and the mark still appear.
void draw_showcase(App& app, const Showcase& s, int index)
{
    ui::classic_fill(0xaa000000, s.l + 9, s.t + 9, s.r - 9, s.b - 9);
    ui::Picture picture;
    std::string name, price;
    bool found = false;
    if (s.weapon) {
        if (const WeaponInfo* w = weapon_by_code(s.weapon)) {
            picture = load_weapon_category_art(app, *w);
            name = w->name;
            price = eng::format("SP %u", w->price);
            found = true;
        }
    } else {
        const auto all = forces();
        const ForceInfo* f = nullptr;
        // Index 2 shows the last force, the other one the sixth, or the last when there are fewer:
        // with 4 forces, min(5, 3) picks the fourth.
        if (!all.empty()) f = index == 2 ? &all.back() : &all[std::min<size_t>(5, all.size() - 1)];
        if (f) f = force_by_id(f->id);
        if (f) {
            if (app.model_stage) {
                const StagePicture stage = app.model_stage->force_picture(f->id);
                // Until the stage has a texture, the picture stays empty and only the name and
                // price are drawn.
                if (stage.texture) {
                    picture.texture = stage.texture;
                    picture.id = static_cast<ImTextureID>(stage.texture->native_handle());
                    picture.width = float(stage.width);
                    picture.height = float(stage.height);
                }
            }
            name = f->name;
            price = f->price == 0 ? "Free" : eng::format("SP %u", f->price);
            found = true;
        }
    }
    if (found) {
        draw_picture_in(picture, s);
        // Name and price share one strip 16 high and differ in alignment; a long name can run into
        // the price.
        ui::classic_text(name, 0xffe8ecec, 0, false, s.l + 10, s.b - 28, s.r - 10, s.b - 12, 12);
        ui::classic_text(price, 0xff6ec4e0, 2, false, s.l + 10, s.b - 28, s.r - 10, s.b - 12, 12);
    }
    // Looked up first for its size, so that the mark is drawn at the sprite's own width and
    // height.
    const ui::Sprite mark = ui::sprite(app.sheets, s.mark, 0, 1);
    if (mark.texture)
        ui::classic_sprite(s.mark, 0, 1, 0xffffffff, s.l + 6, s.t + 6, s.l + 6 + mark.width,
                           s.t + 6 + mark.height);
}

} // namespace

std::string& channel_search_text()
{
    static std::string text;
    return text;
}

void channel_rows(const std::vector<proto::ChannelInfo>& channels, std::string_view search,
                  std::vector<ui::ListRow>& out)
{
    out.clear();
    const std::string wanted = cv1::data::lower_name(search);
    for (size_t i = 0; i < channels.size(); ++i) {
        const proto::ChannelInfo& c = channels[i];
        // Both sides are folded, so "pro" finds "Pro League". An empty search keeps every channel.
        if (!wanted.empty() && cv1::data::lower_name(c.name).find(wanted) == std::string::npos)
            continue;
        out.push_back(channel_row(c, int(i)));
    }
}

void channels_page(App& app)
{
    if (!ImGui::GetCurrentContext()) return; // drawn only inside a GUI frame
    UiState& u = *app.ui;
    Session& s = app.session;
    page_layout(app, "PageServer");
    // The reference is held across two more page_layout calls and used for the rest of the frame,
    // so the holders must stay in place.
    const ui::PageHolder& page = page_layout(app, "Page1");
    page_layout(app, "Page2");
    page_layout(app, "Page3");

    int command = page_none;
    if (ui::begin_classic_page("##page_channel")) {
        command = draw_common_bar(app, -1);
        ui::draw_page(page, {});

        std::string& search = channel_search_text();
        // Static only to reuse its memory; it is refilled each frame. The search field is drawn
        // further down, so typed text filters the list from the next frame on.
        static std::vector<ui::ListRow> rows;
        channel_rows(s.channels, search, rows);
        static const std::string titles[] = {"Condition", "Channel name", "Players"};
        const ui::ListClick click =
            ui::node_listbox(page, 1, rows.data(), int(rows.size()), u.selected_channel, titles, 3);
        if (click.row_id >= 0 && size_t(click.row_id) < s.channels.size()) {
            const proto::ChannelInfo& c = s.channels[size_t(click.row_id)];
            if (click.clicked) u.selected_channel = click.row_id;
            // A closed channel can be selected, but it shows no limit text and a double click does
            // nothing.
            if (c.may_enter) {
                if (!c.limit_text.empty()) ImGui::SetTooltip("%s", c.limit_text.c_str());
                if (click.double_clicked) s.enter_channel(c.id);
            }
        }

        // Tests the session's list, not the filtered rows: a search without a match leaves the
        // list blank, with no message.
        if (s.channels.empty())
            ui::classic_text("Asking the server for its channels...", grey, 1, false, 40, 230, 454,
                             260, 12);
        // The selection outlives the list it was made in, so it is checked each frame: index 7
        // with 5 channels gives a null chosen and a disabled Enter button.
        const bool valid = u.selected_channel >= 0 && size_t(u.selected_channel) < s.channels.size();
        const proto::ChannelInfo* chosen = valid ? &s.channels[size_t(u.selected_channel)] : nullptr;
        if (ui::node_button(page, 11, chosen && chosen->may_enter, nullptr, "Enter the channel"))
            s.enter_channel(chosen->id);
        if (ui::node_button(page, 6, true, nullptr, "Refresh")) s.request_channels();
        ui::node_edit(page, 9, search, nullptr, false);
        // Selects the first match but does not enter it. With no match the selection stays as it
        // was.
        if (ui::node_button(page, 10, true, nullptr, "Search") && !rows.empty())
            u.selected_channel = rows.front().id;
        for (int i = 0; i < 4; ++i) draw_showcase(app, showcases[i], i);
        // Log, edit and scope nodes, in that order; false picks the lobby's log and its four
        // scopes.
        draw_chat_box(app, page, 13, 12, 14, false);
        if (ui::node_button(page, 16, true, nullptr, "Back to the servers")) {
            s.leave_server("left");
            app.go(Screen::servers);
        }
        float l, t, r, b;
        // The rectangle itself is not used: the call only tells whether this layout has the exit
        // button. A press opens the confirmation and does not quit by itself.
        if (ui::node_rect(page, 65535, l, t, r, b, "BUTTON") &&
            ui::node_button(page, 65535, true, nullptr, "Exit Corvane"))
            u.quit_confirm_open = true;
        draw_status_line(app, "Channel Select");
    }
    ui::end_classic_page();
    // Runs after the page window has ended, whether or not it was drawn; command is then still
    // page_none if the bar was not.
    page_command(app, command);
}

} // namespace tln
