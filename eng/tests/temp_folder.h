// A scratch folder for the tests: freshly made under the system's temporary
// folder with a name no other test or run shares, and removed with all it
// holds when the object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace engtest {

struct TempFolder {
    std::string path;  // empty when no folder could be made

    explicit TempFolder(const std::string& tag)
    {
        std::error_code ec;
        std::filesystem::path root = std::filesystem::temp_directory_path(ec);
        if (ec) root = "/tmp";
        std::string pattern = (root / ("tln-" + tag + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder()
    {
        if (path.empty()) return;
        std::error_code ec;
        // A test may have taken the rights on it away.
        std::filesystem::permissions(path, std::filesystem::perms::all, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

} // namespace engtest
