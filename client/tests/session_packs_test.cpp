// The session's pack step against a scripted server over loopback: the
// manifest in pieces, its digest, the cache lookup, asking, the download,
// storing and mounting, Ready and Welcome; every refusal of a server's
// faults or malice with its text, and the cache's pruning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/tests/session_pack_rig.h"
#include "eng/files.h"
#include "eng/text.h"

using namespace tln;
using namespace tln::test;
namespace stdfs = std::filesystem;

namespace {

// Gives the lower-case hex digest the scripted server would announce for this manifest text. It is
// taken over the exact bytes, so a test that edits the manifest must do so before it computes the
// digest or calls `rig.join()`.
std::string digest_of(const std::string& text)
{
    return sha256_hex(text.data(), text.size());
}

// Lists the names in a folder, sorted because directory iteration has no fixed order. The
// error-code overloads turn a missing folder into an empty list instead of an exception, and
// several tests below count on that when the session has not created its cache folder.
std::vector<std::string> files_in(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Walks the whole path once with two packs. Alpha's 100000 bytes need five chunks of at most 24576
// bytes, the last one 1696 bytes long, while beta_2 is exactly one full chunk, so both a short
// tail and an exact fit are covered.
TEST(SessionPacks, JoinDownloadsStoresMountsAndIsWelcomed)
{
    PackRig rig;
    const OfferedPack a = offered("alpha", filler(100000, 1));
    const OfferedPack b = offered("beta_2", filler(24576, 2));
    rig.offer({a, b});
    rig.join();
    rig.run();

    ASSERT_TRUE(rig.session.welcomed) << rig.session.failure_text;
    EXPECT_EQ(rig.session.state, Session::joined);
    EXPECT_EQ(rig.session.join_phase, Session::phase_none);
    // One Ready for the whole join, not one for each pack, and it carries the digest of the
    // manifest rather than of any pack.
    ASSERT_EQ(rig.server.readies.size(), 1u);
    EXPECT_EQ(rig.server.readies[0], digest_of(rig.server.manifest));
    // Two requests, each from offset 0, named by digest.
    ASSERT_EQ(rig.server.requests.size(), 2u);
    EXPECT_EQ(rig.server.requests[0].pack, a.sha256);
    EXPECT_EQ(rig.server.requests[1].pack, b.sha256);
    EXPECT_EQ(rig.server.requests[1].offset, 0u);
    ASSERT_EQ(rig.mounts.size(), 1u);
    // The hook gets the paths in the manifest's order, alpha before beta_2. The folder listing
    // below is sorted by digest instead, which is why that check puts the two names in order with
    // min and max.
    EXPECT_EQ(rig.mounts[0], (std::vector<std::string>{rig.session.pack_file(a.sha256),
                                                       rig.session.pack_file(b.sha256)}));
    EXPECT_EQ(files_in(rig.session.cache_folder),
              (std::vector<std::string>{std::min(a.sha256, b.sha256) + ".tlnpack",
                                        std::max(a.sha256, b.sha256) + ".tlnpack"}));
    EXPECT_EQ(eng::fs::read_file(rig.session.pack_file(a.sha256)), a.bytes);
}

TEST(SessionPacks, SecondJoinFindsEverythingCached)
{
    PackRig rig;
    const OfferedPack a = offered("alpha", filler(70000, 3));
    rig.offer({a});
    // The rig's constructor only names the cache folder, so the test creates it before planting
    // the pack under the name the session looks up.
    ASSERT_TRUE(stdfs::create_directories(rig.session.cache_folder));
    ASSERT_TRUE(eng::fs::write_file_atomic(rig.session.pack_file(a.sha256), a.bytes.data(),
                                           a.bytes.size()));
    rig.join();
    rig.run();
    ASSERT_TRUE(rig.session.welcomed) << rig.session.failure_text;
    // With the right bytes already under the right name no request goes out at all, yet the mount
    // hook is still called once: a cached set is mounted just like a downloaded one.
    EXPECT_TRUE(rig.server.requests.empty());
    EXPECT_EQ(rig.mounts.size(), 1u);
}

TEST(SessionPacks, ServerWithoutPacksMountsNothingAndSendsAnEmptyDigest)
{
    PackRig rig;
    // An empty announced digest stands for a server without packs. Nothing was offered either, so
    // the manifest text is empty too.
    rig.join("");
    rig.run();
    ASSERT_TRUE(rig.session.welcomed) << rig.session.failure_text;
    ASSERT_EQ(rig.server.readies.size(), 1u);
    EXPECT_EQ(rig.server.readies[0], "");
    // The hook runs even without packs, with an empty list, which is the same call that unmounts.
    // Whatever an earlier server had mounted is dropped this way before play begins.
    ASSERT_EQ(rig.mounts.size(), 1u);
    EXPECT_TRUE(rig.mounts[0].empty());
    EXPECT_FALSE(rig.session.download);
}

// The faults a game server can be told to have for the self-test, each
// ending the join with its own text.
TEST(SessionPacks, ServerFaultsEndTheJoinWithTheirTexts)
{
    // The first four bits are handed to the scripted server. It knows nothing of 0x20 and 0x40, so
    // the test acts those two out itself, through the manifest's text and the hook's answer.
    struct Case {
        uint32_t fault;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0x02, "The server sent a manifest that cannot be read."},
        {0x04, "The server's manifest is not the one it announced."},
        {0x08, "The pack \"alpha\" did not arrive as the server's manifest describes it."},
        {0x10, "The server stopped sending its packs."},
        {0x20, "This server's packs are over the 50 MB limit: it cannot be joined."},
        {0x40, "This server's manifest does not describe its packs."},
    };
    for (const Case& c : cases) {
        PackRig rig;
        // The case 0x10 runs through two stall times, the retry and then the end. At 2 s each that
        // takes about 4 s of simulated time, well within the 20 s the run below allows.
        rig.session.pack_stall_seconds = 2.0;
        OfferedPack a = offered("alpha", filler(50000, 4));
        rig.offer({a});
        if (c.fault == 0x20) {
            // The fault build claims 60 MiB for each pack.
            const std::string size = "\"size\":" + std::to_string(a.bytes.size());
            // 62914560 is 60 * 1048576, over the limit of 52428800. The text is changed before
            // `join()` takes its digest, so the manifest still matches what was announced and the
            // join gets as far as the size check.
            rig.server.manifest.replace(rig.server.manifest.find(size), size.size(),
                                        "\"size\":62914560");
        }
        if (c.fault == 0x40) {
            // The manifest claims what the files do not hold; the mount
            // hook (the checks made again) refuses it.
            rig.mount_answer = false;
            // The hook's own error text is expected to reach the player unchanged.
            // MountRefusalAndNoHook covers a hook that refuses without giving one.
            rig.mount_error = c.text;
        }
        // The mask 0x1E lets 0x02, 0x04, 0x08 and 0x10 through and turns 0x20 and 0x40 into 0, so
        // in those two cases the server itself behaves normally.
        rig.server.faults = c.fault & 0x1E;
        rig.join();
        rig.run(20.0);
        EXPECT_EQ(rig.session.state, Session::failed) << c.fault;
        EXPECT_EQ(rig.session.failure_text, c.text) << c.fault;
        EXPECT_TRUE(rig.session.failure_pending);
        // A failed join must leave no download state and no join phase behind, whichever step it
        // failed in.
        EXPECT_FALSE(rig.session.download);
        EXPECT_EQ(rig.session.join_phase, Session::phase_none);
        // Nothing but checked pack files ever lands in the cache.
        for (const std::string& name : files_in(rig.session.cache_folder))
            EXPECT_EQ(name, a.sha256 + ".tlnpack") << c.fault;
    }
}

// What a malicious server may send in the manifest: each ends the join
// with the text, and nothing is written anywhere.
TEST(SessionPacks, MaliciousManifestsAreRefused)
{
    const OfferedPack a = offered("alpha", filler(1000, 5));
    const std::string good = manifest_of({a});
    // Swaps the first occurrence of `from` in the good manifest, so a case differs from a valid
    // one in a single place. `from` must occur in it: otherwise find gives npos and replace
    // throws.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Sixty-five entries that would each pass alone, so the count is what gets the list refused.
    // Repeating one pack is no ground for refusal in itself, as the two equal entries of
    // `at_limit` show.
    std::string packs65 = "{\"packs\":[";
    for (int i = 0; i < 65; ++i)
        packs65 += std::string(i ? "," : "") + "{\"id\":\"alpha\",\"sha256\":\"" + a.sha256 +
                   "\",\"size\":1}";
    packs65 += "]}";
    // Two lists on either side of the limit: 26214400 + 26214400 = 52428800 bytes is exactly 50
    // MiB, and the other list's second entry is one byte larger, giving 52428801.
    std::string at_limit = "{\"packs\":[";
    std::string over_limit = at_limit;
    for (int i = 0; i < 2; ++i) {
        at_limit += std::string(i ? "," : "") + "{\"id\":\"alpha\",\"sha256\":\"" + a.sha256 +
                    "\",\"size\":26214400}";
        over_limit += std::string(i ? "," : "") + "{\"id\":\"alpha\",\"sha256\":\"" + a.sha256 +
                      "\",\"size\":" + (i ? "26214401" : "26214400") + "}";
    }
    at_limit += "]}";
    over_limit += "]}";
    const std::string cannot_be = "The server's manifest names a pack that cannot be one.";
    struct Case {
        const char* name;
        std::string manifest;
        std::string text;
    };
    // The digest becomes a file name in the cache, so anything but 64 hex digits has to be turned
    // away before a path is made from it. The sizes and ids are checked at the same stage and
    // share one text.
    const std::vector<Case> cases = {
        {"not JSON", "{\"packs\":[", "The server's manifest cannot be read."},
        {"no packs member", "{\"format\":1}",
         "The server's manifest lists no packs it could have."},
        {"packs not an array", "{\"packs\":{}}",
         "The server's manifest lists no packs it could have."},
        {"65 packs", packs65, "The server's manifest lists no packs it could have."},
        {"a path for a digest", with(a.sha256, "../../etc/passwd"), cannot_be},
        {"63 hex digits", with(a.sha256, a.sha256.substr(1)), cannot_be},
        {"a digest of other letters", with(a.sha256, std::string(64, 'g')), cannot_be},
        {"size 0", with("\"size\":1000", "\"size\":0"), cannot_be},
        {"size a text", with("\"size\":1000", "\"size\":\"1000\""), cannot_be},
        {"bad id", with("\"alpha\"", "\"Alpha\""), cannot_be},
        {"id too short", with("\"alpha\"", "\"ab\""), cannot_be},
        {"over 50 MiB", over_limit,
         "This server's packs are over the 50 MB limit: it cannot be joined."},
    };
    for (const Case& c : cases) {
        PackRig rig;
        rig.server.manifest = c.manifest;
        // Announces the digest of the bad manifest itself. The digest check therefore passes, and
        // the refusal has to come from reading the contents.
        rig.join();
        rig.run();
        EXPECT_EQ(rig.session.failure_text, c.text) << c.name;
        EXPECT_EQ(rig.session.state, Session::failed) << c.name;
        EXPECT_TRUE(files_in(rig.session.cache_folder).empty()) << c.name;
        // No request may go out for a manifest that was refused, not even for entries that were
        // fine on their own.
        EXPECT_TRUE(rig.server.requests.empty()) << c.name;
    }
    // Exactly 50 MiB passes the check and asks the player.
    PackRig rig;
    rig.server.manifest = at_limit;
    rig.join();
    rig.run();
    // The run stops at the question because this much is above what the session accepts unasked.
    // The missing bytes are the sum over both entries, although they name the same digest.
    EXPECT_EQ(rig.session.join_phase, Session::phase_asking) << rig.session.failure_text;
    EXPECT_EQ(rig.session.download->missing_bytes, 52428800u);
}

TEST(SessionPacks, ManifestPiecesAndTheirFaults)
{
    const OfferedPack a = offered("alpha", filler(1000, 6));
    const std::string text = manifest_of({a});
    // Builds one piece by hand, so that index and count can contradict each other in ways the real
    // encoder would not produce.
    auto piece = [](uint16_t index, uint16_t count, std::string data) {
        proto::ManifestPart part;
        part.index = index;
        part.count = count;
        part.data.assign(data.begin(), data.end());
        return part;
    };
    const std::string first = text.substr(0, 40), rest = text.substr(40);
    struct Case {
        const char* name;
        std::vector<proto::ManifestPart> pieces;
        std::string announced; // "=" for the manifest's own digest
        std::string text;      // empty: the join goes on
    };
    // An index counts from 0 and must stay below the count, so index 2 of 2 is refused. A piece
    // sent again replaces the earlier one, which is how "junk" gives way to the real first half.
    // The digest is compared as text, so the same digest in upper case does not match.
    const std::vector<Case> cases = {
        {"count 0", {piece(0, 0, text)}, "=", "The server sent a manifest that cannot be read."},
        {"count 65", {piece(0, 65, text)}, "=", "The server sent a manifest that cannot be read."},
        {"index past count",
         {piece(2, 2, text)},
         "=",
         "The server sent a manifest that cannot be read."},
        {"a piece missing",
         {piece(1, 2, text)},
         "=",
         "The server's manifest came with a piece missing."},
        {"two pieces", {piece(0, 2, first), piece(1, 2, rest)}, "=", ""},
        {"a piece sent again",
         {piece(0, 2, "junk"), piece(0, 2, first), piece(1, 2, rest)},
         "=",
         ""},
        // The last piece closes the manifest, whatever came before it.
        {"last piece first",
         {piece(1, 2, rest), piece(0, 2, first)},
         "=",
         "The server's manifest came with a piece missing."},
        {"one empty piece with a digest",
         {piece(0, 1, "")},
         "=",
         "The server said it has packs and sent no manifest."},
        {"digest in upper case",
         {piece(0, 1, text)},
         eng::to_upper(digest_of(text)),
         "The server's manifest is not the one it announced."},
    };
    for (const Case& c : cases) {
        PackRig rig;
        // The offer is needed although the pieces replace its manifest: the cases that go on
        // download the pack, and the server has to have it.
        rig.offer({a});
        rig.server.pieces = c.pieces;
        rig.join(c.announced == "=" ? digest_of(text) : c.announced);
        rig.run();
        if (c.text.empty()) {
            EXPECT_TRUE(rig.session.welcomed) << c.name << ": " << rig.session.failure_text;
        } else {
            EXPECT_EQ(rig.session.failure_text, c.text) << c.name;
        }
    }
}

TEST(SessionPacks, BlockedPackIsNamed)
{
    PackRig rig;
    const OfferedPack a = offered("alpha", filler(1000, 7));
    rig.offer({a});
    // The entry "short" is no digest and must not keep the next one from matching. That one is in
    // upper case, so unlike the announced digest, blocked digests are matched without regard to
    // case. The text names the pack by its id from the manifest, since a digest would mean nothing
    // to the player.
    rig.join(digest_of(rig.server.manifest), {"short", eng::to_upper(a.sha256)});
    rig.run();
    EXPECT_EQ(rig.session.failure_text,
              "This server's pack \"alpha\" has been taken down by Quillon: the server cannot "
              "be joined with it.");
}

TEST(SessionPacks, AskingAboveTheLimit)
{
    const OfferedPack a = offered("alpha", filler(3000, 8));
    struct Case {
        uint64_t limit;
        bool asks;
    };
    // The question comes when the missing bytes exceed the limit. 3000 bytes against a limit of
    // 3000 go ahead unasked, against 2999 they do not, and a limit of 0 asks about any download.
    for (const Case& c : {Case{3000, false}, Case{2999, true}, Case{0, true}}) {
        PackRig rig;
        rig.session.auto_accept_bytes = c.limit;
        rig.offer({a});
        rig.join();
        rig.run();
        EXPECT_EQ(rig.session.join_phase == Session::phase_asking, c.asks) << c.limit;
        if (!c.asks) {
            EXPECT_TRUE(rig.session.welcomed) << c.limit;
            continue;
        }
        EXPECT_TRUE(rig.session.download->asking);
        // Nothing may be fetched before the player has agreed. The first run ends at the question,
        // and the second one carries on from `accept_packs()`.
        EXPECT_TRUE(rig.server.requests.empty());
        rig.session.accept_packs();
        rig.run();
        EXPECT_TRUE(rig.session.welcomed) << rig.session.failure_text;
    }
    PackRig rig;
    rig.session.auto_accept_bytes = 0;
    rig.offer({a});
    rig.join();
    rig.run();
    // Declining takes effect within the call itself: the checks that follow make no further step
    // of the rig.
    rig.session.decline_packs();
    EXPECT_EQ(rig.session.state, Session::failed);
    EXPECT_EQ(rig.session.failure_text, "You chose not to download this server's packs.");
    EXPECT_TRUE(rig.session.failure_pending);
    EXPECT_FALSE(rig.session.download);
}

TEST(SessionPacks, CachedFilesAreCheckedBeforeUse)
{
    const OfferedPack a = offered("alpha", filler(5000, 9));
    std::vector<uint8_t> damaged = a.bytes;
    // One flipped bit keeps the size at 5000, so only the digest can give this file away. The
    // other stale file holds 4000 bytes and is told apart by its size alone.
    damaged[100] ^= 1;
    const std::vector<uint8_t> short_file(a.bytes.begin(), a.bytes.begin() + 4000);
    for (const std::vector<uint8_t>& stale : {damaged, short_file}) {
        PackRig rig;
        rig.offer({a});
        ASSERT_TRUE(stdfs::create_directories(rig.session.cache_folder));
        ASSERT_TRUE(eng::fs::write_file_atomic(rig.session.pack_file(a.sha256), stale.data(),
                                               stale.size()));
        rig.join();
        // A file of the right size with the wrong digest goes at the check;
        // one of another size stays until the download replaces it.
        while (!rig.session.download && rig.session.state != Session::failed)
            rig.step();
        // Looks at the cache after the session has checked it and before the download has replaced
        // anything. The damaged file has the expected size and must be gone; the short one differs
        // in size and must still be there.
        EXPECT_EQ(stdfs::exists(rig.session.pack_file(a.sha256)), stale.size() != a.bytes.size());
        rig.run();
        ASSERT_TRUE(rig.session.welcomed) << rig.session.failure_text;
        EXPECT_EQ(eng::fs::read_file(rig.session.pack_file(a.sha256)), a.bytes);
        // A bad cached file costs one ordinary download and no more, and the bytes stored
        // afterwards are the right ones.
        EXPECT_EQ(rig.server.requests.size(), 1u);
    }
}

TEST(SessionPacks, DigestMismatchIsFetchedOnceMore)
{
    PackRig rig;
    const OfferedPack a = offered("alpha", filler(30000, 10));
    rig.offer({a});
    int spoiled = 0;
    rig.server.edit_chunk = [&](proto::ContentChunk& chunk) {
        // The counter goes up only for chunks at offset 0. The first request's opening chunk finds
        // 0 and is spoiled; the second request's finds 1 and passes.
        if (chunk.offset == 0 && spoiled++ == 0) chunk.data[0] ^= 0xFF;
    };
    rig.join();
    rig.run();
    ASSERT_TRUE(rig.session.welcomed) << rig.session.failure_text;
    ASSERT_EQ(rig.server.requests.size(), 2u);
    // A finished pack with the wrong digest is thrown away whole. Any of its bytes may be the
    // wrong one, so the second request starts at 0 instead of resuming.
    EXPECT_EQ(rig.server.requests[1].offset, 0u);
    EXPECT_EQ(rig.session.join_phase, Session::phase_none);
}

// Chunks that do not fit the request are dropped without a word; the
// stall check then catches a server that sends nothing better.
TEST(SessionPacks, StrayChunksAreIgnoredUntilTheStallCheck)
{
    const OfferedPack a = offered("alpha", filler(60000, 11));
    struct Case {
        const char* name;
        std::function<void(proto::ContentChunk&)> edit;
    };
    // Each edit breaks one thing a chunk must get right: its offset must be where the held bytes
    // end, its total the manifest's size, its data must stay within that total, and its digest
    // must name the requested pack. "Past the end" puts the data at 59990 of 60000.
    const std::vector<Case> cases = {
        {"wrong offset", [](proto::ContentChunk& c) { c.offset += 1; }},
        {"wrong total", [](proto::ContentChunk& c) { c.size += 1; }},
        {"past the end", [](proto::ContentChunk& c) { c.offset = c.size - 10; }},
        {"another pack", [](proto::ContentChunk& c) { c.pack = std::string(64, 'a'); }},
    };
    for (const Case& c : cases) {
        PackRig rig;
        rig.session.pack_stall_seconds = 2.0;
        rig.offer({a});
        rig.server.edit_chunk = c.edit;
        rig.join();
        rig.run();
        EXPECT_EQ(rig.session.failure_text, "The server stopped sending its packs.") << c.name;
        // One retry from the bytes already held (none), then the end.
        ASSERT_GE(rig.server.requests.size(), 2u) << c.name;
        EXPECT_EQ(rig.server.requests[1].offset, 0u) << c.name;
        EXPECT_TRUE(files_in(rig.session.cache_folder).empty()) << c.name;
    }
}

TEST(SessionPacks, StallRetryResumesAtTheBytesHeld)
{
    PackRig rig;
    rig.session.pack_stall_seconds = 2.0;
    const OfferedPack a = offered("alpha", filler(24576 * 3, 12));
    rig.offer({a});
    // The first request is served one chunk, then nothing.
    rig.server.edit_chunk = [&](proto::ContentChunk& chunk) {
        // The pack is three full chunks. Under the first request the one at 0 fits, while those at
        // 24576 and 49152 are relabelled to offset 1 and dropped. The server notes a request
        // before it serves it, so the count is already 1 here, and at 2 the edit switches itself
        // off.
        if (rig.server.requests.size() == 1 && chunk.offset > 0) chunk.offset = 1;
    };
    rig.join();
    rig.run();
    ASSERT_TRUE(rig.session.welcomed) << rig.session.failure_text;
    ASSERT_EQ(rig.server.requests.size(), 2u);
    // The retry after a stall asks for what is still missing and keeps the 24576 bytes already
    // held. After a digest mismatch the session starts from 0 instead.
    EXPECT_EQ(rig.server.requests[1].offset, 24576u);
}

TEST(SessionPacks, QueuePlaceKeepsTheStallCheckOff)
{
    PackRig rig;
    rig.session.pack_stall_seconds = 2.0;
    const OfferedPack a = offered("alpha", filler(10000, 13));
    rig.offer({a});
    rig.server.queue_place = 3;
    rig.join();
    const double start = rig.now;
    // Ten seconds are five times the stall time. The queue notices, sent a little over a second
    // apart, are all that reaches the session in this while.
    while (rig.now < start + 10.0 && rig.session.state != Session::failed)
        rig.step();
    EXPECT_EQ(rig.session.state, Session::link_up) << rig.session.failure_text;
    ASSERT_TRUE(rig.session.download);
    EXPECT_EQ(rig.session.download->queue_place, 3u);
    // The request is still held by the server, so clearing the place is enough for data to flow.
    // The session need not ask again.
    rig.server.queue_place = 0;
    rig.run();
    EXPECT_TRUE(rig.session.welcomed) << rig.session.failure_text;
}

// Only chunks that fit count as activity: one every 10 s keeps an honest
// slow server's join alive, a misplaced one every 10 s does not.
TEST(SessionPacks, OnlyFittingChunksKeepTheStallCheckAway)
{
    const OfferedPack a = offered("alpha", filler(24576 * 3, 21));
    struct Case {
        const char* name;
        uint32_t shift; // added to each chunk's offset
        bool welcomed;
    };
    for (const Case& c : {Case{"fitting", 0, true}, Case{"one byte off", 1, false}}) {
        PackRig rig;
        // Raised far beyond the 120 s of the loop, so that a failure here can only come from the
        // stall check, which keeps its default time.
        rig.session.join_deadline_seconds = 1000.0; // the stall check alone
        rig.offer({a});
        // With this bit the server takes the request and sends nothing, which leaves the pace
        // entirely to `send_chunk`.
        rig.server.faults = 0x10; // the test sends the data
        rig.join();
        rig.wait(0.5);
        ASSERT_EQ(rig.session.join_phase, Session::phase_downloading) << c.name;
        uint32_t offset = 0;
        const double start = rig.now;
        while (rig.now < start + 120.0 && !rig.session.welcomed &&
               rig.session.state != Session::failed) {
            rig.wait(10.0, 0.05);
            if (rig.session.state == Session::failed) break;
            rig.send_chunk(offset, c.shift);
            // A fitting chunk moves the offset on, so after the third it stands at 73728, the
            // pack's size, and the server's silence is lifted. A shifted chunk was dropped, so the
            // offset stays at 0 and the same misplaced chunk is sent again each time.
            if (c.shift == 0) offset += 24576;
            if (offset >= a.bytes.size()) rig.server.faults = 0;
        }
        // Gives the last messages time to pass. After a failure `wait` returns at once, so the
        // time measured below is not stretched by it.
        rig.wait(0.5);
        EXPECT_EQ(rig.session.welcomed, c.welcomed) << c.name << ": " << rig.session.failure_text;
        if (c.welcomed) continue;
        EXPECT_EQ(rig.session.failure_text, "The server stopped sending its packs.") << c.name;
        // Two stall times of 30 s: the retry, then the end.
        EXPECT_LT(rig.now - start, 65.0) << c.name;
    }
}

// The join's deadline ends a server that falls silent, counted from the
// connect, from the player's answer to the download question, or from the
// last queue notice; a player told his place each second waits as long as
// the queue lasts and is welcomed once served.
TEST(SessionPacks, TheJoinsDeadlineSparesAPlayerWaitingInTheQueue)
{
    const OfferedPack a = offered("alpha", filler(10000, 22));
    enum Then { served, silent };
    struct Case {
        const char* name;
        double asking; // seconds the player takes to accept; 0: not asked
        double queued; // seconds of queue notices, one each second
        Then then;
    };
    const Case cases[] = {
        {"queued well past the deadline, then served", 0.0, 150.0, served},
        {"silent from the start", 0.0, 0.0, silent},
        {"queued past the deadline, then silent", 0.0, 90.0, silent},
        {"asked, then silent", 50.0, 0.0, silent},
        {"asked, queued, then served", 50.0, 100.0, served},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackRig rig;
        const double deadline = rig.session.join_deadline_seconds;
        // The case table is written for a deadline of 60 s: 90 and 150 s of queue are meant to lie
        // past it. A changed default must stop the test here rather than quietly empty the cases
        // of their meaning.
        ASSERT_EQ(deadline, 60.0);
        rig.session.pack_stall_seconds = 1000.0; // the deadline alone
        if (c.asking > 0) rig.session.auto_accept_bytes = 0;
        rig.offer({a});
        rig.server.queue_place = c.queued > 0 ? 1 : 0;
        // Only the silent cases without a queue need the fault bit. With a queue the server has to
        // keep sending notices first, and it is silenced further down.
        if (c.queued == 0 && c.then == silent) rig.server.faults = 0x10;
        const double dt = 0.1;
        rig.join();
        // What the deadline counts from: the connect, plus the time asked.
        double counted_from = rig.now;
        if (c.asking > 0) {
            rig.wait(c.asking, dt);
            ASSERT_EQ(rig.session.join_phase, Session::phase_asking);
            // The time spent on the question does not count against the server, so the expected
            // start moves on by it. If the question stood for nearly 50 s, the join may last until
            // nearly 110 s after the connect.
            counted_from += rig.now - rig.session.download->asked_at;
            rig.session.accept_packs();
        }
        if (c.queued > 0) {
            const double queue_ends = rig.now + c.queued;
            while (rig.now < queue_ends && rig.session.state != Session::failed) rig.step(dt);
            ASSERT_NE(rig.session.state, Session::failed) << rig.session.failure_text;
            ASSERT_TRUE(rig.session.download);
            EXPECT_EQ(rig.session.download->queue_place, 1u);
            // Silent now: nothing is sent any more, neither notices nor data.
            if (c.then == silent) rig.server.serving.reset();
            rig.server.queue_place = 0;
            // Each notice starts the deadline anew, so it now counts from the moment the last one
            // was sent and no longer from the connect.
            counted_from = rig.server.last_notice;
        }
        const double end = rig.now + deadline + 5.0;
        while (rig.now < end && !rig.session.welcomed && rig.session.state != Session::failed)
            rig.step(dt);
        if (c.then == served) {
            EXPECT_TRUE(rig.session.welcomed) << rig.session.failure_text;
            continue;
        }
        ASSERT_EQ(rig.session.state, Session::failed);
        EXPECT_EQ(rig.session.failure_text, Session::join_took_too_long);
        // The two bounds pin the end to between 60 and 61 s after the expected start. A deadline
        // counted from another moment, such as the connect in the queued case, would fall outside
        // them.
        EXPECT_GT(rig.now - counted_from, deadline);
        EXPECT_LT(rig.now - counted_from, deadline + 1.0);
        EXPECT_TRUE(rig.server.readies.empty());
    }
}

// Bytes that fit are progress: a download slower than the whole deadline
// still ends in a welcome while every chunk comes within it.
TEST(SessionPacks, AMovingDownloadIsNotCutShortByTheJoinsDeadline)
{
    // Eight full chunks at one every 2 s take 16 s, more than three deadlines of 5 s, while the
    // gap between two chunks stays well below one deadline.
    const OfferedPack a = offered("alpha", filler(24576 * 8, 23));
    PackRig rig;
    rig.session.join_deadline_seconds = 5.0;
    rig.offer({a});
    rig.server.faults = 0x10; // the test sends the chunks, one every 2 s
    rig.join();
    rig.wait(0.5);
    ASSERT_EQ(rig.session.join_phase, Session::phase_downloading);
    const double start = rig.now;
    for (uint32_t offset = 0; offset < a.bytes.size() && rig.session.state != Session::failed;
         offset += 24576) {
        rig.wait(2.0);
        rig.send_chunk(offset);
    }
    rig.run(3.0);
    // Proves that the download really outlasted the deadline several times over; without this the
    // welcome below would say little.
    EXPECT_GT(rig.now - start, 3 * rig.session.join_deadline_seconds);
    EXPECT_TRUE(rig.session.welcomed) << rig.session.failure_text;
}

TEST(SessionPacks, RefusalTextsOfTheServerEndTheJoin)
{
    const OfferedPack a = offered("alpha", filler(1000, 14));
    for (const char* text :
         {"This server has no such pack.", "That offset is past the pack's end."}) {
        PackRig rig;
        rig.offer({a});
        // Takes the place of the server's own answer. Returning false keeps the request from being
        // served, so the refusal is the only reply the session gets.
        rig.server.on_request = [&](const proto::ContentRequest& request) {
            proto::ContentChunk refusal;
            refusal.pack = request.pack;
            // The spaces, the control character and the line break around the text must be gone
            // from what the player reads, as the exact comparison below demands.
            refusal.error = std::string("  ") + text + "\x01\n";
            rig.server.host.send(rig.server.peer, proto::encode_content_chunk(refusal), true);
            return false;
        };
        rig.join();
        rig.run();
        EXPECT_EQ(rig.session.failure_text, text);
    }
}

TEST(SessionPacks, LeavingMidwayCancelsTheDownload)
{
    PackRig rig;
    const OfferedPack a = offered("alpha", filler(400000, 15));
    rig.offer({a});
    // Waiting in the queue, the server sends no data, so the download is certain to be unfinished
    // when the player leaves.
    rig.server.queue_place = 1;
    rig.join();
    while (!rig.session.download && rig.session.state != Session::failed)
        rig.step();
    rig.step();
    rig.session.leave_server("reconnect");
    // Only the server is stepped from here on. The cancel must therefore have been sent by
    // `leave_server` itself, without waiting for another update of the session.
    for (int i = 0; i < 20; ++i)
        rig.server.step(rig.now += 0.01);
    ASSERT_GE(rig.server.requests.size(), 2u);
    EXPECT_TRUE(rig.server.requests.back().cancel);
    EXPECT_EQ(rig.server.requests.back().pack, a.sha256);
    EXPECT_EQ(rig.session.state, Session::none);
    EXPECT_FALSE(rig.session.download);
    // Neither the download's state nor the bytes of the unfinished pack may survive into the next
    // join.
    EXPECT_TRUE(rig.session.pack_bytes.empty());
    // The hook was told to unmount.
    ASSERT_FALSE(rig.mounts.empty());
    EXPECT_TRUE(rig.mounts.back().empty());
}

TEST(SessionPacks, MountRefusalAndNoHook)
{
    const OfferedPack a = offered("alpha", filler(1000, 16));
    {
        PackRig rig;
        rig.offer({a});
        // The hook refuses but its error text is empty, so the session falls back on a general
        // sentence of its own.
        rig.mount_answer = false;
        rig.join();
        rig.run();
        EXPECT_EQ(rig.session.failure_text, "This server's packs could not be used.");
    }
    PackRig rig;
    rig.offer({a});
    // Without a hook there is nothing that could mount the set, so a server with packs ends the
    // join instead of letting the player in without them.
    rig.session.mount_packs = nullptr;
    rig.join();
    rig.run();
    EXPECT_EQ(rig.session.failure_text, "This game cannot use a server's packs.");
}

TEST(SessionPacks, CacheThatCannotBeWrittenOrIsMissing)
{
    const OfferedPack a = offered("alpha", filler(1000, 17));
    {
        PackRig rig;
        rig.session.cache_folder.clear();
        rig.offer({a});
        rig.join();
        rig.run();
        EXPECT_EQ(rig.session.failure_text, "This game has nowhere to keep a server's packs.");
    }
    {
        // A file where the folder should be: nothing can be stored.
        PackRig rig;
        // The temporary stream creates the file and closes it at the end of the statement, so the
        // cache folder's path is already taken when the join starts.
        std::ofstream(rig.session.cache_folder) << "x";
        rig.offer({a});
        rig.join();
        rig.run();
        EXPECT_EQ(rig.session.failure_text,
                  "The pack \"alpha\" could not be saved: is the disk full?");
    }
    {
        // A folder where the pack file should be: the rename fails twice.
        PackRig rig;
        rig.offer({a});
        // This also creates the cache folder, so storing gets as far as the final rename. The
        // inner folder keeps the obstacle from being empty, and a plain remove cannot clear it
        // away.
        ASSERT_TRUE(stdfs::create_directories(rig.session.pack_file(a.sha256) + "/inside"));
        rig.join();
        rig.run();
        EXPECT_EQ(rig.session.failure_text, "The pack \"alpha\" could not be saved.");
        // The half-finished file must not stay behind when its pack could not be moved into place.
        EXPECT_FALSE(stdfs::exists(rig.session.part_file(a.sha256)));
    }
}

// Joins that fail after their packs were stored still trim the cache: what
// is left over the limit is at most the set of the last join.
TEST(SessionPacks, FailedJoinsTrimTheCacheToItsLimit)
{
    struct Case {
        const char* name;
        bool mount_refused; // else the join's second pack never checks
    };
    for (const Case& c : {Case{"mount refused", true}, Case{"second pack spoilt", false}}) {
        // The cache folder lives outside the rigs, so the six joins, each with a new session, fill
        // the same one.
        engtest::TempFolder cache("shared-cache");
        const uint64_t limit = 2 * 1048576;
        uint64_t last_set = 0;
        for (uint8_t server = 0; server < 6; ++server) {
            PackRig rig;
            rig.session.cache_folder = cache.path;
            rig.session.cache_limit = limit;
            // 4194304 bytes, above the 1078576 that both packs need together, so no join stops at
            // the question.
            rig.session.auto_accept_bytes = 1 << 22;
            rig.mount_answer = !c.mount_refused;
            // The seed changes with the server, so each join brings new digests and nothing is
            // found in the cache. Without trimming, six joins would pile up at least 6291456 bytes
            // against a limit of 2097152.
            const OfferedPack first = offered("alpha", filler(1048576, uint8_t(30 + server)));
            const OfferedPack second = offered("beta", filler(30000, uint8_t(60 + server)));
            rig.offer({first, second});
            if (!c.mount_refused)
                rig.server.edit_chunk = [&](proto::ContentChunk& chunk) {
                    // Spoils every chunk of the second pack, so the one repeat after a digest
                    // mismatch fails as well. The first pack is already stored by then.
                    if (chunk.pack == second.sha256) chunk.data[0] ^= 0xFF;
                };
            rig.join();
            rig.run(60.0);
            ASSERT_EQ(rig.session.state, Session::failed) << c.name << " " << int(server);
            EXPECT_TRUE(stdfs::exists(rig.session.pack_file(first.sha256)))
                << c.name << " " << int(server);
            // Counts what this join actually stored: both packs when the mount was refused, the
            // first alone when the second did not check. For a refused mount the bound is 2097152
            // + 1078576 = 3175728 bytes.
            last_set = first.bytes.size() + (c.mount_refused ? second.bytes.size() : 0);
            uint64_t total = 0;
            for (const stdfs::directory_entry& e : stdfs::directory_iterator(cache.path))
                total += e.file_size();
            EXPECT_LE(total, limit + last_set) << c.name << " " << int(server);
        }
    }
}

// [SECTION] Pruning

TEST(SessionPacks, PruningTrimsOldestFirstAndKeepsTheCurrentServersPacks)
{
    using namespace std::chrono_literals;
    struct File {
        char digit; // the digest is 64 of it
        uint64_t size;
        int age; // hours
    };
    struct Case {
        const char* name;
        uint64_t cap;
        std::vector<File> files;
        std::string current; // digits of the current server's packs
        std::string kept;    // digits left afterwards, sorted
    };
    // Pruning stops as soon as the total is no longer above the cap, so 80 of 80 stays. With 90
    // bytes and a cap of 50, the file aged 5 h goes first, leaving 60, then the one aged 3 h,
    // leaving 30. Packs of the current server are passed over even if the cap is then missed.
    const std::vector<Case> cases = {
        {"under the cap", 100, {{'1', 40, 3}, {'2', 40, 2}}, "", "12"},
        {"exactly at the cap", 80, {{'1', 40, 3}, {'2', 40, 2}}, "", "12"},
        {"oldest goes first", 79, {{'1', 40, 3}, {'2', 40, 2}}, "", "2"},
        {"until under the cap", 50, {{'1', 30, 1}, {'2', 30, 5}, {'3', 30, 3}}, "", "1"},
        {"current server's pack stays", 50, {{'1', 30, 1}, {'2', 30, 5}, {'3', 30, 3}}, "2", "2"},
        {"current pack stays, the next oldest goes",
         70,
         {{'1', 30, 1}, {'2', 30, 5}, {'3', 30, 3}},
         "2",
         "12"},
        {"cap cannot be met", 10, {{'1', 30, 1}, {'2', 30, 5}}, "12", "12"},
        {"cap 0 without a transfer", 0, {{'1', 30, 1}, {'2', 30, 5}}, "", ""},
    };
    for (const Case& c : cases) {
        engtest::TempFolder scratch("prune");
        Session session;
        session.cache_folder = scratch.path;
        session.cache_limit = c.cap;
        // Read once, so the ages of the files differ by exact hours, however long it takes to
        // write them.
        const auto base = stdfs::file_time_type::clock::now();
        for (const File& f : c.files) {
            const std::string path = session.pack_file(std::string(64, f.digit));
            std::ofstream(path) << std::string(f.size, 'x');
            // Age is judged by the last write time. It is set after the stream above has closed,
            // since a later write would make the file new again.
            stdfs::last_write_time(path, base - std::chrono::hours(f.age));
        }
        // The part file goes with every pruning and the foreign file is left alone. Their 14 bytes
        // do not count towards the cap: otherwise the case that is exactly at it would lose a
        // pack.
        std::ofstream(session.part_file(std::string(64, '9'))) << "half";
        std::ofstream(scratch.path + "/notes.txt") << "left alone";
        if (!c.current.empty()) {
            // The packs to spare are read from the download's entries. Without a download nothing
            // is spared, so a cap of 0 empties the cache of packs.
            session.download.emplace();
            for (char digit : c.current)
                session.download->entries.push_back({"alpha", std::string(64, digit), 30, true});
        }
        session.prune_pack_cache();
        std::string kept;
        // A pack's name is 64 digits and the 8 characters of ".tlnpack". The listing is sorted, so
        // the collected first digits come out in the order `kept` is written in.
        for (const std::string& name : files_in(scratch.path))
            if (name.size() == 64 + 8 && name.substr(64) == ".tlnpack") kept += name[0];
        EXPECT_EQ(kept, c.kept) << c.name;
        EXPECT_FALSE(stdfs::exists(session.part_file(std::string(64, '9')))) << c.name;
        EXPECT_TRUE(stdfs::exists(scratch.path + "/notes.txt")) << c.name;
    }
}

} // namespace
