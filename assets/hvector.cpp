#include "assets/hvector.h"

#include <cmath>

HVector3 normalize(HVector3 a)
{
    float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / length, a.y / length, a.z / length};
}

HVector3 normalizeOr(HVector3 a, HVector3 fallback)
{
    double x = a.x, y = a.y, z = a.z;
    double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0) || !std::isfinite(length))
        return fallback;
    return {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
}
