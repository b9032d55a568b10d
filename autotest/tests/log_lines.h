// The log lines a test's code wrote, caught while the object lives. Test
// code.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "eng/log.h"

namespace attest {

struct LogLines {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines;

    LogLines()
    {
        eng::set_log_sink([this](int level, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(level, text);
        });
    }
    ~LogLines() { eng::set_log_sink(nullptr); }

    int count(int level, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& [l, t] : lines)
            n += l == level && t == text;
        return n;
    }
    // The self-test's lines ("autotest: ..."), in order.
    std::vector<std::string> autotest()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const auto& [l, t] : lines)
            if (t.starts_with("autotest: ")) out.push_back(t);
        return out;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
    }
};

} // namespace attest
