// SPDX-License-Identifier: GPL-3.0-or-later
// valdrun-model: the model inspector for people who make the game's models. Run from the
// folder that holds the model, as the game runs in its data folder, so texture files are found
// the same way.
//   valdrun-model dump FILE
//   valdrun-model render FILE OUT.png [--yaw DEGREES] [--pitch DEGREES] [--size WxH]
//                                     [--background R,G,B] [--transparent]
// Exit status: 0 done, 1 the model did not load, 2 wrong arguments or no OpenGL context.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets/hmodel.h"
#include "assets/htexturestore.h"
#include "platform/hoffscreen.h"
#include "platform/hwindow.h"
#include "tools/model/modeljson.h"
#include "tools/model/modelrender.h"
#include "tools/model/pngfile.h"

// Runs one of two commands on a model file: one prints the loaded model as JSON, the other draws
// it and saves a PNG. Arguments are checked before an OpenGL context is opened, and the model
// lives only between opening that context and closing it. Each step's result comes back as a
// status that main returns to the shell.
constexpr int EXIT_NOT_LOADED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int SMOOTH_MIPMAPPED = 2;  // the store's filter mode for renders at any size
constexpr int DEPTH_BITS = 24;
constexpr int LARGEST_SIDE = 8192;  // pixels

static const char* const USAGE =
    "usage: valdrun-model dump FILE\n"
    "       valdrun-model render FILE OUT.png [--yaw DEGREES] [--pitch DEGREES] [--size WxH]\n"
    "                                         [--background R,G,B] [--transparent]\n";

// A null problem prints the usage text alone, as when the tool is run without arguments. The
// status is returned so that callers can end with it in one statement.
static int usage(const char* problem)
{
    if (problem)
        std::fprintf(stderr, "valdrun-model: %s\n", problem);
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
}

static bool parseFloat(const char* text, float* value)
{
    // An end still at the start means no number was read, and anything left after it is refused:
    // "30" passes, "30deg" and an empty word do not.
    char* end = nullptr;
    *value = std::strtof(text, &end);
    return end != text && *end == '\0';
}

static bool parseSize(const char* text, int* width, int* height)
{
    // Catches trailing text: "640x480" converts two items, "640x480px" three and "640" one, so
    // only the first is accepted.
    char extra;
    return std::sscanf(text, "%dx%d%c", width, height, &extra) == 2 && *width > 0 && *height > 0 &&
           *width <= LARGEST_SIDE && *height <= LARGEST_SIDE;
}

static bool parseColour(const char* text, std::uint8_t colour[3])
{
    int r, g, b;
    char extra;
    if (std::sscanf(text, "%d,%d,%d%c", &r, &g, &b, &extra) != 3)
        return false;
    // The range is checked before the first write, so a refused colour such as 300,0,0 leaves the
    // caller's background as it was.
    for (int c : {r, g, b})
        if (c < 0 || c > 255)
            return false;
    colour[0] = static_cast<std::uint8_t>(r);
    colour[1] = static_cast<std::uint8_t>(g);
    colour[2] = static_cast<std::uint8_t>(b);
    return true;
}

static int dump(const char* fileName)
{
    HOffscreen offscreen;
    if (!openUnwatchedGl(offscreen, 1, 1, DEPTH_BITS))
        return EXIT_USAGE;
    // The inner block destroys the model while the context is still open; closeWindow has to come
    // after it.
    int status = 0;
    {
        HModel model;
        bool loaded = model.load(fileName);
        // Written even when the load failed, so the reader gets JSON either way and the exit
        // status tells the two cases apart.
        writeModelJson(stdout, model);
        status = loaded ? 0 : EXIT_NOT_LOADED;
    }
    closeWindow();
    return status;
}

static int render(int argc, char** argv)
{
    if (argc < 4)
        return usage("render needs a model and a picture file");
    RenderView view;
    bool transparent = false;
    for (int i = 4; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--transparent") {
            transparent = true;
            // This option takes no value, so it must skip the step below that consumes the next
            // word.
            continue;
        }
        if (i + 1 >= argc)
            return usage((option + " needs a value").c_str());
        // Takes the next word as it stands, so a negative angle such as --yaw -30 isn't mistaken
        // for an option. A repeated option overrides the earlier one.
        const char* value = argv[++i];
        bool ok = option == "--yaw"          ? parseFloat(value, &view.yawDegrees)
                  : option == "--pitch"      ? parseFloat(value, &view.pitchDegrees)
                  : option == "--size"       ? parseSize(value, &view.width, &view.height)
                  : option == "--background" ? parseColour(value, view.background)
                                             : false;
        if (!ok)
            return usage(("bad option or value: " + option + " " + value).c_str());
    }
    HOffscreen offscreen;
    if (!openUnwatchedGl(offscreen, view.width, view.height, DEPTH_BITS))
        return EXIT_USAGE;
    int status = 0;
    {
        // Set ahead of the load, so the mode is already in place when the model is read.
        textureStore.setFilterMode(SMOOTH_MIPMAPPED);
        HModel model;
        if (!model.load(argv[2])) {
            std::fprintf(stderr, "valdrun-model: %s did not load\n", argv[2]);
            status = EXIT_NOT_LOADED;
        } else if (!writePng(argv[3], view.width, view.height, renderModel(model, view), transparent)) {
            // A picture that can't be written shares status 2; writePng has already printed the
            // message.
            status = EXIT_USAGE;
        }
    }
    closeWindow();
    return status;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage(nullptr);
    std::string command = argv[1];
    if (command == "dump") {
        if (argc != 3)
            return usage("dump takes one model file");
        return dump(argv[2]);
    }
    if (command == "render")
        return render(argc, argv);
    return usage(("unknown command: " + command).c_str());
}
