// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hsettings.h"

#include <cstdio>

#include "assets/htexturestore.h"

HSettings settings;

bool readSettingsFile(const char* fileName, HSettings& out)
{
    FILE* file = std::fopen(fileName, "r");
    if (!file)
        return false;
    // scanf stops at the first item that is not an integer, leaving the rest as they were.
    int scanned = std::fscanf(file, "%d %d %d %d %d", &out.width, &out.height,
                              &out.bitsPerPixel, &out.fullScreen, &out.filterMode);
    (void)scanned;
    std::fclose(file);
    return true;
}

void readSettings()
{
    if (!readSettingsFile(SETTINGS_FILE, settings))
        std::fprintf(stderr, "Unable to open inicialization file. Using default valueas.\n");
    textureStore.setFilterMode(settings.filterMode);
}
