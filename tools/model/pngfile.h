// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a picture as a PNG file with Debian's libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// pixels: width * height RGBA values, row 0 the top. With alpha false only the red, green and
// blue bytes are written. False (with a message) when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels, bool alpha);
