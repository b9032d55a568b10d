// What the application calls in the libraries above it: the screens
// library's pages, windows and per-frame keeping, through a table indexed
// by screen; and the self-test's per-frame step. The client cannot name
// that code, so the program installs both at start, before the application
// is built (main/main.cpp); the test binaries of those libraries install
// them the same way. An empty entry draws nothing: the client's own tests
// run the application bare.
//
// Main thread only; installed once before the first frame.
#pragma once

#include <array>

#include "client/screen.h"

namespace tln {

class App;

using AppFn = void (*)(App& app);

inline constexpr int screen_count = int(Screen::recordings) + 1;

struct ScreenTable {
    // The page of each screen, by its number.
    std::array<AppFn, screen_count> pages{};

    // The overlays, windows and modals, in the order App::draw_screen
    // weighs them.
    AppFn touch_arrange = nullptr;
    AppFn credits = nullptr;
    AppFn renderer_restart = nullptr;
    AppFn options = nullptr;
    AppFn staff_panel = nullptr;
    AppFn report = nullptr;
    AppFn vote_call = nullptr;
    AppFn vote_banner = nullptr;
    AppFn emblem = nullptr;
    AppFn clans = nullptr;
    AppFn rewards = nullptr;
    AppFn friends = nullptr;
    AppFn room_invite = nullptr;
    AppFn id_card = nullptr;
    AppFn box_opening = nullptr;
    AppFn clan_invitation = nullptr;
    AppFn room_invitation = nullptr;
    AppFn server_invitation = nullptr;

    // Once a frame with the session's events: keeps a finished match's
    // recording on this PC when the player asked for it.
    AppFn keep_recording = nullptr;
};

// Replaces the whole table.
void install_screen_table(const ScreenTable& table);
const ScreenTable& screen_table_installed();

// The self-test's step, called once a frame (after the screens, before the
// GUI renders) while "--autotest" is given.
void install_self_test(AppFn frame);
AppFn self_test_installed();

} // namespace tln
