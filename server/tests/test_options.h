// The options every test server starts from.
#pragma once

#include "server/options.h"
#include "server/tests/temp_folder.h"

namespace tlns::test {

// A server on loopback at any free port that asks no central service for
// identities and keeps its files in the test's own folder; recordings are
// the caller's to switch on.
inline ServerOptions test_server_options(const TempFolder& dir)
{
    ServerOptions o;
    o.identity_required = false;
    o.base_url.clear();
    o.loopback_only = true;
    o.port = 0;
    o.accounts_dir = dir / "accounts";
    o.staff_file = dir / "staff.cfg";
    o.channels_file = dir / "channels.cfg";
    o.recordings_dir.clear();
    return o;
}

} // namespace tlns::test
