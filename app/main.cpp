// SPDX-License-Identifier: GPL-3.0-or-later
// Valdrun: start-up, the frame loop and the teardown.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/happlication.h"
#include "app/hdisplay.h"
#include "app/hgameframes.h"
#include "app/hsettings.h"
#include "platform/hframeloop.h"
#include "platform/hwindow.h"

// Deletes the application with its current screen and closes the window: a normal end,
// status 0.
static int endGame()
{
    application->sounds.close();
    delete application;
    application = nullptr;
    closeWindow();
    return 0;
}

int main(int argc, char* argv[])
{
    (void)argc;
    (void)argv;
    readSettings();
    // The computer pilots draw from rand: a new game every run.
    std::srand(randomSeed());
    openDisplay();

    application = new (std::nothrow) HApplication;
    if (!application) {
        std::fprintf(stderr, "Unable to create game\n");
        closeWindow();
        return 3;
    }
    application->sounds.open();
    application->switchToMenu();

    return runMainLoop(endGame);
}
