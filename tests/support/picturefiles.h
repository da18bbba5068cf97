// SPDX-License-Identifier: GPL-3.0-or-later
// Small pictures written at test time, in the formats the game meets: 24-bit and palette BMP
// through SDL, and JPEG and PNG variants through Python's imaging library; and the shape of a
// picture file as SDL_image reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    std::uint8_t r, g, b;
};

// Pixels as seen in an image viewer: row 0 is the top row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // width * height, row by row from the top
    Rgb at(int x, int y) const { return pixels[y * width + x]; }
};

// Every pixel a different strong colour, so a flipped row or a swapped channel shows.
Picture stripedPicture(int width, int height);
// Shades of grey only, for formats that keep nothing else.
Picture greyPicture(int width, int height);

bool writeBmp24(const std::string& path, const Picture& picture);
bool writeBmpPalette(const std::string& path, const Picture& picture);
// mode: PIL's mode to convert to before saving ("RGB", "L", "P", "RGBA"); the format follows
// the file's extension. JPEG is saved at full quality without chroma subsampling.
bool writeWithPil(const std::string& path, const Picture& picture, const std::string& mode);

// A picture file's size, and the bytes of each of its pixels as the file keeps them.
struct PictureShape {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
};
bool readPictureShape(const std::string& path, PictureShape& shape);
