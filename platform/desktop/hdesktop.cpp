// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/hdesktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Reading a property of a window that has just gone away is an X error, which Xlib's own
// handler answers by ending the process; while the window manager is looked for, an error
// only means "not there".
static int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The items of a property that lists windows or atoms; empty when the window has none.
static std::vector<unsigned long> propertyItems(Display* display, Window window, Atom property,
                                                Atom itemType)
{
    std::vector<unsigned long> items;
    Atom           type = None;
    int            format = 0;
    unsigned long  count = 0;
    unsigned long  after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, itemType, &type, &format,
                           &count, &after, &data) == Success
        && type == itemType && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

// The X display SDL's window is on; null when the window is not on X.
static Display* xDisplay()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

// A window manager announces itself with a window of its own that names itself; a name left
// behind by one that has gone names no such window. It makes windows full screen as SDL asks
// it to when it lists that state among those it supports.
bool windowManagerDoesFullScreen()
{
    Display* display = xDisplay();
    if (!display)
        return true;  // not X: the toggle itself says whether it worked
    Window root = DefaultRootWindow(display);
    Atom   check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);

    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    std::vector<unsigned long> manager = propertyItems(display, root, check, XA_WINDOW);
    bool alive = manager.size() == 1
        && propertyItems(display, manager[0], check, XA_WINDOW) == manager;
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!alive)
        return false;

    Atom fullScreenState = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    std::vector<unsigned long> offered =
        propertyItems(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM);
    return std::find(offered.begin(), offered.end(), fullScreenState) != offered.end();
}

// When the X server goes away under the game (the desktop session ends, the server dies), Xlib
// ends the process with exit(), which runs SDL_Quit as registered at start-up; SDL then waits
// for an answer from the server that is gone, for ever and at full speed. Xlib's own word and
// status are kept, and the process ends at once.
static int displayLost(Display* display)
{
    std::fprintf(stderr, "X connection to %s broken (explicit kill or server shutdown).\n",
                 DisplayString(display));
    std::_Exit(1);
}

void endWithTheDisplay()
{
    XSetIOErrorHandler(displayLost);
}

// SDL 1.2 comes as the classic library, 1.2.15, or as sdl12-compat over SDL 2, which reports
// 1.2.50 and later.
static bool classicSdl()
{
    return SDL_Linked_Version()->patch < 50;
}

static void noDisplayError()
{
    const char* display = std::getenv("DISPLAY");
    SDL_SetError("no display could be reached (DISPLAY is %s%s%s)", display ? "\"" : "",
                 display ? display : "not set", display ? "\"" : "");
}

// The video drivers that show a picture to a player, for SDL to choose from when
// SDL_VIDEODRIVER names none. Left to choose from all of its drivers, SDL does not fail where
// it reaches no display (DISPLAY unset or wrong, or a server that refuses the connection, as an
// X server does for a moment while it resets after its last client has gone): it falls back to
// one that draws nowhere, and the game would run on unseen, for ever. The classic library
// draws OpenGL only on X (its text terminal drivers write escape codes over the terminal);
// SDL 2 draws on X, on Wayland and on the console's own display. Wayland's socket lives in
// XDG_RUNTIME_DIR: without it Wayland cannot be reached, and its library would only say so on
// standard error.
static const char* displayDrivers()
{
    if (classicSdl())
        return "x11";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime ? "x11,wayland,kmsdrm" : "x11,kmsdrm";
}

bool startVideo()
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked)
        return SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) >= 0;
    setenv("SDL_VIDEODRIVER", displayDrivers(), 1);
    bool started = SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) >= 0;
    unsetenv("SDL_VIDEODRIVER");
    if (!started)
        noDisplayError();
    return started;
}

bool fullScreenChangesTheMode()
{
    return classicSdl();
}

// Where the screen has no video mode of the window's size, as a screen of today's desktops
// rarely has, the classic library's own full screen shows the picture small in the middle of
// black.
void fullScreenSize(int& width, int& height)
{
    Display* display = fullScreenChangesTheMode() ? xDisplay() : nullptr;
    if (!display)
        return;
    int desktopWidth = DisplayWidth(display, DefaultScreen(display));
    int desktopHeight = DisplayHeight(display, DefaultScreen(display));
    if (desktopWidth > 0 && desktopHeight > 0) {
        width = desktopWidth;
        height = desktopHeight;
    }
}

// SDL's window on X as the window manager sees it, with its display; false where the window is
// not on X. The classic library draws in a window of its own inside the one it hands to the
// window manager (its wmwindow), and only that outer one is framed, moved and resized;
// sdl12-compat has the one window and names no wmwindow.
static bool xWindow(Display*& display, Window& window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.window)
        return false;
    display = info.info.x11.display;
    window = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
    return true;
}

bool windowSize(int& width, int& height)
{
    Display* display = nullptr;
    Window   window = None;
    XWindowAttributes attributes;
    if (!xWindow(display, window) || !XGetWindowAttributes(display, window, &attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

bool windowIsFullScreen()
{
    Display* display = nullptr;
    Window   window = None;
    if (!xWindow(display, window))
        return false;
    Atom full = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    std::vector<unsigned long> state =
        propertyItems(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM);
    return std::find(state.begin(), state.end(), full) != state.end();
}

// A window that asks not to be resized says so with a least and a largest size, both its own.
static void keepSize(Display* display, Window window, bool fixed, int width, int height)
{
    XSizeHints* hints = XAllocSizeHints();
    long given = 0;
    XGetWMNormalHints(display, window, hints, &given);
    if (fixed) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
    } else {
        hints->flags &= ~(PMinSize | PMaxSize);
    }
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}

// The window manager is asked as the desktop's common rules have it (_NET_WM_STATE). Some
// window managers keep a window that asks not to be resized at its size even in full screen,
// so it may be resized from the moment it is full screen; others keep the room for a resize
// grip in its frame once it may be resized, and would give the window back that much taller,
// so it asks not to be resized again before it leaves full screen.
bool askFullScreen(bool full, int windowWidth, int windowHeight)
{
    Display* display = nullptr;
    Window   window = None;
    if (!xWindow(display, window))
        return false;
    if (!full)
        keepSize(display, window, true, windowWidth, windowHeight);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = full ? 1 : 0;  // add, remove
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    if (full)
        keepSize(display, window, false, windowWidth, windowHeight);
    XFlush(display);
    return true;
}

// The place of SDL's window on the screen: the top left corner of the window itself, inside any
// frame a window manager has put around it.
static bool placeKept = false;
static int  keptX = 0;
static int  keptY = 0;

void keepWindowPlace()
{
    Display* display = nullptr;
    Window   window = None;
    Window   child = None;
    placeKept = xWindow(display, window)
        && XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &keptX,
                                 &keptY, &child);
}

// Window managers read a window's request to move as the place of its frame or of the window
// inside it, as the gravity in its size hints says: with static gravity, the window's own.
// SDL sets the hints anew with every video mode.
void giveBackWindowPlace(int width, int height)
{
    Display* display = nullptr;
    Window   window = None;
    if (!xWindow(display, window))
        return;
    if (!placeKept) {
        keptX = std::max(0, (DisplayWidth(display, DefaultScreen(display)) - width) / 2);
        keptY = std::max(0, (DisplayHeight(display, DefaultScreen(display)) - height) / 2);
        placeKept = true;
    }
    XSizeHints* hints = XAllocSizeHints();
    long given = 0;
    XGetWMNormalHints(display, window, hints, &given);
    hints->flags |= PWinGravity;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
    XMoveWindow(display, window, keptX, keptY);
    XFlush(display);
}
