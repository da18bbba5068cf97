// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/heventdispatch.h"

#include "app/happlication.h"
#include "app/hdisplay.h"
#include "platform/hevents.h"
#include "platform/hkeys.h"

bool pumpEvents()
{
    HEvent event;
    // Each key goes to the screen that is current when the event is taken: if one press switches
    // screens, the keys behind it in the same call reach the new screen.
    while (nextEvent(event)) {
        switch (event.type) {
        case HEventType::KEY_DOWN:
            // F1's press belongs to the toggle alone; its release still reaches the screen.
            if (event.key == KEY_F1)
                toggleFullScreen();
            else if (application)
                application->keyDown(event.key);
            break;
        case HEventType::KEY_UP:
            if (application)
                application->keyUp(event.key);
            break;
        case HEventType::QUIT:
            return false;
        case HEventType::RESIZE:
            resizeDisplay(event.width, event.height);
            break;
        case HEventType::EXPOSE:
            // Draws at once, without an update, so repainting the window does not advance the
            // game.
            if (application)
                application->draw();
            break;
        case HEventType::OTHER:
            break;
        }
    }
    return true;
}
