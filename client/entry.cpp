/*
 * Takes the program from its command line to its exit status. The configuration folder and the
 * settings path come first, then the arguments, then the log, and only after that are the settings
 * loaded and the data folder looked for. The application object is built once the data folder has
 * been accepted, and it is gone before the log closes and the platform scope ends.
 */
#include "client/entry.h"

#include <stdio.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "client/app.h"
#include "client/folders.h"
#include "client/settings/launch_options.h"
#include "client/settings/settings.h"
#include "data/names.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/platform.h"

namespace tln {

const char* const missing_data_text =
    "The Corvane game data was not found (a data folder holding area, lobby, weapon, ...).\n"
    "Put the game's folder inside your Corvane folder, copy Corvane's data folder beside the "
    "game,\nor start it with --data <folder>.";
const char* const device_failed_text =
    "OpenGL ES 3 could not start on this graphics card (see game.log).";

namespace {

void make_folders(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

} // namespace

int run_program(int argc, char** argv)
{
    LaunchOptions options;
    std::string config = config_dir();
    make_folders(config);
    Settings::set_path(config + "/settings.cfg");
    if (!read_command_line(argc, argv, options)) {
        printf("%s\n", launch_usage);
        fflush(stdout);
        return 0;
    }
    // A self-test run logs into its own folder: with autotest "/tmp/a" the log is /tmp/a/game.log.
    std::string log_folder = options.autotest.empty() ? config : options.autotest;
    make_folders(log_folder);
    eng::set_log_file(log_folder + "/game.log");
    eng::install_crash_handler();
    auto scope = std::make_unique<eng::PlatformScope>();
    eng::log_message(1, "Tessaline, build %s", eng::build_stamp().c_str());
    // Ignored, as the command line's rules say, but never silently: a typo
    // in an option would otherwise look like the option not working.
    for (const std::string& arg : options.unknown) {
        fprintf(stderr, "tessaline: ignored the argument \"%s\": no option has that name\n",
                arg.c_str());
        eng::log_message(2, "Ignored the argument \"%s\": no option has that name", arg.c_str());
    }

    auto settings = std::make_unique<Settings>();
    Settings::load(*settings);
    const bool data_given = !options.data_folder.empty();
    // The search runs only without --data, so a wrong folder given by hand is reported and not
    // quietly replaced by one found elsewhere.
    if (!data_given)
        options.data_folder = search_data_folder(settings->data, eng::fs::exe_dir(), config);
    if (!cv1::data::is_data_folder(options.data_folder)) {
        const std::string why =
            data_given ? given_data_folder_problem(options.data_folder) : missing_data_text;
        eng::show_fatal_error("Tessaline", why.c_str());
        eng::close_log();
        return 1;
    }
    options.content_folder = find_content_folder(eng::fs::exe_dir());
    eng::log_message(1, "Corvane data: %s", options.data_folder.c_str());
    eng::log_message(1, "Content: %s", options.content_folder.c_str());

    int status;
    {
        std::unique_ptr<App> app = std::make_unique<App>();
        status = app->run(options);
        app.reset();
    }
    // Status 3 from run is turned into the graphics message and leaves as 1; other values pass
    // through unchanged.
    if (status == 3) {
        eng::show_fatal_error("Tessaline", device_failed_text);
        status = 1;
    }
    eng::close_log();
    // Released in the reverse of the order they were made in: the settings first, the platform
    // scope last.
    settings.reset();
    scope.reset();
    return status;
}

} // namespace tln
