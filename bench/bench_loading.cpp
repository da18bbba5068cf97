// SPDX-License-Identifier: GPL-3.0-or-later
// Loading: a modder's large 3DS model read with its normals, set against the floor (the same
// file's bytes read into memory) and against two other readers of the format, Debian's lib3ds
// and assimp; and a 1024 by 1024 picture put in OpenGL's row and channel order, blue first and
// red first, set against one memcpy of its pixels.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <lib3ds/file.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assets/hmodel.h"
#include "assets/hpicturerows.h"
#include "support/chunkwriter.h"
#include "support/rollinggrid.h"

namespace {

// Loads are measured as in a program that loads a model once, as the model tool and the game
// do: every large block comes fresh from the kernel and its pages fault in as they are first
// written, for the readers and the floor alike. Left alone, glibc raises its threshold for such
// blocks after the first large free, and later iterations would reuse warm memory that no
// single load has. 128 KiB is glibc's own starting threshold. VALDRUN_BENCH_REUSE_MEMORY=1 in
// the environment leaves glibc to itself, to see the work without the page faults.
constexpr int FRESH_BLOCK_BYTES = 128 * 1024;
const int freshBlocksPinned = std::getenv("VALDRUN_BENCH_REUSE_MEMORY") ? 0 : mallopt(M_MMAP_THRESHOLD, FRESH_BLOCK_BYTES);

// Eight objects, each a rolling grid of 120 by 120 cells with texture coordinates and one
// material group: 117,128 vertices and 230,400 faces in all, about 4.2 MB.
constexpr int OBJECTS = 8;
constexpr int GRID_CELLS = 120;
constexpr int PICTURE_SIDE = 1024;

std::string gridObject(int index)
{
    RollingGrid grid = rollingGrid(GRID_CELLS, float(index));
    std::vector<Vertex> vertices;
    std::vector<std::pair<float, float>> coordinates;
    for (const HVector3& v : grid.vertices) {
        vertices.push_back({v.x, v.y, v.z});
        coordinates.push_back({v.x / GRID_CELLS, v.y / GRID_CELLS});
    }
    std::vector<Face> faces;
    std::vector<std::uint16_t> group;
    for (const HFace& f : grid.faces) {
        group.push_back(static_cast<std::uint16_t>(faces.size()));
        faces.push_back({static_cast<std::uint16_t>(f.a), static_cast<std::uint16_t>(f.b),
                         static_cast<std::uint16_t>(f.c), 0});
    }
    return namedObject("panel" + std::to_string(index),
                       mesh(vertexList(vertices) + faceList(faces, faceMaterial("hull", group)) +
                            mappingList(coordinates)));
}

// The model, written once to a temporary file that goes with the process.
class LargeModelFile {
public:
    LargeModelFile()
    {
        std::string editor = material("hull", 180, 180, 190);
        for (int i = 0; i < OBJECTS; ++i)
            editor += gridObject(i);
        std::string bytes = file3ds(editor);
        char pattern[] = "/tmp/valdrun-bench-XXXXXX.3ds";
        int fd = mkstemps(pattern, 4);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::abort();
        close(fd);
        path = pattern;
        size = bytes.size();
    }
    ~LargeModelFile() { std::remove(path.c_str()); }

    std::string path;
    std::size_t size = 0;
};

const LargeModelFile& largeModel()
{
    static const LargeModelFile file;
    return file;
}

void BM_ValdrunLoadWithNormals(benchmark::State& state)
{
    const LargeModelFile& file = largeModel();
    for (auto _ : state) {
        HModel model;
        if (!model.load(file.path.c_str()))
            state.SkipWithError("the model did not load");
        benchmark::DoNotOptimize(model.objects.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
}
BENCHMARK(BM_ValdrunLoadWithNormals)->Unit(benchmark::kMillisecond);

// The floor: the file's bytes into freshly allocated memory, as any reader must have them.
void BM_FileBytesIntoMemory(benchmark::State& state)
{
    const LargeModelFile& file = largeModel();
    for (auto _ : state) {
        std::FILE* opened = std::fopen(file.path.c_str(), "rb");
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[file.size]);
        if (!opened || std::fread(bytes.get(), 1, file.size, opened) != file.size)
            state.SkipWithError("the file did not read");
        if (opened)
            std::fclose(opened);
        benchmark::DoNotOptimize(bytes.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
}
BENCHMARK(BM_FileBytesIntoMemory)->Unit(benchmark::kMillisecond);

void BM_Lib3dsParse(benchmark::State& state)
{
    const LargeModelFile& file = largeModel();
    for (auto _ : state) {
        Lib3dsFile* parsed = lib3ds_file_load(file.path.c_str());
        if (!parsed)
            state.SkipWithError("lib3ds did not load the model");
        benchmark::DoNotOptimize(parsed);
        lib3ds_file_free(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
}
BENCHMARK(BM_Lib3dsParse)->Unit(benchmark::kMillisecond);

// No post-processing steps are asked for; the importer is made once, as a program would.
void BM_AssimpRead(benchmark::State& state)
{
    const LargeModelFile& file = largeModel();
    Assimp::Importer importer;
    for (auto _ : state) {
        const aiScene* scene = importer.ReadFile(file.path, 0);
        if (!scene)
            state.SkipWithError("assimp did not load the model");
        benchmark::DoNotOptimize(scene);
        importer.FreeScene();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
}
BENCHMARK(BM_AssimpRead)->Unit(benchmark::kMillisecond);

// 24-bit rows as a picture reader hands them over, each padded to 4 bytes, every byte set.
constexpr int PICTURE_PITCH = (PICTURE_SIDE * 3 + 3) / 4 * 4;  // bytes a row

std::vector<unsigned char> pictureRows()
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(PICTURE_PITCH) * PICTURE_SIDE);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7);
    return pixels;
}

// state.range(0): 1 blue first (a BMP), 0 red first (JPEG, PNG).
void BM_PictureRowsForUpload(benchmark::State& state)
{
    const bool blueFirst = state.range(0) != 0;
    std::vector<unsigned char> pixels = pictureRows();
    for (auto _ : state) {
        rowsForUpload(pixels.data(), PICTURE_SIDE, PICTURE_SIDE, PICTURE_PITCH, blueFirst);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PICTURE_PITCH * PICTURE_SIDE);
}
BENCHMARK(BM_PictureRowsForUpload)->ArgName("blueFirst")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The floor: one memcpy of the same pixels to another buffer.
void BM_PictureMemcpy(benchmark::State& state)
{
    std::vector<unsigned char> pixels = pictureRows();
    std::vector<unsigned char> copy(pixels.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixels.size()));
}
BENCHMARK(BM_PictureMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
