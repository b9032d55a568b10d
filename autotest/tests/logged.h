// The program log's lines as a test sees them: every line logged while the
// record lives, with its level. Test code.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "eng/log.h"

namespace autotesttest {

struct Logged {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines;
    Logged()
    {
        eng::set_log_sink([this](int level, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(level, text);
        });
    }
    ~Logged() { eng::set_log_sink(nullptr); }
    int count(int level, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& [l, t] : lines) n += l == level && t == text;
        return n;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
    }
    // The lines that begin with the text, in order.
    std::vector<std::string> starting(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const auto& [l, t] : lines)
            if (t.compare(0, text.size(), text) == 0) out.push_back(t);
        return out;
    }
};

} // namespace autotesttest
