// A classic page for the kit's tests, screenshot and benchmark, laid over
// the Corvane fixture as loose lobby files: "PageClassic.txt" with every
// node type the classic kit reads, "classic.atlas.txt" naming the sprites
// it uses, and "sheet_classic.bmp", whose state frames are told apart by
// colour (frame 0 grey, 1 green, 2 orange, 3 violet); "lists.atlas.txt"
// and "sheet_lists.bmp" with the sprites of the lists and fields;
// "cards.atlas.txt" and "sheet_cards.bmp" with those of the card grid and
// the modals.
#pragma once

#include <cstdint>
#include <string>

#include "data/tests/fixtures/corvane_fixture.h"

namespace uitest {

inline const char* const classic_page = R"(// A test page of every node the classic kit reads
WINDOW
{
    ID 1
    RECT 0 0 1024 768
    IMAGE { ID 10; RECT 0 0 1024 768; BACKCOLOR 255 28 32 36 }
    IMAGE { ID 11; RECT 40 40 104 104; UNITTEX "c_image" }
    LINEFRAME { ID 12; RECT 30 30 520 420 }
    TEXT { ID 13; RECT 120 80 400 98; TEXT "Classic page"; FONTCOLOR 255 255 230 120 }
    TEXT { ID 14; RECT 120 100 400 118; TEXT "Coin: 500" }
    TEXT { ID 15; RECT 120 120 400 128; TEXT "Eight high" }
    BUTTON { ID 20; RECT 120 40 184 64; UNITTEX "c_button"; TEXT "Join" }
    BUTTON { ID 21; RECT 200 40 264 64; UNITTEX "c_button" }
    BUTTON { ID 22; RECT 280 40 344 64; UNITTEX "c_two" }
    BUTTON { ID 23; RECT 360 40 424 64; UNITTEX "c_one" }
    TABCTRL
    {
        ID 30
        RECT 40 150 280 174
        TAB { ID 10; RECT 40 150 120 174; UNITTEX "c_three" }
        TAB { ID 11; RECT 120 150 200 174; UNITTEX "c_three" }
        TAB { ID 12; RECT 200 150 280 174; UNITTEX "c_three" }
        TEXT { ID 39; RECT 280 150 300 174; TEXT "not a tab" }
    }
    BTNTABCTRL
    {
        ID 40
        RECT 40 190 280 214
        BUTTONTAB { ID 41; RECT 40 190 120 214; UNITTEX "c_two" }
        BUTTONTAB { ID 42; RECT 120 190 200 214; UNITTEX "c_two" }
        BUTTONTAB { ID 43; RECT 200 190 280 214; UNITTEX "c_two" }
    }
    TAB { ID 50; RECT 300 190 380 214; UNITTEX "c_two" }
    LEFT { ID 51; RECT 400 190 416 206; UNITTEX "c_arrow_l" }
    RIGHT { ID 52; RECT 420 190 436 206; UNITTEX "c_arrow_r" }
    HORIZBAR { ID 60; RECT 40 230 280 250; LEFTUT "c_arrow_l"; RIGHTUT "c_arrow_r" }
    VALUEBAR { ID 61; RECT 40 260 296 276; BOTTOMUT "c_trough"; BARUT "c_bar" }
    FLOWTEXT { ID 62; RECT 40 290 500 310; MSG "News of the day: the classic page is up"; COLOR 255 74 74 251 }
    FLOWTEXT { ID 63; RECT 40 320 500 340; MSG "Filled by the screen" }
    TEXT { ID 64; RECT 40 350 500 410; TEXT "" }
    EDIT { ID 70; RECT 560 40 900 60; LIMITTEXT 20; BACKCOLOR 170 0 0 0; FONTCOLOR 255 255 255 255 }
    COMBOBOX { ID 71; RECT 560 80 760 100; STYLE "up" }
    LISTBOX
    {
        ID 72
        RECT 560 120 1000 268
        SCROLLID 1
        COLUMN { TITLE "Name"; WIDTH 200 }
        COLUMN { TITLE "Players"; WIDTH 80 }
    }
    BTNON3BTNCTRL { ID 73; RECT 560 300 1000 600 }
    // Fields, drop-downs, logs and lists
    EDIT { ID 80; RECT 40 450 240 470; LIMITTEXT 300 }
    EDIT { ID 81; RECT 260 450 500 470; LIMITTEXT 0; BACKCOLOR 255 40 20 20; FONTCOLOR 255 120 230 255 }
    COMBOBOX { ID 82; RECT 40 480 240 500 }
    COMBOBOX { ID 83; RECT 260 480 500 500; STYLE "UP" }
    TEXT { ID 84; RECT 40 510 500 590 }
    LISTBOX
    {
        ID 85
        RECT 40 600 500 740
        TITLEBAR "false"
        COLUMN { TITLE "Icon"; WIDTH 40 }
        COLUMN { TITLE "Room"; WIDTH 120 }
        COLUMN { TITLE "Map" }
    }
    // A grid three cards wide
    BTNON3BTNCTRL { ID 74; RECT 100 50 741 350 }
}
)";

inline const char* const classic_atlas = R"(SHEET { NAME classic; FILE sheet_classic.bmp }
SPRITE { NAME c_button; SHEET classic; RECT 0 0 64 96 }
SPRITE { NAME c_two; SHEET classic; RECT 64 0 128 48 }
SPRITE { NAME c_one; SHEET classic; RECT 64 48 128 72 }
SPRITE { NAME c_three; SHEET classic; RECT 0 96 64 168 }
SPRITE { NAME c_arrow_l; SHEET classic; RECT 64 96 80 144 }
SPRITE { NAME c_arrow_r; SHEET classic; RECT 80 96 96 144 }
SPRITE { NAME c_image; SHEET classic; RECT 64 144 128 208 }
SPRITE { NAME c_trough; SHEET classic; RECT 0 208 128 224 }
SPRITE { NAME c_bar; SHEET classic; RECT 0 224 128 240 }
SPRITE { NAME ready_1; SHEET classic; RECT 96 96 128 120 }
)";

// The sprites of the selectors, lists and fields, on a sheet of their own:
// arrows of three frames 16 high, scroll buttons of two frames 20 high, the
// selector's plate, the trackbar's knob and the row highlight.
inline const char* const lists_atlas = R"(SHEET { NAME lists; FILE sheet_lists.bmp }
SPRITE { NAME m_left_1; SHEET lists; RECT 0 0 16 48 }
SPRITE { NAME m_right_1; SHEET lists; RECT 16 0 32 48 }
SPRITE { NAME scroll_up_button_1; SHEET lists; RECT 32 0 48 40 }
SPRITE { NAME scroll_down_button_1; SHEET lists; RECT 48 0 64 40 }
SPRITE { NAME bg_gray_1; SHEET lists; RECT 0 48 64 64 }
SPRITE { NAME trackbar; SHEET lists; RECT 0 64 10 81 }
SPRITE { NAME list_selected_1; SHEET lists; RECT 0 96 64 117 }
)";

inline uint32_t lists_sheet_pixel(uint32_t x, uint32_t y)
{
    static const uint32_t frames[4] = {0x5A5A5A, 0x3CB428, 0x1E8CE6, 0xA03C8C};
    if (y < 48 && x < 32) return frames[(y / 16) % 4];
    if (y < 40) return frames[(y / 20) % 4];
    if (y >= 48 && y < 64) return 0x707070;
    if (y >= 64 && y < 81 && x < 10) return 0xE0E0E0;
    if (y >= 96 && y < 117) return 0x8C6A28;
    return 0;
}

// The card grid's plates (three frames 48 high), a card button and the
// modal's close button (three frames each), the title band, the radio
// button (two frames 18 high) and the check box (two frames 13 high).
inline const char* const cards_atlas = R"(SHEET { NAME cards; FILE sheet_cards.bmp }
SPRITE { NAME item_bottom_1; SHEET cards; RECT 0 0 64 144 }
SPRITE { NAME buy_1; SHEET cards; RECT 68 0 111 69 }
SPRITE { NAME X_1; SHEET cards; RECT 68 72 89 138 }
SPRITE { NAME radio_btn_1; SHEET cards; RECT 92 72 110 108 }
SPRITE { NAME checkbox; SHEET cards; RECT 112 72 125 98 }
SPRITE { NAME title_box_1; SHEET cards; RECT 0 148 128 172 }
)";

// Strips apart by a few pixels, so that filtering takes in no neighbour.
inline uint32_t cards_sheet_pixel(uint32_t x, uint32_t y)
{
    static const uint32_t frames[4] = {0x5A5A5A, 0x3CB428, 0x1E8CE6, 0xA03C8C};
    struct Strip {
        uint32_t x0, y0, x1, y1, frame;
    };
    static const Strip strips[] = {{0, 0, 64, 144, 48},   {68, 0, 111, 69, 23},
                                   {68, 72, 89, 138, 22}, {92, 72, 110, 108, 18},
                                   {112, 72, 125, 98, 13}};
    for (const Strip& s : strips)
        if (x >= s.x0 && x < s.x1 && y >= s.y0 && y < s.y1) return frames[(y - s.y0) / s.frame % 4];
    if (y >= 148 && y < 172) return 0xF0E0C0;
    return 0;
}

// Frames of 24 rows (16 for the arrows) by colour; the picture, trough and
// bar in colours of their own.
inline uint32_t classic_sheet_pixel(uint32_t x, uint32_t y)
{
    static const uint32_t frames[4] = {0x5A5A5A, 0x3CB428, 0x1E8CE6, 0xA03C8C};
    if (y >= 224) return x < 96 ? 0x30C0F0 : 0x2020A0;
    if (y >= 208) return 0x202020;
    if (x >= 64 && y >= 144) return ((x / 8 + y / 8) % 2) ? 0xE0E0E0 : 0x806040;
    if (x >= 64 && x < 96 && y >= 96) return frames[((y - 96) / 16) % 4];
    if (y >= 96) return frames[((y - 96) / 24) % 4];
    if (x >= 64 && y >= 48) return frames[0];
    return frames[(y / 24) % 4];
}

inline bool write_classic_fixture(const std::string& folder)
{
    return cvtest::write_corvane_fixture(folder) &&
           cvtest::write_file(folder + "/lobby/PageClassic.txt", classic_page) &&
           cvtest::write_file(folder + "/lobby/classic.atlas.txt", classic_atlas) &&
           cvtest::write_file(folder + "/lobby/sheet_classic.bmp",
                              cvtest::make_bmp(128, 240, classic_sheet_pixel)) &&
           cvtest::write_file(folder + "/lobby/lists.atlas.txt", lists_atlas) &&
           cvtest::write_file(folder + "/lobby/sheet_lists.bmp",
                              cvtest::make_bmp(64, 128, lists_sheet_pixel)) &&
           cvtest::write_file(folder + "/lobby/cards.atlas.txt", cards_atlas) &&
           cvtest::write_file(folder + "/lobby/sheet_cards.bmp",
                              cvtest::make_bmp(128, 172, cards_sheet_pixel));
}

} // namespace uitest
