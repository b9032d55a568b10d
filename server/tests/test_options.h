// The options every test server starts from.
#pragma once

#include "server/options.h"
#include "server/tests/temp_folder.h"

namespace tlns::test {

// A server on loopback at any free port that keeps its files in the test's
// own folder; recordings are the caller's to switch on.
inline ServerOptions loopback_server_options(const TempFolder& dir)
{
    ServerOptions o;
    o.loopback_only = true;
    o.port = 0;
    o.accounts_dir = dir / "accounts";
    o.staff_file = dir / "staff.cfg";
    o.channels_file = dir / "channels.cfg";
    o.recordings_dir.clear();
    return o;
}

// A loopback server that asks no central service for identities.
inline ServerOptions test_server_options(const TempFolder& dir)
{
    ServerOptions o = loopback_server_options(dir);
    o.identity_required = false;
    o.base_url.clear();
    return o;
}

} // namespace tlns::test
