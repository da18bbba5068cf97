// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/model/pngfile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

// Packs RGBA pixels into the rows a PNG needs and has libpng write them to a file. All memory is
// set up before the error jump point, and both the failing and the normal path free libpng's
// structures and close the file.
constexpr int RGBA_BYTES = 4;
constexpr int RGB_BYTES = 3;
constexpr int CHANNEL_BITS = 8;

// The pixels must match width and height exactly, because the copy below runs over the whole
// vector while its target is sized from the two dimensions.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels, bool alpha)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "Unable to write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The rows in the layout the file takes, built before libpng may jump back here.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * (alpha ? RGBA_BYTES : RGB_BYTES));
    std::size_t out = 0;
    // Without alpha each fourth byte is dropped: a 2 by 1 picture goes from 8 bytes to 6.
    for (std::size_t i = 0; i < pixels.size(); i += RGBA_BYTES)
        for (int c = 0; c < (alpha ? RGBA_BYTES : RGB_BYTES); ++c)
            rows[out++] = pixels[i + c];
    // These point into rows, which must not be resized before the image is written.
    std::vector<png_bytep> rowPointers(height);
    for (int y = 0; y < height; ++y)
        rowPointers[y] = rows.data() + static_cast<std::size_t>(y) * width * (alpha ? RGBA_BYTES : RGB_BYTES);

    // libpng reports its errors by a long jump to here; nothing with a destructor is made after.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "Unable to write %s\n", path.c_str());
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, CHANNEL_BITS, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show up only here.
    bool written = std::fclose(file) == 0;
    if (!written)
        std::fprintf(stderr, "Unable to write %s\n", path.c_str());
    return written;
}
