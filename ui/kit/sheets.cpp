/*
 * Turns the lobby atlas descriptions into sprites ready to draw, in three stages: decode each
 * sheet's pixels, upload them as textures, then look a sprite up by name and cut one frame out as
 * a UV rect. The lists of sheets, pixels and textures share one index, which is how a sprite's
 * sheet number finds its texture. A sheet that drops out at any stage keeps an empty slot, and its
 * sprites come back as the empty Sprite.
 */
#include "ui/kit/sheets.h"

#include <optional>

#include "data/game_data.h"
#include "eng/gfx/device.h"
#include "eng/gfx/texture_upload.h"
#include "eng/log.h"
#include "eng/text.h"

namespace tln {

std::shared_ptr<eng::Texture> make_texture(eng::Device* device, const eng::TextureImage& image)
{
    return device ? eng::create_texture(*device, image) : nullptr;
}

} // namespace tln

namespace tln::ui {
namespace {

// Borrowed, never freed here: an installed set has to outlive its use or be replaced first.
SheetSet* installed = nullptr;

} // namespace

void set_sheets(SheetSet* set)
{
    installed = set;
}

SheetSet* sheets()
{
    return installed;
}

bool load_sheet_pixels(SheetSet& set, cv1::data::GameData& data)
{
    if (!cv1::data::load_lobby_atlases(set, data)) return false;
    // One empty slot per sheet up front, so skipping a sheet below does not shift the index of the
    // later ones.
    set.pixels.assign(set.sheets.size(), eng::Image{});
    constexpr int lobby = 3;
    for (size_t i = 0; i < set.sheets.size(); ++i) {
        const cv1::data::AtlasSheet& sheet = set.sheets[i];
        std::optional<std::vector<uint8_t>> bytes = data.read_named(lobby, sheet.file);
        if (!bytes) continue; // a sheet that is not there is no fault of the data
        eng::Image image;
        std::string error;
        if (!eng::load_texture_image(bytes->data(), bytes->size(), image, &error)) {
            eng::log_message(2, "UI: sheet %s: %s", sheet.name.c_str(), error.c_str());
            continue;
        }
        // Corvane's bitmaps mark their empty space with pure red or blue.
        if (sheet.file.ends_with(".bmp")) {
            eng::key_to_alpha(image, 255, 0, 0, 12);
            eng::key_to_alpha(image, 0, 0, 255, 12);
        }
        set.pixels[i] = std::move(image);
    }
    return true;
}

bool upload_sheets(SheetSet& set, eng::Device* device)
{
    set.device = device;
    // The upload consumes the pixels, so filling this list again needs a fresh `load_sheet_pixels`
    // first.
    set.textures.assign(set.sheets.size(), nullptr);
    for (size_t i = 0; i < set.sheets.size() && i < set.pixels.size(); ++i) {
        eng::Image& pixels = set.pixels[i];
        if (pixels.width == 0 || pixels.height == 0) continue;
        set.textures[i] = make_texture(device, eng::prepare_texture(pixels, false));
        pixels = eng::Image{};
    }
    set.uploaded = true;
    return true;
}

Sprite sprite(const SheetSet& set, std::string_view name, int k, int n, std::string_view sheet)
{
    // Textures exist only once the loading thread is done with the
    // descriptions, so until then the index is not touched.
    if (set.textures.empty()) return Sprite{};
    std::string lower = eng::to_lower(name);
    const cv1::data::AtlasSprite* found = set.find_sprite(lower, sheet);
    if (!found || found->sheet >= set.textures.size()) return Sprite{};
    const eng::Texture* texture = set.textures[found->sheet].get();
    if (!texture || texture->desc.width <= 0 || texture->desc.height <= 0) return Sprite{};
    int frames = n > 1 ? n : 1;
    // With n = 3, k = 5 gives frame 2 and k = -1 gives frame 0.
    int frame = k < 0 ? 0 : (k >= frames ? frames - 1 : k);
    // Kept as a float, since the height need not divide evenly. A sprite from 10 to 100 with 3
    // frames has m = 30; frame 1 starts at 40, which on a sheet 200 high is v 0.2 to 0.35.
    float m = static_cast<float>(found->bottom - found->top) / static_cast<float>(frames);
    float top = static_cast<float>(found->top) + static_cast<float>(frame) * m;
    float tw = static_cast<float>(texture->desc.width);
    float th = static_cast<float>(texture->desc.height);
    Sprite out;
    out.texture = static_cast<ImTextureID>(texture->native_handle());
    out.u0 = static_cast<float>(found->left) / tw;
    out.v0 = top / th;
    out.u1 = static_cast<float>(found->right) / tw;
    out.v1 = (top + m) / th;
    out.width = static_cast<float>(found->right - found->left);
    out.height = m;
    return out;
}

} // namespace tln::ui
