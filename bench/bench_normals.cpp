// SPDX-License-Identifier: GPL-3.0-or-later
// Per-vertex normals of a large model: a rolling grid of 160 by 160 cells, 25921 vertices and
// 51200 faces, as a modder's model might be.
#include <benchmark/benchmark.h>

#include "assets/hmodel.h"
#include "support/rollinggrid.h"

namespace {

constexpr int GRID_CELLS = 160;

void makeRollingGrid(HModel& model)
{
    RollingGrid grid = rollingGrid(GRID_CELLS, 0.0f);
    HModelObject object;
    object.vertices = grid.vertices;
    object.faces = grid.faces;
    object.vertexCount = static_cast<int>(object.vertices.size());
    object.faceCount = static_cast<int>(object.faces.size());
    model.objects.push_back(object);
    model.objectCount = 1;
}

void BM_NormalsOfAGrid(benchmark::State& state)
{
    HModel model;
    makeRollingGrid(model);
    for (auto _ : state) {
        model.computeNormals();
        benchmark::DoNotOptimize(model.objects[0].normals.data());
    }
    state.counters["faces"] = model.objects[0].faceCount;
}
BENCHMARK(BM_NormalsOfAGrid)->Unit(benchmark::kMillisecond);

}  // namespace
