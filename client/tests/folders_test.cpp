// The data-folder and content-folder searches, over folder trees made for
// each case.
#include <gtest/gtest.h>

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
