// The world renderer's texture set: pictures of the data libraries made
// into device textures, cached by library and name, and the upload of a
// decoded texture image (its own mip levels, DXT kept where the device
// takes it). A picture that is missing or does not decode is logged once,
// "Texture %s: %s", and gives no texture; callers draw without it.
//
// init() on the main thread; load and upload on the main thread (the device
// is main-thread only). The data root's reads serialise themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "eng/gfx/device.h"
#include "eng/texture_image.h"

namespace cv1::data {
class GameData;
}

namespace tln {

struct TextureOptions {
    bool keep_compressed = true; // a DXT DDS keeps its blocks and levels
    bool mip_levels = true;
};

// What the renderer keeps of one picture: the texture and whether its
// alpha asks for blending or for cut-out edges.
struct WorldTexture {
    std::shared_ptr<eng::Texture> texture;
    bool cutout = false;
    bool blended = false;
    bool invisible = false; // every texel clear
};

// Colour keys of the keyed pictures (sprays): magenta within 8 per channel.
inline constexpr uint8_t key_red = 255, key_green = 0, key_blue = 255, key_tolerance = 8;

class WorldTextures {
public:
    void init(eng::Device* device, cv1::data::GameData* data);

    std::shared_ptr<eng::Texture> load(int library, const TextureOptions& options,
                                       std::string_view name);
    std::shared_ptr<eng::Texture> load(int library, std::string_view name);
    // The same with its alpha flags, for the level's and models' batches.
    WorldTexture load_entry(int library, const TextureOptions& options, std::string_view name);
    // The picture with its key colour made clear.
    std::shared_ptr<eng::Texture> load_keyed(int library, std::string_view file);
    // The picture with its mask as alpha: "<stem>_mask<ext>" beside it when
    // there is one, else the picture's own brightness.
    std::shared_ptr<eng::Texture> load_masked(int library, std::string_view name);

    size_t count() const { return cache_.size(); }
    // 1 x 1 white, for what is drawn without its picture.
    const std::shared_ptr<eng::Texture>& white();

private:
    enum class Kind : uint8_t { plain, keyed, masked };
    WorldTexture load_kind(int library, const TextureOptions& options, std::string_view name,
                           Kind kind);
    void report(const std::string& key, const std::string& reason);

    eng::Device* device_ = nullptr;
    cv1::data::GameData* data_ = nullptr;
    std::unordered_map<std::string, WorldTexture> cache_;
    std::unordered_set<std::string> reported_;
    std::shared_ptr<eng::Texture> white_;
};

} // namespace tln
