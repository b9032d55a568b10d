/*
 * Runs the path, file and mount functions of the engine against real files under a temporary
 * folder. Most of the write tests store known contents, make a write fail by means the system
 * offers, such as /dev/full, a size limit or a folder without write permission, and then check
 * that the old contents stand and no .tmp name is left. Faults that would change the whole process
 * are staged in a forked child, which reports through its exit status. Mounts and the executable
 * folder are state shared by the process, so the fixture resets both after each test.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"

namespace {

namespace stdfs = std::filesystem;

// Each test gets a new fixture object, and with it its own folder_; tests name files relative to
// that and go through path().
class Folder : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Mounts outlive the fixture, so one left behind would still answer lookups in the next
        // test.
        eng::fs::unmount_all();
        eng::fs::set_exe_dir("");
    }
    std::string path(const std::string& rel) const { return dir_ + "/" + rel; }
    // Parent folders are made first, and an error there shows up as a failed write. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void put(const std::string& rel, const std::string& text) const
    {
        std::error_code ec;
        stdfs::create_directories(stdfs::path(path(rel)).parent_path(), ec);
        ASSERT_TRUE(eng::fs::write_text_atomic(path(rel), text));
    }
    bool exists(const std::string& rel) const
    {
        std::error_code ec;
        // symlink_status looks at the name itself without following a link, so a leftover
        // temporary that is a link, even a dangling one, still counts as existing.
        return stdfs::exists(stdfs::symlink_status(path(rel), ec));
    }
    engtest::TempFolder folder_{"files"};
    // Members are initialised in the order they are declared, so this must stay below folder_,
    // whose path it copies.
    const std::string dir_ = folder_.path;
};

// Runs fn in a child process and returns its exit status; for faults that
// must not touch the test process (resource limits, a changed user).
int in_child(const std::function<bool()>& fn)
{
    pid_t pid = fork();
    // _exit skips the exit handlers and the flushing of buffers the child inherited, which would
    // otherwise run or print twice. Assertions failing in the child do not reach the parent, so fn
    // reports through its bool: true becomes status 0.
    if (pid == 0) _exit(fn() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by signal is kept apart from ordinary failure: signal 9 gives 109, a false result
    // gives 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// [SECTION] Path forms

TEST(NormalisePath, LowersCollapsesAndDropsLeadingSeparators)
{
    EXPECT_EQ(eng::normalise_path("\\Maps\\\\Town\\A.TXT"), "maps/town/a.txt");
    EXPECT_EQ(eng::normalise_path("//\\/"), "");
    EXPECT_EQ(eng::normalise_path(""), "");
    // A trailing separator stays and dot segments are not resolved; the form is textual only. The
    // last case shows that lower-casing is limited to ASCII: T changes, the bytes above 0x7f do
    // not.
    EXPECT_EQ(eng::normalise_path("a/b/"), "a/b/");
    EXPECT_EQ(eng::normalise_path("./A/../B"), "./a/../b");
    EXPECT_EQ(eng::normalise_path("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");
}

TEST(NormaliseKey, AlsoDropsLeadingDotSlashButNotDotDot)
{
    EXPECT_EQ(eng::fs::normalise_key("./Maps\\\\A.txt"), "maps/a.txt");
    EXPECT_EQ(eng::fs::normalise_key("/maps/a.txt"), "maps/a.txt");
    // Leading separators and "./" are removed in turn until neither is left. In ".hidden" the dot
    // is not followed by a separator, so it is part of the name.
    EXPECT_EQ(eng::fs::normalise_key("././/./x"), "x");
    EXPECT_EQ(eng::fs::normalise_key("../a"), "../a");
    EXPECT_EQ(eng::fs::normalise_key(".hidden"), ".hidden");
    EXPECT_EQ(eng::fs::normalise_key("./"), "");
}

// [SECTION] Reading

TEST_F(Folder, ReadsWholeFilesAndTellsMissingFromEmpty)
{
    put("empty.bin", "");
    // The explicit length keeps the zero byte and what follows; from a plain literal the string
    // would be just "a".
    put("data.bin", std::string("a\0b", 3));
    auto empty = eng::fs::read_file(path("empty.bin"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    auto data = eng::fs::read_file(path("data.bin"));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(*data, (std::vector<uint8_t>{'a', 0, 'b'}));
    EXPECT_EQ(eng::fs::read_text(path("data.bin")), std::string("a\0b", 3));
    EXPECT_FALSE(eng::fs::read_file(path("missing.bin")).has_value());
    EXPECT_FALSE(eng::fs::read_text(path("missing.bin")).has_value());
    EXPECT_FALSE(eng::fs::read_file(dir_).has_value()); // a folder cannot be read
}

TEST_F(Folder, BoundedReadTakesOnlyARegularFileWithinTheBound)
{
    put("ten.bin", "0123456789");
    put("empty.bin", "");
    // A sparse 100 MB file: its size alone must refuse it.
    {
        FILE* f = std::fopen(path("huge.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(ftruncate(fileno(f), 100 * 1024 * 1024), 0);
        std::fclose(f);
    }
    // Nobody writes to the FIFO: a blocking read would hang the test.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    // The bound is inclusive and a longer file is refused, not cut short: ten bytes pass with 10
    // and fail with 9. An empty file passes even with 0, so a bound of 0 does not mean unlimited.
    struct Case {
        std::string file;
        size_t bound;
        bool read;
        size_t size;
    } cases[] = {
        {path("ten.bin"), 10, true, 10},
        {path("ten.bin"), 11, true, 10},
        {path("ten.bin"), 9, false, 0},
        {path("empty.bin"), 0, true, 0},
        {path("huge.bin"), 1024 * 1024, false, 0},
        {path("pipe"), 1024, false, 0},
        {"/dev/zero", 1024, false, 0}, // endless, and no size to take
        {dir_, 1024, false, 0},
        {path("missing.bin"), 1024, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " within " + std::to_string(c.bound));
        auto bytes = eng::fs::read_file_bounded(c.file, c.bound);
        auto text = eng::fs::read_text_bounded(c.file, c.bound);
        ASSERT_EQ(bytes.has_value(), c.read);
        ASSERT_EQ(text.has_value(), c.read);
        if (!c.read) continue;
        EXPECT_EQ(bytes->size(), c.size);
        EXPECT_EQ(*text, std::string("0123456789").substr(0, c.size));
    }
}

TEST_F(Folder, FileHandleReadsAtOffsetsWithinTheSize)
{
    put("f.bin", "0123456789");
    eng::fs::FileHandle h;
    // Before open succeeds a read gives 0 bytes and does not need a buffer.
    EXPECT_EQ(h.read_at(0, nullptr, 4), 0u);
    ASSERT_TRUE(h.open(path("f.bin")));
    EXPECT_EQ(h.size, 10u);
    char buf[16] = {};
    EXPECT_EQ(h.read_at(3, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "3456");
    // The request is clipped to the file: from offset 8 of 10, 16 bytes asked for yield 2. An
    // offset equal to the size yields 0.
    EXPECT_EQ(h.read_at(8, buf, 16), 2u);
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(h.read_at(10, buf, 1), 0u);
    // A failed open on a handle already in use does not leave the old file behind: descriptor and
    // size return to their empty values.
    EXPECT_FALSE(h.open(path("missing")));
    EXPECT_EQ(h.fd, -1);
    EXPECT_EQ(h.size, 0u);
}

// [SECTION] Atomic writes

TEST_F(Folder, AtomicWriteReplacesAndCreatesFolders)
{
    ASSERT_TRUE(eng::fs::write_text_atomic(path("a/b/c/settings.cfg"), "one"));
    EXPECT_EQ(eng::fs::read_text(path("a/b/c/settings.cfg")), "one");
    ASSERT_TRUE(eng::fs::write_text_atomic(path("a/b/c/settings.cfg"), "two"));
    EXPECT_EQ(eng::fs::read_text(path("a/b/c/settings.cfg")), "two");
    ASSERT_TRUE(eng::fs::write_file_atomic(path("a/empty"), nullptr, 0));
    EXPECT_EQ(eng::fs::read_text(path("a/empty")), "");
    EXPECT_FALSE(exists("a/b/c/settings.cfg.tmp"));
}

TEST_F(Folder, PrivateAtomicWriteIsOwnerOnlyWhateverTheUmaskOrAStaleTemporary)
{
    ASSERT_TRUE(eng::fs::write_text_atomic(path("secret.tmp"), "stale"));
    ASSERT_EQ(chmod(path("secret.tmp").c_str(), 0666), 0);
    // With the mask cleared, the mode requested by the writer is the mode the file gets, so 0600
    // cannot come from the umask. The mask belongs to the whole process and is put back before the
    // assertion can leave the test.
    mode_t old_mask = umask(0);
    bool written = eng::fs::write_file_atomic_private(path("secret"), "token", 5);
    umask(old_mask);
    ASSERT_TRUE(written);
    struct stat st{};
    ASSERT_EQ(stat(path("secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(eng::fs::read_text(path("secret")), "token");
    EXPECT_FALSE(exists("secret.tmp"));

    // A temporary name that is a link is not followed to its target.
    ASSERT_TRUE(eng::fs::write_text_atomic(path("elsewhere"), "keep"));
    ASSERT_EQ(symlink(path("elsewhere").c_str(), path("other.tmp").c_str()), 0);
    EXPECT_FALSE(eng::fs::write_file_atomic_private(path("other"), "token", 5));
    EXPECT_EQ(eng::fs::read_text(path("elsewhere")), "keep");
    EXPECT_FALSE(exists("other"));
}

TEST_F(Folder, AtomicWriteOverAFolderFailsAndLeavesNoTemporary)
{
    std::error_code ec;
    stdfs::create_directories(path("target"), ec);
    // A file cannot be renamed onto a folder, so the write has to fail and clear away its
    // temporary.
    EXPECT_FALSE(eng::fs::write_text_atomic(path("target"), "x"));
    EXPECT_TRUE(stdfs::is_directory(path("target")));
    EXPECT_FALSE(exists("target.tmp"));
}

TEST_F(Folder, AtomicWriteUnderAFileFails)
{
    put("plain", "keep");
    EXPECT_FALSE(eng::fs::write_text_atomic(path("plain/inner.cfg"), "x"));
    EXPECT_EQ(eng::fs::read_text(path("plain")), "keep");
}

TEST_F(Folder, AtomicWriteIntoAnUnwritableFolderKeepsTheOldFile)
{
    put("locked/settings.cfg", "old");
    std::string target = path("locked/settings.cfg");
    std::string folder = path("locked");
    // Root ignores folder permissions, so the child gives itself up first.
    int rc = in_child([&] {
        if (geteuid() == 0) {
            // The new user must be able to pass through the temporary folder to reach the target.
            // The group is given up before the user, because after setuid the process would no
            // longer have the right to change it.
            chmod(dir_.c_str(), 0755);
            if (setgid(65534) != 0 || setuid(65534) != 0) return false;
        } else {
            chmod(folder.c_str(), 0555);
        }
        return !eng::fs::write_text_atomic(target, "new");
    });
    EXPECT_EQ(rc, 0);
    // The child's chmod acts on the disk, not on its own memory, so the parent has to undo it
    // before the folder can be emptied.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(eng::fs::read_text(target), "old");
    EXPECT_FALSE(exists("locked/settings.cfg.tmp"));
}

TEST_F(Folder, AtomicWriteOnAFullDeviceKeepsTheOldFile)
{
    put("save.dat", "old");
    // The temporary name leads to a device that is always full.
    ASSERT_EQ(symlink("/dev/full", path("save.dat.tmp").c_str()), 0);
    // Here the link is followed, unlike in the private variant, and writes to /dev/full fail for
    // lack of space. The temporary checked below is the link itself, which must be gone.
    EXPECT_FALSE(eng::fs::write_text_atomic(path("save.dat"), "new contents"));
    EXPECT_EQ(eng::fs::read_text(path("save.dat")), "old");
    EXPECT_FALSE(exists("save.dat.tmp"));
}

TEST_F(Folder, AtomicWritePastTheFileSizeLimitKeepsTheOldFile)
{
    put("big.bin", "old");
    std::string target = path("big.bin");
    int rc = in_child([&] {
        // Writing past the limit raises SIGXFSZ, which kills the process by default; ignored, it
        // lets the write return an error instead. The limit is 4096 bytes and the data 1 MiB, so a
        // first part may be stored before the failure. The hard limit is lowered too, which an
        // ordinary process could not raise again, hence the child.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return false;
        std::vector<uint8_t> data(1 << 20, 0xAB);
        return !eng::fs::write_file_atomic(target, data.data(), data.size());
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(eng::fs::read_text(target), "old");
    EXPECT_FALSE(exists("big.bin.tmp"));
}

// [SECTION] Executable folder

TEST_F(Folder, ExeDirIsTheRunningProgramsFolderUnlessOverridden)
{
    std::string real = eng::fs::exe_dir();
    // Ties the test to the name of the binary: a test program built as anything but eng_tests
    // fails here.
    EXPECT_TRUE(stdfs::exists(stdfs::path(real) / "eng_tests"));
    // The override is returned exactly as given, with its trailing slash and without a check that
    // the folder exists; an empty string removes it.
    eng::fs::set_exe_dir("/no/such/place/");
    EXPECT_EQ(eng::fs::exe_dir(), "/no/such/place/");
    eng::fs::set_exe_dir("");
    EXPECT_EQ(eng::fs::exe_dir(), real);
}

// [SECTION] Mounted folders

TEST_F(Folder, MountedLookupsIgnoreCaseAndSeparatorsNewestFirst)
{
    put("old/Maps/Town.txt", "old town");
    put("old/only-old.txt", "only old");
    put("new/maps/town.TXT", "new town");
    EXPECT_FALSE(eng::fs::mounted_exists("maps/town.txt"));
    ASSERT_TRUE(eng::fs::mount(path("old")));
    EXPECT_EQ(eng::fs::read_mounted_text("maps/town.txt"), "old town");
    std::vector<std::pair<int, std::string>> logged;
    eng::set_log_sink([&](int level, const std::string& text) { logged.emplace_back(level, text); });
    ASSERT_TRUE(eng::fs::mount(path("new") + "/"));
    // The sink writes to logged by reference, so it must be removed before that vector goes away.
    eng::set_log_sink(nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, 1);
    EXPECT_EQ(logged[0].second, "Mounted folder " + path("new") + "/ (1 files)");  // the path as given
    for (const char* name : {"maps/town.txt", "./MAPS\\\\Town.txt", "/maps//town.txt"})
        EXPECT_EQ(eng::fs::read_mounted_text(name), "new town") << name;
    EXPECT_EQ(eng::fs::read_mounted_text("Only-Old.txt"), "only old");
    // ".." is kept in the key and not resolved, so it matches nothing, although the file exists on
    // disk. Folders are not entries either, so "maps" is not found.
    EXPECT_FALSE(eng::fs::read_mounted("../old/only-old.txt").has_value());
    EXPECT_FALSE(eng::fs::mounted_exists("maps"));
    eng::fs::unmount_all();
    EXPECT_FALSE(eng::fs::mounted_exists("only-old.txt"));
}

TEST_F(Folder, MountRefusesWhatIsNotAFolder)
{
    put("file.txt", "x");
    EXPECT_FALSE(eng::fs::mount(path("file.txt")));
    EXPECT_FALSE(eng::fs::mount(path("missing")));
    EXPECT_FALSE(eng::fs::mount(""));
}

TEST_F(Folder, ListMountedFiltersSortsAndDeduplicates)
{
    put("a/Sound/b.wav", "");
    put("a/sound/a.wav", "");
    put("a/sound/readme.txt", "");
    put("b/sound/a.wav", "");
    put("b/z.wav", "");
    ASSERT_TRUE(eng::fs::mount(path("a")));
    ASSERT_TRUE(eng::fs::mount(path("b")));
    // sound/a.wav is in both mounts but listed once, and Sound and sound, separate folders where
    // the file system tells case apart, merge under one lower-case key.
    EXPECT_EQ(eng::fs::list_mounted("", ""),
              (std::vector<std::string>{"sound/a.wav", "sound/b.wav", "sound/readme.txt", "z.wav"}));
    EXPECT_EQ(eng::fs::list_mounted("./SOUND", ".WAV"),
              (std::vector<std::string>{"sound/a.wav", "sound/b.wav"}));
    // Prefix and suffix are tested apart, so they may overlap in a short key.
    EXPECT_EQ(eng::fs::list_mounted("z.w", "z.wav"), (std::vector<std::string>{"z.wav"}));
}

TEST_F(Folder, MountKeysSymlinkedFilesByTheirNameInsideTheFolder)
{
    put("outside/target.txt", "linked");
    std::error_code ec;
    stdfs::create_directories(path("m"), ec);
    ASSERT_EQ(symlink(path("outside/target.txt").c_str(), path("m/Link.txt").c_str()), 0);
    ASSERT_TRUE(eng::fs::mount(path("m")));
    EXPECT_EQ(eng::fs::list_mounted("", ""), (std::vector<std::string>{"link.txt"}));
    // The key comes from the link's own name, while the contents come from its target, even though
    // that lies outside the mounted folder.
    EXPECT_EQ(eng::fs::read_mounted_text("link.txt"), "linked");
}

TEST_F(Folder, StreamsFallBackToOlderMountsAndOutliveUnmounting)
{
    put("a/pack.bin", "older-bytes");
    put("b/pack.bin", "newer");
    ASSERT_TRUE(eng::fs::mount(path("a")));
    ASSERT_TRUE(eng::fs::mount(path("b")));
    // The newest copy disappears after mounting: the older one answers.
    std::error_code ec;
    stdfs::remove(path("b/pack.bin"), ec);
    std::unique_ptr<eng::fs::Stream> s = eng::fs::open_stream("PACK.bin");
    ASSERT_NE(s, nullptr);
    // The stream must keep its own hold on the file: everything read below comes after the mounts
    // are gone. The size of 11 is that of "older-bytes", which shows that the older copy answered.
    eng::fs::unmount_all();
    EXPECT_EQ(s->size(), 11u);
    char buf[8] = {};
    EXPECT_EQ(s->read_at(6, buf, 8), 5u);
    EXPECT_EQ(std::string(buf, 5), "bytes");
    EXPECT_EQ(eng::fs::open_stream("pack.bin"), nullptr);
}

} // namespace
