// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hdisplay.h"

#include <cstdio>
#include <cstdlib>

#include "app/hsettings.h"
#include "assets/hglstate.h"
#include "platform/hwindow.h"

// Opens the window from `settings`, names it and hides the mouse cursor; ends the process
// with openGlWindow's status when that fails.
static void initVideo()
{
    int failure = openGlWindow(settings.width, settings.height, settings.bitsPerPixel,
                               settings.fullScreen != 0);
    if (failure != 0)
        std::exit(failure);
    nameWindow(WINDOW_CAPTION);
    showCursor(false);
}

// The OpenGL set-up for the drawable as the platform opened it, which may differ from the
// size asked for.
static void setupGlForTheDrawable()
{
    int width = 0;
    int height = 0;
    drawableSize(width, height);
    setupGl(width, height);
}

void openDisplay()
{
    initVideo();
    setupGlForTheDrawable();
}

void resizeDisplay(int width, int height)
{
    if (followWindowSize(width, height))
        setupGlForTheDrawable();
}

void toggleFullScreen()
{
    bool resized = false;
    if (!switchFullScreen(settings.width, settings.height, resized)) {
        std::fprintf(stderr, "Unable to toggle fullscreen: %s\n", lastError());
        return;
    }
    if (resized)
        setupGlForTheDrawable();
}
