// The clans window and the clan invitation over a session joined to a
// loopback host and signed in at the stand-in service, driven by clicks at
// classic points: what reached the service, the help under the mouse and
// the colours drawn. Test code.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "eng/json.h"
#include "game/service/social_documents.h"
#include "ui/kit/classic/draw.h"
#include "ui/social/clans/clans.h"
#include "ui/tests/signed_in_window_rig.h"

namespace menutest {

inline tln::ClanMember clan_member(const char* name, uint8_t rank, bool online = false,
                                   uint64_t joined = 0)
{
    tln::ClanMember m;
    m.name = name;
    m.rank = rank;
    m.online = online;
    m.joined = joined;
    return m;
}

// A clan of the player "Me" at `my_rank`, with a Recruit, a Member, a
// Lieutenant, a Co-Owner and an Owner beside.
inline tln::proto::ClanState own_clan_state(uint8_t my_rank)
{
    tln::proto::ClanState c;
    c.member = true;
    c.name = "Wolves";
    c.master = "Alpha";
    c.founded = "2026-01-02";
    c.my_rank = my_rank;
    c.members = {clan_member("Me", my_rank, true),   clan_member("Rec", 0),
                 clan_member("Mem", 1),              clan_member("Lieu", 2),
                 clan_member("Co", 3),               clan_member("Alpha", 4, true)};
    return c;
}

inline tln::ClanSummary directory_entry(const char* name, bool open, uint16_t members = 5)
{
    tln::ClanSummary c;
    c.name = name;
    c.owner = "Boss";
    c.open = open;
    c.members = members;
    return c;
}

struct ClansWindow : SignedInWindow {
    // The Members list's row middles and the member action row.
    static constexpr float member_y(int row) { return 329.0f + 24.0f * float(row) + 12.0f; }
    // The directory's row middles on the joining page without a banner.
    static constexpr float directory_y(int row) { return 187.0f + 36.0f * float(row) + 18.0f; }
    static constexpr float actions_y = 598;

    void draw_window() override { tln::clans_modal(app); }
    void open()
    {
        app.ui->clans_open = true;
        for (int i = 0; i < 4; ++i) step();
    }
    void type(const char* text)
    {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        step();
        step();
    }
    void key(ImGuiKey k)
    {
        ImGui::GetIO().AddKeyEvent(k, true);
        step();
        ImGui::GetIO().AddKeyEvent(k, false);
        step();
    }
    // Whether the popup window of exactly that name was drawn this frame.
    bool drawn_window(const char* name) const
    {
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (w->Active && std::string_view(w->Name) == name) return true;
        return false;
    }
    // The bodies posted to "/v1/clan", then forgets every request.
    std::vector<eng::json::Value> sent() { return link.service_bodies(app, "/v1/clan"); }
    size_t asked(const char* path) { return link.standin.count(path); }
};

// Each body as "op:code_name:text", sorted: requests sent together may
// reach the service in any order.
inline std::vector<std::string> ops_of(const std::vector<eng::json::Value>& bodies)
{
    std::vector<std::string> out;
    for (const eng::json::Value& b : bodies)
        out.push_back(b.find("op").as_string() + ":" + b.find("code_name").as_string() + ":" +
                      b.find("text").as_string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace menutest
