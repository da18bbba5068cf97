// Per-vertex normals of a large model: a rolling grid of 160 by 160 cells, 25921 vertices and
// 51200 faces, as a modder's model might be.
#include <benchmark/benchmark.h>

#include <cmath>

#include "assets/hmodel.h"

namespace {

constexpr int GRID_CELLS = 160;

void makeRollingGrid(HModel& model)
{
    HModelObject object;
    for (int y = 0; y <= GRID_CELLS; ++y)
        for (int x = 0; x <= GRID_CELLS; ++x)
            object.vertices.push_back({float(x), float(y), std::sin(x * 0.1f) * std::cos(y * 0.1f)});
    for (int y = 0; y < GRID_CELLS; ++y)
        for (int x = 0; x < GRID_CELLS; ++x) {
            const int corner = y * (GRID_CELLS + 1) + x;
            object.faces.push_back({corner, corner + 1, corner + GRID_CELLS + 2});
            object.faces.push_back({corner, corner + GRID_CELLS + 2, corner + GRID_CELLS + 1});
        }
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
