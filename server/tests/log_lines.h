// The log lines written while it lives, from any thread, kept with their
// level (1 info, 2 warning, 3 error) for a test to look through. Only one
// lives at a time: it takes the log's single sink and hands it back empty.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "eng/log.h"

namespace tlns::test {

class LogLines {
public:
    LogLines()
    {
        eng::set_log_sink([this](int level, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.emplace_back(level, text);
        });
    }
    ~LogLines() { eng::set_log_sink(nullptr); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // A line of this level holds `part`.
    bool has(int level, const std::string& part) { return count(level, part) != 0; }
    // A line of any level holds `part`.
    bool has(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const auto& l) { return l.second.find(part) != std::string::npos; });
    }
    // A line of this level is exactly `text`.
    bool has_line(int level, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const auto& l) { return l.first == level && l.second == text; });
    }
    // How many lines of this level hold `part`.
    size_t count(int level, const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return size_t(std::count_if(lines_.begin(), lines_.end(), [&](const auto& l) {
            return l.first == level && l.second.find(part) != std::string::npos;
        }));
    }
    // The first line of any level that holds `part`; empty when none does.
    std::string first(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& l : lines_)
            if (l.second.find(part) != std::string::npos) return l.second;
        return {};
    }

    // Every line so far, with its level.
    std::vector<std::pair<int, std::string>> lines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<int, std::string>> lines_;
};

} // namespace tlns::test
