// Corvane's clan-mark pictures: three rows (0 backgrounds, 1 frames,
// 2 symbols) of pictures numbered from 1, read from the ZIP files (".dfz")
// of the data root's "clan" folder.
//
// Which file holds which row is not documented. The stand-in: the ".dfz"
// files of the clan library in key order are rows 0, 1 and 2; a row's
// pictures are its file entries in directory order. Pictures are inflated
// and decoded on first use and kept. load() runs on the loading thread;
// count() and picture() afterwards on any thread (the picture cache has its
// own mutex).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "data/zip.h"
#include "eng/image.h"

namespace cv1::data {

class GameData;

inline constexpr int clan_mark_rows = 3;
inline constexpr size_t clan_mark_max_picture_bytes = 16u << 20;

class ClanMarks {
public:
    ClanMarks() = default;
    ClanMarks(const ClanMarks&) = delete;
    ClanMarks& operator=(const ClanMarks&) = delete;

    // Replaces what was loaded; logs its counts and every file it cannot
    // read as "CV: <file>: <status>".
    void load(GameData& data);

    // Pictures in row 0, 1 or 2; 0 for any other row or before a load.
    int count(int row) const;
    // The picture `variant` (from 1) of row `mark`; null when there is none
    // or it cannot be unpacked or decoded.
    std::shared_ptr<const eng::Image> picture(int mark, int variant) const;

private:
    struct Picture {
        uint32_t file = 0;
        ZipEntry entry;
        mutable std::shared_ptr<const eng::Image> decoded;
        mutable bool tried = false;
    };

    std::vector<std::string> names_; // the key of each file, for the log
    std::vector<std::vector<uint8_t>> files_;
    std::vector<Picture> rows_[clan_mark_rows];
    mutable std::mutex mutex_;
};

} // namespace cv1::data
