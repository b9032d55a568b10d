// What each message of the game server changes in the session: the join's
// own messages, the lobby (channels, rooms, soldiers, the room, chat), the
// profile and inventory, results of requests, staff lists, the recording
// download; everything of a match goes on to the match world's queue.
//
// A body is used only when its decoder read it whole; anything else is
// dropped without a trace, and nothing changes.
#include <algorithm>

#include "client/session/session.h"
#include "game/proto/framing.h"

namespace tln {

namespace {

// Works for both the lobby's and the room's log. The new line goes in first and the oldest leave
// from the front, so the log ends at chat_lines_max at most and the newest line always survives.
template <typename Log>
void append_chat(Log& log, Session::ChatEntry entry)
{
    log.push_back(std::move(entry));
    while (log.size() > Session::chat_lines_max)
        log.pop_front();
}

} // namespace

// Copies the bytes, since the span is only a view of the caller's buffer and the queue is read
// later. When the queue is over its limit the oldest messages go first, so a world that is slow to
// drain it loses the earliest ones.
void Session::queue_match_message(std::span<const uint8_t> message)
{
    match_queue.emplace_back(message.begin(), message.end());
    while (match_queue.size() > match_queue_max)
        match_queue.pop_front();
}

void Session::log_chat_line(const proto::ChatLine& line, double time)
{
    // The soldier /r answers: the last one who whispered to the player.
    if (line.scope == 4 && line.target.empty() && line.sender != profile.name)
        last_whisperer = line.sender;
    // The log is chosen by whether a room is held at this moment, so a line that comes after
    // RoomLeft lands in the lobby's log even if it was said in the room.
    append_chat(room ? room_chat : lobby_chat, ChatEntry{line, time});
}

// For lines that did not come as a message of the game server, such as the poll's whispers and
// clan chat. A ChatLine from the server takes log_chat_line directly, because its bytes exist
// already and can be queued as they are.
void Session::add_chat_line(const proto::ChatLine& line, double time)
{
    log_chat_line(line, time);
    // The match's chat box shows it too.
    if (match_load || !match_queue.empty()) {
        // The match queue holds raw messages only, so the line is put back into its wire form and
        // is then read like one the server sent.
        const proto::Bytes message = proto::encode_chat_line(line);
        queue_match_message(message);
    }
}

// The first byte of a message is its id. Ids not listed here fall to on_lobby_message, and those
// it does not list either fall to the match queue, so a new message type reaches the match world
// unless a case is added in one of the two switches.
void Session::on_message(std::span<const uint8_t> message, double time)
{
    // Reading message[0] below needs at least one byte, so an empty message has to leave before
    // the switch.
    if (message.empty()) {
        queue_match_message(message);
        return;
    }
    switch (proto::Msg(message[0])) {
    case proto::Msg::ServerInfo: {
        proto::ServerInfo info;
        if (proto::decode_server_info(message, info)) on_server_info(info);
        break;
    }
    case proto::Msg::ManifestPart: {
        proto::ManifestPart piece;
        if (proto::decode_manifest_part(message, piece)) on_manifest_part(piece, time);
        break;
    }
    case proto::Msg::ContentChunk: {
        proto::ContentChunk chunk;
        if (proto::decode_content_chunk(message, chunk)) on_content_chunk(chunk, time);
        break;
    }
    case proto::Msg::Welcome: {
        proto::Welcome welcome;
        if (proto::decode_welcome(message, welcome)) on_welcome(welcome, time);
        break;
    }
    case proto::Msg::Refused: {
        std::string reason;
        if (!proto::decode_refused(message, reason)) break;
        // The text is set before the flag that announces it. The session's state is not touched
        // here; whoever handles failure_pending has to act on it.
        failure_text = reason;
        failure_pending = true;
        break;
    }
    case proto::Msg::ChatLine: {
        proto::ChatLine line;
        if (!proto::decode_chat_line(message, line)) break;
        log_chat_line(line, time);
        // The bytes go on as they arrived. A match counts as present while its setup is held or
        // while messages still wait in the queue; otherwise the line stays in the log alone.
        if (match_load || !match_queue.empty()) queue_match_message(message);
        break;
    }
    case proto::Msg::MatchLoad: {
        proto::MatchSetup setup;
        // The setup is read into a local first, so a body that fails to decode leaves the current
        // match, its queue and its results as they were.
        if (!proto::read_match_setup(message, setup)) break;
        match_load = std::move(setup);
        // Messages still waiting belong to the previous match and would be played into the new
        // one. The old result goes as well, or on_match_rewards would merge the new match's rows
        // into it.
        match_queue.clear();
        match_over.reset();
        match_rewards.reset();
        break;
    }
    case proto::Msg::MatchOver: {
        proto::MatchOver over;
        if (!proto::decode_match_over(message, over)) break;
        // The result is kept here for on_match_rewards to fill in and is also passed on to the
        // match world. The decoded value is moved, but the queue takes the original bytes, so the
        // order of these two lines does not matter.
        match_over = std::move(over);
        queue_match_message(message);
        break;
    }
    case proto::Msg::ReplayChunk: on_replay_chunk(message, time); break;
    case proto::Msg::MatchRewards: on_match_rewards(message); break;
    default: on_lobby_message(message, time); break;
    }
}

// The lobby's and the requests' answers; any other id is the match's.
void Session::on_lobby_message(std::span<const uint8_t> message, double time)
{
    // Relies on on_message having turned empty messages away.
    switch (proto::Msg(message[0])) {
    case proto::Msg::Profile: {
        proto::Profile read;
        if (!proto::decode_profile(message, read)) break;
        profile = std::move(read);
        profile_loaded = true;
        break;
    }
    case proto::Msg::Notice: {
        proto::Notice notice;
        if (proto::decode_notice(message, notice))
            notices.push_back({notice.kind, std::move(notice.text)});
        break;
    }
    case proto::Msg::ChannelList: {
        proto::ChannelList list;
        if (!proto::decode_channel_list(message, list)) break;
        server_name = std::move(list.server_name);
        channels = std::move(list.channels);
        // edit_channel sends this number back with an edit, so it has to change together with the
        // list it belongs to.
        channel_rev = int32_t(list.revision);
        staff_here = list.may_edit != 0;
        channels_changed = true;
        break;
    }
    case proto::Msg::ChannelJoined: {
        proto::ChannelJoined joined;
        if (!proto::decode_channel_joined(message, joined)) break;
        channel = joined.channel;
        channel_name = std::move(joined.name);
        // What is held belongs to the channel left behind. It goes before the new channel's
        // LobbyState or single updates arrive, so rooms of two channels never mix.
        rooms.clear();
        lobby_users.clear();
        lobby_chat.clear();
        channel_joined = true;
        break;
    }
    case proto::Msg::LobbyState: {
        proto::LobbyState state_read;
        if (!proto::decode_lobby_state(message, state_read)) break;
        // A LobbyState is a full picture, not a change: rooms and users it does not name are gone.
        // If two rows carry the same number or id, the later one wins.
        rooms.clear();
        lobby_users.clear();
        for (proto::RoomSummary& summary : state_read.rooms)
            rooms.insert_or_assign(summary.number, std::move(summary));
        for (proto::LobbyUser& user : state_read.users)
            lobby_users.insert_or_assign(user.id, std::move(user));
        break;
    }
    case proto::Msg::RoomSummary: {
        proto::RoomSummary summary;
        if (proto::decode_room_summary(message, summary))
            rooms.insert_or_assign(summary.number, std::move(summary));
        break;
    }
    case proto::Msg::RoomRemoved: {
        uint16_t number = 0;
        if (proto::decode_room_removed(message, number)) rooms.erase(number);
        break;
    }
    case proto::Msg::LobbyUser: {
        proto::LobbyUser user;
        if (!proto::decode_lobby_user(message, user)) break;
        // The limit stops newcomers only. With the list full, an update for a user already in it
        // is still taken, while an unknown id is dropped.
        if (lobby_users.size() >= lobby_users_max && !lobby_users.contains(user.id)) break;
        lobby_users.insert_or_assign(user.id, std::move(user));
        break;
    }
    case proto::Msg::LobbyUserLeft: {
        uint32_t id = 0;
        if (proto::decode_lobby_user_left(message, id)) lobby_users.erase(id);
        break;
    }
    case proto::Msg::RoomState: {
        proto::RoomState read;
        if (!proto::decode_room_state(message, read)) break;
        // The comparison needs the old room, so it comes before the assignment below. A further
        // state of the same room, say after a change of team, keeps the chat and does not raise
        // room_changed.
        if (!room || room->room != read.room) {
            room_chat.clear();
            room_changed = true;
        }
        room = std::move(read);
        break;
    }
    case proto::Msg::RoomLeft: {
        std::string reason;
        if (!proto::decode_room_left(message, reason)) break;
        // Leaving the room ends its match too. With the setup and the queue both empty, later chat
        // lines are no longer passed on to a match.
        room.reset();
        room_left_reason = std::move(reason);
        room_left = true;
        match_load.reset();
        match_queue.clear();
        break;
    }
    case proto::Msg::Inventory: {
        proto::Inventory read;
        if (!proto::decode_inventory(message, read)) break;
        owned_weapons = std::move(read.weapons);
        owned_forces = std::move(read.forces);
        item_times = std::move(read.items);
        worn_items = std::move(read.equipped);
        weapon_states = std::move(read.weapon_terms);
        force_times = std::move(read.force_terms);
        spray_times = std::move(read.sprays);
        carried_spray = int16_t(read.spray);
        inventory_coins = int32_t(read.coins);
        gifts = std::move(read.gifts);
        // A plain element copy: horror_items must have room for as many elements as the message's
        // array.
        std::copy(std::begin(read.horror), std::end(read.horror), horror_items);
        inventory_last = std::move(read.bags);
        // The times in the message are seconds left at its arrival, so this moment is the base
        // from which the time queries count down. It must be renewed with the lists, or the new
        // values would be counted from an old start.
        inventory_time = time;
        break;
    }
    case proto::Msg::ShopResult: {
        proto::ShopResult result;
        if (!proto::decode_shop_result(message, result)) break;
        // A purchase went through: the service has news for the next poll.
        if (result.result == 1) last_poll = -1e9;
        shop_results.push_back(std::move(result));
        break;
    }
    case proto::Msg::StaffResult: {
        proto::StaffResult result;
        // Results are collected one after another for their reader, while the lists and the
        // account card below hold just the latest answer.
        if (proto::decode_staff_result(message, result)) staff_results.push_back(std::move(result));
        break;
    }
    case proto::Msg::StaffReportList: {
        std::vector<proto::ReportEntry> list;
        if (proto::decode_report_list(message, list)) report_list = std::move(list);
        break;
    }
    case proto::Msg::StaffAccountCard: {
        proto::AccountCard card;
        if (proto::decode_account_card(message, card)) account_card = std::move(card);
        break;
    }
    case proto::Msg::StaffRecordingList: {
        std::vector<proto::RecordingEntry> list;
        if (proto::decode_recording_list(message, list)) recording_entries = std::move(list);
        break;
    }
    case proto::Msg::VoteState: {
        proto::VoteState read;
        if (!proto::decode_vote_state(message, read)) break;
        // Replaces the whole vote, including the may_vote that cast_vote cleared, so the server's
        // word decides again whether a choice is offered.
        vote = std::move(read);
        vote_time = time;
        break;
    }
    case proto::Msg::RoomInvited: {
        proto::RoomInvited invited;
        if (!proto::decode_room_invited(message, invited)) break;
        // One invitation is kept for a room: a repeated one replaces the old and moves to the end
        // as the newest.
        std::erase_if(room_invitations,
                      [&](const proto::RoomInvited& old) { return old.room == invited.room; });
        room_invitations.push_back(std::move(invited));
        break;
    }
    case proto::Msg::ShopState: {
        ShopConfig config;
        // From here on shop_config gives this shop in place of the built-in one, and the prices
        // worked out from it follow.
        if (proto::decode_shop_state(message, config)) server_shop = std::move(config);
        break;
    }
    case proto::Msg::ServiceResult: {
        ServiceReply reply;
        if (proto::decode_service_result(message, reply)) service_results.push_back(std::move(reply));
        break;
    }
    case proto::Msg::CapsuleResult: {
        PrizeReply reply;
        if (proto::decode_capsule_result(message, reply)) capsule_results.push_back(std::move(reply));
        break;
    }
    case proto::Msg::ReplayList: {
        std::vector<proto::ReplayEntry> list;
        if (!proto::decode_replay_list(message, list)) break;
        replay_list = std::move(list);
        replay_list_time = time;
        break;
    }
    case proto::Msg::GamesState: {
        proto::GamesState read;
        if (!proto::decode_games_state(message, read)) break;
        // Normalised before its fields are taken, because allowed_modes uses modes_off as it
        // stands.
        read.config.normalise();
        modes_off = read.config.modes_off;
        maps_off = std::move(read.config.maps_off);
        games_flag = read.may_edit;
        break;
    }
    default: queue_match_message(message); break;
    }
}

// Takes one part of the download started by reset_replay. For a file of 1000 bytes, a part at
// offset 0 with 600 bytes brings replay_received to 600; the same part again is refused because
// its offset is not 600; a part at 600 with 400 bytes completes the file.
void Session::on_replay_chunk(std::span<const uint8_t> message, double time)
{
    proto::ReplayChunk chunk;
    if (!proto::decode_replay_chunk(message, chunk)) return;
    // Parts of a recording asked for earlier may still be on their way after another was
    // requested; the match number tells them apart.
    if (!replay_active || chunk.match != replay_match) return;
    if (!chunk.error.empty()) {
        replay_error = std::move(chunk.error);
        release_replay_bytes();
        return;
    }
    // A failed download stays failed, and a whole one whole.
    if (replay_done || !replay_error.empty()) return;
    // The server sends a file in order, so only the part that follows the
    // bytes held is taken: the buffer then grows with what arrived, never
    // with the total a part claims, and a part sent twice counts once.
    const bool first = replay_received == 0 && replay_total == 0;
    // The end of the part is added up in 64 bits, so a large offset cannot wrap around and pass as
    // small. All checks come before the first change, so a refused part leaves the download as it
    // was.
    if (chunk.size > replay_total_max || (!first && chunk.size != replay_total) ||
        chunk.offset != replay_received || uint64_t(chunk.offset) + chunk.data.size() > chunk.size)
        return;
    replay_total = chunk.size;
    replay_bytes.insert(replay_bytes.end(), chunk.data.begin(), chunk.data.end());
    // Cannot overflow: the check above holds offset plus length within chunk.size, and the offset
    // equals what was received so far.
    replay_received += uint32_t(chunk.data.size());
    // Only bytes are progress: a server sending empty parts would hold the
    // download, and every later one, for as long as the player stays.
    if (!chunk.data.empty()) replay_progress_at = time;
    // A file of size 0 is whole with its first part, since 0 received is already 0 of 0.
    replay_done = replay_received >= replay_total;
}

// Rewards may come after the result, so they are merged into the match_over already held: a row
// with a known id replaces the old one, any other is appended. Without a result they are only kept
// in match_rewards.
void Session::on_match_rewards(std::span<const uint8_t> message)
{
    proto::MatchRewards read;
    if (!proto::decode_match_rewards(message, read)) return;
    for (const proto::RewardRow& row : read.rows) {
        if (match_over) {
            bool found = false;
            for (proto::RewardRow& old : match_over->rewards) {
                if (old.id != row.id) continue;
                old = row;
                found = true;
            }
            if (!found) match_over->rewards.push_back(row);
        }
        // Only the player's own row sets the level and limit values; if it is missing, they keep
        // what they had.
        if (row.id == own_id) {
            xp_levels_left = row.levels_left;
            xp_limit_reached = row.xp_capped != 0;
        }
    }
    // Moved last, because the loop above still reads the rows.
    match_rewards = std::move(read);
}

} // namespace tln
