// SPDX-License-Identifier: GPL-3.0-or-later
// Plain vectors of the game: positions, velocities, normals and texture coordinates.
#pragma once

#include <cmath>

struct HVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct HVector2 {
    float u = 0.0f;
    float v = 0.0f;
};

inline HVector3 subtract(HVector3 a, HVector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline HVector3 add(HVector3 a, HVector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline HVector3 divide(HVector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }

inline HVector3 cross(HVector3 a, HVector3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// a scaled to length 1, or fallback when a has no direction (zero, or not finite); the length
// is taken in double so that large but finite vectors keep their direction. Inline: the normals
// of a large model call it once per vertex.
inline HVector3 normalizeOr(HVector3 a, HVector3 fallback)
{
    double x = a.x, y = a.y, z = a.z;
    double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0) || !std::isfinite(length))
        return fallback;
    return {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
}
