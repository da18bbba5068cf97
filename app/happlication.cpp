#include "app/happlication.h"

#include <SDL.h>
#include <GL/gl.h>

#include "app/mstandin.h"
#include "match/gresult.h"

HApplication* application = nullptr;

void HApplication::keyUp(int key)
{
    if (current)
        current->keyUp(key);
}

void HApplication::keyDown(int key)
{
    if (current)
        current->keyDown(key);
}

void HApplication::update(int ms)
{
    if (justSwitched) {
        justSwitched = false;
    } else if (current) {
        // Computed in floating point, then truncated toward zero.
        current->update(static_cast<int>(ms * timeScale));
    }
    // A match that ended inside that update is finished with it now.
    delete retired;
    retired = nullptr;
}

void HApplication::draw()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (current)
        current->draw();
    SDL_GL_SwapBuffers();
}

HApplication::~HApplication()
{
    delete retired;
    retired = nullptr;
    delete current;
    current = nullptr;
}

void HApplication::quit()
{
    running = false;
}

void HApplication::switchToMenu()
{
    delete current;
    current = new MStandIn(this, MStandIn::MENU);
    justSwitched = true;
}

void HApplication::switchToMatch(ControlType leftControl, ControlType rightControl)
{
    (void)leftControl;
    (void)rightControl;
    delete current;
    current = new MStandIn(this, MStandIn::MATCH);
    justSwitched = true;
}

void HApplication::switchToVictory(const GResult* result)
{
    (void)result;
    // The match is still inside its own update; it is deleted when that has returned.
    delete retired;
    retired = current;
    current = new MStandIn(this, MStandIn::VICTORY);
    justSwitched = true;
}
