// The server every benchmark with scripted soldiers starts: loopback at any
// free port, no identity check, its files in a fresh folder of its own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/cpu_time.h"
#include "server/options.h"
#include "server/tests/test_options.h"

inline tlns::ServerOptions bench_server_options(const std::string& name, std::string& folder)
{
    folder = (std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))).string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return tlns::test::test_server_options(folder);
}
