/*
 * Builds the table that ties each screen to the function drawing its page, and each modal, banner
 * or dialog to its own slot. Nothing is called here; only function pointers are stored, so the
 * order of the lines does not matter. A new screen needs its header above and a line here.
 */
#include "ui/screen_table.h"

#include "ui/menus/boot.h"
#include "ui/menus/channels.h"
#include "ui/menus/codename.h"
#include "ui/menus/joining.h"
#include "ui/menus/loading.h"
#include "ui/menus/lobby.h"
#include "ui/menus/options/controls.h"
#include "ui/menus/options/options.h"
#include "ui/menus/recordings/kept_recordings.h"
#include "ui/menus/recordings/recordings.h"
#include "ui/menus/recordings/replay_bar.h"
#include "ui/menus/result.h"
#include "ui/menus/room.h"
#include "ui/menus/servers.h"
#include "ui/social/clans/clans.h"
#include "ui/social/clans/emblem_maker.h"
#include "ui/social/friends.h"
#include "ui/social/id_card.h"
#include "ui/social/invitations.h"
#include "ui/social/shop.h"
#include "ui/staff/panel.h"
#include "ui/staff/rewards/rewards.h"
#include "ui/staff/votes.h"

namespace tln {

ScreenTable screen_table()
{
    ScreenTable t;
    // The screen's number is the index into `pages`, so the array has to be large enough for every
    // value passed, and a second line for the same screen would replace the first.
    auto page = [&t](Screen screen, AppFn fn) { t.pages[size_t(screen)] = fn; };
    page(Screen::boot, boot_page);
    page(Screen::servers, servers_page);
    page(Screen::codename, codename_page);
    page(Screen::channels, channels_page);
    page(Screen::lobby, lobby_page);
    page(Screen::room, room_page);
    page(Screen::shop, shop_page);
    page(Screen::loading, loading_page);
    page(Screen::match, match_page);
    page(Screen::result, result_page);
    page(Screen::replay, replay_page);
    page(Screen::recordings, recordings_page);

    // These slots belong to no single screen, so they are set by name and not through `page`.
    t.touch_arrange = touch_arrange_modal;
    t.credits = credits_modal;
    t.renderer_restart = renderer_restart_modal;
    t.options = options_modal;
    t.staff_panel = staff_panel;
    t.report = report_modal;
    t.vote_call = vote_call_modal;
    t.vote_banner = vote_banner;
    t.emblem = emblem_modal;
    t.clans = clans_modal;
    t.rewards = rewards_modal;
    t.friends = friends_modal;
    t.room_invite = room_invite_dialog;
    t.id_card = id_card_modal;
    t.box_opening = box_opening_modal;
    t.clan_invitation = clan_invitation_modal;
    t.room_invitation = room_invitation_modal;
    t.server_invitation = server_invitation_modal;

    t.keep_recording = keep_recording;
    return t;
}

} // namespace tln
