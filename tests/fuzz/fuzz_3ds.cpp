// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes through the 3DS reader and the normals. Whatever the reader
// accepts must keep every face inside its vertex list and get normals that are numbers.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "assets/h3dsreader.h"
#include "assets/hmodel.h"

static bool isNumber(HVector3 v)
{
    return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;  // an empty stream cannot be opened in memory; the unit tests cover it
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    HModel model;
    H3dsReader reader;
    bool ok = reader.read(&model, file, "fuzz.3ds");
    std::fclose(file);
    if (!ok && (model.objectCount != 0 || model.materialCount != 0))
        __builtin_trap();
    model.computeNormals();
    for (const HModelObject& object : model.objects) {
        if (object.vertexCount != static_cast<int>(object.vertices.size()) ||
            object.faceCount != static_cast<int>(object.faces.size()) ||
            object.texCoordCount != static_cast<int>(object.texCoords.size()))
            __builtin_trap();
        for (const HFace& face : object.faces)
            if (face.a >= object.vertexCount || face.b >= object.vertexCount || face.c >= object.vertexCount)
                __builtin_trap();
        for (const HVector3& normal : object.normals)
            if (!isNumber(normal))
                __builtin_trap();
    }
    return 0;
}
