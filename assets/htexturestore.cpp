// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/htexturestore.h"

#include <SDL.h>
#include <SDL_image.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

HTextureStore textureStore;

// The limit message names the store and the line of its check as it always has: players'
// reports quote it, so neither follows this file's real name or layout.
constexpr const char* LIMIT_MESSAGE_SOURCE = "HTextureStore";
constexpr int         LIMIT_MESSAGE_LINE   = 49;

constexpr Uint8  WHITE_BYTE         = 255;
constexpr int    RGB_BYTES          = 3;  // bytes of one uploaded pixel
constexpr int    RGB_BITS           = 24;
constexpr GLint  RGB_COMPONENTS     = 3;  // internal format of every texture
// Masks of a 24-bit surface whose bytes lie red, green, blue in memory (little-endian).
constexpr Uint32 RGB_RED_MASK   = 0x0000FF;
constexpr Uint32 RGB_GREEN_MASK = 0x00FF00;
constexpr Uint32 RGB_BLUE_MASK  = 0xFF0000;

// Texture names belong to the OpenGL context. The store is destroyed at process exit, after
// the game has closed SDL and its context with it: then there are no names left to delete,
// only the records to free. With no context current, OpenGL answers every query with nothing.
static bool glContextOpen()
{
    return glGetString(GL_VERSION) != nullptr;
}

HTextureStore::~HTextureStore()
{
    bool deleteNames = glContextOpen();
    for (int id = 0; id < MAX_TEXTURES; ++id) {
        if (!slots[id])
            continue;
        if (deleteNames)
            glDeleteTextures(1, &slots[id]->glName);
        delete slots[id];
        slots[id] = nullptr;
    }
    count = 0;
}

int HTextureStore::load(const char* fileName)
{
    return load(fileName, static_cast<GLint>(minFilter), static_cast<GLint>(magFilter), mipmaps);
}

int HTextureStore::load(const char* fileName, GLint minFilter, GLint magFilter, bool mipmaps)
{
    // Every slot is taken only when MAX_TEXTURES textures are held at once; no picture is read.
    if (count >= MAX_TEXTURES) {
        std::fprintf(stderr, "file: %s, line: %d MAX_TEXTURES too small - please use larger number.\n",
                     LIMIT_MESSAGE_SOURCE, LIMIT_MESSAGE_LINE);
        return NO_TEXTURE;
    }
    SDL_Surface* image = loadImage(fileName);
    if (!image)
        return NO_TEXTURE;
    HTextureEntry* entry = new (std::nothrow) HTextureEntry;
    if (!entry) {
        SDL_FreeSurface(image);
        return NO_TEXTURE;
    }

    glGenTextures(1, &entry->glName);
    glBindTexture(GL_TEXTURE_2D, entry->glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    // The rows of a 24-bit surface are padded to 4 bytes, OpenGL's default unpack alignment.
    if (mipmaps)
        gluBuild2DMipmaps(GL_TEXTURE_2D, RGB_COMPONENTS, image->w, image->h, GL_RGB, GL_UNSIGNED_BYTE,
                          image->pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, RGB_COMPONENTS, image->w, image->h, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     image->pixels);

    int id = 0;
    while (slots[id])
        ++id;
    // A longer name is cut: the record keeps it only to tell textures apart when debugging.
    std::snprintf(entry->fileName, sizeof entry->fileName, "%s", fileName);
    entry->refCount = 1;
    slots[id] = entry;
    ++count;
    SDL_FreeSurface(image);
    return id;
}

// Palette, grey and alpha pictures are copied into 24-bit red, green, blue first, so that
// every picture shows in its true colours; alpha is dropped, as the textures have none.
static SDL_Surface* toRgb(SDL_Surface* image)
{
    SDL_Surface* model = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, RGB_BITS, RGB_RED_MASK,
                                              RGB_GREEN_MASK, RGB_BLUE_MASK, 0);
    if (!model)
        return nullptr;
    SDL_Surface* converted = SDL_ConvertSurface(image, model->format, SDL_SWSURFACE);
    SDL_FreeSurface(model);
    return converted;
}

SDL_Surface* HTextureStore::loadImage(const char* fileName)
{
    SDL_Surface* image = IMG_Load(fileName);
    if (!image) {
        std::fprintf(stderr, "Unable to load %s: %s\n", fileName, SDL_GetError());
        return nullptr;
    }
    if (image->format->BytesPerPixel != RGB_BYTES) {
        SDL_Surface* converted = toRgb(image);
        SDL_FreeSurface(image);
        if (!converted) {
            std::fprintf(stderr, "Unable to load %s: %s\n", fileName, SDL_GetError());
            return nullptr;
        }
        image = converted;
    }
    // A blue shift of 0 means blue lies first in memory (BMP); OpenGL wants red first.
    rowsForUpload(static_cast<Uint8*>(image->pixels), image->w, image->h, image->pitch,
                  image->format->Bshift == 0);
    return image;
}

// Exchanges size bytes of two different rows as they are; the compiler turns the loop into
// vector loads and stores, with no buffer between the rows.
static void swapBytes(Uint8* top, Uint8* bottom, int size)
{
    std::swap_ranges(top, top + size, bottom);
}

// Exchanges pixels [from, to) of two rows, red and blue changing places in each; both pixels
// are read before either is written, so top and bottom may be the same row.
static void swapPixelsRedBlue(Uint8* top, Uint8* bottom, int from, int to)
{
    for (int x = from; x < to; ++x) {
        Uint8* upper = top + x * RGB_BYTES;
        Uint8* lower = bottom + x * RGB_BYTES;
        Uint8 up[RGB_BYTES] = {upper[0], upper[1], upper[2]};
        Uint8 low[RGB_BYTES] = {lower[0], lower[1], lower[2]};
        for (int c = 0; c < RGB_BYTES; ++c) {
            upper[c] = low[RGB_BYTES - 1 - c];
            lower[c] = up[RGB_BYTES - 1 - c];
        }
    }
}

#if defined(__x86_64__)
// Sixteen pixels, 48 bytes, fill three 16-byte registers; pshufb (SSSE3) moves any byte of a
// register to any lane. Two pixels straddle two registers, so each output register takes its
// bytes from its own register and its neighbours. Every x86-64 processor since 2011 has SSSE3;
// the others take the byte loop.
constexpr int BLOCK_PIXELS = 16;
constexpr int BLOCK_REGISTERS = 3;
constexpr int REGISTER_BYTES = 16;
constexpr char PSHUFB_ZERO = -128;  // a control byte with its top bit set gives 0

// The pshufb control for output register `to` taking from input register `from`: each lane
// whose byte after the exchange (red and blue of its pixel trade places) lies in `from`.
struct LaneControl {
    char lanes[REGISTER_BYTES];
};
constexpr LaneControl lanesFrom(int to, int from)
{
    LaneControl control{};
    for (int lane = 0; lane < REGISTER_BYTES; ++lane) {
        int at = to * REGISTER_BYTES + lane;
        int channel = at % RGB_BYTES;
        int source = channel == 0 ? at + 2 : channel == 2 ? at - 2 : at;
        int offset = source - from * REGISTER_BYTES;
        control.lanes[lane] = offset >= 0 && offset < REGISTER_BYTES ? static_cast<char>(offset) : PSHUFB_ZERO;
    }
    return control;
}
constexpr LaneControl BLOCK_CONTROLS[BLOCK_REGISTERS][BLOCK_REGISTERS] = {
    {lanesFrom(0, 0), lanesFrom(0, 1), lanesFrom(0, 2)},
    {lanesFrom(1, 0), lanesFrom(1, 1), lanesFrom(1, 2)},
    {lanesFrom(2, 0), lanesFrom(2, 1), lanesFrom(2, 2)},
};

__attribute__((target("ssse3"))) static void exchangeBlock(const __m128i in[BLOCK_REGISTERS],
                                                           __m128i out[BLOCK_REGISTERS])
{
    for (int to = 0; to < BLOCK_REGISTERS; ++to) {
        out[to] = _mm_setzero_si128();
        // A pixel spans at most two neighbouring registers.
        for (int from = to > 0 ? to - 1 : 0; from <= to + 1 && from < BLOCK_REGISTERS; ++from) {
            __m128i control = _mm_loadu_si128(reinterpret_cast<const __m128i*>(BLOCK_CONTROLS[to][from].lanes));
            out[to] = _mm_or_si128(out[to], _mm_shuffle_epi8(in[from], control));
        }
    }
}

// The whole blocks of two rows' width pixels exchanged as swapPixelsRedBlue does; the number of
// pixels done.
__attribute__((target("ssse3"))) static int swapBlocksRedBlue(Uint8* top, Uint8* bottom, int width)
{
    int blocks = width / BLOCK_PIXELS;
    for (int b = 0; b < blocks; ++b) {
        auto* upper = reinterpret_cast<__m128i*>(top + b * BLOCK_PIXELS * RGB_BYTES);
        auto* lower = reinterpret_cast<__m128i*>(bottom + b * BLOCK_PIXELS * RGB_BYTES);
        __m128i upperIn[BLOCK_REGISTERS], lowerIn[BLOCK_REGISTERS];
        __m128i upperOut[BLOCK_REGISTERS], lowerOut[BLOCK_REGISTERS];
        for (int r = 0; r < BLOCK_REGISTERS; ++r) {
            upperIn[r] = _mm_loadu_si128(upper + r);
            lowerIn[r] = _mm_loadu_si128(lower + r);
        }
        exchangeBlock(upperIn, lowerOut);
        exchangeBlock(lowerIn, upperOut);
        for (int r = 0; r < BLOCK_REGISTERS; ++r) {
            _mm_storeu_si128(upper + r, upperOut[r]);
            _mm_storeu_si128(lower + r, lowerOut[r]);
        }
    }
    return blocks * BLOCK_PIXELS;
}

// Asked once, at the first picture: the processor's features are known only once the runtime
// has looked (__builtin_cpu_init), which may not have happened while statics are set up.
static bool hasSsse3()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
    return has;
}
#endif

void rowsForUpload(unsigned char* pixels, int width, int height, int pitch, bool blueFirst)
{
    // The top row goes down as the bottom row comes up, each put in order on its way; the
    // middle row of an odd height is exchanged with itself.
    for (int k = 0; k < (height + 1) / 2; ++k) {
        Uint8* top = pixels + k * pitch;
        Uint8* bottom = pixels + (height - 1 - k) * pitch;
        int ordered = 0;  // bytes from the row's start moved with their channels exchanged
        if (blueFirst) {
            int done = 0;
#if defined(__x86_64__)
            if (hasSsse3())
                done = swapBlocksRedBlue(top, bottom, width);
#endif
            swapPixelsRedBlue(top, bottom, done, width);
            ordered = width * RGB_BYTES;
        }
        if (top != bottom)
            swapBytes(top + ordered, bottom + ordered, pitch - ordered);
    }
}

void HTextureStore::bind(int id)
{
    glColor3f(1.0f, 1.0f, 1.0f);
    if (id < 0 || id >= MAX_TEXTURES || !slots[id])
        return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, slots[id]->glName);
}

void HTextureStore::unbind()
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glColor3ub(WHITE_BYTE, WHITE_BYTE, WHITE_BYTE);
}

void HTextureStore::release(int id)
{
    if (id < 0 || id >= MAX_TEXTURES || !slots[id])
        return;
    HTextureEntry* entry = slots[id];
    --entry->refCount;
    if (entry->refCount > 0)
        return;
    if (glContextOpen())
        glDeleteTextures(1, &entry->glName);
    delete entry;
    slots[id] = nullptr;
    --count;
}

void HTextureStore::setFilterMode(int mode)
{
    switch (mode) {
    case 0: mipmaps = false; minFilter = GL_NEAREST; magFilter = GL_NEAREST; break;
    case 1: mipmaps = false; minFilter = GL_LINEAR; magFilter = GL_LINEAR; break;
    case 2: mipmaps = true; minFilter = GL_LINEAR_MIPMAP_NEAREST; magFilter = GL_LINEAR; break;
    default: break;  // unknown modes keep the settings in force
    }
}
