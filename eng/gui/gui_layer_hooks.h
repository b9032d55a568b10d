// The GUI layer's work inside the GUI host's frame. The engine sits below
// that layer and cannot name it, so the layer registers its work here once
// at start-up and every host calls it in a fixed place: once the GUI
// library's context exists; after the library's new frame; before its
// render. A hook left empty is skipped, so a host with nothing registered
// frames the bare library.
//
// Main thread only; the table is read at every frame and written at
// start-up, before the first host is created.
#pragma once

namespace eng {

struct GuiLayerHooks {
    void (*context_created)() = nullptr;
    void (*after_new_frame)() = nullptr;
    void (*before_render)() = nullptr;
};

// Replaces the whole table; a later call wins.
void set_gui_layer_hooks(const GuiLayerHooks& hooks);
const GuiLayerHooks& gui_layer_hooks();

} // namespace eng
