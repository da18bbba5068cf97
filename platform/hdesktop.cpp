// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hdesktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

// Whether SDL_VIDEODRIVER (one name, or several separated by commas) names the driver.
static bool driverAskedFor(const char* driver)
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!asked)
        return false;
    const std::size_t length = std::strlen(driver);
    for (const char* name = asked; *name;) {
        const char* end = std::strchr(name, ',');
        const std::size_t nameLength = end ? static_cast<std::size_t>(end - name) : std::strlen(name);
        if (nameLength == length && std::strncmp(name, driver, length) == 0)
            return true;
        if (!end)
            break;
        name = end + 1;
    }
    return false;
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

// When SDL reaches no display (DISPLAY unset or wrong, or a server that refuses the
// connection, as an X server does for a moment while it resets after its last client has
// gone), it falls back to a driver that draws nowhere, and the game would run on unseen, for
// ever.
static bool drawsNowhere()
{
    char driver[32] = "";
    if (!SDL_VideoDriverName(driver, sizeof driver))
        return false;
    bool unseen = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    if (!unseen || driverAskedFor(driver))
        return false;
    noDisplayError();
    return true;
}

// The classic library draws OpenGL only on X. Left to choose with no X display, it takes a
// text terminal's driver, which writes escape codes over the terminal before OpenGL fails on
// it; so it is sent to X unless SDL_VIDEODRIVER names a driver.
bool startVideo()
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool toX = classicSdl() && (!asked || !*asked);
    if (toX)
        setenv("SDL_VIDEODRIVER", "x11", 1);
    bool started = SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) >= 0;
    if (toX) {
        unsetenv("SDL_VIDEODRIVER");
        if (!started)
            noDisplayError();
    }
    return started && !drawsNowhere();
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
