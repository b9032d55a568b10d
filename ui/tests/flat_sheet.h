// A lobby sheet of flat colours for picture tests: each sprite one colour
// (0xAABBGGRR) in a 16-pixel column, and the atlas text naming them, so a
// read-back pixel tells which sprite was drawn. Test code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "eng/image.h"

namespace uitest {

struct FlatSprite {
    const char* name;
    uint32_t colour;
};

inline std::string flat_sheet_png(std::span<const FlatSprite> sprites)
{
    eng::Image image;
    image.width = uint32_t(sprites.size()) * 16;
    image.height = 16;
    image.pixels.assign(size_t(image.width) * image.height * 4, 0);
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < 4; ++c)
                image.pixels[(size_t(y) * image.width + x) * 4 + size_t(c)] =
                    uint8_t(sprites[x / 16].colour >> (8 * c));
    const std::vector<uint8_t> png = eng::encode_png(image);
    return std::string(png.begin(), png.end());
}

// The sheet's picture goes in the archive as "sheet_" + name + ".png".
inline std::string flat_sheet_atlas(const std::string& name, std::span<const FlatSprite> sprites)
{
    std::string text = "SHEET { NAME " + name + "; FILE sheet_" + name + ".png }\n";
    for (size_t i = 0; i < sprites.size(); ++i)
        text += "SPRITE { NAME " + std::string(sprites[i].name) + "; SHEET " + name + "; RECT " +
                std::to_string(i * 16) + " 0 " + std::to_string(i * 16 + 16) + " 16 }\n";
    return text;
}

} // namespace uitest
