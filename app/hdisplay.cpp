// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hdisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "app/hsettings.h"

constexpr float  NEAR_PLANE            = 0.1f;  // widened from float on purpose: the game's depth range
// The duel's backdrop stands exactly 100 units away. A far plane at that same distance puts
// it on the clipping edge, where rounding decides whether it is drawn at all (Mesa drops
// it); a little more depth keeps it always in view.
constexpr double FAR_PLANE             = 101.0;
constexpr const char* NO_FULL_SCREEN   = "no window manager on this desktop makes windows full screen";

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

// Whether a window manager on this desktop makes windows full screen when asked, as SDL asks
// it to. A window manager announces itself with a window of its own that names itself; a
// name left behind by one that has gone names no such window.
static bool windowManagerDoesFullScreen()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11)
        return true;  // not X: the toggle itself says whether it worked
    Display* display = info.info.x11.display;
    Window   root = DefaultRootWindow(display);
    Atom     check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);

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
// ends the process with exit(), which runs SDL_Quit as registered below; SDL then waits for an
// answer from the server that is gone, for ever and at full speed. Xlib's own word and status
// are kept, and the process ends at once.
static int displayLost(Display* display)
{
    std::fprintf(stderr, "X connection to %s broken (explicit kill or server shutdown).\n",
                 DisplayString(display));
    std::_Exit(1);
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
// 1.2.50 and later. The classic one draws OpenGL only on X, and makes full screen by changing
// the screen's video mode.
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
// gone), it does not fail: it falls back to a driver that draws nowhere, and the game would
// run on unseen, for ever. Those drivers are taken only when SDL_VIDEODRIVER asks for them.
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

// SDL_Init for the timer and video. The classic library, left to choose with no X display,
// takes a text terminal's driver, which writes escape codes over the terminal before OpenGL
// fails on it; it is sent to X unless SDL_VIDEODRIVER names a driver.
static bool startSdl()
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

// The size of the screen the desktop shows, or false where that is not known.
static bool desktopSize(int& width, int& height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    return width > 0 && height > 0;
}

// Full screen with the classic library: the desktop's own size, drawn at that size, where
// its own full screen would show the picture small in the middle of black on a screen that
// has no video mode of the window's size.
static void classicFullScreenSize(int& width, int& height)
{
    int desktopWidth = 0;
    int desktopHeight = 0;
    if (classicSdl() && desktopSize(desktopWidth, desktopHeight)) {
        width = desktopWidth;
        height = desktopHeight;
    }
}

int openGlScreen(int width, int height, int bitsPerPixel, bool fullScreen, int depthBits)
{
    if (!startSdl()) {
        std::fprintf(stderr, "Unable to initialize SDL: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    XSetIOErrorHandler(displayLost);
    std::atexit(SDL_Quit);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (depthBits > 0)
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    Uint32 flags = SDL_OPENGL;
    int    openWidth = width;
    int    openHeight = height;
    if (fullScreen) {
        flags |= SDL_FULLSCREEN;
        classicFullScreenSize(openWidth, openHeight);
    }
    SDL_Surface* screen = SDL_SetVideoMode(openWidth, openHeight, bitsPerPixel, flags);
    // Full screen asked for where no window manager can give it (see toggleFullScreen): a
    // window, as F1 would leave it.
    if (screen && fullScreen && !windowManagerDoesFullScreen()) {
        SDL_SetError(NO_FULL_SCREEN);
        std::fprintf(stderr, "Unable to toggle fullscreen: %s\n", SDL_GetError());
        screen = SDL_SetVideoMode(width, height, bitsPerPixel, SDL_OPENGL);
    }
    if (!screen) {
        std::fprintf(stderr, "Unable to create OpenGL screen: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    return 0;
}

void initVideo()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    int failure = openGlScreen(settings.width, settings.height, settings.bitsPerPixel,
                               settings.fullScreen != 0);
    if (failure != 0)
        std::exit(failure);
    SDL_WM_SetCaption(WINDOW_CAPTION, nullptr);
    SDL_ShowCursor(0);
}

void openDisplay()
{
    initVideo();
    SDL_Surface* screen = SDL_GetVideoSurface();
    setupGl(screen->w, screen->h);
}

void setupGl(int width, int height)
{
    glViewport(0, 0, width, height);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    // Lighting itself is switched per model when it is drawn.
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW_DEGREES, static_cast<double>(width) / static_cast<double>(height),
                   NEAR_PLANE, FAR_PLANE);
    // Each screen loads its own modelview identity when it draws.
    glMatrixMode(GL_MODELVIEW);
}

// The classic library's toggle: the video mode set again, in full screen at the desktop's size
// or in the settings' window, with the same depth, which keeps the OpenGL context and its
// textures; the OpenGL set-up follows the new size.
static bool toggleClassic(SDL_Surface* screen)
{
    int    width = settings.width;
    int    height = settings.height;
    Uint32 flags = SDL_OPENGL;
    if (!(screen->flags & SDL_FULLSCREEN)) {
        flags |= SDL_FULLSCREEN;
        classicFullScreenSize(width, height);
    }
    screen = SDL_SetVideoMode(width, height, screen->format->BitsPerPixel, flags);
    if (!screen)
        return false;
    setupGl(screen->w, screen->h);
    return true;
}

void toggleFullScreen()
{
    SDL_Surface* screen = SDL_GetVideoSurface();
    bool toggled = false;
    // Without a window manager to answer, SDL would take the window for as large as the
    // desktop while it stays as it was, and show a magnified corner of the picture in it.
    if (screen && !(screen->flags & SDL_FULLSCREEN) && !windowManagerDoesFullScreen())
        SDL_SetError(NO_FULL_SCREEN);
    else if (screen && classicSdl())
        toggled = toggleClassic(screen);
    else
        toggled = screen && SDL_WM_ToggleFullScreen(screen) == 1;
    if (!toggled)
        std::fprintf(stderr, "Unable to toggle fullscreen: %s\n", SDL_GetError());
}
