// libX11, loaded once at run time and never unloaded. The X11 headers give
// the types; nothing links against the library.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace eng::x11 {

struct Library {
    decltype(&::XOpenDisplay) OpenDisplay;
    decltype(&::XCloseDisplay) CloseDisplay;
    decltype(&::XDefaultScreen) DefaultScreen;
    decltype(&::XRootWindow) RootWindow;
    decltype(&::XDisplayWidth) DisplayWidth;
    decltype(&::XDisplayHeight) DisplayHeight;
    decltype(&::XBlackPixel) BlackPixel;
    decltype(&::XCreateSimpleWindow) CreateSimpleWindow;
    decltype(&::XDestroyWindow) DestroyWindow;
    decltype(&::XSelectInput) SelectInput;
    decltype(&::XMapRaised) MapRaised;
    decltype(&::XUnmapWindow) UnmapWindow;
    decltype(&::XStoreName) StoreName;
    decltype(&::XInternAtom) InternAtom;
    decltype(&::XSetWMProtocols) SetWMProtocols;
    decltype(&::XChangeProperty) ChangeProperty;
    decltype(&::XPending) Pending;
    decltype(&::XNextEvent) NextEvent;
    decltype(&::XLookupString) LookupString;
    decltype(&::XLookupKeysym) LookupKeysym;
    decltype(&::XSendEvent) SendEvent;
    decltype(&::XGrabPointer) GrabPointer;
    decltype(&::XUngrabPointer) UngrabPointer;
    decltype(&::XWarpPointer) WarpPointer;
    decltype(&::XCreateBitmapFromData) CreateBitmapFromData;
    decltype(&::XCreatePixmapCursor) CreatePixmapCursor;
    decltype(&::XFreePixmap) FreePixmap;
    decltype(&::XFreeCursor) FreeCursor;
    decltype(&::XDefineCursor) DefineCursor;
    decltype(&::XUndefineCursor) UndefineCursor;
    decltype(&::XFlush) Flush;
    decltype(&::XResizeWindow) ResizeWindow;
    decltype(&::XQueryPointer) QueryPointer;
    // Optional.
    Bool (*SetDetectableAutoRepeat)(Display*, Bool, Bool*);
    decltype(&::XSetErrorHandler) SetErrorHandler;
    decltype(&::XSetIOErrorHandler) SetIOErrorHandler;
};

// Loads the library on the first call; null, after logging each missing
// symbol, when it or a required symbol is missing (then on every call).
const Library* library();

} // namespace eng::x11
