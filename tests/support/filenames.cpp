// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/filenames.h"

#include <algorithm>
#include <filesystem>

// Picks directory entries by the tail of their names and sorts what it finds, since
// directory_iterator gives entries in no fixed order.
bool endsWith(const std::string& name, const std::string& ending)
{
    // The size test must come first: for a name shorter than the ending the subtraction would
    // wrap.
    return name.size() >= ending.size()
        && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

std::vector<std::string> fileNames(const std::string& folder, const std::string& ending)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (endsWith(name, ending))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}
