// The match and its players: construction from a starting room, the loadout
// check, the start of loading with the recording, players who join or leave
// a running match, and the end of the match object.
//
// [SECTION] Construction and destruction
// [SECTION] Players
// [SECTION] Loadout check
// [SECTION] Loading and the recording
//
// Server thread only.
#include "server/match/match.h"

#include <algorithm>
#include <limits>

#include "eng/crypto.h"
#include "eng/log.h"
#include "game/proto/framing.h"
#include "game/rules/items.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "server/match/broadcast.h"
#include "server/server.h"

namespace tlns {
namespace {

constexpr uint8_t class_sniper = 2;
constexpr uint8_t horror_mode = 6;
constexpr uint8_t horror_mode_2 = 10;

// Item kinds the loadout check looks for.
constexpr uint8_t kind_bonus_1 = 1;
// The four kind numbers go to Account::has_item_kind in check_loadout: kinds 1 and 2 set one mark
// bit each, while 9 and 10 fill a player field of their own.
constexpr uint8_t kind_bonus_2 = 2;
constexpr uint8_t kind_team_guard = 9;
constexpr uint8_t kind_holy_bless = 10;

// Unpacked once, at the first call, and kept for the life of the process, so the reference may be
// held. check_loadout takes its replacement weapons from here.
const tln::Loadout& issued_loadout()
{
    static const tln::Loadout loadout = tln::Loadout::unpack(tln::default_loadout());
    return loadout;
}

std::string display_name(uint16_t weapon, const char* fallback)
{
    const tln::WeaponInfo* w = tln::weapon_by_id(weapon);
    return w ? w->name : std::string(fallback);
}

} // namespace

// [SECTION] Construction and destruction

Match::Match(Server& owner, Room& playing_room, const std::string& map_name)
    : server(&owner), room(&playing_room), settings(playing_room.settings),
      mode_info(tln::mode_info(playing_room.settings.mode))
{
    // The generator starts from its standard seed and is reseeded at once
    // from the system's device, so two matches of one second differ.
    uint32_t drawn = 0;
    // A negative value means no seed is forced, so 0 is a seed like any other.
    if (server->forced_match_seed >= 0) {
        drawn = uint32_t(server->forced_match_seed);
        // The glance and armour rolls come from the process's generator:
        // without this a repeated match would still differ there.
        seed_random_unit(drawn);
    } else
        eng::crypto::random_bytes(&drawn, sizeof drawn);
    // The number itself is kept beside the generator because match_load_for sends it in every
    // setup.
    seed = drawn;
    rng.seed(seed);

    // settings is the match's own copy, so naming the map here leaves the room's settings as they
    // were. start asks the map cache for this name.
    settings.map = map_name;

    for (const Room::Seat& seat : room->seats) {
        const Peer* peer = server->find_peer(seat.link_id);
        // A seat whose peer is gone or has no account gets no soldier.
        if (!peer || !peer->account) continue;
        MatchPlayer player = make_player(seat.link_id, *peer->account, &seat);
        check_loadout(player, *peer->account);
        players.insert_or_assign(player.id, std::move(player));
    }
    // The id has to be drawn before the loop below, which stamps it on the peer of each human who
    // got an entry.
    id = server->next_match_id();
    add_bots();
    for (const auto& [link, player] : players)
        if (Peer* peer = server->find_peer(link); peer && !player.is_bot()) peer->match_id = id;
}

// A recording still running when the match is dropped is closed first, then its notes are written
// again with the playing mark off. recording_closed stays 0 here, so those notes never say that a
// report is waiting. The server is used here and must outlive the match.
Match::~Match()
{
    if (recording.begun() && !recording_closed) {
        recording.close();
        write_recording_info(false);
    }
    recording.discard();
}

// Copies the account's identity and loadout into a fresh entry whose counters all start at their
// defaults. Both loadouts are still unchecked, so callers run check_loadout before they store the
// entry. Without a seat the team stays 2 and the slot 0.
MatchPlayer Match::make_player(uint32_t link_id, const Account& account,
                               const Room::Seat* seat) const
{
    MatchPlayer p;
    p.id = link_id;
    p.account_id = account.id;
    p.name = account.code_name;
    if (seat) {
        p.team = seat->team;
        p.slot = seat->slot;
    }
    p.force = account.force;
    p.loadout = account.loadout;
    p.owned_loadout = account.loadout;
    return p;
}

// [SECTION] Players

MatchPlayer* Match::find_player(uint32_t link_id)
{
    auto it = players.find(link_id);
    // An entry marked as left counts as absent, although it is still in the map. That is also why
    // a second remove_player for the same link does nothing.
    return it == players.end() || it->second.left ? nullptr : &it->second;
}

const MatchPlayer* Match::find_player(uint32_t link_id) const
{
    auto it = players.find(link_id);
    return it == players.end() || it->second.left ? nullptr : &it->second;
}

bool Match::is_enemy(const MatchPlayer& a, const MatchPlayer& b) const
{
    if (a.id == b.id) return false;
    // Without teams everyone but the player himself is an enemy, whatever the team fields hold.
    return mode_info.teams ? a.team != b.team : true;
}

void Match::add_player(uint32_t link_id)
{
    Peer* peer = server->find_peer(link_id);
    Room::Seat* seat = room->find_seat(link_id);
    // Nothing has been changed up to here, so a failed lookup leaves match, seat and peer
    // untouched.
    if (!peer || !seat || !peer->account) return;
    MatchPlayer player = make_player(link_id, *peer->account, seat);
    check_loadout(player, *peer->account);
    if ((settings.mode == horror_mode || settings.mode == horror_mode_2) && player.team != 3)
        player.team = 1;
    // The flip turns 0 into 1 and 1 into 0. The test below 2 is needed because the same flip would
    // make 2 an observer and 3 a player without a team.
    if (sides_swapped && player.team < 2) player.team ^= 1;
    // Replaces an entry the same link left behind, and with it the left mark and all counters.
    players.insert_or_assign(link_id, std::move(player));
    peer->match_id = id;
    seat->ready = 3;
    // Sent after the entry is stored, since match_load_for lists the stored players and the
    // newcomer must find himself among them.
    send_to(link_id, tln::proto::encode_match_load(match_load_for(link_id)), true);
}

void Match::remove_player(uint32_t link_id, bool forfeit)
{
    MatchPlayer* player = find_player(link_id);
    if (!player) return;
    report_anticheat(*player);
    if (player->account_id != 0) {
        // Kept by account, not by link. An account that leaves again reuses its record: team,
        // force and horror items are overwritten, but a forfeit noted earlier stays.
        Departed& d = departed[player->account_id];
        d.team = player->team;
        d.force = player->force;
        d.horror_used = player->horror_used;
        // Leaving counts as a forfeit only while the match is undecided, outside training and for
        // those who are not observers.
        if (forfeit && state != State::over && state != State::finished &&
            settings.mode != tln::training_mode && player->team != 3) {
            d.forfeit = 1;
            d.weapon_wear = weapon_wear(*player, 5);
        }
    }
    player->alive = 0;
    player->left = 1;

    // The flag needs at least one human entry, so a match that only ever had bots is not marked as
    // deserted.
    bool any_human = false, human_present = false;
    for (const auto& [pid, p] : players) {
        if (p.is_bot()) continue;
        any_human = true;
        human_present |= !p.left;
    }
    if (any_human && !human_present) humans_gone = 1;
}

// Each weapon that wears costs one point, one more per full 150 uses, and the extra. With 449 uses
// that is 449 / 150 = 2, plus 1, so 3; with the forfeit's extra of 5 it is 8. The uses are cleared
// in every mode, so a second call would count only the fixed part again.
std::map<std::string, int32_t> Match::weapon_wear(MatchPlayer& player, int32_t extra)
{
    std::map<std::string, int32_t> wear;
    if (settings.mode != tln::training_mode) {
        for (int slot = 0; slot < 2; ++slot) {
            const uint16_t weapon = player.owned_loadout.weapons[size_t(slot)];
            const tln::WeaponInfo* w = tln::weapon_by_id(weapon);
            // Weapons without a table row, those the shop does not sell and ids with the top bit
            // set do not wear.
            if (!w || !tln::weapon_is_sellable(*w) || (weapon & 0x8000)) continue;
            // Adds instead of assigning, so two slots that share a shop code are charged together.
            wear[w->item_code] += int32_t(player.weapon_uses[size_t(slot)] / 150) + extra + 1;
        }
    }
    player.weapon_uses.fill(0);
    return wear;
}

void Match::send_to(uint32_t link_id, const eng::net::Bytes& bytes, bool reliable)
{
    server->host.send(link_id, bytes, reliable);
}

tln::proto::MatchSetup Match::match_load_for(uint32_t viewer_id) const
{
    tln::proto::MatchSetup setup;
    setup.room = settings;
    // The setup goes to every player and into the recording's header, so the password is emptied
    // in this copy; settings keeps it.
    setup.room.password.clear();
    setup.seed = seed;
    setup.you = viewer_id;
    for (const auto& [pid, p] : players) {
        if (p.left) continue;
        tln::proto::MatchPlayer& out = setup.players.emplace_back();
        out.id = int32_t(p.id);
        out.name = p.name;
        out.team = p.team;
        out.force = p.force;
        out.loadout = p.loadout;
        out.xp = int32_t(p.shown_xp);
        out.name_colour = p.grade;
        out.worn = p.items;
        out.spray = int16_t(p.spray);
        out.marks = p.bonus_flags;
    }
    return setup;
}

// [SECTION] Loadout check

void Match::check_loadout(MatchPlayer& player, const Account& account)
{
    // One reading of the clock serves all checks below, so an item cannot expire between two of
    // them.
    const int64_t now = Server::now();
    const tln::Loadout& issued = issued_loadout();

    for (size_t slot = 0; slot < 2; ++slot) {
        // A weapon with no condition left is replaced in both loadouts, so weapon_wear later looks
        // at the replacement. The account is const here and keeps its own choice.
        if (account.item_condition(player.owned_loadout.weapons[slot]) == 0) {
            player.owned_loadout.weapons[slot] = issued.weapons[slot];
            player.loadout.weapons[slot] = issued.weapons[slot];
        }
    }

    // Looked up after the loop above, so the sniper rule judges the weapon the player would really
    // carry.
    const tln::WeaponInfo* primary = tln::weapon_by_id(player.owned_loadout.weapons[0]);
    if (settings.no_sniper && primary && primary->weapon_class == class_sniper) {
        const std::string rifle = primary->name;
        player.owned_loadout.weapons[0] = issued.weapons[0];
        player.loadout.weapons[0] = issued.weapons[0];
        server->notice(player.id, 0,
                       "This room takes no sniper rifles: your " + rifle +
                           " stays behind, and you carry the " +
                           display_name(issued.weapons[0], "issued rifle") + ".");
    }

    // The worn parts must be set first: the item set and the part stats further down are worked
    // out from them.
    player.items = account.items_for_slot(player.force, now);
    player.grade = account.name_colour;
    player.shown_xp = account.shown_xp(now);
    player.holy_bless = account.has_item_kind(kind_holy_bless, now);
    player.item_set = uint8_t(tln::set_bonus(player.items, player.force));

    uint16_t flags = 0;
    if (account.has_item_kind(kind_bonus_1, now)) flags |= 0x1;
    if (account.has_item_kind(kind_bonus_2, now)) flags |= 0x2;
    if (player.holy_bless) flags |= 0x4;
    if (tln::sum_part_stats(player.items, player.force).special_point > 0 ||
        tln::set_info(player.item_set).xp_bonus > 0)
        flags |= 0x8;
    if (player.item_set == 2) flags |= tln::proto::mark_set_bonus_2;
    if (player.item_set == 5) flags |= tln::proto::mark_set_bonus_5;
    // At most one event mark is set, the highest that fits. An XP rate of 300 gives the 300 mark
    // and 299 the lowest one. The SP rate counts only for the lowest, so SP at 600 with XP at 100
    // still gives just that.
    if (server->xp_percent > 499)
        flags |= tln::proto::mark_xp_event_500;
    else if (server->xp_percent > 299)
        flags |= tln::proto::mark_xp_event_300;
    else if (server->xp_percent > 100 || server->sp_percent > 100)
        flags |= tln::proto::mark_event_100;
    player.bonus_flags = flags;

    player.team_guard = account.has_item_kind(kind_team_guard, now);
    player.spray = account.item_valid(account.spray, now) ? account.spray : 0;
}

// [SECTION] Loading and the recording

void Match::start(double now)
{
    state = State::loading;
    state_since = now;
    map = server->maps.get(settings.map);

    for (const auto& [pid, p] : players)
        if (!p.is_bot() && !p.left)
            send_to(pid, tln::proto::encode_match_load(match_load_for(pid)), true);

    started_unix = uint64_t(Server::now());
    const std::string path = server->replay_path(id);
    // No path means no recording: the recorder is not opened, and begin_recording later returns at
    // once.
    if (path.empty()) return;
    tln::RecordingHeader header;
    header.version = tln::proto::protocol_version;
    header.match_id = id;
    header.started = int64_t(started_unix);
    header.server_name = server->options.name;
    // Viewer 0 stands for nobody, so the recorded setup belongs to no single player.
    header.setup = tln::proto::encode_match_load(match_load_for(0));
    header.packs_digest = server->packs.digest;
    for (const PackEntry& pack : server->packs.entries)
        header.packs.push_back(pack.id + ":" + pack.sha256);
    // The recording's length is counted from here, so it includes the loading time.
    recording_started_at = now;
    last_flush_at = now;
    recording.open(&server->disk, id, path, std::move(header));
}

void Match::begin_recording()
{
    // Harmless to call again: a recording that is not open or has already begun is left alone.
    if (!recording.is_open() || recording.begun()) return;
    recording.begin();
    write_recording_info(true);
    eng::log_message(1, "Match %u in room %u: recording to %s", id, unsigned(room->number),
                     server->replay_path(id).c_str());
}

void Match::hand_over_block()
{
    // Adding the id shifts the tick on which each match may flush: at equal tick counts, matches 7
    // and 8 get their turn one tick apart. A full block may therefore wait almost a whole interval
    // and keep growing meanwhile.
    if (recording.gathered() >= tln::recording_block_target &&
        (tick + id) % recording_hand_over_ticks == 0)
        recording.flush_block();
}

void Match::write_recording_info(bool in_progress)
{
    RecordingInfo info;
    info.match = id;
    info.started = started_unix;
    info.map = settings.map;
    info.mode = settings.mode;
    // Clamped before the cast, because converting a negative or too large double to uint32_t is
    // undefined.
    info.seconds = uint32_t(std::clamp(server->clock - recording_started_at, 0.0, 4294967295.0));
    info.bytes = uint32_t(std::min<uint64_t>(recording.bytes_written(), 4294967295u));
    info.playing = in_progress;
    // Names cover every entry, bots and departed players included. Accounts and teams are filled
    // in pairs and must stay the same length, so an entry without an account adds to neither.
    for (const auto& [pid, p] : players) {
        info.names.push_back(p.name);
        if (p.account_id == 0) continue;
        info.accounts.push_back(p.account_id);
        info.teams.push_back(p.team);
    }
    // Adds accounts that no longer have an entry, such as one whose link id was taken over by
    // another account. For those still listed above, the team of the entry stands.
    for (const auto& [account, d] : departed) {
        if (std::find(info.accounts.begin(), info.accounts.end(), account) != info.accounts.end())
            continue;
        info.accounts.push_back(account);
        info.teams.push_back(d.team);
    }
    info.finished = over != 0;
    info.winner = winner;
    info.winner_account = top_account;
    info.report_waiting =
        over && !server->options.this_pc && server->central.started() && recording_closed;
    server->write_recording_info(info, recording.file());
}

} // namespace tlns
