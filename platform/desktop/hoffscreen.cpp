// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hoffscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>

#include "platform/hwindow.h"

// Gives the game an OpenGL context that draws into memory, through EGL with no window system, or
// an ordinary window where SDL_VIDEODRIVER names a driver. Opening goes in a fixed order: display,
// configuration, API, context, pbuffer, then making them current. Each step that fails records its
// reason through this method and returns false at once, leaving what was already made in the
// members for the destructor to release.
bool HOffscreen::fail(const char* what)
{
    failure = what;
    return false;
}

bool HOffscreen::open(int width, int height, int depthBits)
{
    // Surfaceless: Mesa's platform for drawing with no window system, software or not.
    display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return fail("EGL has no display that draws into memory");
    // The sizes are minimums: EGL may choose a configuration with a deeper depth buffer than asked
    // for.
    const EGLint wanted[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, depthBits,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint    count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count is checked too.
    if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1)
        return fail("EGL offers no drawable with 8 bits a colour and the depth asked for");
    // Desktop OpenGL, as the game draws it; a context without a profile asked for is one
    // that keeps OpenGL 1.1.
    if (!eglBindAPI(EGL_OPENGL_API))
        return fail("EGL offers no desktop OpenGL");
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT)
        return fail("EGL could not create an OpenGL context");
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE)
        return fail("EGL could not make a drawable of that size");
    if (!eglMakeCurrent(display, surface, surface, context))
        return fail("EGL could not make the OpenGL context current");
    return true;
}

HOffscreen::~HOffscreen()
{
    if (display == EGL_NO_DISPLAY)
        return;
    // Lets go of the context first: EGL puts off destroying a context or surface that is still
    // current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(display, surface);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    eglTerminate(display);
}

bool openUnwatchedGl(HOffscreen& offscreen, int width, int height, int depthBits)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // An empty variable counts as unset. With a driver named, the offscreen object stays unopened.
    if (driver && *driver)
        return openGlWindow(width, height, 0, false, depthBits) == 0;
    if (offscreen.open(width, height, depthBits))
        return true;
    std::fprintf(stderr, "Unable to open OpenGL off screen: %s\n", offscreen.reason());
    return false;
}
