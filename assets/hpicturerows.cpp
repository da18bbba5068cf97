// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/hpicturerows.h"

#include <algorithm>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

// Exchanges size bytes of two different rows as they are; the compiler turns the loop into
// vector loads and stores, with no buffer between the rows.
static void swapBytes(unsigned char* top, unsigned char* bottom, int size)
{
    std::swap_ranges(top, top + size, bottom);
}

// Exchanges pixels [from, to) of two rows, red and blue changing places in each; both pixels
// are read before either is written, so top and bottom may be the same row.
static void swapPixelsRedBlue(unsigned char* top, unsigned char* bottom, int from, int to)
{
    for (int x = from; x < to; ++x) {
        unsigned char* upper = top + x * RGB_BYTES;
        unsigned char* lower = bottom + x * RGB_BYTES;
        unsigned char up[RGB_BYTES] = {upper[0], upper[1], upper[2]};
        unsigned char low[RGB_BYTES] = {lower[0], lower[1], lower[2]};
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
__attribute__((target("ssse3"))) static int swapBlocksRedBlue(unsigned char* top, unsigned char* bottom, int width)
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
        unsigned char* top = pixels + k * pitch;
        unsigned char* bottom = pixels + (height - 1 - k) * pitch;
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
