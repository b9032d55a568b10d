// The UI image cache: single pictures from Corvane's archives (weapon and
// item icons, class icons, map thumbnails, loading pictures, HUD art, clan
// marks) and pictures the match world composes, turned into GUI textures
// once and kept under a text key. Pictures whose art needs it lose their
// key-coloured background first. A failed load is kept too, as an empty
// entry, so a missing picture is looked for only once.
//
// Main thread only. Uses the sheet set's device, data root and clan marks;
// without a device every lookup is empty. Logs nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/kit/sheets.h"

namespace tln::ui {

// Libraries by their number (cv1::data::LibraryId): 0 area ... 8 scr.
Picture image(SheetSet& set, int library, std::string_view name, int crop_width = 0,
              int crop_height = 0);
Picture glow_image(SheetSet& set, int library, std::string_view name);
// Always made anew under "image|" + name, replacing an earlier one.
Picture image_from_pixels(SheetSet& set, std::string_view name, const eng::Image& picture);
Picture jpg_image(SheetSet& set, std::string_view map, std::string_view picture);
Picture loading_picture(SheetSet& set, std::string_view picture, std::string_view map);
Picture class_icon(SheetSet& set, int class_number);
Picture clan_mark(SheetSet& set, int mark, int variant);
Picture file_image(SheetSet& set, const std::string& path);
void clear_images(SheetSet& set);

// The rules by entry name: weapon icons ("inf/weapon/w_", ".bmp") fade their
// blue backdrop out; other bitmaps, and other pictures whose four corners
// are pure blue, lose the blue that touches their border.
void remove_background(eng::Image& picture, std::string_view name);
// The top-left width x height, when the picture is at least that large.
void crop_picture(eng::Image& picture, int width, int height);
// Black becomes clear and every colour full-bright.
void make_glow(eng::Image& picture);
// Decodes picture bytes and applies the background rule and the crop: what
// a library picture goes through before it becomes a texture.
bool prepare_picture(const uint8_t* bytes, size_t size, std::string_view name, int crop_width,
                     int crop_height, eng::Image& out);

} // namespace tln::ui
