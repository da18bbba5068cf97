// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of 3D Studio (.3ds) files: mesh objects with vertices, triangles, texture
// coordinates and their material, and materials with a name, a diffuse colour and a texture
// file name. Everything else in a file is skipped.
//
// A file is a tree of chunks, each a 6-byte header (16-bit id, 32-bit length counting the
// header) and its content, all little-endian. A walker advances its parent by what it actually
// read, so the part of a chunk that a handler leaves unread (the face list's material groups,
// a colour chunk's further values) is walked as the following chunks of the same parent.
//
// Nothing in a file is trusted. The file is refused, with one message naming the first fault,
// and the model left empty, when:
//   - a chunk header does not fit in what is left of its parent, or in the file;
//   - a chunk's length is below its 6-byte header or runs past its parent's end (the primary
//     chunk: past the end of the file, so a file that ends early is refused before anything
//     is read from it);
//   - a count or a name does not fit in its chunk (a name must end with its NUL there);
//   - a face list holds fewer faces than its count says;
//   - a face names a vertex at or beyond its object's vertex count (checked once the whole
//     file is read, as a vertex list may follow its face list);
//   - chunks nest deeper than MAX_CHUNK_DEPTH.
// What is kept: vertex lists and mapping coordinates shorter than their counts (the entries
// that the content does not cover are 0), a version or colour value cut short by its chunk
// (the missing bytes are 0), an empty editor or colour chunk, fewer texture coordinates than
// vertices (the drawing skips the missing ones), and names longer than a name field holds,
// which are cut to 254 characters while the whole name is read past.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class HModel;
struct HModelObject;

// Deeper than any file a modelling program writes (those nest about six deep), shallow enough
// for the walkers' recursion.
constexpr int MAX_CHUNK_DEPTH = 64;

// The reader's record of one chunk being read.
struct HChunk {
    std::uint16_t id = 0;
    std::uint32_t length = 0;    // bytes, header included
    std::uint32_t consumed = 0;  // bytes read so far, header and sub-chunks included
};

class H3dsReader {
public:
    // Fills an empty model from the named file; false (with a message) when the file cannot be
    // opened, is not a 3DS file or is damaged, and then the model is empty.
    bool read(HModel* model, const char* fileName);
    // The same from a file open for reading at its start, which the caller closes; fileName
    // only names it in messages.
    bool read(HModel* model, std::FILE* openFile, const char* fileName);

private:
    void parseMain(HChunk& parent);
    void parseObject(int objectIndex, HChunk& parent);
    void parseMaterial(HChunk& parent);
    void readPoints(HModelObject& object, HChunk& chunk);
    void readTriangles(HModelObject& object, int& highestCorner, HChunk& chunk);
    void readMapping(HModelObject& object, HChunk& chunk);
    void readFaceMaterial(HModelObject& object, HChunk& chunk);
    void readDiffuse(HChunk& chunk);
    template <typename Take>
    void readList(HChunk& chunk, std::uint32_t count, std::uint32_t entryBytes, Take take);
    void checkFaces();

    // The step of every walker: the next child's header while the parent has content left
    // and nothing is wrong. The walker handles the child and then adds its consumed bytes to
    // the parent.
    bool nextChild(HChunk& parent, HChunk& child);
    bool enterWalker();
    void leaveWalker();

    bool readHeader(HChunk& parent, HChunk& child);
    bool fetch(HChunk& chunk, void* bytes, std::uint32_t size);
    void fetchUpTo(HChunk& chunk, unsigned char* bytes, std::uint32_t size);
    bool readName(HChunk& chunk, char* name);
    void skip(HChunk& chunk);
    void fail(const char* fault);

    HModel*     model = nullptr;     // not owned: the model being filled
    std::FILE*  file = nullptr;      // not owned: the file being read
    const char* fileName = "";       // for messages
    HChunk      scratch;             // sub-chunks read ahead: the mesh version, a colour value
    int         depth = 0;           // walkers running now
    const char* fault = nullptr;     // the first fault found; once set, nothing more is read
    long        faultOffset = 0;     // bytes into the file where it was found
    // Per object, the highest vertex index its face list names, -1 for none: the faces are
    // checked against the vertex list once the file is read, as the list may come after them.
    std::vector<int> highestCorners;
};
