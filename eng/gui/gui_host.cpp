// The GUI host's frame over the two backends: the window as the GUI
// library's platform backend, the device as its renderer backend.
#include "eng/gui/gui_host.h"

#include <imgui.h>

#include "eng/gfx/device.h"
#include "eng/gui/gui_layer_hooks.h"
#include "eng/window/window.h"

namespace eng {

namespace {

// One table for the whole process, shared by every host; its hooks start null, so call() skips
// them until they are set.
GuiLayerHooks layer_hooks;

void call(void (*hook)())
{
    if (hook) hook();
}

} // namespace

void set_gui_layer_hooks(const GuiLayerHooks& hooks)
{
    layer_hooks = hooks;
}

const GuiLayerHooks& gui_layer_hooks()
{
    return layer_hooks;
}

bool GuiHost::create(Window* window_in, Device* device_in, GuiStyleFn style_fn_in)
{
    window = window_in;
    device = device_in;
    style_fn = style_fn_in;
    ImGui::CreateContext();
    call(layer_hooks.context_created);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags = ImGuiConfigFlags_NavEnableKeyboard;
    // Needs the context made above, but neither backend.
    load_fonts(system_font_index());
    // If either backend fails, installed stays false, so shutdown() does nothing and both wants_
    // queries answer false.
    if (!window || !window->gui_init()) return false;
    if (!device || !device->gui_init()) return false;
    installed = true;
    return true;
}

void GuiHost::new_frame(float requested_scale)
{
    // Before NewFrame, so that the whole frame is laid out with one style.
    apply_scale(requested_scale);
    device->gui_new_frame();
    window->gui_new_frame();
    ImGui::NewFrame();
    call(layer_hooks.after_new_frame);
}

void GuiHost::render()
{
    // NewFrame recomputes the work area, so the inset does not add up over frames; before_render
    // hooks already see the reduced area.
    apply_top_inset();
    call(layer_hooks.before_render);
    ImGui::Render();
    if (draw_data_fn) draw_data_fn(ImGui::GetDrawData());
    device->gui_render();
}

void GuiHost::shutdown()
{
    if (!installed) return;
    // Both backends go before the context they are attached to.
    device->gui_shutdown();
    window->gui_shutdown();
    ImGui::DestroyContext();
    installed = false;
}

bool GuiHost::wants_text_input() const
{
    // installed is tested first because GetIO needs a live context.
    return installed && ImGui::GetIO().WantTextInput;
}

bool GuiHost::wants_mouse() const
{
    return installed && ImGui::GetIO().WantCaptureMouse;
}

} // namespace eng
