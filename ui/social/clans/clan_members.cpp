// The own clan's Members tab: the member list and the actions on the member
// picked in it, by the rank rules, and asking a soldier in.
#include <imgui.h>

#include <algorithm>

#include "client/app.h"
#include "client/chat.h"
#include "eng/text.h"
#include "game/rules/clans.h"
#include "game/rules/ranks.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/images.h"
#include "ui/social/clans/clans.h"

namespace tln {

namespace {

// Draws the member list and turns presses on the buttons under it into session requests. The
// picked member is kept in UiState by name and found again in the clan state each frame; the list
// comes first, so a click already decides this frame's target. The rank rules are then asked about
// that target, and their answers both enable the buttons and choose the tooltips. Nothing here
// edits the member list itself.
void member_row(App& app, const ClanMember& m, bool own, float x0, float y0, float x1, float y1)
{
    const int level = rank_for_xp(m.xp);
    ui::classic_image(ui::class_icon(app.sheets, level), 0xffffffffu, true, x0 + 4, y0 + 3, x0 + 22,
                      y0 + 21);
    ui::classic_text(m.name, own ? 0xff5edde0 : clan_light, 0, true, x0 + 28, y0, x0 + 200, y1,
                     12.0f);
    ui::classic_text(rank_name(level), clan_soft, 0, false, x0 + 200, y0, x0 + 350, y1, 11.0f);
    // Ranks above 4 are named as 4, the Owner, which keeps the lookup within the known ranks.
    ui::classic_text(clan_rank_name(std::min<int>(m.rank, 4)), clan_rank_colour(m.rank), 0, true,
                     x0 + 350, y0, x0 + 460, y1, 12.0f);
    // A join time of 0 stands for unknown and shows a dash rather than a huge age.
    ui::classic_text(m.joined == 0 ? std::string("-") : time_ago_text(app, m.joined), clan_grey, 0,
                     false, x0 + 460, y0, x1 - 90, y1, 11.0f);
    ui::classic_text(m.online ? "Online" : "Offline", m.online ? clan_green : clan_grey, 2, true,
                     x1 - 86, y0, x1 - 6, y1, 11.0f);
}

} // namespace

void members_tab(App& app, const proto::ClanState& clan, int own_rank, float left, float top,
                 float right, float bottom)
{
    (void)bottom;
    UiState& u = *app.ui;
    Session& s = app.session;
    // Fixed positions that mirror member_row's offsets for a page from 160 to 864: 160 + 28 = 188,
    // 160 + 200 = 360, 160 + 350 = 510, 160 + 460 = 620 and 864 - 90 = 774. A changed column must
    // be moved in both places.
    const struct {
        const char* text;
        float l, r;
    } heads[] = {{"Soldier", 188, 360}, {"Level", 360, 510}, {"Clan rank", 510, 620},
                 {"Joined", 620, 774}};
    for (const auto& h : heads)
        ui::classic_text(h.text, clan_grey, 0, true, h.l, top, h.r, top + 18, 11.0f);

    // Stays -1 when the remembered member is no longer in the clan, which leaves the actions
    // without a target.
    int selected = -1;
    for (size_t i = 0; i < clan.members.size(); ++i)
        if (clan.members[i].name == u.clan_selected_member) selected = int(i);
    const int clicked = ui::classic_list(
        3360, int(std::min<size_t>(clan.members.size(), INT32_MAX)), selected,
        [&](int row, float x0, float y0, float x1, float y1, bool, bool) {
            const ClanMember& m = clan.members[size_t(row)];
            member_row(app, m, m.name == s.code_name, x0, y0, x1, y1);
        },
        left, top + 20, right, 580, 24);
    if (clicked >= 0 && size_t(clicked) < clan.members.size()) {
        u.clan_selected_member = clan.members[size_t(clicked)].name;
        selected = clicked;
    }

    // The player's own row can be highlighted but never becomes a target, so none of these actions
    // can be turned on oneself. The pointer reaches into clan.members and is good only while that
    // list is unchanged.
    const ClanMember* target = selected >= 0 && clan.members[size_t(selected)].name != s.code_name
                                   ? &clan.members[size_t(selected)]
                                   : nullptr;
    const std::string name = target ? target->name : std::string();
    // Without a target, t is a mere placeholder; each rule below tests target before using it.
    const int t = target ? std::min<int>(target->rank, 4) : 0;
    const bool promote = target && clan_may_act(own_rank, int(ClanOp::raise), t);
    const bool demote = target && clan_may_act(own_rank, int(ClanOp::lower), t);
    const bool remove = target && clan_may_act(own_rank, int(ClanOp::act_on_member), t);
    const float y0 = 586, y1 = 610;

    // The neighbouring rank is named only when the move is allowed: t + 1 here, t - 1 for the
    // demotion.
    const std::string promote_tip =
        promote ? "Make " + name + " a " + clan_rank_name(t + 1)
                : std::string("You promote up to the rank below your own");
    if (ui::classic_text_button(3361, "Promote", promote, promote_tip.c_str(), 160, y0, 244, y1))
        s.clan_action(clan_promote, name, "");
    const std::string demote_tip = demote ? "Make " + name + " a " + clan_rank_name(t - 1)
                                          : std::string("You demote those below your own rank");
    if (ui::classic_text_button(3362, "Demote", demote, demote_tip.c_str(), 250, y0, 334, y1))
        s.clan_action(clan_demote, name, "");
    // The name is part of what gets armed, so a first press on one member doesn't confirm the
    // removal of another picked afterwards.
    if (armed_clan_button(app, 3363, armed_remove, name, "Remove", "Sure? Remove", 340, y0, 440, y1,
                          remove,
                          remove ? "Put them out of the clan"
                                 : "Lieutenants and above remove those below their own rank"))
        s.clan_kick(name);
    // Below rank 4 the test stops early and the button isn't drawn at all, unlike the others,
    // which are shown disabled.
    if (own_rank >= 4 &&
        armed_clan_button(app, 3364, armed_make_owner, name, "Make Owner", "Sure? Hand over", 446,
                          y0, 556, y1, target != nullptr,
                          "Hand the clan to them: you become a Co-Owner"))
        s.clan_action(clan_transfer, name, "");

    // An invitation concerns nobody in the list, so the target rank is simply 0.
    const bool may_invite = clan_may_act(own_rank, int(ClanOp::invite), 0);
    const bool enter = ui::classic_edit(3365, u.clan_invite_text, 16, "a code name", false,
                                        may_invite, 614, 588, 772, 608, 0xff1c2020, clan_light);
    const std::string typed(eng::trim(u.clan_invite_text));
    const bool ask = may_invite && !typed.empty();
    const bool asked = ui::classic_text_button(
        3366, "Ask in", ask,
        may_invite ? "Ask this soldier into the clan" : "Lieutenants and above ask soldiers in", 778,
        y0, 864, y1);
    // The edit field can report an entry while the button is disabled, hence the second test of
    // ask. Clearing the text makes ask false on the next frame, so one entry sends one invitation.
    if ((asked || enter) && ask) {
        s.clan_invite(typed);
        u.clan_invite_text.clear();
    }
}

} // namespace tln
