// SPDX-License-Identifier: GPL-3.0-or-later
// The large model of the tests and benchmarks: a square grid of cells, two faces to a cell,
// its heights a rolling wave, as the smooth surfaces of a modder's model are.
#pragma once

#include <vector>

#include "assets/hmodel.h"

struct RollingGrid {
    std::vector<HVector3> vertices;  // (cells + 1) squared, row by row from y = 0, x = 0 to cells
    std::vector<HFace>    faces;     // 2 * cells squared, both faces of a cell counter-clockwise
};

// Vertex (x, y) stands at height sin(0.1 x + phase) cos(0.1 y): the wave is shifted by phase
// along x, so grids of several objects differ.
RollingGrid rollingGrid(int cells, float phase);
