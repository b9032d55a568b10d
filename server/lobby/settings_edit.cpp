// The staff's edits of the channels and of what the server plays: who may
// make them, the revision that keeps two editors from overwriting each
// other, the files rewritten and the players told.
//
// Server thread only.
#include <algorithm>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/rules/modes.h"
#include "server/lobby/channels.h"
#include "server/server.h"

namespace tlns {
namespace {

// The refusal in the save branch spells this number out, so change both together.
constexpr size_t channels_max = 64;
// Twelve bits, one for each of the modes 0 to 11. apply_games_edit compares against it to refuse
// switching them all off.
constexpr uint16_t every_mode = 0x0FFF;

// Turns what an editor sent into a channel record, with kind held to 7 and hidden to 0 or 1. The
// order isn't set here, because the save branch needs the old record to decide it.
tln::ChannelConfig record_of(const tln::proto::ChannelInfo& info)
{
    tln::ChannelConfig c; // the defaults a new channel starts from
    c.id = info.id;
    c.name = info.name;
    c.kind = std::min<uint8_t>(info.kind, 7);
    c.min_rank = info.min_rank;
    c.max_rank = info.max_rank;
    c.min_kd = info.min_kd;
    // Raised to 0 before the cast, as -1 would otherwise become 65535.
    c.capacity = uint16_t(std::max<int16_t>(info.capacity, 0));
    c.modes = info.modes;
    c.maps = info.maps;
    c.hidden = info.hidden ? 1 : 0;
    return c;
}

std::string mode_names(uint16_t bits)
{
    std::string out;
    for (int m = 0; m < tln::mode_count; ++m) {
        if (!(bits & (1u << m))) continue;
        if (!out.empty()) out += ", ";
        out += tln::mode_info(m).name;
    }
    return out.empty() ? std::string("no game types") : out;
}

} // namespace

// To be called after each change to the channels. The revision goes up first, so the file's text
// carries the new number and edits based on the old list are refused. The text is built here and
// handed over by value, so the writer thread never reads the channels themselves.
void Server::channels_changed()
{
    ++channels_revision;
    // On the writer thread: the synced write of a full list takes longer
    // than a tick. Jobs keep their order, so the last edit's text is the
    // one the file is left with.
    if (!options.channels_file.empty())
        disk.post([path = options.channels_file,
                   text = channels_file_text(channels, channels_revision)] {
            // A failed write is only logged; the edit stays in force in memory.
            if (!eng::fs::write_text_atomic(path, text))
                eng::log_message(3, "Channels: cannot write %s", path.c_str());
        });
    send_channel_list_to_joined();
}

// The limit texts are made once, in the order of channels, and shared by the sends to each peer.
void Server::send_channel_list_to_joined()
{
    std::vector<std::string> limits;
    limits.reserve(channels.size());
    for (const tln::ChannelConfig& c : channels) limits.push_back(c.limit_text());
    for (const auto& [id, peer] : peers)
        if (peer.state == 5 && peer.account) send_channel_list(peer, limits);
}

// The peer must have an account. Each branch answers the editor once, and a refusal comes before
// the first change, so it leaves the channels as they were. It takes a server role of 3 or a
// global role of 2.
void Server::apply_channel_edit(Peer& peer, const tln::proto::ChannelEdit& edit)
{
    const Account& editor = *peer.account;
    if (editor.server_role <= 2 && editor.global_role <= 1) {
        staff_result(peer.link_id, false, "Only the Owner and Server Admins edit channels.");
        return;
    }
    // Two editors who both opened revision 7 can't both save: the first save makes it 8, and the
    // second edit, still carrying 7, is refused.
    if (edit.revision != channels_revision) {
        staff_result(peer.link_id, false,
                     "The channels were changed by someone else meanwhile: look again and redo it.");
        return;
    }
    auto found = std::find_if(channels.begin(), channels.end(),
                              [&](const tln::ChannelConfig& c) { return c.id == edit.channel.id; });
    switch (tln::proto::ChannelEditOp(edit.op)) {
    case tln::proto::ChannelEditOp::save: {
        tln::ChannelConfig record = record_of(edit.channel);
        const bool fresh = found == channels.end();
        // Order 0 for an existing channel means keep its place; a new channel takes the number
        // given, even 0.
        record.order = (edit.channel.order != 0 || fresh) ? edit.channel.order : found->order;
        if (name_claims_official(record.name) && editor.global_role == 0) {
            staff_result(peer.link_id, false,
                         "A channel's name may not claim to be official (SL-3).");
            return;
        }
        std::string error;
        if (!record.validate(int(std::min<uint32_t>(options.slots, 65535)), &error)) {
            staff_result(peer.link_id, false, error);
            return;
        }
        if (fresh) {
            if (channels.size() >= channels_max) {
                staff_result(peer.link_id, false, "A server has at most 64 channels.");
                return;
            }
            channels.push_back(record);
        } else {
            *found = record;
        }
        // Being stable, the sort puts a new channel behind those with the same order. It also
        // moves records about, so found must not be used from here on.
        std::stable_sort(channels.begin(), channels.end(),
                         [](const tln::ChannelConfig& a, const tln::ChannelConfig& b) {
                             return a.order < b.order;
                         });
        log_staff_action(editor, nullptr, "channel.save", "", record.name);
        channels_changed();
        staff_result(peer.link_id, true, "Channel " + record.name + " saved.");
        return;
    }
    case tln::proto::ChannelEditOp::remove: {
        if (found == channels.end()) {
            staff_result(peer.link_id, false, "That channel is gone.");
            return;
        }
        if (channels.size() == 1) {
            staff_result(peer.link_id, false, "A server keeps at least one channel.");
            return;
        }
        // Copied out because the erase ends the record that found points to.
        const uint8_t number = found->id;
        const std::string name = found->name;
        channels.erase(found);
        // Marked before the players are moved out, so that join_room turns newcomers away. Rooms
        // with a match keep the mark while they play on.
        for (auto& [n, room] : rooms)
            if (room->channel == number) room->closing = true;
        for (auto& [id, other] : peers) {
            if (other.channel != number) continue;
            const Room* room = other.room ? find_room(other.room) : nullptr;
            if (room && room->match) continue; // the match plays on; its room closes after
            if (other.room) leave_room(other, "The channel was closed.");
            leave_channel(other);
            notice(id, 2, "The channel " + name + " was closed by the server's staff.");
        }
        // The numbers are collected first, so that removing a room doesn't disturb the walk over
        // the map.
        std::vector<uint16_t> idle;
        for (const auto& [n, room] : rooms)
            if (room->channel == number && !room->match) idle.push_back(n);
        for (uint16_t n : idle)
            remove_room(n);
        log_staff_action(editor, nullptr, "channel.delete", "", name);
        channels_changed();
        staff_result(peer.link_id, true, "Channel " + name + " deleted.");
        return;
    }
    // The order sent is a place counted from 1; 0 also means first, and a number past the end
    // means last. With A, B, C, moving A to 3 first leaves B, C, then inserts at index 2: B, C, A.
    // The orders are then renumbered from 1.
    case tln::proto::ChannelEditOp::move: {
        if (found == channels.end()) {
            staff_result(peer.link_id, false, "That channel is gone.");
            return;
        }
        tln::ChannelConfig moved = std::move(*found);
        channels.erase(found);
        const size_t position =
            edit.channel.order == 0 ? 0 : std::min<size_t>(edit.channel.order - 1u, channels.size());
        const std::string name = moved.name;
        channels.insert(channels.begin() + std::ptrdiff_t(position), std::move(moved));
        for (size_t i = 0; i < channels.size(); ++i)
            channels[i].order = uint8_t(i + 1);
        log_staff_action(editor, nullptr, "channel.move", "",
                         eng::format("%s to %zu", name.c_str(), position + 1));
        channels_changed();
        staff_result(peer.link_id, true, eng::format("%s is now number %zu.", name.c_str(), position + 1));
        return;
    }
    }
}

// The peer must have an account, with a server or global role of at least 2.
void Server::apply_games_edit(Peer& peer, const tln::GamesConfig& edit)
{
    const Account& editor = *peer.account;
    if (editor.server_role <= 1 && editor.global_role <= 1) {
        staff_result(peer.link_id, false, "Only the server's Game Masters choose what it plays.");
        return;
    }
    tln::GamesConfig wanted = edit;
    wanted.normalise();
    if ((wanted.modes_off & every_mode) == every_mode) {
        staff_result(peer.link_id, false, "Leave at least one game type on.");
        return;
    }
    // Compared after normalise, so two spellings of the same choice count as equal. Nothing is
    // then written, logged or sent round.
    if (wanted == games) {
        staff_result(peer.link_id, true, "Nothing changed.");
        return;
    }
    games = std::move(wanted);
    save_games(); // a failed write is logged there; the change stays in force
    log_staff_action(editor, nullptr, "games.save", "",
                     eng::format("off: %s; %zu map(s)", mode_names(games.modes_off).c_str(),
                                 games.maps_off.size()));
    for (const auto& [id, other] : peers)
        if (other.state == 5 && other.account) send_games_state(other);
    staff_result(peer.link_id, true, "What this server plays is saved.");
}

} // namespace tlns
