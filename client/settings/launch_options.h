// The launch options: everything the command line decides, in one plain
// record that main fills before anything else is opened and the application
// keeps a copy of.
//
// Reading the command line touches nothing but the record and, for
// "--settings", the settings file's process-wide path. Main thread, once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tln {

struct LaunchOptions {
    std::string data_folder;               // "--data", else the data-folder search
    std::string content_folder;            // the content-folder search
    std::array<uint8_t, 2> device_flags{}; // handed to the graphics device's description
    std::string renderer = "opengl";
    int window_width = 0; // "--size"; 0 or less: the settings' size
    int window_height = 0;
    bool settings_file_given = false; // "--settings"
    int picture_width = 0;            // "--picture"
    int picture_height = 0;
    bool bars = false;
    // Self-test scenarios.
    bool pad_test = false;
    bool quick = false;
    bool modes = false;
    bool movement = false;
    bool killmarks = false;
    bool social = false;
    bool shop = false;
    bool packs = false;
    bool wear = false;
    // Self-test scenarios that no option sets.
    bool knife = false;
    bool throws = false;
    bool games = false;
    bool cannon = false;
    // The self-test's sun check and glow probe, set by no option: the spawn
    // number to face the sun from (negative: off), whether to turn to the
    // view nearest the sun, the yaw and the distance to keep from the wall
    // ahead, then looking away from the sun and finding the largest zone.
    int sun_check = -1;
    bool sun_search = false;
    float sun_yaw = 0;
    float sun_wall_distance = 0;
    bool sun_face_away = false;
    bool sun_zone = false;
    bool glow_probe = false;
    std::string shot;     // a screenshot run writes this picture
    std::string autotest; // the self-test's folder; also the log's
    std::string map;
    bool join = false;
    bool watch = false;
    int expect = 1; // players the self-test waits for, at least 1
    std::string daytime;
    std::string user;
    std::string pass;
    std::string server;
    std::string quas; // the central service's base address
    std::string weapon;
    std::string pose;
    int shot_frames = 90;
    std::vector<std::string> unknown; // arguments that matched no option, in order
};

// "tessaline [--data <Corvane data folder>] [--size WxH] [--settings <file>] [--console]"
extern const char* const launch_usage;

// The argument after argv[index], moving index onto it; an empty text, index
// left alone, when argv[index] is the last. Whatever the next argument looks
// like, it is the value.
std::string option_argument(int& index, int argc, const char* const* argv);

// Reads argv[1] onwards into options; arguments it does not know are
// ignored, and kept in `unknown` for the program to name. False when
// "--help" or "-h" asked for the usage line: reading stopped there, and main
// prints it and ends.
bool read_command_line(int argc, const char* const* argv, LaunchOptions& options);

} // namespace tln
