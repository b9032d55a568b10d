// [SECTION] State and helpers
// [SECTION] Creating and closing
// [SECTION] Event pump
// [SECTION] Pointer, fullscreen and sizes
// [SECTION] GUI backend
// [SECTION] Key tables
#include "eng/window/window.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "eng/log.h"
#include "eng/platform.h"
#include "eng/text.h"
#include "eng/window/x11_library.h"
#include "imgui.h"

namespace eng {

// [SECTION] State and helpers

struct X11State {
    ::Window window = 0;
    ::Window root = 0;
    int screen = 0;
    // Interned once by create() and valid only for its connection. They name the close request,
    // the fullscreen state and the UTF-8 title property.
    Atom wm_delete = 0, wm_protocols = 0, net_wm_state = 0, net_wm_state_fullscreen = 0,
         net_wm_name = 0, utf8_string = 0;
    // Stays 0 when the bitmap could not be made; the pointer then simply remains visible.
    Cursor blank_cursor = 0;
    // True only while the server has granted the grab, which can differ from mouse_captured. It
    // decides whether motion is read as relative movement.
    bool grabbed = false;
    // The cursor state last sent to the server, so that apply_pointer_state sends a request only
    // on a change.
    bool blank_shown = false;
    // Window coordinates from the latest motion event; they mean nothing until pointer_seen is
    // set.
    int32_t pointer_x = -1, pointer_y = -1;
    bool pointer_seen = false;
};

namespace {

constexpr const char* fatal_title = "Tessaline";

// The window keeps its connection as an untyped pointer; this gives Xlib its type back.
Display* dpy(void* d)
{
    return static_cast<Display*>(d);
}

// Xlib's own handlers end the program on any refused request (a grab, a
// window that went). A refused request is logged and the game goes on.
int on_x_error(Display*, XErrorEvent* e)
{
    log_message(2, "X11: request %u failed with error %u", unsigned(e->request_code),
                unsigned(e->error_code));
    return 0;
}

// Xlib ends the process when this returns; the player learns why first.
int on_x_io_error(Display*)
{
    show_fatal_error(fatal_title,
                     "The game lost its connection to the display, so it has to close.");
    return 0;
}

// Null until gui_init has run and whenever no ImGui context exists, because GetIO may not be
// called without one. Callers test the result and skip the GUI part.
ImGuiIO* gui_io(bool installed)
{
    if (!installed || !ImGui::GetCurrentContext()) return nullptr;
    return &ImGui::GetIO();
}

// Code point of a keysym for the GUI's text, 0 for none.
uint32_t keysym_code_point(KeySym sym)
{
    // Latin-1 keysyms equal their code points, and other Unicode ones carry them in the low 24
    // bits: 0x010020AC gives 0x20AC, the euro sign. Control codes, Delete and values past 0x10FFFF
    // give 0.
    uint32_t cp = 0;
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff))
        cp = uint32_t(sym);
    else if ((sym & 0xff000000) == 0x01000000)
        cp = uint32_t(sym & 0x00ffffff);
    if (cp < 0x20 || cp == 0x7f || cp > 0x10ffff) return 0;
    return cp;
}

} // namespace

// [SECTION] Creating and closing

Window::~Window()
{
    close();
    on_surface = nullptr;
    on_focus = nullptr;
}

// Opens a connection of its own and builds the window on it, closing any earlier window first. On
// failure it returns false with x11 and display null, so the other methods that need them do
// nothing.
bool Window::create(const WindowDesc& desc)
{
    const x11::Library* X = x11::library();
    if (!X) {
        show_fatal_error(fatal_title, "This system has no X11 library (libX11.so.6): the game "
                                      "needs an X11 or XWayland desktop.");
        return false;
    }
    if (x11) close();
    // Xlib keeps its error handlers per process, not per connection, so they are set once, and
    // before the first connection is opened.
    static bool handlers_set = false;
    if (!handlers_set) {
        handlers_set = true;
        if (X->SetErrorHandler) X->SetErrorHandler(on_x_error);
        if (X->SetIOErrorHandler) X->SetIOErrorHandler(on_x_io_error);
    }
    // A null name makes Xlib take the display from the DISPLAY environment variable.
    Display* d = X->OpenDisplay(nullptr);
    if (!d) {
        show_fatal_error(fatal_title, "The game could not open the display (is DISPLAY set? On "
                                      "Wayland, XWayland must be on).");
        return false;
    }
    x11 = new X11State();
    display = d;
    test_mode = desc.test_mode;
    // The parentheses keep Xlib's macros of the same names from expanding, so the library's
    // function pointers are called instead.
    x11->screen = (X->DefaultScreen)(d);
    x11->root = (X->RootWindow)(d, x11->screen);

    // Smaller or negative requests are raised to 320 x 200, so the unsigned casts below never see
    // a negative size.
    int32_t w = std::max(desc.width, int32_t(320));
    int32_t h = std::max(desc.height, int32_t(200));
    unsigned long black = (X->BlackPixel)(d, x11->screen);
    x11->window =
        X->CreateSimpleWindow(d, x11->root, 0, 0, unsigned(w), unsigned(h), 0, black, black);
    // Undoes the connection and the state made above, because close() must not find a half-made
    // window.
    if (!x11->window) {
        log_message(3, "X11: the window could not be made");
        X->CloseDisplay(d);
        delete x11;
        x11 = nullptr;
        display = nullptr;
        return false;
    }
    native_window = x11->window;
    width = w;
    height = h;
    // Chosen before the window is mapped, so the first map and size events are not lost.
    // StructureNotifyMask brings the map, unmap and configure events; client messages arrive
    // without any mask.
    X->SelectInput(d, x11->window,
                   KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                       PointerMotionMask | ExposureMask | StructureNotifyMask | FocusChangeMask);

    x11->wm_delete = X->InternAtom(d, "WM_DELETE_WINDOW", False);
    x11->wm_protocols = X->InternAtom(d, "WM_PROTOCOLS", False);
    x11->net_wm_state = X->InternAtom(d, "_NET_WM_STATE", False);
    x11->net_wm_state_fullscreen = X->InternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    x11->net_wm_name = X->InternAtom(d, "_NET_WM_NAME", False);
    x11->utf8_string = X->InternAtom(d, "UTF8_STRING", False);
    // Asks the window manager to send a message when the player closes the window; without it the
    // manager may simply cut the connection.
    X->SetWMProtocols(d, x11->window, &x11->wm_delete, 1);
    // A held key then repeats presses without releases between them.
    if (X->SetDetectableAutoRepeat) X->SetDetectableAutoRepeat(d, True, nullptr);

    // The empty bitmap serves as both picture and mask. A mask with no bits set draws nothing,
    // which makes the cursor invisible.
    static const char zero_bits[8] = {};
    Pixmap bitmap = X->CreateBitmapFromData(d, x11->window, zero_bits, 8, 8);
    if (bitmap) {
        XColor black_colour{};
        x11->blank_cursor =
            X->CreatePixmapCursor(d, bitmap, bitmap, &black_colour, &black_colour, 0, 0);
        // The cursor no longer needs the bitmap once it has been created.
        X->FreePixmap(d, bitmap);
    }

    // Comes after x11, display and the atoms are set, since set_title uses all three.
    set_title(desc.title);
    X->MapRaised(d, x11->window);
    // set_fullscreen sends its request only when the mode changes, so the field has to start at
    // windowed. The request goes out after mapping, as a window manager acts on it for mapped
    // windows.
    fullscreen = 0;
    if (desc.fullscreen == 1 && !test_mode) {
        fullscreen = 0;
        set_fullscreen(1, 0, 0);
    }
    X->Flush(d);
    // Assumed until a focus event says otherwise. A test run starts unfocused, which also keeps
    // the pointer alone.
    focused = !test_mode;
    log_message(1, "Window: X11, %dx%d", width, height);
    return true;
}

// May be called again or without a window, when it only resets the fields. The grab, cursor and
// window are released while the connection is still open, as each release is a request on it.
void Window::close()
{
    const x11::Library* X = x11::library();
    if (X && x11 && display) {
        Display* d = dpy(display);
        if (x11->grabbed) X->UngrabPointer(d, CurrentTime);
        if (x11->blank_cursor) X->FreeCursor(d, x11->blank_cursor);
        if (x11->window) X->DestroyWindow(d, x11->window);
        X->CloseDisplay(d);
    }
    delete x11;
    x11 = nullptr;
    native_window = 0;
    display = nullptr;
}

void Window::set_title(const std::u32string& title)
{
    const x11::Library* X = x11::library();
    if (!X || !x11 || !display) return;
    // Sets both the old window name and the UTF-8 property that current window managers prefer.
    // The property has 8-bit units, so its length is in bytes: one accented letter such as é
    // counts as 2.
    std::string utf8 = utf32_to_utf8(title.data(), title.size());
    Display* d = dpy(display);
    X->StoreName(d, x11->window, utf8.c_str());
    X->ChangeProperty(d, x11->window, x11->net_wm_name, x11->utf8_string, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
}

void Window::hide()
{
    const x11::Library* X = x11::library();
    if (!X || !x11 || !display) return;
    // Drops the capture first, so that a hidden window does not go on holding the pointer. It is
    // not taken again by itself when the window reappears.
    if (mouse_captured) {
        mouse_captured = false;
        apply_pointer_state();
    }
    X->UnmapWindow(dpy(display), x11->window);
    X->Flush(dpy(display));
}

// [SECTION] Event pump

void Window::handle_key(void* event, bool down)
{
    const x11::Library* X = x11::library();
    XKeyEvent* ke = &static_cast<XEvent*>(event)->xkey;
    // The lookup may write at most 31 bytes, which leaves the last one as the closing zero.
    char text[32] = {};
    KeySym text_sym = NoSymbol;
    int bytes = X->LookupString(ke, text, 31, &text_sym, nullptr);
    // Index 0 is the keysym without Shift, so a key keeps one code whatever is held with it:
    // Shift+1 still gives 49, while text_sym holds the character to type.
    KeySym plain = X->LookupKeysym(ke, 0);
    if (plain == NoSymbol) plain = text_sym;
    int vk = vk_of_keysym(plain);
    if (vk) {
        input.set_key(vk, down);
        // The left and right keys also set the shared codes 16, 17 and 18, so a test for Shift,
        // Ctrl or Alt need not know the side.
        if (vk == 160 || vk == 161) input.set_key(16, down);
        if (vk == 162 || vk == 163) input.set_key(17, down);
        if (vk == 164 || vk == 165) input.set_key(18, down);
    }
    ImGuiIO* io = gui_io(gui_installed);
    if (!io) return;
    io->AddKeyEvent(ImGuiMod_Ctrl, (ke->state & ControlMask) != 0);
    io->AddKeyEvent(ImGuiMod_Shift, (ke->state & ShiftMask) != 0);
    io->AddKeyEvent(ImGuiMod_Alt, (ke->state & Mod1Mask) != 0);
    io->AddKeyEvent(ImGuiMod_Super, (ke->state & Mod4Mask) != 0);
    ImGuiKey key = gui_key_of_vk(vk);
    if (key != ImGuiKey_None) io->AddKeyEvent(key, down);
    // Only presses type text, repeats included. Ctrl combinations are commands, so they reach the
    // GUI as keys but not as characters.
    if (!down || (ke->state & ControlMask)) return;
    std::string utf8;
    // The keysym gives the character directly where it can. Keypad digits have no code point
    // there, so they come from the looked-up bytes, while Enter and Backspace yield control bytes
    // and are dropped.
    if (uint32_t cp = keysym_code_point(text_sym)) {
        char32_t c = char32_t(cp);
        utf8 = utf32_to_utf8(&c, 1);
    } else if (bytes > 0 && uint8_t(text[0]) >= 0x20 && uint8_t(text[0]) != 0x7f) {
        utf8.assign(text, size_t(std::min(bytes, 31)));
    }
    if (!utf8.empty()) io->AddInputCharactersUTF8(utf8.c_str());
}

// Empties the event queue and updates the input, size, focus and close state. Returns false when
// there is no window or once a close has been requested, and goes on doing so while
// close_requested is set.
bool Window::pump_events()
{
    const x11::Library* X = x11::library();
    if (!X || !x11 || !display) return false;
    Display* d = dpy(display);
    // The same point that apply_pointer_state warps to; captured motion is measured from it.
    const int32_t centre_x = width / 2, centre_y = height / 2;
    // One check of the connection per batch, not per event: each check is a
    // system call.
    int batch = 0;
    // Pending gives the number of events already queued, so NextEvent does not block for that
    // many. With 3 queued, three are read before the count is asked for again.
    while (batch > 0 || (batch = X->Pending(d)) > 0) {
        --batch;
        XEvent ev;
        X->NextEvent(d, &ev);
        // A test run ignores the real keyboard and mouse, so they cannot disturb it; focus, size
        // and close events are still handled.
        if (test_mode && (ev.type == KeyPress || ev.type == KeyRelease || ev.type == ButtonPress ||
                          ev.type == ButtonRelease || ev.type == MotionNotify))
            continue;
        ImGuiIO* io = gui_io(gui_installed);
        switch (ev.type) {
        case KeyPress:
        case KeyRelease:
            handle_key(&ev, ev.type == KeyPress);
            break;
        case ButtonPress:
        case ButtonRelease: {
            bool down = ev.type == ButtonPress;
            unsigned b = ev.xbutton.button;
            // X reports each wheel notch as a press and a release of button 4 or 5. Only the press
            // counts, or every notch would scroll twice.
            if (b == 4 || b == 5) {
                if (!down) break;
                float step = b == 4 ? 1.0f : -1.0f;
                // Added up, because several notches can arrive in one call.
                input.wheel += step;
                if (io) io->AddMouseWheelEvent(0, step);
            } else if (b == 6 || b == 7) {
                // Sideways scrolling goes to the GUI only.
                if (down && io) io->AddMouseWheelEvent(b == 6 ? 1.0f : -1.0f, 0);
            } else if (b >= 1 && b <= 3) {
                // X numbers the buttons left, middle, right; here and in ImGui the order is left,
                // right, middle, so 1, 2, 3 become 0, 2, 1.
                int index = b == 1 ? 0 : b == 3 ? 1 : 2;
                input.set_mouse_button(index, down);
                if (io) io->AddMouseButtonEvent(index, down);
            } else if (b == 8 || b == 9) {
                // The side buttons 8 and 9 become 3 and 4, and are not passed to the GUI.
                input.set_mouse_button(int(b) - 5, down);
            }
            break;
        }
        case MotionNotify: {
            int32_t x = ev.xmotion.x, y = ev.xmotion.y;
            x11->pointer_x = x;
            x11->pointer_y = y;
            x11->pointer_seen = true;
            if (x11->grabbed) {
                // The echo of our own warp back to the centre.
                if (x == centre_x && y == centre_y) break;
                // Movement is the distance from the centre: with the centre at 640, an event at
                // 645 adds 5. Warping back each time keeps the pointer from stopping at an edge of
                // the window.
                input.motion_x += float(x - centre_x);
                input.motion_y += float(y - centre_y);
                X->WarpPointer(d, 0, x11->window, 0, 0, 0, 0, centre_x, centre_y);
            } else if (io) {
                io->AddMousePosEvent(float(x), float(y));
            }
            break;
        }
        case FocusIn:
            // Set before apply_pointer_state, which reads it: a capture that was asked for earlier
            // takes hold again here.
            focused = true;
            if (io) io->AddFocusEvent(true);
            apply_pointer_state();
            break;
        case FocusOut:
            focused = false;
            // Releases that happen while another window has the focus are not delivered here, so
            // held keys would otherwise stay down.
            input.release_all();
            if (io) io->AddFocusEvent(false);
            apply_pointer_state();
            break;
        case UnmapNotify:
            minimised = true;
            break;
        case MapNotify:
            minimised = false;
            break;
        case ConfigureNotify: {
            int32_t w = ev.xconfigure.width, h = ev.xconfigure.height;
            // Configure events also come when the window only moves, so resized is set only for a
            // real change of size.
            if (w > 0 && h > 0 && (w != width || h != height)) {
                width = w;
                height = h;
                resized = true;
            }
            break;
        }
        case ClientMessage:
            // The first data word names the protocol. The request is only noted here; the window
            // stays open until close() is called.
            if (Atom(ev.xclient.data.l[0]) == x11->wm_delete) close_requested = true;
            break;
        default:
            break;
        }
    }
    return !close_requested;
}

// Reading clears the flag, so one caller should own it. Several resizes between two calls give a
// single true, with width and height holding the latest size.
bool Window::take_resized()
{
    bool r = resized;
    resized = false;
    return r;
}

// [SECTION] Pointer, fullscreen and sizes

void Window::apply_pointer_state()
{
    // Works out the grab and the cursor from mouse_captured, focused, cursor_visible and
    // test_mode, so it must run after any change to the first three. Running it again without a
    // change sends no new grab or cursor request.
    const x11::Library* X = x11::library();
    if (!X || !x11 || !display) return;
    Display* d = dpy(display);
    bool want_blank;
    if (mouse_captured && focused && !test_mode) {
        if (!x11->grabbed) {
            int r = X->GrabPointer(
                d, x11->window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                GrabModeAsync, GrabModeAsync, x11->window, x11->blank_cursor, CurrentTime);
            // The server may refuse, for example while another program holds the pointer. grabbed
            // then stays false and the next call tries again.
            x11->grabbed = r == GrabSuccess;
            // Starts from the centre, so the first captured motion is not a jump from wherever the
            // pointer was.
            if (x11->grabbed) X->WarpPointer(d, 0, x11->window, 0, 0, 0, 0, width / 2, height / 2);
        }
        want_blank = true;
    } else {
        if (x11->grabbed) {
            X->UngrabPointer(d, CurrentTime);
            x11->grabbed = false;
        }
        // Without the focus the ordinary cursor is shown, even when the game has hidden its own.
        want_blank = !cursor_visible && focused;
    }
    if (want_blank != x11->blank_shown && x11->blank_cursor) {
        if (want_blank)
            X->DefineCursor(d, x11->window, x11->blank_cursor);
        else
            X->UndefineCursor(d, x11->window);
        x11->blank_shown = want_blank;
    }
    X->Flush(d);
}

void Window::set_mouse_captured(bool captured)
{
    // Returns early, so calling this every frame with the same value costs no server requests.
    if (captured == mouse_captured) return;
    mouse_captured = captured;
    apply_pointer_state();
}

void Window::set_cursor_visible(bool visible)
{
    if (visible == cursor_visible) return;
    cursor_visible = visible;
    apply_pointer_state();
}

bool Window::pointer_position(float& x, float& y) const
{
    // Until a motion event has been seen, x and y are left alone. Past the right or bottom edge
    // they are written although the result is false.
    if (!x11 || !display || !x11->pointer_seen || x11->pointer_x < 0) return false;
    x = float(x11->pointer_x);
    y = float(x11->pointer_y);
    return x11->pointer_x < width && x11->pointer_y < height;
}

void Window::warp_pointer(float x, float y)
{
    const x11::Library* X = x11::library();
    if (!X || !x11 || !display || test_mode || !focused) return;
    // Keeps the target on a pixel of the window: in a window 1280 wide, x = 2000 becomes 1279. The
    // inner max keeps the upper limit from falling below 0, which clamp does not allow.
    int32_t px = int32_t(std::clamp(x, 0.0f, float(std::max(width - 1, 0))));
    int32_t py = int32_t(std::clamp(y, 0.0f, float(std::max(height - 1, 0))));
    X->WarpPointer(dpy(display), 0, x11->window, 0, 0, 0, 0, px, py);
    X->Flush(dpy(display));
}

// Mode 1 is fullscreen and any other value is windowed. w and h matter only when windowed and
// positive; passing 0, 0 keeps the present size.
void Window::set_fullscreen(int32_t mode, int32_t w, int32_t h)
{
    const x11::Library* X = x11::library();
    if (!X || !x11 || !display) return;
    Display* d = dpy(display);
    // A test run never takes the whole desktop.
    if (test_mode && mode == 1) mode = 0;
    if (w > 0 && h > 0 && mode != 1) X->ResizeWindow(d, x11->window, unsigned(w), unsigned(h));
    // Only a step into or out of mode 1 concerns the window manager; changes between other modes
    // are just recorded.
    if ((mode == 1) != (fullscreen == 1)) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = x11->window;
        ev.xclient.message_type = x11->net_wm_state;
        ev.xclient.format = 32;
        // A window manager's state request: 1 adds and 0 removes the state named in the next word,
        // the third word is for a second state, here none, and the final 1 marks an ordinary
        // application as the sender.
        ev.xclient.data.l[0] = mode == 1 ? 1 : 0;
        ev.xclient.data.l[1] = long(x11->net_wm_state_fullscreen);
        ev.xclient.data.l[2] = 0;
        ev.xclient.data.l[3] = 1;
        // Sent to the root window with these masks because that is where the window manager
        // listens; changing the property directly would not work on a mapped window.
        X->SendEvent(d, x11->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    }
    // Records what was asked for, not what was granted. The new size arrives later as a configure
    // event in pump_events.
    fullscreen = mode;
    X->Flush(d);
}

std::pair<int32_t, int32_t> Window::desktop_size() const
{
    const x11::Library* X = x11::library();
    // Without a connection the window's own size stands in for the desktop's.
    if (!X || !x11 || !display) return {width, height};
    return {(X->DisplayWidth)(dpy(display), x11->screen),
            (X->DisplayHeight)(dpy(display), x11->screen)};
}

std::pair<int32_t, int32_t> Window::usable_size() const
{
    auto [w, h] = desktop_size();
    // Leaves 64 pixels of height free, but never goes below 200: a desktop 1080 high gives 1016.
    return {w, std::max(h - 64, int32_t(200))};
}

std::vector<std::pair<int32_t, int32_t>> Window::resolutions() const
{
    static constexpr std::pair<int32_t, int32_t> sizes[] = {
        {1024, 768},  {1280, 720},  {1280, 800},  {1280, 1024}, {1366, 768},
        {1440, 900},  {1600, 900},  {1680, 1050}, {1920, 1080}, {1920, 1200},
        {2560, 1080}, {2560, 1440}, {2560, 1600}, {3440, 1440}, {3840, 2160},
    };
    // Offers the listed sizes that fit the desktop in both directions: 1920 x 1080 keeps itself
    // but drops 1920 x 1200, which is too high.
    auto desk = desktop_size();
    std::vector<std::pair<int32_t, int32_t>> out;
    for (auto s : sizes)
        if (s.first <= desk.first && s.second <= desk.second) out.push_back(s);
    // An unlisted desktop size is added at the end, so the result is never empty and always offers
    // the desktop itself.
    if (std::find(out.begin(), out.end(), desk) == out.end()) out.push_back(desk);
    return out;
}

// [SECTION] GUI backend

bool Window::gui_init()
{
    // The ImGui context has to be created first; without one nothing is installed.
    if (!ImGui::GetCurrentContext()) return false;
    ImGui::GetIO().BackendPlatformName = "tessaline_x11";
    gui_installed = true;
    // A negative time means no frame has been timed yet, so a pause before this call does not
    // count as frame time.
    last_gui_time_ = -1;
    return true;
}

void Window::gui_shutdown()
{
    // From here on gui_io gives null, so events go on reaching the game's input but no longer the
    // GUI.
    gui_installed = false;
}

void Window::gui_new_frame()
{
    ImGuiIO* io = gui_io(gui_installed);
    if (!io) return;
    // At least 1 x 1, so the GUI never gets an empty display.
    io->DisplaySize =
        ImVec2(float(std::max(width, int32_t(1))), float(std::max(height, int32_t(1))));
    io->DisplayFramebufferScale = ImVec2(1, 1);
    double t = now();
    double dt = last_gui_time_ < 0 ? 0 : t - last_gui_time_;
    last_gui_time_ = t;
    // ImGui needs a time step above zero, so the first frame, with dt 0, gets 0.0001. The upper
    // limit turns a long stall into a step of 0.25 seconds.
    io->DeltaTime = float(std::clamp(dt, 0.0001, 0.25));
    // ImGui takes this position as no mouse at all, so nothing is hovered while the game holds the
    // pointer.
    if (x11 && x11->grabbed) io->AddMousePosEvent(-FLT_MAX, -FLT_MAX);
}

// [SECTION] Key tables

int vk_of_keysym(unsigned long sym)
{
    // The results are Windows virtual-key codes. Digits, letters, keypad digits and function keys
    // are unbroken runs in both tables, so an offset is enough: XK_F5 gives 112 + 4 = 116.
    if (sym >= XK_0 && sym <= XK_9) return int(48 + (sym - XK_0));
    if (sym >= XK_A && sym <= XK_Z) return int(65 + (sym - XK_A));
    // Small and capital letters share one code, since the code names a key and not a character.
    if (sym >= XK_a && sym <= XK_z) return int(65 + (sym - XK_a));
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return int(96 + (sym - XK_KP_0));
    if (sym >= XK_F1 && sym <= XK_F12) return int(112 + (sym - XK_F1));
    switch (sym) {
    case XK_BackSpace:
        return 8;
    case XK_Tab:
    // X reports Shift+Tab as a keysym of its own; it is still the Tab key.
    case XK_ISO_Left_Tab:
        return 9;
    case XK_Return:
    // The keypad's Enter shares code 13, so the two cannot be told apart afterwards.
    case XK_KP_Enter:
        return 13;
    case XK_Pause:
        return 19;
    case XK_Caps_Lock:
        return 20;
    case XK_Escape:
        return 27;
    case XK_space:
        return 32;
    case XK_Prior:
    // The keypad's navigation keysyms, here and below, share the codes of the separate keys.
    case XK_KP_Prior:
        return 33;
    case XK_Next:
    case XK_KP_Next:
        return 34;
    case XK_End:
    case XK_KP_End:
        return 35;
    case XK_Home:
    case XK_KP_Home:
        return 36;
    case XK_Left:
    case XK_KP_Left:
        return 37;
    case XK_Up:
    case XK_KP_Up:
        return 38;
    case XK_Right:
    case XK_KP_Right:
        return 39;
    case XK_Down:
    case XK_KP_Down:
        return 40;
    case XK_Print:
        return 44;
    case XK_Insert:
    case XK_KP_Insert:
        return 45;
    case XK_Delete:
    case XK_KP_Delete:
        return 46;
    case XK_Super_L:
        return 91;
    case XK_Super_R:
        return 92;
    case XK_Menu:
        return 93;
    case XK_KP_Multiply:
        return 106;
    case XK_KP_Add:
        return 107;
    case XK_KP_Subtract:
        return 109;
    case XK_KP_Decimal:
        return 110;
    case XK_KP_Divide:
        return 111;
    case XK_Num_Lock:
        return 144;
    case XK_Scroll_Lock:
        return 145;
    // The two sides keep separate codes; handle_key adds the shared ones.
    case XK_Shift_L:
        return 160;
    case XK_Shift_R:
        return 161;
    case XK_Control_L:
        return 162;
    case XK_Control_R:
        return 163;
    case XK_Alt_L:
    case XK_Meta_L:
        return 164;
    case XK_Alt_R:
    case XK_Meta_R:
    // AltGr on many layouts, treated as the right Alt key.
    case XK_ISO_Level3_Shift:
        return 165;
    case XK_semicolon:
        return 186;
    case XK_equal:
        return 187;
    case XK_comma:
        return 188;
    case XK_minus:
        return 189;
    case XK_period:
        return 190;
    case XK_slash:
        return 191;
    case XK_grave:
        return 192;
    case XK_bracketleft:
        return 219;
    case XK_backslash:
        return 220;
    case XK_bracketright:
        return 221;
    case XK_apostrophe:
        return 222;
    default:
        // Zero means no code: handle_key then leaves the game's key state alone, though the key
        // can still type text.
        return 0;
    }
}

// Takes the codes made by vk_of_keysym, so the two tables must be changed together: a code added
// only there reaches the game but not the GUI.
ImGuiKey gui_key_of_vk(int vk)
{
    // These four ranges rely on ImGui numbering its digits, letters, keypad digits and function
    // keys without gaps.
    if (vk >= 48 && vk <= 57) return ImGuiKey(ImGuiKey_0 + (vk - 48));
    if (vk >= 65 && vk <= 90) return ImGuiKey(ImGuiKey_A + (vk - 65));
    if (vk >= 96 && vk <= 105) return ImGuiKey(ImGuiKey_Keypad0 + (vk - 96));
    if (vk >= 112 && vk <= 123) return ImGuiKey(ImGuiKey_F1 + (vk - 112));
    switch (vk) {
    case 8:
        return ImGuiKey_Backspace;
    case 9:
        return ImGuiKey_Tab;
    case 13:
        return ImGuiKey_Enter;
    case 19:
        return ImGuiKey_Pause;
    case 20:
        return ImGuiKey_CapsLock;
    case 27:
        return ImGuiKey_Escape;
    case 32:
        return ImGuiKey_Space;
    case 33:
        return ImGuiKey_PageUp;
    case 34:
        return ImGuiKey_PageDown;
    case 35:
        return ImGuiKey_End;
    case 36:
        return ImGuiKey_Home;
    case 37:
        return ImGuiKey_LeftArrow;
    case 38:
        return ImGuiKey_UpArrow;
    case 39:
        return ImGuiKey_RightArrow;
    case 40:
        return ImGuiKey_DownArrow;
    case 44:
        return ImGuiKey_PrintScreen;
    case 45:
        return ImGuiKey_Insert;
    case 46:
        return ImGuiKey_Delete;
    case 91:
        return ImGuiKey_LeftSuper;
    case 92:
        return ImGuiKey_RightSuper;
    case 93:
        return ImGuiKey_Menu;
    case 106:
        return ImGuiKey_KeypadMultiply;
    case 107:
        return ImGuiKey_KeypadAdd;
    case 109:
        return ImGuiKey_KeypadSubtract;
    case 110:
        return ImGuiKey_KeypadDecimal;
    case 111:
        return ImGuiKey_KeypadDivide;
    case 144:
        return ImGuiKey_NumLock;
    case 145:
        return ImGuiKey_ScrollLock;
    // Only the sided codes have entries; the shared 16, 17 and 18 give none, and handle_key
    // reports modifiers to ImGui separately.
    case 160:
        return ImGuiKey_LeftShift;
    case 161:
        return ImGuiKey_RightShift;
    case 162:
        return ImGuiKey_LeftCtrl;
    case 163:
        return ImGuiKey_RightCtrl;
    case 164:
        return ImGuiKey_LeftAlt;
    case 165:
        return ImGuiKey_RightAlt;
    case 186:
        return ImGuiKey_Semicolon;
    case 187:
        return ImGuiKey_Equal;
    case 188:
        return ImGuiKey_Comma;
    case 189:
        return ImGuiKey_Minus;
    case 190:
        return ImGuiKey_Period;
    case 191:
        return ImGuiKey_Slash;
    case 192:
        return ImGuiKey_GraveAccent;
    case 219:
        return ImGuiKey_LeftBracket;
    case 220:
        return ImGuiKey_Backslash;
    case 221:
        return ImGuiKey_RightBracket;
    case 222:
        return ImGuiKey_Apostrophe;
    default:
        return ImGuiKey_None;
    }
}

namespace {
// One set of hooks for the whole program. The table is borrowed, not copied, so it must stay alive
// while it is set; null means there is no text input service.
const TextInputHooks* text_input_hooks = nullptr;
}

void set_text_input_hooks(const TextInputHooks* hooks)
{
    text_input_hooks = hooks;
}

bool text_input_supported()
{
    // Asks the hooks each time, so the answer may change while the program runs.
    return text_input_hooks && text_input_hooks->supported();
}
void text_input_begin()
{
    // Does nothing without hooks, so callers need not ask text_input_supported first.
    if (text_input_hooks) text_input_hooks->begin();
}
void text_input_end()
{
    if (text_input_hooks) text_input_hooks->end();
}
bool text_input_take_edit(std::string& out)
{
    // Without hooks this is false and out is not touched.
    return text_input_hooks && text_input_hooks->take_edit(out);
}
bool text_input_take_submit(std::string& out, bool* press_enter)
{
    if (!text_input_hooks) return false;
    // A local flag receives the hook's answer, which lets callers pass null when they do not care
    // about Enter. press_enter is written only when a submission was taken.
    bool enter = false;
    if (!text_input_hooks->take_submit(out, enter)) return false;
    if (press_enter) *press_enter = enter;
    return true;
}

} // namespace eng
