// The score table's fixed layouts: one per kind of game mode, in the
// classic board's own units (the table draws them 1.12 times as large).
// Constant data only; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace tln {

// What a score column shows.
enum ScoreValue : uint8_t {
    ScoreKills = 0,
    ScoreDeaths = 1,
    ScoreThird = 2,
    ScorePoints = 3,
    ScoreMode1 = 4,
    ScoreMode2 = 5,
    ScoreMode3 = 6,
    ScoreLast = 7,
    ScorePing = 8,
};

struct ScoreLayout {
    struct Column {
        float x = 0; // board units
        uint8_t kind = ScoreKills;
    };
    const char* board = "";
    float name_x = 0;
    float first_y = 0;
    float blue_y = 0; // 0: one list for everyone
    Column columns[5];
    int column_count = 0;
};

// The layout of a game mode byte; 0 and unknown modes use the team layout.
const ScoreLayout& score_layout(int mode);
// The ping picture of a row: green below 80 ms, orange below 160, else red.
const char* ping_picture(uint32_t ping_ms);
// The bar's line during the match: "[Game Info] mode, map", then the team
// totals in team modes and the goal when it is not 0.
std::string score_info_text(int mode, const std::string& map_title, uint32_t red, uint32_t blue,
                            uint32_t goal);

} // namespace tln
