// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as a text model file, through HModel's load as the game calls it.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/hmodel.h"

// Writes each input over one file of this process and loads it as a model, trapping on a wrong
// result. Whatever the bytes, the load must succeed with one unlit object of three vertices and
// one face, one material, and normals that are numbers.
static std::string modelPath;

static void removeModelFile()
{
    std::remove(modelPath.c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Only the first call names the file and registers its removal; the process id keeps parallel
    // runs apart.
    if (modelPath.empty()) {
        const char* dir = std::getenv("TMPDIR");
        modelPath = std::string(dir ? dir : "/tmp") + "/valdrun-fuzz-" + std::to_string(getpid()) + ".txt";
        std::atexit(removeModelFile);
    }
    std::FILE* file = std::fopen(modelPath.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    HModel model;
    if (!model.load(modelPath.c_str()) || model.objectCount != 1 || model.materialCount != 1 ||
        model.objects[0].vertexCount != 3 || model.objects[0].faceCount != 1 || model.lighting)
        __builtin_trap();
    for (const HVector3& normal : model.objects[0].normals)
        if (std::isnan(normal.x) || std::isnan(normal.y) || std::isnan(normal.z))
            __builtin_trap();
    return 0;
}
