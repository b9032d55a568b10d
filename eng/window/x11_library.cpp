/*
 * Fills a table of Xlib function pointers from a shared object opened with dlopen, so the rest of
 * the program calls X11 through the table instead of linking to it. The table is handed out only
 * if every required symbol was found, and the first outcome, good or bad, is kept for later calls.
 */
#include "eng/window/x11_library.h"

#include <dlfcn.h>

#include "eng/log.h"

namespace eng::x11 {

namespace {

// F is deduced from the slot, so the cast takes whatever type the table declares. Nothing checks
// that name and slot belong together; a mismatched pair would compile and call the wrong function.
template <typename F>
bool resolve(void* handle, const char* name, F& slot, bool required)
{
    slot = reinterpret_cast<F>(dlsym(handle, name));
    if (!slot && required) log_message(3, "X11: %s is missing from libX11", name);
    return slot != nullptr || !required;
}

const Library* load()
{
    // RTLD_NOW binds the library's own undefined symbols at once, so an unusable copy fails here
    // and not in a later call.
    void* h = dlopen("libX11.so.6", RTLD_NOW);
    if (!h) h = dlopen("libX11.so", RTLD_NOW);
    if (!h) return nullptr;
    // Static, because the returned pointer must outlive this call.
    static Library lib;
    // Unlike &&, &= still calls resolve once ok is false, and a single failure keeps it false.
    bool ok = true;
    // Every required symbol is tried, so the log names all that are missing.
    ok &= resolve(h, "XOpenDisplay", lib.OpenDisplay, true);
    ok &= resolve(h, "XCloseDisplay", lib.CloseDisplay, true);
    ok &= resolve(h, "XDefaultScreen", lib.DefaultScreen, true);
    ok &= resolve(h, "XRootWindow", lib.RootWindow, true);
    ok &= resolve(h, "XDisplayWidth", lib.DisplayWidth, true);
    ok &= resolve(h, "XDisplayHeight", lib.DisplayHeight, true);
    ok &= resolve(h, "XBlackPixel", lib.BlackPixel, true);
    ok &= resolve(h, "XCreateSimpleWindow", lib.CreateSimpleWindow, true);
    ok &= resolve(h, "XDestroyWindow", lib.DestroyWindow, true);
    ok &= resolve(h, "XSelectInput", lib.SelectInput, true);
    ok &= resolve(h, "XMapRaised", lib.MapRaised, true);
    ok &= resolve(h, "XUnmapWindow", lib.UnmapWindow, true);
    ok &= resolve(h, "XStoreName", lib.StoreName, true);
    ok &= resolve(h, "XInternAtom", lib.InternAtom, true);
    ok &= resolve(h, "XSetWMProtocols", lib.SetWMProtocols, true);
    ok &= resolve(h, "XChangeProperty", lib.ChangeProperty, true);
    ok &= resolve(h, "XPending", lib.Pending, true);
    ok &= resolve(h, "XNextEvent", lib.NextEvent, true);
    ok &= resolve(h, "XLookupString", lib.LookupString, true);
    ok &= resolve(h, "XLookupKeysym", lib.LookupKeysym, true);
    ok &= resolve(h, "XSendEvent", lib.SendEvent, true);
    ok &= resolve(h, "XGrabPointer", lib.GrabPointer, true);
    ok &= resolve(h, "XUngrabPointer", lib.UngrabPointer, true);
    ok &= resolve(h, "XWarpPointer", lib.WarpPointer, true);
    ok &= resolve(h, "XCreateBitmapFromData", lib.CreateBitmapFromData, true);
    ok &= resolve(h, "XCreatePixmapCursor", lib.CreatePixmapCursor, true);
    ok &= resolve(h, "XFreePixmap", lib.FreePixmap, true);
    ok &= resolve(h, "XFreeCursor", lib.FreeCursor, true);
    ok &= resolve(h, "XDefineCursor", lib.DefineCursor, true);
    ok &= resolve(h, "XUndefineCursor", lib.UndefineCursor, true);
    ok &= resolve(h, "XFlush", lib.Flush, true);
    ok &= resolve(h, "XResizeWindow", lib.ResizeWindow, true);
    ok &= resolve(h, "XQueryPointer", lib.QueryPointer, true);
    // A missing optional symbol leaves its slot null without a log line or a failed load, so
    // callers must test these three before use.
    resolve(h, "XkbSetDetectableAutoRepeat", lib.SetDetectableAutoRepeat, false);
    resolve(h, "XSetErrorHandler", lib.SetErrorHandler, false);
    resolve(h, "XSetIOErrorHandler", lib.SetIOErrorHandler, false);
    // The library stays loaded for the life of the process either way.
    return ok ? &lib : nullptr;
}

} // namespace

const Library* library()
{
    static const Library* lib = load();
    return lib;
}

} // namespace eng::x11
