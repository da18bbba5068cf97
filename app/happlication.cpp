// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/happlication.h"

#include <GL/gl.h>

#include "match/gengine.h"
#include "match/gresult.h"
#include "platform/hwindow.h"
#include "screens/mmenu.h"
#include "screens/mvictory.h"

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
    presentFrame();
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
    current = new MMenu(this);
    justSwitched = true;
    sounds.menuShown();
}

void HApplication::switchToMatch(ControlType leftControl, ControlType rightControl)
{
    delete current;
    auto* match = new GEngine(this);
    match->start(leftControl, rightControl);
    match->report.listener = &sounds;
    current = match;
    justSwitched = true;
    sounds.duelStarted();
}

void HApplication::switchToVictory(const GResult* result)
{
    // The match is still inside its own update; it is deleted when that has returned.
    delete retired;
    retired = current;
    current = new MVictory(this, result);
    justSwitched = true;
    sounds.resultShown(*result);
}
