// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/rollinggrid.h"

#include <cmath>

// Lays out the vertices first, then two triangles per cell that refer to them by index.
RollingGrid rollingGrid(int cells, float phase)
{
    RollingGrid grid;
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
            grid.vertices.push_back({float(x), float(y), std::sin(x * 0.1f + phase) * std::cos(y * 0.1f)});
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            // A row has cells + 1 vertices: with cells = 2, cell (1, 1) has corner 4 and faces 4,
            // 5, 8 and 4, 8, 7.
            const int corner = y * (cells + 1) + x;
            grid.faces.push_back({corner, corner + 1, corner + cells + 2});
            grid.faces.push_back({corner, corner + cells + 2, corner + cells + 1});
        }
    return grid;
}
