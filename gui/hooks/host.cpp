/*
 * Puts the library-hook installer and two local functions into the engine's hook record and
 * registers it; of these, after_new_frame delivers finished background work before it moves the
 * theme change on and polls the style sheet.
 */
#include "gui/hooks/host.h"

#include "eng/gui/gui_layer_hooks.h"
#include "gui/command_palette.h"
#include "gui/draw/workers.h"
#include "gui/hooks/library.h"
#include "gui/notifications.h"
#include "gui/style/stylesheet.h"
#include "gui/style/theme_switch.h"

namespace TlnGui {

namespace {

void after_new_frame()
{
    ProcessAsyncCompletions();
    UpdateThemeTransition();
    PollStylesheet(150.0f);
}

void before_render()
{
    RenderNotifications();
    ShowCommandPalette();
}

} // namespace

void InstallHostHooks()
{
    eng::GuiLayerHooks hooks;
    hooks.context_created = InstallLibraryHooks;
    hooks.after_new_frame = after_new_frame;
    hooks.before_render = before_render;
    eng::set_gui_layer_hooks(hooks);
}

} // namespace TlnGui
