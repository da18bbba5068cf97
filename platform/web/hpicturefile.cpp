// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures in a browser's page: decoded by stb_image in the game's own code, when the game
// asks for them, and uploaded through WebGL. The browser's own decoders would have to decode
// every picture before the game starts, as they answer only later, never at once.
#include "platform/hpicturefile.h"

#include <GL/gl.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <vector>

#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

constexpr int ROW_ALIGNMENT = 4;  // bytes; OpenGL's default unpack alignment

// A BMP file's header: where its rows start, its size and depth, and its compression.
constexpr std::size_t BMP_ROWS_OFFSET = 10;   // 4 bytes: where the rows start
constexpr std::size_t BMP_WIDTH       = 18;   // 4 bytes
constexpr std::size_t BMP_HEIGHT      = 22;   // 4 bytes, negative for a picture stored top down
constexpr std::size_t BMP_BITS        = 28;   // 2 bytes: bits per pixel
constexpr std::size_t BMP_COMPRESSION = 30;   // 4 bytes: 0 for rows stored as they are
constexpr std::size_t BMP_HEADER_END  = 34;
constexpr unsigned char JPEG_MARKER   = 0xFF;
constexpr unsigned char JPEG_END      = 0xD9;  // the marker that ends a JPEG file

// The reasons given when a picture cannot be read are SDL_image's, as the desktop gives them.
constexpr const char* NOT_A_PICTURE = "Unsupported image format";
constexpr const char* CUT_SHORT     = "Error reading from datastream";
constexpr const char* BAD_JPEG      = "JPEG loading error";

// What readPictureFile keeps of a picture: its padded rows.
struct HPictureRows {
    std::vector<unsigned char> bytes;
};

static bool readWholeFile(const char* fileName, std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file)
        return false;
    unsigned char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    return true;
}

static long littleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size)
{
    unsigned long value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[at + i];
    return size == 4 ? static_cast<long>(static_cast<int>(value)) : static_cast<long>(value);
}

static bool isBmp(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

// An uncompressed BMP whose rows run past the end of its file: SDL refuses it, where stb_image
// would read the missing rows as black.
static bool bmpCutShort(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < BMP_HEADER_END)
        return true;
    if (littleEndian(bytes, BMP_COMPRESSION, 4) != 0)
        return false;
    long width = littleEndian(bytes, BMP_WIDTH, 4);
    long height = littleEndian(bytes, BMP_HEIGHT, 4);
    long bits = littleEndian(bytes, BMP_BITS, 2);
    long rowBytes = (width * bits + 31) / 32 * 4;
    long rows = height < 0 ? -height : height;
    return littleEndian(bytes, BMP_ROWS_OFFSET, 4) + rowBytes * rows > static_cast<long>(bytes.size());
}

static bool isJpeg(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= 2 && bytes[0] == JPEG_MARKER && bytes[1] == 0xD8;
}

// A JPEG cut short is read as libjpeg reads it on the desktop: to its end, where an end
// marker is supposed, the missing rest of the picture left plain.
static void endJpeg(std::vector<unsigned char>& bytes)
{
    std::size_t size = bytes.size();
    if (size < 2 || bytes[size - 2] != JPEG_MARKER || bytes[size - 1] != JPEG_END) {
        bytes.push_back(JPEG_MARKER);
        bytes.push_back(JPEG_END);
    }
}

static bool refuse(const char* fileName, const char* reason)
{
    std::fprintf(stderr, "Unable to load %s: %s\n", fileName, reason);
    return false;
}

bool readPictureFile(const char* fileName, HPictureFile& picture)
{
    std::vector<unsigned char> bytes;
    if (!readWholeFile(fileName, bytes)) {
        std::fprintf(stderr, "Unable to load %s: Couldn't open %s\n", fileName, fileName);
        return false;
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels))
        return refuse(fileName, NOT_A_PICTURE);
    if (isBmp(bytes) && bmpCutShort(bytes))
        return refuse(fileName, CUT_SHORT);
    if (isJpeg(bytes))
        endJpeg(bytes);
    unsigned char* decoded = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                   &width, &height, &channels, RGB_BYTES);
    if (!decoded)
        return refuse(fileName, isJpeg(bytes) ? BAD_JPEG : CUT_SHORT);

    auto* rows = new HPictureRows;
    int rowBytes = width * RGB_BYTES;
    int pitch = (rowBytes + ROW_ALIGNMENT - 1) / ROW_ALIGNMENT * ROW_ALIGNMENT;
    rows->bytes.resize(static_cast<std::size_t>(pitch) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&rows->bytes[static_cast<std::size_t>(y) * pitch],
                    decoded + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    stbi_image_free(decoded);

    picture.pixels = rows->bytes.data();
    picture.width = width;
    picture.height = height;
    picture.pitch = pitch;
    picture.blueFirst = false;  // stb_image gives red first, whatever the file
    picture.source = rows;
    return true;
}

void freePictureFile(HPictureFile& picture)
{
    delete static_cast<HPictureRows*>(picture.source);
    picture = HPictureFile();
}

// WebGL takes no component count for an internal format, only a format (GL_RGB), and has no
// GLU to build mipmaps; it makes them itself from level 0, for pictures whose sides are
// powers of two, as every picture of the game's is.
void uploadPicture(const HPictureFile& picture, bool mipmaps)
{
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, picture.width, picture.height, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, picture.pixels);
    if (mipmaps)
        glGenerateMipmap(GL_TEXTURE_2D);
}
