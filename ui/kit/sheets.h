// The interface sheets: Corvane's menu art lives in a few large sheet
// pictures of the lobby library with named rectangles ("sprites") on them;
// a button's sprite holds its states as equal frames stacked top to bottom.
// The sheet set is the data library's atlas descriptions extended with the
// decoded pictures, their device textures and the UI image cache.
//
// `load_sheet_pixels` runs on the loading thread and touches only the
// descriptions and the pixel list; the main thread reads them once the
// loading thread has published its loaded flag. Upload, lookups and drawing
// are main-thread only. Logs "UI: sheet %s: %s" for a sheet that does not
// decode.
#pragma once

#include <imgui.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/atlases.h"
#include "eng/image.h"
#include "eng/texture_image.h"

namespace eng {
class Device;
class Texture;
} // namespace eng

namespace tln {

// The kit's upload of a texture image (eng::create_texture, which the
// renderer shares); empty for no levels, a zero side or no device.
std::shared_ptr<eng::Texture> make_texture(eng::Device* device, const eng::TextureImage& image);

} // namespace tln

namespace tln::ui {

// A picture for the GUI: its texture id (0 when there is none) and its size
// in pixels.
struct Picture {
    std::shared_ptr<eng::Texture> texture;
    ImTextureID id = 0;
    float width = 0, height = 0;
};

struct SheetSet : cv1::data::LobbyAtlases {
    std::vector<eng::Image> pixels; // per sheet; empty when not decoded or uploaded
    std::vector<std::shared_ptr<eng::Texture>> textures; // per sheet
    bool uploaded = false;
    eng::Device* device = nullptr;
    std::map<std::string, Picture> images; // the UI image cache, by key
};

// One frame of a sprite: the texture and the frame's UV rect, its size in
// sheet pixels. Empty (texture 0, UV 0..1, size 0) when not found.
struct Sprite {
    ImTextureID texture = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    float width = 0, height = 0;
};

void set_sheets(SheetSet* set);
SheetSet* sheets();

// False, decoding nothing, when there are no atlas descriptions.
bool load_sheet_pixels(SheetSet& set, cv1::data::GameData& data);
// Makes a texture of every decoded sheet and frees its pixels.
bool upload_sheets(SheetSet& set, eng::Device* device);

// Frame k (clamped) of n (at least 1) of the named sprite, on the named
// sheet when one is given; any letter case.
Sprite sprite(const SheetSet& set, std::string_view name, int k, int n,
              std::string_view sheet = {});

} // namespace tln::ui
