// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the model inspector's test models into a folder, with the same 3DS writer as the
// reader's own tests: a wedge in two objects, one painted and one textured with a name that
// needs escaping in JSON, the texture, and a one-triangle text model with awkward floats.
//   modelfixtures FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/chunkwriter.h"
#include "support/picturefiles.h"

namespace {

// Quotes, a backslash, a control character, valid UTF-8, bytes that are no UTF-8 at all and
// an encoded surrogate, which JSON must not take as UTF-8 either.
const std::string ODD_NAME = std::string("q\"uote\\back\x01") + "ctl \xc3\xa9t\xc3\xa9 \xff\xfe \xed\xa0\x80";

// Asymmetric, so that a turn shows; in the file's axes, z up.
const std::vector<Vertex> WEDGE = {{-1, -0.5f, 0}, {1, -0.5f, 0}, {1, 0.5f, 0},
                                   {-1, 0.5f, 0},  {1, -0.5f, 1.5f}, {1, 0.5f, 1.5f}};
const std::vector<Face> WEDGE_FACES = {{0, 2, 1, 0}, {0, 3, 2, 0}, {0, 1, 4, 0}, {3, 5, 2, 0},
                                       {1, 2, 5, 0}, {1, 5, 4, 0}, {0, 4, 5, 0}, {0, 5, 3, 0}};

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: modelfixtures FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];

    std::vector<Vertex> beside;
    for (Vertex v : WEDGE)
        beside.push_back({v.x + 2.5f, v.y, v.z});
    const std::string wedge = file3ds(
        material("paint", 200, 40, 30) + material("skin", 0, 0, 0, "skin.bmp") +
        material(ODD_NAME, 1, 2, 3) +
        namedObject("hull", mesh(vertexList(WEDGE) + faceList(WEDGE_FACES, faceMaterial("paint", {})))) +
        namedObject(ODD_NAME, mesh(vertexList(beside) + faceList(WEDGE_FACES, faceMaterial("skin", {})) +
                                   mappingList({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.1f, 0.7f},
                                                {1e-7f, 3.4028235e38f}}))));

    Picture skin;
    skin.width = skin.height = 4;
    skin.pixels.assign(16, Rgb{30, 200, 60});

    bool written = writeFile(folder + "/wedge.3ds", wedge) && writeBmp24(folder + "/skin.bmp", skin) &&
                   writeFile(folder + "/marker.txt", "300 128 7\n0.1 -0 1e-7\n3.4028235e38 1.17549435e-38 2.5\n"
                                                     "-1 0 0.333333343\n");
    if (!written) {
        std::fprintf(stderr, "modelfixtures: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
