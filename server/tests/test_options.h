// The options every test server starts from.
#pragma once

#include <filesystem>
#include <string>

#include "server/options.h"
#include "server/tests/temp_folder.h"

namespace tlns::test {

// A server on loopback at any free port that keeps its files in `folder`
// (a test's own, or a benchmark's); recordings are the caller's to switch on.
inline ServerOptions loopback_server_options(const std::string& folder)
{
    const std::filesystem::path dir(folder);
    ServerOptions o;
    o.loopback_only = true;
    o.port = 0;
    o.accounts_dir = (dir / "accounts").string();
    o.staff_file = (dir / "staff.cfg").string();
    o.channels_file = (dir / "channels.cfg").string();
    o.recordings_dir.clear();
    return o;
}
inline ServerOptions loopback_server_options(const TempFolder& dir)
{
    return loopback_server_options(dir.path());
}

// A loopback server that asks no central service for identities.
inline ServerOptions test_server_options(const std::string& folder)
{
    ServerOptions o = loopback_server_options(folder);
    o.identity_required = false;
    o.base_url.clear();
    return o;
}
inline ServerOptions test_server_options(const TempFolder& dir)
{
    return test_server_options(dir.path());
}

} // namespace tlns::test
