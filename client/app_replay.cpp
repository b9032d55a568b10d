// The match world's two feeds as the application drives them: a recording
// read whole from its file (its version and packs checked, played at the
// page's speed, sought by a fast-forward from the start) and a live match
// entered on the server's set-up and left again. Main thread only; the
// world's loader runs on its own thread and playback waits for it.
#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "game/pack/manifest.h"
#include "game/pack/pack_set_load.h"
#include "game/pack/registry.h"
#include "game/proto/framing.h"
#include "game/proto/match_world.h"
#include "game/rules/recording.h"
#include "ui/kit/toasts.h"

namespace tln {

namespace {

// Playback resumes this long before the point sought, so the world has
// fresh motion and effects there.
constexpr double seek_lead_ms = 600.0;

// Exactly 64 characters from 0-9 and a-f, the text form of a 32-byte SHA-256. Capitals are
// refused, since the digest is later compared as plain text with a computed one. play_recording
// relies on this check before it builds a file path from the digest: no slash, dot or drive letter
// can pass.
bool is_lower_hex_digest(std::string_view text)
{
    if (text.size() != 64) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string joined(const std::vector<std::string>& ids)
{
    std::string out;
    for (const std::string& id : ids) {
        if (!out.empty()) out += ", ";
        out += id;
    }
    return out;
}

} // namespace

// [SECTION] Starting a recording

bool App::play_recording(std::span<const uint8_t> bytes)
{
    // Everything is read into locals first, so a recording that is refused leaves the one now
    // playing in place.
    RecordingHeader header;
    RecordingFrames frames;
    bool complete = false;
    std::string read_error;
    proto::MatchSetup setup;
    const bool read = RecordingReader::load(bytes.data(), bytes.size(), header, frames,
                                            complete, &read_error);
    if (!read || !proto::read_match_setup(header.setup, setup)) {
        // The reader gives a reason only when it failed itself. If it succeeded and the match
        // set-up inside the header was what could not be read, the toast ends without one.
        const std::string why = read ? std::string() : read_error;
        ui::toast(ui::ToastError, "That recording cannot be read%s%s", why.empty() ? "" : ": ",
                  why.c_str());
        return false;
    }
    // Another protocol version only warns, and playback goes on.
    if (header.version != proto::protocol_version)
        ui::toast(ui::ToastWarning,
                  "Recorded by game version %u (this is %u): it may not play back as it was.",
                  header.version, proto::protocol_version);

    bool own_packs = false;
    // An empty digest, or one equal to the registry's, needs no mounting. Otherwise the packs must
    // be swapped, which is refused unless the session is in state none or failed, because a server
    // connection depends on the packs mounted now.
    if (!header.packs_digest.empty() && header.packs_digest != pack::registry().digest) {
        if (session.state != Session::none && session.state != Session::failed) {
            ui::toast(ui::ToastError, "This recording was made with other packs than this "
                                      "server's: leave the server to watch it.");
            return false;
        }
        std::vector<std::string> ids, digests;
        for (const std::string& entry : header.packs) {
            // An entry reads "id:digest", split at the first colon. Without a colon the digest
            // stays empty and the check below refuses the whole recording.
            const size_t colon = entry.find(':');
            const std::string id = colon == std::string::npos ? entry : entry.substr(0, colon);
            const std::string digest =
                colon == std::string::npos ? std::string() : entry.substr(colon + 1);
            if (colon == std::string::npos || !pack::is_valid_id(id) ||
                !is_lower_hex_digest(digest)) {
                ui::toast(ui::ToastError, "That recording names packs that cannot be packs.");
                return false;
            }
            ids.push_back(id);
            digests.push_back(digest);
        }
        std::vector<std::string> files, missing;
        std::vector<pack::Pack> kept;
        std::vector<uint32_t> sizes;
        // Kept packs stay in the header's order, because the manifest built from them must give
        // the same text, and so the same digest, as the recorded one. The loop runs on after a
        // missing pack so that the toast can name them all.
        for (size_t i = 0; i < ids.size(); ++i) {
            // Only a checked digest names a file, so the recording names no path.
            const std::string path = session.pack_file(digests[i]);
            pack::Pack loaded_pack;
            // The file's name is no proof of its content, so the loaded pack's own hash must match
            // too. A file that fails either test counts as missing.
            if (pack::load_file(path, loaded_pack) && loaded_pack.sha256 == digests[i]) {
                // The size has to be taken before the bytes are dropped on the next line, as the
                // manifest is given it separately.
                sizes.push_back(uint32_t(loaded_pack.bytes.size()));
                loaded_pack.bytes = {}; // the manifest needs the head only
                kept.push_back(std::move(loaded_pack));
                files.push_back(path);
            } else {
                missing.push_back(ids[i]);
            }
        }
        // A header can carry a packs digest and yet list no packs. Then nothing is missing but
        // nothing was kept either, and the toast says "none named".
        if (!missing.empty() || kept.empty()) {
            const std::string list = missing.empty() ? std::string("none named") : joined(missing);
            ui::toast(ui::ToastError,
                      "This recording needs packs this PC does not have (%s): join the server it "
                      "was made on once to get them.",
                      list.c_str());
            return false;
        }
        eng::json::Value manifest;
        pack::manifest_to_json(manifest, kept, sizes);
        const std::string text = manifest.dump();
        // Each pack has matched its own digest by now; this compares the set as a whole. The
        // dumped manifest must hash to the header's digest, so a different order, size or list of
        // packs is caught before anything is mounted.
        if (sha256_hex(text.data(), text.size()) != header.packs_digest) {
            ui::toast(ui::ToastError, "This recording's packs cannot be used%s%s", "", "");
            return false;
        }
        std::string reason;
        if (!mount_packs(files, manifest, header.packs_digest, &reason)) {
            ui::toast(ui::ToastError, "This recording's packs cannot be used%s%s", ": ",
                      reason.c_str());
            return false;
        }
        own_packs = true;
    }

    // The reader's times start at 0 and never decrease; the frames move
    // over whole, never copied.
    Replay next;
    // The two lists run in parallel: times[i] is when messages[i] is due, in milliseconds.
    next.times = std::move(frames.times);
    next.messages = std::move(frames.messages);
    next.complete = complete;
    next.match = header.match_id;
    next.map = setup.room.map;
    // Opening a recording from the replay page itself keeps the first one's return screen,
    // otherwise leaving would lead back to the replay page. This and the own_packs line read the
    // old replay, so both must come before its reset.
    if (screen != Screen::replay)
        next.return_screen = screen;
    else
        next.return_screen = replay ? replay->return_screen : Screen::lobby;
    // Packs an earlier recording mounted stay, to go when this one ends.
    next.own_packs = own_packs || (replay && replay->own_packs);
    // The old world is destroyed before the new one is built, so two never exist together. The new
    // replay is put in place only after its world has begun to load; step_replay then waits for
    // ready().
    replay.reset();
    world.reset();
    world = std::make_unique<GameWorld>(*this);
    world->start_loading_replay(setup);
    replay = std::move(next);
    watching_recording = true;

    eng::log_message(1, "Watching match %u: %zu frames, %.0f s, %s", replay->match,
                     replay->messages.size(), replay->end_time() / 1000.0,
                     replay->complete ? "complete" : "cut short");
    go(Screen::replay);
    return true;
}

// [SECTION] Playing, seeking and leaving

void App::step_replay()
{
    // While the world loads the clock stands still, so no opening messages are skipped however
    // long loading takes.
    if (!replay || !world || !world->ready() || screen != Screen::replay) return;
    Replay& r = *replay;
    // The frame time is in seconds and the clock in milliseconds: a frame of 0.02 s at speed 2
    // moves it 40 ms. It stops at the end time, and pausing holds the clock only.
    if (!r.paused)
        r.time = std::min(r.end_time(), r.time + double(dt) * 1000.0 * double(r.speed));
    const int64_t now_ms = int64_t(r.time);
    // Feeds each message that has come due, in order, and leaves next at the first one still
    // ahead. With the clock at 40.7 the limit is 40, so a message stamped 41 waits for a later
    // frame.
    while (r.next < r.messages.size() && r.times[r.next] <= now_ms) {
        const std::span<const uint8_t> message = r.messages[r.next];
        world->feed(message.data(), message.size(), false);
        ++r.next;
    }
}

void App::replay_seek(double target)
{
    if (!replay || !world || !world->ready()) return;
    Replay& r = *replay;
    if (!(target >= 0.0)) target = 0.0; // NaN too
    target = std::min(target, r.end_time());
    // The world can only be fed forwards, so going back means clearing it and feeding again from
    // the first message. Going forward carries on from next and feeds just what lies between.
    if (target < r.time) {
        world->reset_for_seek();
        r.next = 0;
    }
    // Sought to 10,000 the clock is set to 9,400, and step_replay plays the last 600 ms normally.
    // A target of 300 is held at 0.
    r.time = std::max(0.0, target - seek_lead_ms);
    const int64_t now_ms = int64_t(r.time);
    // The same loop as in step_replay, but the whole stretch goes in within one call and the last
    // argument is true, which marks the messages as fast-forwarded.
    while (r.next < r.messages.size() && r.times[r.next] <= now_ms) {
        const std::span<const uint8_t> message = r.messages[r.next];
        world->feed(message.data(), message.size(), true);
        ++r.next;
    }
}

void App::close_replay()
{
    if (!replay) return;
    // The unmount is only requested here, not done, because close_world destroys the world after
    // this returns. The flag must be read before the replay is reset.
    if (replay->own_packs) pack_unmount_requested = true;
    replay.reset();
    watching_recording = false;
}

void App::close_world()
{
    close_replay();
    world.reset();
}

void App::leave_replay()
{
    if (!replay) return;
    // Copied out first, since close_world destroys the replay that holds it.
    const Screen back = replay->return_screen;
    close_world();
    window.set_mouse_captured(false);
    // The stored screen is used only while still joined to a server; in any other state the server
    // list is shown.
    go(session.state == Session::joined ? back : Screen::servers);
}

// [SECTION] A live match

void App::begin_match_loading()
{
    if (!session.match_load) return;
    // Ends a recording that is still open as well as the old world, so its replay cannot feed the
    // new match.
    close_world();
    world = std::make_unique<GameWorld>(*this);
    world->start_loading(*session.match_load, false);
    // The set-up is used once: clearing it makes the next call return at the top instead of
    // loading the match again.
    session.match_load.reset();
    go(Screen::loading);
}

void App::leave_match()
{
    // The server is told only if this world has a map set and the session is still joined. The
    // world itself is left standing and its teardown requested, so the caller can go on using it
    // for now.
    if (world && !world->settings.map.empty() && session.state == Session::joined)
        session.leave_match();
    world_teardown_requested = true;
}

} // namespace tln
