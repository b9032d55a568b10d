// What the data library's tests share: a scratch copy of the fixture data
// folder with a data root over it, and a capture of the log.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"

namespace cvtest {

struct LogCapture {
    std::mutex mutex;
    std::vector<std::string> lines;

    LogCapture()
    {
        eng::set_log_sink([this](int, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(text);
        });
    }
    ~LogCapture() { eng::set_log_sink(nullptr); }

    size_t count_starting(std::string_view prefix)
    {
        std::lock_guard<std::mutex> lock(mutex);
        size_t n = 0;
        for (const std::string& line : lines)
            n += line.starts_with(prefix) ? 1 : 0;
        return n;
    }
    bool any_containing(std::string_view part)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

// The fixture folder under a scratch folder, with a data root set on it.
class FixtureTest : public ::testing::Test {
protected:
    engtest::TempFolder temp{"data"};
    std::string folder;
    cv1::data::GameData data;

    void SetUp() override
    {
        ASSERT_FALSE(temp.path.empty());
        folder = temp.path + "/corvane";
        std::string error;
        ASSERT_TRUE(write_corvane_fixture(folder, &error)) << error;
        ASSERT_TRUE(data.set_root(folder));
    }

    std::string text_of(int library, std::string_view name)
    {
        auto bytes = data.read_named(library, name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
    }
};

inline constexpr int area = 0, weapon = 1, force = 2, lobby = 3, menu = 4, effect = 5, sound = 6,
                     clan = 7, scr = 8;

} // namespace cvtest
