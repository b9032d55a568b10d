// The server's options record: its defaults, and copies that carry every
// field, the callback included.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "server/options.h"

namespace {

using tlns::ServerOptions;

// Checks a default-built record against tables of expected values, then copies a changed record by
// construction, by assignment and onto itself. The default checks read one const object through
// two tables, one for numbers and one for text, and a failure prints the field's name. The copy
// checks call the stored callback and look at the string it writes, since a callback can't be
// compared for equality.
TEST(ServerOptions, DefaultsAreTheDocumentedOnes)
{
    const ServerOptions o;
    struct Case {
        const char* field;
        double got, want;
    };
    // Every value is widened to double so one table can hold flags, counts and ratios. The
    // comparison is exact, so the ratios are written as floats first: 0.8f widens to about
    // 0.800000012, which is not equal to the double 0.8.
    const Case numbers[] = {
        {"server_id", double(o.server_id), 0},
        {"identity_required", double(o.identity_required), 1},
        {"listed", double(o.listed), 1},
        {"this_pc", double(o.this_pc), 0},
        {"loopback_only", double(o.loopback_only), 0},
        {"port", double(o.port), 27240},
        {"public_port", double(o.public_port), 0},
        {"slots", double(o.slots), 512},
        {"spare_slots", double(o.spare_slots), 4},
        {"min_rank", double(o.min_rank), 0},
        {"max_rank", double(o.max_rank), 74},
        {"min_kd", double(o.min_kd), 0.0},
        {"pack_faults", double(o.pack_faults), 0},
        {"upload_rate", double(o.upload_rate), 4000},
        {"downloads_per_tick", double(o.downloads_per_tick), 4},
        {"keep_days", double(o.keep_days), 7},
        {"data_required", double(o.data_required), 0},
        {"clan_battle_min", double(o.clan_battle_min), 3},
        {"start_within", double(o.start_within), 30},
        {"heartbeat_interval", o.heartbeat_interval, 30},
        {"reach_interval", o.reach_interval, 60},
        {"ac_min_kills", double(o.ac_min_kills), 10},
        {"ac_head_ratio", double(o.ac_head_ratio), double(0.8f)},
        {"ac_hit_ratio", double(o.ac_hit_ratio), double(0.85f)},
        {"ac_snaps", double(o.ac_snaps), 3},
        {"ac_impossible_moves", double(o.ac_impossible_moves), 6},
        {"ac_unseen_hits", double(o.ac_unseen_hits), 4},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong default.
    for (const Case& c : numbers)
        EXPECT_EQ(c.got, c.want) << c.field;
    struct Text {
        const char* field;
        const std::string& got;
        std::string want;
    };
    const Text texts[] = {
        {"base_url", o.base_url, tlns::default_central_address},
        {"name", o.name, "Tessaline"},
        {"motd", o.motd, "Welcome to Tessaline!"},
        {"region", o.region, ""},
        {"bind_address", o.bind_address, ""},
        {"public_address", o.public_address, ""},
        {"password", o.password, ""},
        {"accounts_dir", o.accounts_dir, "accounts"},
        {"staff_file", o.staff_file, "staff.cfg"},
        {"channels_file", o.channels_file, "channels.cfg"},
        {"shop_file", o.shop_file, ""},
        {"packs_dir", o.packs_dir, ""},
        {"recordings_dir", o.recordings_dir, "recordings"},
        {"data_dir", o.data_dir, ""},
    };
    for (const Text& t : texts)
        EXPECT_EQ(t.got, t.want) << t.field;
    EXPECT_TRUE(o.base_url.starts_with("https://"));
    EXPECT_FALSE(o.key.present);
    EXPECT_FALSE(o.on_motd_changed);
}

TEST(ServerOptions, CopiesCarryTheCallbackAndSelfAssignmentChangesNothing)
{
    // Declared before the records because the callback holds a reference to it, and each copy of
    // the callback writes to this same string.
    std::string heard;
    ServerOptions o;
    // These values differ from the defaults (512 slots, 3 snaps), so a copy that dropped one would
    // show the default and fail.
    o.name = "Copied";
    o.slots = 33;
    o.ac_snaps = 9;
    o.on_motd_changed = [&](const std::string& text) { heard = text; };

    ServerOptions built(o);
    // ASSERT ends the test here if the callback was lost, before the next line calls it.
    ASSERT_TRUE(built.on_motd_changed);
    built.on_motd_changed("from the copy");
    EXPECT_EQ(heard, "from the copy");
    EXPECT_EQ(built.name, "Copied");
    EXPECT_EQ(built.slots, 33u);

    // Built first and assigned afterwards, so this goes through copy assignment; an initializer
    // would use the copy constructor again.
    ServerOptions assigned;
    assigned = o;
    ASSERT_TRUE(assigned.on_motd_changed);
    // Each call passes a new text, so what an earlier call left in heard cannot satisfy this
    // check.
    assigned.on_motd_changed("from the assigned");
    EXPECT_EQ(heard, "from the assigned");
    EXPECT_EQ(assigned.ac_snaps, 9u);

    ServerOptions& same = o;
    // Both sides are one object, so an assignment that cleared its target before reading the
    // source would lose the name and the callback.
    o = same;
    EXPECT_EQ(o.name, "Copied");
    EXPECT_EQ(o.slots, 33u);
    ASSERT_TRUE(o.on_motd_changed);
    o.on_motd_changed("still here");
    EXPECT_EQ(heard, "still here");
}

} // namespace
