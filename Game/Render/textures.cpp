/*
 * Loads named textures from a game data library, turns them into device textures and caches the
 * results. The public loaders all funnel into load_kind, which reads the bytes, decodes them,
 * derives alpha if the kind asks for it, creates the texture and stores it with its flags. Until
 * init has supplied a device and a data source, loads return empty results. Failures are logged
 * through report and give an empty result.
 */
#include "Game/Render/textures.h"

#include "data/game_data.h"
#include "eng/gfx/texture_upload.h"
#include "eng/log.h"

namespace tln {

namespace {

// The kind is part of the key because one file gives different pixels when loaded plain, keyed or
// masked. Library 3, kind 1 and "a/b.tga" give "3/1/a/b.tga".
std::string cache_key(int library, int kind, std::string_view name)
{
    std::string key = std::to_string(library) + "/" + std::to_string(kind) + "/";
    key.append(name);
    return key;
}

// "dir/name.ext" -> "dir/name_mask.ext".
std::string mask_name(std::string_view name)
{
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a directory, so "a.b/c" becomes "a.b/c_mask".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        dot = name.size();
    std::string out(name.substr(0, dot));
    out += "_mask";
    out.append(name.substr(dot));
    return out;
}

} // namespace

// Both pointers are stored raw and must outlive their use here. Cached textures and the white one
// are dropped because they were made with the previous device.
void WorldTextures::init(eng::Device* device, cv1::data::GameData* data)
{
    device_ = device;
    data_ = data;
    cache_.clear();
    white_.reset();
}

// Created on first use. The returned pointer is null without a device, and a failed creation is
// tried again on the next call.
const std::shared_ptr<eng::Texture>& WorldTextures::white()
{
    if (!white_ && device_) {
        const uint32_t pixel = 0xFFFFFFFFu;
        eng::TextureDesc desc;
        eng::SubresourceData level{&pixel, 4};
        white_ = device_->create_texture(desc, &level, 1);
    }
    return white_;
}

void WorldTextures::report(const std::string& name, const std::string& reason)
{
    // insert yields true only for a new name, so a texture requested repeatedly logs its first
    // failure and then stays quiet.
    if (reported_.insert(name).second) eng::log_message(2, "Texture %s: %s", name.c_str(), reason.c_str());
}

WorldTexture WorldTextures::load_kind(int library, const TextureOptions& options,
                                      std::string_view name, Kind kind)
{
    const std::string key = cache_key(library, static_cast<int>(kind), name);
    // Only successes are stored, so a failed name is read again on each request.
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    const std::string shown(name);
    if (!device_ || !data_) return {};
    std::optional<std::vector<uint8_t>> bytes = data_->read_named(library, name);
    if (!bytes) {
        report(shown, "not found");
        return {};
    }
    std::string error;
    eng::TextureImage image;
    if (kind == Kind::plain) {
        if (!eng::load_texture_levels(bytes->data(), bytes->size(), image, options.keep_compressed,
                                      &error)) {
            report(shown, error);
            return {};
        }
        if (!options.mip_levels && image.levels.size() > 1) image.levels.resize(1);
    } else {
        eng::Image picture;
        if (!eng::load_texture_image(bytes->data(), bytes->size(), picture, &error)) {
            report(shown, error);
            return {};
        }
        if (kind == Kind::keyed) {
            eng::key_to_alpha(picture, key_red, key_green, key_blue, key_tolerance);
        } else {
            eng::Image mask;
            std::optional<std::vector<uint8_t>> mask_bytes = data_->read_named(library, mask_name(name));
            // The mask is optional: if it is absent, undecodable or of another size, the picture's
            // own brightness is used. Sizes must match because one index walks both images.
            bool have_mask = mask_bytes &&
                             eng::load_texture_image(mask_bytes->data(), mask_bytes->size(), mask,
                                                     nullptr) &&
                             mask.width == picture.width && mask.height == picture.height;
            const eng::Image& source = have_mask ? mask : picture;
            for (size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
                const uint8_t* p = &source.pixels[i];
                // The weights sum to 256, so white gives 255 and pure red 76. Only colour bytes
                // are read and only alpha is written, so source may be the picture itself.
                picture.pixels[i + 3] =
                    static_cast<uint8_t>((p[0] * 77u + p[1] * 150u + p[2] * 29u) >> 8);
            }
        }
        image = eng::prepare_texture(picture, options.mip_levels);
    }
    std::shared_ptr<eng::Texture> texture = eng::create_texture(*device_, image);
    if (!texture && image.format != eng::TextureFormat::rgba8) {
        // The device takes no DXT blocks: decode them.
        if (eng::load_texture_levels(bytes->data(), bytes->size(), image, false, &error))
            texture = eng::create_texture(*device_, image);
    }
    if (!texture) {
        report(shown, "the graphics device refused it");
        return {};
    }
    WorldTexture entry{texture, image.cutout != 0, image.blended != 0, image.invisible != 0};
    cache_.emplace(key, entry);
    return entry;
}

WorldTexture WorldTextures::load_entry(int library, const TextureOptions& options,
                                       std::string_view name)
{
    return load_kind(library, options, name, Kind::plain);
}

std::shared_ptr<eng::Texture> WorldTextures::load(int library, const TextureOptions& options,
                                                  std::string_view name)
{
    return load_kind(library, options, name, Kind::plain).texture;
}

std::shared_ptr<eng::Texture> WorldTextures::load(int library, std::string_view name)
{
    return load(library, TextureOptions{}, name);
}

std::shared_ptr<eng::Texture> WorldTextures::load_keyed(int library, std::string_view file)
{
    return load_kind(library, TextureOptions{}, file, Kind::keyed).texture;
}

std::shared_ptr<eng::Texture> WorldTextures::load_masked(int library, std::string_view name)
{
    return load_kind(library, TextureOptions{}, name, Kind::masked).texture;
}

} // namespace tln
