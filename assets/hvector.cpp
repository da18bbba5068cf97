// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/hvector.h"

#include <cmath>

HVector3 normalize(HVector3 a)
{
    float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / length, a.y / length, a.z / length};
}
