// SPDX-License-Identifier: GPL-3.0-or-later
// File names as the tests choose files: by their ending, and every name in a folder.
#pragma once

#include <string>
#include <vector>

// Whether name ends with ending: "ship.3ds" with ".3ds" does, and every name ends with "".
bool endsWith(const std::string& name, const std::string& ending);

// The names of the entries of folder that end with ending, sorted; all of them by default.
// A folder that cannot be read throws std::filesystem::filesystem_error: a test never passes
// on an empty list because its folder went missing.
std::vector<std::string> fileNames(const std::string& folder, const std::string& ending = "");
