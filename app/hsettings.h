// SPDX-License-Identifier: GPL-3.0-or-later
// The five display settings read once at start-up from "kormo.txt".
#pragma once

#include "app/hdatafiles.h"

struct HSettings {
    int width        = 640;  // pixels
    int height       = 480;  // pixels
    int bitsPerPixel = 0;    // 0 asks for the desktop's depth
    int fullScreen   = 0;    // 0 window, anything else full screen
    int filterMode   = 0;    // texture filtering: 0 nearest, 1 linear, 2 mipmapped
};

// The settings of this run; nothing changes them after readSettings.
extern HSettings settings;


// Reads up to five integers from fileName into out, in field order, stopping at the first
// item that is not an integer; fields not read keep their values. False when the file
// cannot be opened (out untouched).
bool readSettingsFile(const char* fileName, HSettings& out);

// Fills `settings` from "kormo.txt" (or reports it missing and keeps the defaults) and
// hands the filter mode to the texture store either way.
void readSettings();
