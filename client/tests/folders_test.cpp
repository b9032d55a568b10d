// The data-folder and content-folder searches, over folder trees made for
// each case.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "client/folders.h"
#include "eng/tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;

void make(const std::string& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
}

// A Corvane data folder holds "area" and "lobby".
void make_data(const std::string& folder)
{
    make(folder + "/area");
    make(folder + "/lobby");
}

struct DataCase {
    const char* name;
    std::vector<const char*> data_at; // relative to the tree's root
    const char* settings;             // relative, or "" for none
    const char* expected;             // relative, or "" for not found
    const char* area_only = "";       // a folder given "area" but no "lobby"
};

// The program lives in X/Y/bin: E = X/Y/bin, one above is X/Y, two above
// is X (never tried), three above the tree's root R, four above its parent
// (here: the folder "top" above R, so the tree is top/R/X/Y/bin).
const DataCase data_cases[] = {
    {"the program's own folder", {"top/R/X/Y/bin"}, "", "top/R/X/Y/bin"},
    {"data beside the program", {"top/R/X/Y/bin/data"}, "", "top/R/X/Y/bin/data"},
    {"the folder above", {"top/R/X/Y"}, "", "top/R/X/Y"},
    {"data in the folder above", {"top/R/X/Y/data"}, "", "top/R/X/Y/data"},
    {"Client/data in the folder above", {"top/R/X/Y/Client/data"}, "", "top/R/X/Y/Client/data"},
    {"two levels above is not tried", {"top/R/X"}, "", ""},
    {"nor its data", {"top/R/X/data"}, "", ""},
    {"three levels above", {"top/R"}, "", "top/R"},
    {"data three levels above", {"top/R/data"}, "", "top/R/data"},
    {"Client/data three levels above", {"top/R/Client/data"}, "", "top/R/Client/data"},
    {"four levels above", {"top"}, "", "top"},
    {"Client/data four levels above", {"top/Client/data"}, "", "top/Client/data"},
    {"the nearer candidate wins", {"top/R/X/Y/data", "top/R"}, "", "top/R/X/Y/data"},
    {"the folder itself before its data", {"top/R/X/Y", "top/R/X/Y/data"}, "", "top/R/X/Y"},
    {"the settings' folder comes first", {"elsewhere/data", "top/R/X/Y"}, "elsewhere",
     "elsewhere/data"},
    {"a settings folder without data falls through", {"top/R/X/Y"}, "elsewhere", "top/R/X/Y"},
    {"the configuration folder last", {"config/data"}, "", "config/data"},
    {"the program's folders before the configuration folder", {"config", "top"}, "", "top"},
    {"a folder with area but no lobby does not count", {}, "", "", "top/R/X/Y"},
    {"nothing anywhere", {}, "", ""},
};

class DataSearch : public testing::TestWithParam<DataCase> {};

TEST_P(DataSearch, FindsTheFirstCandidateHoldingTheData)
{
    const DataCase& c = GetParam();
    engtest::TempFolder tmp("entry");
    ASSERT_FALSE(tmp.path.empty());
    const std::string root = tmp.path;
    make(root + "/top/R/X/Y/bin");
    make(root + "/config");
    for (const char* at : c.data_at) make_data(root + "/" + at);
    if (*c.area_only) make(root + "/" + c.area_only + "/area");
    std::string settings = *c.settings ? root + "/" + c.settings : "";
    std::string found = tln::search_data_folder(settings, root + "/top/R/X/Y/bin", root + "/config");
    std::string expected = *c.expected ? root + "/" + c.expected : "";
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Trees, DataSearch, testing::ValuesIn(data_cases),
                         [](const testing::TestParamInfo<DataCase>& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(DataSearch, ClientTwoLevelsAboveIsFoundAsTheClientCandidateOfTheFolderAbove)
{
    // X named "Client" two levels above bin: X/data is the "Client/data"
    // candidate of the folder three levels above.
    engtest::TempFolder tmp("entry");
    make(tmp.path + "/R/Client/Y/bin");
    make_data(tmp.path + "/R/Client/data");
    EXPECT_EQ(tln::search_data_folder("", tmp.path + "/R/Client/Y/bin", tmp.path + "/none"),
              tmp.path + "/R/Client/data");
}

TEST(FindDataFolder, TriesTheCandidateThenDataThenClientData)
{
    engtest::TempFolder tmp("entry");
    make_data(tmp.path + "/a/Client/data");
    EXPECT_EQ(tln::find_data_folder(tmp.path + "/a"), tmp.path + "/a/Client/data");
    make_data(tmp.path + "/a/data");
    EXPECT_EQ(tln::find_data_folder(tmp.path + "/a"), tmp.path + "/a/data");
    make_data(tmp.path + "/a");
    EXPECT_EQ(tln::find_data_folder(tmp.path + "/a"), tmp.path + "/a");
    EXPECT_FALSE(tln::find_data_folder(tmp.path + "/missing"));
    EXPECT_FALSE(tln::find_data_folder(""));
}

struct ContentCase {
    const char* name;
    std::vector<const char*> fidelity_in; // folders given a "fidelity" entry
    bool as_file;
    const char* expected; // relative to the tree, E = P/bin
};

const ContentCase content_cases[] = {
    {"beside the program", {"P/bin/Content", "P/Resources/Content"}, false, "P/bin/Content"},
    {"in Resources above", {"P/Resources/Content", "P/Client/Content"}, false, "P/Resources/Content"},
    {"in Client above", {"P/Client/Content"}, false, "P/Client/Content"},
    {"a file named fidelity counts", {"P/Client/Content"}, true, "P/Client/Content"},
    {"none has it: beside the program all the same", {}, false, "P/bin/Content"},
};

class ContentSearch : public testing::TestWithParam<ContentCase> {};

TEST_P(ContentSearch, TakesTheFirstHoldingFidelity)
{
    const ContentCase& c = GetParam();
    engtest::TempFolder tmp("content");
    make(tmp.path + "/P/bin/Content");
    make(tmp.path + "/P/Resources/Content");
    make(tmp.path + "/P/Client/Content");
    for (const char* at : c.fidelity_in) {
        std::string entry = tmp.path + "/" + at + "/fidelity";
        if (c.as_file) {
            FILE* f = fopen(entry.c_str(), "w");
            ASSERT_NE(f, nullptr);
            fclose(f);
        } else {
            make(entry);
        }
    }
    EXPECT_EQ(tln::find_content_folder(tmp.path + "/P/bin"), tmp.path + "/" + c.expected);
}

INSTANTIATE_TEST_SUITE_P(Trees, ContentSearch, testing::ValuesIn(content_cases));

} // namespace

namespace {

// [SECTION] This PC's files, moved from the program's folder

std::string read_all(const std::string& path)
{
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

void write_all(const std::string& path, const std::string& text)
{
    make(fs::path(path).parent_path().string());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// A program folder with This PC's files as older builds left them.
void old_files(const std::string& program)
{
    write_all(program + "/thispc/accounts/2001.acct", "viper's record");
    write_all(program + "/thispc/staff.cfg", "staff");
    write_all(program + "/recordings/match-3.replay", "a match");
}

TEST(ThisPcFiles, MoveOnceIntoTheDataFolderWhereItHasNoneOfTheirOwn)
{
    struct Case {
        const char* what;
        bool data_thispc, data_thispc_empty, data_recordings;
        bool moves_thispc, moves_recordings;
    } const cases[] = {
        {"nothing in the data folder", false, false, false, true, true},
        {"an empty thispc there", true, true, false, true, true},
        {"a thispc of its own there", true, false, false, false, true},
        {"recordings of its own there", false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engtest::TempFolder temp{"thispc-move"};
        const std::string program = temp.path + "/program", data = temp.path + "/share/tessaline";
        old_files(program);
        if (c.data_thispc) make(data + "/thispc");
        if (c.data_thispc && !c.data_thispc_empty) write_all(data + "/thispc/staff.cfg", "mine");
        if (c.data_recordings) write_all(data + "/recordings/match-9.replay", "kept");
        const std::vector<std::string> lines = tln::move_this_pc_files(program, data);
        EXPECT_EQ(lines.size(), size_t(c.moves_thispc) + size_t(c.moves_recordings));
        for (const std::string& line : lines) EXPECT_NE(line.find(" moved from "), std::string::npos) << line;
        EXPECT_EQ(read_all(data + "/thispc/accounts/2001.acct"), c.moves_thispc ? "viper's record" : "");
        EXPECT_EQ(read_all(data + "/thispc/staff.cfg"), c.moves_thispc ? "staff" : "mine");
        EXPECT_EQ(fs::exists(program + "/thispc"), !c.moves_thispc);
        EXPECT_EQ(read_all(data + "/recordings/match-3.replay"), c.moves_recordings ? "a match" : "");
        EXPECT_EQ(fs::exists(program + "/recordings"), !c.moves_recordings);
        if (c.data_recordings) {
            EXPECT_EQ(read_all(data + "/recordings/match-9.replay"), "kept");
        }
        // Once is all: what stays is not moved at the next start.
        EXPECT_TRUE(tln::move_this_pc_files(program, data).empty());
    }
}

TEST(ThisPcFiles, NothingBesideTheProgramMovesNothing)
{
    engtest::TempFolder temp{"thispc-none"};
    make(temp.path + "/program/thispc"); // empty
    EXPECT_TRUE(tln::move_this_pc_files(temp.path + "/program", temp.path + "/data").empty());
    EXPECT_FALSE(fs::exists(temp.path + "/data/thispc"));
    EXPECT_TRUE(tln::move_this_pc_files(temp.path + "/program", temp.path + "/program").empty());
}

TEST(ThisPcFiles, AcrossFileSystemsTheyAreCopiedThenRemoved)
{
    engtest::TempFolder temp{"thispc-across"};
    std::error_code ec;
    const std::string other_root = "/dev/shm";
    if (!fs::is_directory(other_root, ec)) GTEST_SKIP() << "no second file system at /dev/shm";
    char pattern[] = "/dev/shm/tln-thispc-XXXXXX";
    if (!mkdtemp(pattern)) GTEST_SKIP() << "/dev/shm is not writable";
    const std::string other = pattern;
    struct stat a{}, b{};
    if (stat(temp.path.c_str(), &a) != 0 || stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
        fs::remove_all(other, ec);
        GTEST_SKIP() << "/dev/shm is on the same file system";
    }
    old_files(temp.path + "/program");
    const std::vector<std::string> lines =
        tln::move_this_pc_files(temp.path + "/program", other + "/tessaline");
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(read_all(other + "/tessaline/thispc/accounts/2001.acct"), "viper's record");
    EXPECT_EQ(read_all(other + "/tessaline/recordings/match-3.replay"), "a match");
    EXPECT_FALSE(fs::exists(temp.path + "/program/thispc"));
    EXPECT_FALSE(fs::exists(temp.path + "/program/recordings"));
    fs::remove_all(other, ec);
}

TEST(ThisPcFiles, WhereTheyCannotGoTheyStayAndTheLineSaysSo)
{
    engtest::TempFolder temp{"thispc-stuck"};
    old_files(temp.path + "/program");
    write_all(temp.path + "/a-file", "not a folder");
    const std::vector<std::string> lines =
        tln::move_this_pc_files(temp.path + "/program", temp.path + "/a-file/tessaline");
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_NE(line.find("could not be moved"), std::string::npos) << line;
    EXPECT_EQ(read_all(temp.path + "/program/thispc/accounts/2001.acct"), "viper's record");
    EXPECT_EQ(read_all(temp.path + "/program/recordings/match-3.replay"), "a match");
}

} // namespace
