// The server every benchmark with scripted soldiers starts: loopback at any
// free port, no identity check, its files in a fresh folder of its own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "server/options.h"

inline tlns::ServerOptions bench_server_options(const std::string& name, std::string& folder)
{
    folder = (std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))).string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    tlns::ServerOptions o;
    o.identity_required = false;
    o.base_url.clear();
    o.loopback_only = true;
    o.port = 0;
    o.accounts_dir = folder + "/accounts";
    o.staff_file = folder + "/staff.cfg";
    o.channels_file = folder + "/channels.cfg";
    o.recordings_dir.clear();
    return o;
}
