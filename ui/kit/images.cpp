/*
 * Each lookup builds a text key, returns the entry kept under it, or else loads, decodes and
 * adjusts the pixels and hands them to store, which makes the texture and records the outcome.
 * jpg_image, loading_picture and class_icon only choose a name and go through image, so its key,
 * fallback and background rules hold for them too. All state lives in the caller's SheetSet.
 */
#include "ui/kit/images.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "data/clan_marks.h"
#include "data/game_data.h"
#include "data/names.h"
#include "eng/files.h"
#include "eng/gfx/device.h"
#include "eng/text.h"

namespace tln::ui {
namespace {

// A crop is asked for only with both sides above 0:
// the one rule for the key's size and for the crop itself, so that a
// picture asked with one side 0 is the uncropped one under its plain key.
bool asks_crop(int width, int height)
{
    return width > 0 && height > 0;
}

std::string library_key(int library)
{
    // A library without a name goes by its number, so its keys still differ from those of other
    // libraries.
    const char* name = cv1::data::library_name(library);
    return name ? name : std::to_string(library);
}

Picture store(SheetSet& set, const std::string& key, const eng::Image* pixels, bool levels)
{
    // Without a device, usable pixels or a texture, the entry keeps its default values, and it is
    // recorded all the same. It overwrites whatever the key held.
    Picture entry;
    if (set.device && pixels && pixels->width > 0 && pixels->height > 0) {
        entry.texture = make_texture(set.device, eng::prepare_texture(*pixels, levels));
        if (entry.texture) {
            entry.id = static_cast<ImTextureID>(entry.texture->native_handle());
            // The size is that of the pixels handed in, after any crop, whatever prepare_texture
            // returns.
            entry.width = static_cast<float>(pixels->width);
            entry.height = static_cast<float>(pixels->height);
        }
    }
    set.images[key] = entry;
    return entry;
}

// Null means the key was never stored; a kept failure comes back as a non-null, empty entry, so
// callers return it without trying again.
const Picture* cached(const SheetSet& set, const std::string& key)
{
    auto it = set.images.find(key);
    return it == set.images.end() ? nullptr : &it->second;
}

bool is_pure_blue_corner(const eng::Image& p, uint32_t x, uint32_t y)
{
    const uint8_t* c = &p.pixels[(size_t(y) * p.width + x) * 4];
    return c[3] == 255 && c[0] <= 23 && c[1] <= 23 && c[2] > 230;
}

} // namespace

void remove_background(eng::Image& picture, std::string_view name)
{
    // The corner tests below index by width and height, so a buffer shorter than those claim is
    // left untouched.
    if (picture.pixels.size() < size_t(picture.width) * picture.height * 4) return;
    // The match is case-sensitive; image passes lowercased names.
    bool bitmap = name.ends_with(".bmp");
    if (bitmap && name.find("inf/weapon/w_") != std::string_view::npos) {
        for (size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
            uint8_t* c = &picture.pixels[i];
            int top = std::max(c[0], c[1]);
            // How far blue stands above the stronger of red and green decides the alpha. Up to 16
            // the pixel stays as it is; 76 gives v = 15300 and alpha 255 - 127 = 128; from 136 on
            // it is fully clear.
            int excess = c[2] - top;
            if (excess <= 16) continue;
            int v = 255 * (excess - 16);
            c[3] = v < 30720 ? static_cast<uint8_t>(255 - v / 120) : 0;
            // Blue is cut down to the stronger other channel, so half-clear edge pixels carry no
            // blue tint.
            c[2] = static_cast<uint8_t>(top);
        }
        return;
    }
    if (bitmap) {
        eng::clear_key_background(picture, 0, 0, 255, 12);
        return;
    }
    if (picture.width > 2 && picture.height > 2 && is_pure_blue_corner(picture, 0, 0) &&
        is_pure_blue_corner(picture, picture.width - 1, 0) &&
        is_pure_blue_corner(picture, 0, picture.height - 1) &&
        is_pure_blue_corner(picture, picture.width - 1, picture.height - 1))
        eng::clear_key_background(picture, 0, 0, 255, 12);
}

void crop_picture(eng::Image& picture, int width, int height)
{
    if (!asks_crop(width, height)) return;
    uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    // A picture too small in either direction stays whole rather than being cut on one side.
    if (picture.width < w || picture.height < h) return;
    eng::Image out;
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * h * 4);
    // Rows are copied one by one because the source's rows are longer than the result's when the
    // crop is narrower.
    for (uint32_t y = 0; y < h; ++y)
        std::copy_n(&picture.pixels[size_t(y) * picture.width * 4], size_t(w) * 4,
                    &out.pixels[size_t(y) * w * 4]);
    picture = std::move(out);
}

void make_glow(eng::Image& picture)
{
    for (size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
        uint8_t* c = &picture.pixels[i];
        // The strongest channel becomes the alpha and the colour is scaled up to match: (100, 50,
        // 0) turns into (255, 127, 0) with alpha 100. Alpha blending then gives about the old
        // colour over black. The picture's own alpha is lost.
        int t = std::max({c[0], c[1], c[2]});
        // Black pixels skip the division by zero and end with alpha 0.
        if (t > 0)
            for (int k = 0; k < 3; ++k) c[k] = static_cast<uint8_t>(std::min(255, c[k] * 255 / t));
        c[3] = static_cast<uint8_t>(t);
    }
}

bool prepare_picture(const uint8_t* bytes, size_t size, std::string_view name, int crop_width,
                     int crop_height, eng::Image& out)
{
    if (!eng::load_texture_image(bytes, size, out, nullptr)) return false;
    // The background goes before the crop, since the corner test and the border clearing need the
    // whole picture's edges.
    remove_background(out, name);
    crop_picture(out, crop_width, crop_height);
    return true;
}

Picture image(SheetSet& set, int library, std::string_view name, int crop_width, int crop_height)
{
    std::string lower = eng::to_lower(name);
    std::string key = library_key(library) + "|" + lower;
    if (asks_crop(crop_width, crop_height)) {
        char size[32];
        std::snprintf(size, sizeof size, "|%dx%d", crop_width, crop_height);
        key += size;
    }
    if (const Picture* hit = cached(set, key)) return *hit;
    // This empty entry stays until clear_images, even if a device or data is set later.
    if (!set.device || !set.data) return store(set, key, nullptr, true);
    std::string found = lower;
    std::optional<std::vector<uint8_t>> bytes = set.data->read_named(library, lower);
    if (!bytes) {
        if (std::optional<cv1::data::EntryId> other = set.data->find_any_extension(library, lower)) {
            bytes = set.data->read(library, *other);
            // The background rule must follow the entry really read: a name asked as .tga but
            // found as .bmp is treated as a bitmap. The key keeps the name asked for.
            found = eng::to_lower(set.data->entry_name(library, *other));
        }
    }
    eng::Image picture;
    if (!bytes || !prepare_picture(bytes->data(), bytes->size(), found, crop_width, crop_height,
                                   picture))
        return store(set, key, nullptr, true);
    return store(set, key, &picture, true);
}

// Unlike image, this accepts no other extension and removes no background; the "|glow|" part keeps
// its entries apart from the plain ones.
Picture glow_image(SheetSet& set, int library, std::string_view name)
{
    std::string lower = eng::to_lower(name);
    std::string key = library_key(library) + "|glow|" + lower;
    if (const Picture* hit = cached(set, key)) return *hit;
    if (!set.device || !set.data) return store(set, key, nullptr, true);
    std::optional<std::vector<uint8_t>> bytes = set.data->read_named(library, lower);
    eng::Image picture;
    if (!bytes || !eng::load_texture_image(bytes->data(), bytes->size(), picture, nullptr))
        return store(set, key, nullptr, true);
    make_glow(picture);
    return store(set, key, &picture, true);
}

Picture image_from_pixels(SheetSet& set, std::string_view name, const eng::Image& picture)
{
    return store(set, "image|" + std::string(name), &picture, false);
}

Picture jpg_image(SheetSet& set, std::string_view map, std::string_view picture)
{
    constexpr int lobby = 3;
    if (!picture.empty()) {
        Picture named = image(set, lobby, picture);
        // An empty result falls through to the map's own picture.
        if (named.id) return named;
    }
    std::string lower = eng::to_lower(map);
    static const struct {
        const char* map;
        const char* picture;
    } special[] = {
        {"toy", "cv_m_toytower.jpg"},           {"artcenter", "cv_m_art center.jpg"},
        {"nervegas", "cv_m_nervegas.jpg"},      {"nervegashorror", "cv_m_nervegashorror.jpg"},
        {"desertcamp", "cv_m_desertcamp.jpg"},  {"all", "cv_m_allrandom.jpg"},
    };
    for (const auto& row : special)
        if (lower == row.map) {
            Picture p = image(set, lobby, row.picture);
            if (p.id) return p;
            // A listed map whose picture fails still gets the general name, so "toy" next tries
            // "cv_m_toy.jpg".
            break;
        }
    return image(set, lobby, "cv_m_" + lower + ".jpg");
}

Picture loading_picture(SheetSet& set, std::string_view picture, std::string_view map)
{
    constexpr int menu = 4;
    if (!set.data) return Picture{};
    std::optional<cv1::data::EntryId> found;
    if (!picture.empty()) found = set.data->find_in(menu, "load", picture);
    if (!found)
        found = set.data->find_in(menu, "load", "cv_l_" + eng::to_lower(map) + ".jpg");
    if (!found) return Picture{};
    // Only the picture is cached, under its entry name; the search above runs on each call.
    return image(set, menu, set.data->entry_name(menu, *found));
}

Picture class_icon(SheetSet& set, int class_number)
{
    // Out-of-range numbers share the end icons: -3 shows 0 and 80 shows 74.
    int n = std::clamp(class_number, 0, 74);
    char name[32];
    std::snprintf(name, sizeof name, "inf/class/%d.bmp", n);
    return image(set, 4, name);
}

Picture clan_mark(SheetSet& set, int mark, int variant)
{
    char key[48];
    std::snprintf(key, sizeof key, "clan|%d|%d", mark, variant);
    if (const Picture* hit = cached(set, key)) return *hit;
    // Held here so the pixels outlive the store call; left null, it records an empty entry.
    std::shared_ptr<const eng::Image> picture;
    if (set.device && set.clan_marks) picture = set.clan_marks->picture(mark, variant);
    return store(set, key, picture.get(), true);
}

Picture file_image(SheetSet& set, const std::string& path)
{
    // The path keeps its case, unlike library names.
    std::string key = "file|" + path;
    if (const Picture* hit = cached(set, key)) return *hit;
    if (!set.device) return store(set, key, nullptr, true);
    std::optional<std::vector<uint8_t>> bytes = eng::fs::read_file(path);
    eng::Image picture;
    if (!bytes || !eng::load_texture_image(bytes->data(), bytes->size(), picture, nullptr))
        return store(set, key, nullptr, true);
    return store(set, key, &picture, true);
}

void clear_images(SheetSet& set)
{
    // Failures are forgotten too, so the next lookup tries again; pictures from image_from_pixels
    // must be handed in anew.
    set.images.clear();
}

} // namespace tln::ui
