#include "app/hdisplay.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/hsettings.h"

constexpr float  NEAR_PLANE            = 0.1f;  // widened from float on purpose: the game's depth range
// The duel's backdrop stands exactly 100 units away. A far plane at that same distance puts
// it on the clipping edge, where rounding decides whether it is drawn at all (Mesa drops
// it); a little more depth keeps it always in view.
constexpr double FAR_PLANE             = 101.0;

void initVideo()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "Unable to initialize SDL: %s\n", SDL_GetError());
        std::exit(1);
    }
    std::atexit(SDL_Quit);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_OPENGL;
    if (settings.fullScreen != 0)
        flags |= SDL_FULLSCREEN;
    if (!SDL_SetVideoMode(settings.width, settings.height, settings.bitsPerPixel, flags)) {
        std::fprintf(stderr, "Unable to create OpenGL screen: %s\n", SDL_GetError());
        SDL_Quit();
        std::exit(2);
    }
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

void toggleFullScreen()
{
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen || SDL_WM_ToggleFullScreen(screen) != 1)
        std::fprintf(stderr, "Unable to toggle fullscreen: %s\n", SDL_GetError());
}
