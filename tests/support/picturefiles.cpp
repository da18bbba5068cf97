// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/picturefiles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Makes small pictures in memory, writes them as BMP through SDL surfaces or in other formats
// through a Python process, and reads back a file's dimensions. Both generators push pixels row by
// row from the top, the order Picture::at relies on to find them. The writers and the reader
// report failure by returning false.
Picture stripedPicture(int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    // Red alternates by row between 40 and 240, green grows with y and blue with x: pixel (2, 1)
    // is {240, 90, 160}. The casts wrap at 256, so green at y = 4 is 270 - 256 = 14.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back({static_cast<std::uint8_t>(40 + 200 * (y % 2)),
                                      static_cast<std::uint8_t>(30 + 60 * y),
                                      static_cast<std::uint8_t>(20 + 70 * x)});
    return picture;
}

Picture greyPicture(int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    for (int i = 0; i < width * height; ++i) {
        // Levels stay within 20 to 239. As 53 and 220 share no factor, the first 220 pixels all
        // differ; pixel 5 gets 20 + 265 % 220 = 65.
        auto level = static_cast<std::uint8_t>(20 + (i * 53) % 220);
        picture.pixels.push_back({level, level, level});
    }
    return picture;
}

bool writeBmp24(const std::string& path, const Picture& picture)
{
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, picture.width, picture.height, 24, 0xFF0000,
                                                0x00FF00, 0x0000FF, 0);
    if (!surface)
        return false;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Rows are pitch bytes apart, not width * 3, because SDL may pad them. The masks above
            // put blue in the lowest byte, hence the order b, g, r.
            Uint8* pixel = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 3;
            Rgb c = picture.at(x, y);
            pixel[0] = c.b;
            pixel[1] = c.g;
            pixel[2] = c.r;
        }
    bool ok = SDL_SaveBMP(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

bool writeBmpPalette(const std::string& path, const Picture& picture)
{
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, picture.width, picture.height, 8, 0, 0, 0, 0);
    if (!surface)
        return false;
    std::vector<SDL_Color> palette;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            Rgb c = picture.at(x, y);
            // Each pixel takes the next free palette entry, even for a repeated colour. The index
            // is one byte, so a picture may have at most 256 pixels.
            static_cast<Uint8*>(surface->pixels)[y * surface->pitch + x] = static_cast<Uint8>(palette.size());
            palette.push_back({c.r, c.g, c.b, 0});
        }
    SDL_SetColors(surface, palette.data(), 0, static_cast<int>(palette.size()));
    bool ok = SDL_SaveBMP(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

bool writeWithPil(const std::string& path, const Picture& picture, const std::string& mode)
{
    // Pixels travel as an argument, two hex digits to a channel: {30, 200, 60} becomes 1ec83c.
    std::string hex;
    char byte[3];
    for (const Rgb& c : picture.pixels)
        for (std::uint8_t v : {c.r, c.g, c.b}) {
            std::snprintf(byte, sizeof byte, "%02x", v);
            hex += byte;
        }
    // The script quotes with single quotes only, because the shell gets it inside double quotes.
    const char* script =
        "import sys\n"
        "from PIL import Image\n"
        "path, width, height, pixels, mode = sys.argv[1:6]\n"
        "image = Image.frombytes('RGB', (int(width), int(height)), bytes.fromhex(pixels))\n"
        "if mode == 'P':\n"
        "    image = image.convert('P', palette=Image.ADAPTIVE, colors=64)\n"
        "elif mode == 'RGBA':\n"
        "    image.putalpha(Image.new('L', image.size, 90))\n"
        "elif mode != 'RGB':\n"
        "    image = image.convert(mode)\n"
        "image.save(path, quality=100, subsampling=0)\n";
    std::string command = "/usr/bin/python3 -c \"" + std::string(script) + "\" '" + path + "' " +
                          std::to_string(picture.width) + " " + std::to_string(picture.height) + " " + hex + " " +
                          mode;
    // An exception in the script ends Python with a non-zero status, which gives false here.
    return std::system(command.c_str()) == 0;
}

bool readPictureShape(const std::string& path, PictureShape& shape)
{
    SDL_Surface* image = IMG_Load(path.c_str());
    if (!image)
        return false;
    // The shape is written only after a successful load; on failure it keeps its old values.
    shape.width = image->w;
    shape.height = image->h;
    shape.bytesPerPixel = image->format->BytesPerPixel;
    SDL_FreeSurface(image);
    return true;
}
