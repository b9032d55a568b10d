// The options of a test server linked to the stand-in central service.
#pragma once

#include <string>

#include "game/service/signing.h"
#include "server/options.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_options.h"
#include "tests/quas_standin/standin.h"

namespace tlns::test {

// A loopback test server whose central service is the stand-in, which
// learns it under a new id with `key`.
inline ServerOptions linked_server_options(const std::string& folder, tlntest::QuasStandin& standin,
                                           const tln::KeyPair& key)
{
    ServerOptions o = loopback_server_options(folder);
    o.base_url = standin.base();
    o.server_id = standin.register_server(key);
    o.key = key;
    return o;
}
inline ServerOptions linked_server_options(const TempFolder& dir, tlntest::QuasStandin& standin,
                                           const tln::KeyPair& key)
{
    return linked_server_options(dir.path(), standin, key);
}

} // namespace tlns::test
