// SPDX-License-Identifier: GPL-3.0-or-later
// Two gamepads of the tests' own for a game on sdl12-compat, which plays over SDL 2: preloaded
// (LD_PRELOAD), this library attaches two of SDL 2's virtual joysticks each time the game
// starts SDL 1.2's joystick subsystem, before sdl12-compat looks for joysticks, and moves them
// as the lines of the FIFO named by VALDRUN_TEST_PADS say:
//   button PAD BUTTON 0|1    a button let go (0) or pressed (1)
//   axis PAD AXIS VALUE      an axis moved to VALUE, -32768 to 32767
//   hat PAD HAT VALUE        a hat set to SDL's HAT bits
//   detach PAD               the pad unplugged, for good
// PAD is 0 or 1. Each pad has SDL 2's standard layout, in its order (PAD_BUTTONS buttons,
// PAD_AXES axes) and a hat: under SDL12COMPAT_USE_GAME_CONTROLLERS its buttons are the
// standard ones, otherwise the numbers are the pad's own. The game's SDL_QuitSubSystem drops
// the virtual joysticks with the rest; the next start attaches the pads still plugged in, as
// they were. SDL 2 is reached by dlsym, since SDL 1.2 and SDL 2 share function names.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    PADS = 2,
    PAD_BUTTONS = 15,                   // A to the cross's right, SDL_CONTROLLER_BUTTON_*
    PAD_AXES = 6,                       // both sticks and both triggers
    PAD_HATS = 1,
    SDL1_INIT_JOYSTICK = 0x200,         // the same in SDL 1.2 and SDL 2
    SDL2_JOYSTICK_TYPE_GAMECONTROLLER = 1,
};

typedef struct SDL2Joystick SDL2Joystick;

static struct {
    int (*initSubSystem)(uint32_t);
    void (*quitSubSystem)(uint32_t);
    int (*attachVirtual)(int, int, int, int);
    int (*detachVirtual)(int);
    int (*numJoysticks)(void);
    int32_t (*deviceInstanceId)(int);
    SDL2Joystick* (*open)(int);
    int32_t (*instanceId)(SDL2Joystick*);
    int (*setButton)(SDL2Joystick*, int, uint8_t);
    int (*setAxis)(SDL2Joystick*, int, int16_t);
    int (*setHat)(SDL2Joystick*, int, uint8_t);
} sdl2;

struct Pad {
    int           plugged;
    SDL2Joystick* joystick;  // SDL 2's, while attached
    uint8_t       buttons[PAD_BUTTONS];
    int16_t       axes[PAD_AXES];
    uint8_t       hat;
};
static struct Pad pads[PADS];
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

static int reachSdl2(void)
{
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return 0;
#define FIND(field, name) *(void**)&sdl2.field = dlsym(library, name)
    FIND(initSubSystem, "SDL_InitSubSystem");
    FIND(quitSubSystem, "SDL_QuitSubSystem");
    FIND(attachVirtual, "SDL_JoystickAttachVirtual");
    FIND(detachVirtual, "SDL_JoystickDetachVirtual");
    FIND(numJoysticks, "SDL_NumJoysticks");
    FIND(deviceInstanceId, "SDL_JoystickGetDeviceInstanceID");
    FIND(open, "SDL_JoystickOpen");
    FIND(instanceId, "SDL_JoystickInstanceID");
    FIND(setButton, "SDL_JoystickSetVirtualButton");
    FIND(setAxis, "SDL_JoystickSetVirtualAxis");
    FIND(setHat, "SDL_JoystickSetVirtualHat");
#undef FIND
    return sdl2.setHat != NULL;
}

// The pad's state, given to its virtual joystick.
static void show(struct Pad* pad)
{
    for (int button = 0; button < PAD_BUTTONS; button++)
        sdl2.setButton(pad->joystick, button, pad->buttons[button]);
    for (int axis = 0; axis < PAD_AXES; axis++)
        sdl2.setAxis(pad->joystick, axis, pad->axes[axis]);
    sdl2.setHat(pad->joystick, 0, pad->hat);
}

static void attach(struct Pad* pad)
{
    int index = sdl2.attachVirtual(SDL2_JOYSTICK_TYPE_GAMECONTROLLER, PAD_AXES, PAD_BUTTONS, PAD_HATS);
    pad->joystick = index >= 0 ? sdl2.open(index) : NULL;
    if (pad->joystick)
        show(pad);
}

static void detach(struct Pad* pad)
{
    pad->plugged = 0;
    if (!pad->joystick)
        return;
    int32_t id = sdl2.instanceId(pad->joystick);
    for (int index = 0; index < sdl2.numJoysticks(); index++)
        if (sdl2.deviceInstanceId(index) == id)
            sdl2.detachVirtual(index);
    pad->joystick = NULL;
}

static void obey(const char* line)
{
    char what[16];
    int p, number = 0, value = 0;
    if (sscanf(line, "%15s %d %d %d", what, &p, &number, &value) < 2 || p < 0 || p >= PADS)
        return;
    struct Pad* pad = &pads[p];
    pthread_mutex_lock(&lock);
    if (!strcmp(what, "button") && number >= 0 && number < PAD_BUTTONS)
        pad->buttons[number] = (uint8_t)value;
    else if (!strcmp(what, "axis") && number >= 0 && number < PAD_AXES)
        pad->axes[number] = (int16_t)value;
    else if (!strcmp(what, "hat") && number == 0)
        pad->hat = (uint8_t)value;
    else if (!strcmp(what, "detach"))
        detach(pad);
    if (pad->joystick)
        show(pad);
    pthread_mutex_unlock(&lock);
}

static void* readCommands(void* fifo)
{
    char line[128];
    for (;;) {
        FILE* commands = fopen(fifo, "r");  // waits for a writer
        if (!commands)
            return NULL;
        while (fgets(line, sizeof line, commands))
            obey(line);
        fclose(commands);
    }
}

__attribute__((constructor)) static void plugIn(void)
{
    const char* fifo = getenv("VALDRUN_TEST_PADS");
    if (!fifo)
        return;
    for (int p = 0; p < PADS; p++)
        pads[p].plugged = 1;
    pthread_t reader;
    if (pthread_create(&reader, NULL, readCommands, strdup(fifo)) == 0)
        pthread_detach(reader);
}

int SDL_InitSubSystem(uint32_t flags)
{
    static int (*real)(uint32_t);
    if (!real)
        *(void**)&real = dlsym(RTLD_NEXT, "SDL_InitSubSystem");
    // SDL 2's joystick subsystem is held while the pads are attached, so that sdl12-compat's
    // start finds them; then let go, so that the game's SDL_QuitSubSystem ends it.
    int held = (flags & SDL1_INIT_JOYSTICK) && reachSdl2() && sdl2.initSubSystem(SDL1_INIT_JOYSTICK) == 0;
    if (held) {
        pthread_mutex_lock(&lock);
        for (int p = 0; p < PADS; p++)
            if (pads[p].plugged)
                attach(&pads[p]);
        pthread_mutex_unlock(&lock);
    }
    int started = real(flags);
    if (held)
        sdl2.quitSubSystem(SDL1_INIT_JOYSTICK);
    return started;
}

void SDL_QuitSubSystem(uint32_t flags)
{
    static void (*real)(uint32_t);
    if (!real)
        *(void**)&real = dlsym(RTLD_NEXT, "SDL_QuitSubSystem");
    if (flags & SDL1_INIT_JOYSTICK) {
        pthread_mutex_lock(&lock);
        for (int p = 0; p < PADS; p++)
            pads[p].joystick = NULL;  // SDL 2 drops its virtual joysticks with the subsystem
        pthread_mutex_unlock(&lock);
    }
    real(flags);
}
