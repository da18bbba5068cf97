// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/h3dsreader.h"

#include <algorithm>
#include <cstring>

#include "assets/hmodel.h"

// Chunk ids the reader understands.
constexpr std::uint16_t CHUNK_PRIMARY        = 0x4D4D;
constexpr std::uint16_t CHUNK_VERSION        = 0x0002;
constexpr std::uint16_t CHUNK_EDITOR         = 0x3D3D;
constexpr std::uint16_t CHUNK_MATERIAL       = 0xAFFF;
constexpr std::uint16_t CHUNK_MATERIAL_NAME  = 0xA000;
constexpr std::uint16_t CHUNK_DIFFUSE        = 0xA020;
constexpr std::uint16_t CHUNK_TEXTURE_MAP    = 0xA200;
constexpr std::uint16_t CHUNK_MAP_FILE       = 0xA300;
constexpr std::uint16_t CHUNK_OBJECT         = 0x4000;
constexpr std::uint16_t CHUNK_MESH           = 0x4100;
constexpr std::uint16_t CHUNK_VERTICES       = 0x4110;
constexpr std::uint16_t CHUNK_FACES          = 0x4120;
constexpr std::uint16_t CHUNK_FACE_MATERIAL  = 0x4130;
constexpr std::uint16_t CHUNK_MAPPING        = 0x4140;

constexpr std::uint32_t HEADER_BYTES      = 6;
constexpr std::uint32_t COUNT_BYTES       = 2;
constexpr std::uint32_t VERSION_BYTES     = 4;
constexpr std::uint32_t FLOAT_BYTES       = 4;
constexpr std::uint32_t FACE_BYTES        = 8;  // three vertex indices and a flags word
constexpr std::uint32_t VERTEX_BYTES      = 3 * FLOAT_BYTES;
constexpr std::uint32_t COORDINATE_BYTES  = 2 * FLOAT_BYTES;
constexpr std::uint32_t COLOUR_BYTES      = 3;  // red, green, blue
constexpr std::uint32_t NEWEST_VERSION    = 3;  // later files may hold what this reader misreads

static std::uint16_t littleEndian16(const unsigned char* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

static std::uint32_t littleEndian32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

static float littleEndianFloat(const unsigned char* bytes)
{
    std::uint32_t bits = littleEndian32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

static std::uint32_t remaining(const HChunk& chunk)
{
    return chunk.length - chunk.consumed;
}

bool H3dsReader::read(HModel* target, const char* name)
{
    std::FILE* opened = std::fopen(name, "rb");
    if (!opened) {
        std::fprintf(stderr, "Unable to find the file: %s!\n", name);
        return false;
    }
    bool result = read(target, opened, name);
    std::fclose(opened);
    return result;
}

bool H3dsReader::read(HModel* target, std::FILE* openFile, const char* name)
{
    model = target;
    file = openFile;
    fileName = name;
    fault = nullptr;
    depth = 0;
    // The model comes empty; objects it already had would not be checked again.
    highestCorners.assign(model->objects.size(), -1);

    // The whole file stands as the primary chunk's parent, so the primary chunk must fit in it.
    HChunk whole;
    whole.length = UINT32_MAX;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size >= 0 && static_cast<unsigned long>(size) < UINT32_MAX)
            whole.length = static_cast<std::uint32_t>(size);
    }
    std::rewind(file);

    // The id decides first: anything that does not begin as a 3DS file, an empty file
    // included, is "not a 3DS file" rather than a damaged one.
    unsigned char header[HEADER_BYTES] = {};
    if (std::fread(header, 1, HEADER_BYTES, file) < COUNT_BYTES || littleEndian16(header) != CHUNK_PRIMARY) {
        std::fprintf(stderr, "Unable to load PRIMARY chuck from file: %s!\n", fileName);
        return false;
    }
    std::rewind(file);
    HChunk primary;
    if (readHeader(whole, primary))
        parseMain(primary);
    if (!fault)
        checkFaces();
    if (fault) {
        std::fprintf(stderr, "The 3DS file %s is damaged: %s (at byte %ld)!\n", fileName, fault, faultOffset);
        model->objects.clear();
        model->materials.clear();
        model->objectCount = 0;
        model->materialCount = 0;
        return false;
    }
    return true;
}

void H3dsReader::fail(const char* what)
{
    if (fault)
        return;
    fault = what;
    faultOffset = std::ftell(file);
}

bool H3dsReader::readHeader(HChunk& parent, HChunk& child)
{
    child = HChunk();
    if (remaining(parent) < HEADER_BYTES) {
        fail("a chunk header runs past the end of its parent chunk or of the file");
        return false;
    }
    unsigned char header[HEADER_BYTES];
    if (std::fread(header, 1, HEADER_BYTES, file) != HEADER_BYTES) {
        fail("the file ends inside a chunk header");
        return false;
    }
    child.id = littleEndian16(header);
    child.length = littleEndian32(header + COUNT_BYTES);
    child.consumed = HEADER_BYTES;
    if (child.length < HEADER_BYTES) {
        fail("a chunk is shorter than its header");
        return false;
    }
    if (child.length > remaining(parent)) {
        fail("a chunk runs past the end of its parent chunk");
        return false;
    }
    return true;
}

bool H3dsReader::enterWalker()
{
    if (depth >= MAX_CHUNK_DEPTH) {
        fail("chunks nest too deep");
        return false;
    }
    ++depth;
    return true;
}

void H3dsReader::leaveWalker()
{
    --depth;
}

bool H3dsReader::nextChild(HChunk& parent, HChunk& child)
{
    return !fault && parent.consumed < parent.length && readHeader(parent, child);
}

// Reads exactly size bytes of the chunk's content, or marks the file damaged; the bytes it did
// not read are then 0.
bool H3dsReader::fetch(HChunk& chunk, void* bytes, std::uint32_t size)
{
    std::size_t got = 0;
    if (fault) {
        // nothing more is read
    } else if (size > remaining(chunk)) {
        fail("a value runs past the end of its chunk");
    } else if ((got = std::fread(bytes, 1, size, file)) == size) {
        chunk.consumed += size;
        return true;
    } else {
        fail("the file ends early");
    }
    std::memset(static_cast<unsigned char*>(bytes) + got, 0, size - got);
    return false;
}

// Reads as much of size bytes as the chunk's content still holds; the rest of bytes is 0.
void H3dsReader::fetchUpTo(HChunk& chunk, unsigned char* bytes, std::uint32_t size)
{
    std::uint32_t available = remaining(chunk);
    std::uint32_t present = size < available ? size : available;
    fetch(chunk, bytes, present);
    std::memset(bytes + present, 0, size - present);
}

void H3dsReader::skip(HChunk& chunk)
{
    if (fault)
        return;
    std::uint32_t rest = remaining(chunk);
    // Every chunk lies inside the file, so this never seeks past its end.
    if (rest > 0 && std::fseek(file, static_cast<long>(rest), SEEK_CUR) != 0) {
        fail("the file ends early");
        return;
    }
    chunk.consumed += rest;
}

// A NUL-terminated string, cut to fit a name field; the whole string is read past.
bool H3dsReader::readName(HChunk& chunk, char* name)
{
    int kept = 0;
    for (;;) {
        char byte;
        if (!fetch(chunk, &byte, 1)) {
            name[kept] = '\0';
            return false;
        }
        if (byte == '\0')
            break;
        if (kept < MODEL_NAME_SIZE - 1)
            name[kept++] = byte;
    }
    name[kept] = '\0';
    return true;
}

void H3dsReader::parseMain(HChunk& parent)
{
    if (!enterWalker())
        return;
    HChunk child;
    while (nextChild(parent, child)) {
        switch (child.id) {
        case CHUNK_VERSION: {
            unsigned char bytes[VERSION_BYTES];
            fetchUpTo(child, bytes, VERSION_BYTES);
            skip(child);
            if (littleEndian32(bytes) > NEWEST_VERSION)
                std::fprintf(stderr, "This 3DS file is over version 3 so it may load incorrectly");
            break;
        }
        case CHUNK_EDITOR:
            // The first sub-chunk (the mesh version in every ordinary file) is not needed.
            if (remaining(child) > 0 && readHeader(child, scratch)) {
                skip(scratch);
                child.consumed += scratch.consumed;
            }
            parseMain(child);
            break;
        case CHUNK_OBJECT:
            model->objects.push_back(HModelObject());
            model->objectCount = static_cast<int>(model->objects.size());
            highestCorners.push_back(-1);
            if (readName(child, model->objects.back().name))
                parseObject(model->objectCount - 1, child);
            break;
        case CHUNK_MATERIAL:
            model->materials.push_back(HMaterial());
            model->materialCount = static_cast<int>(model->materials.size());
            parseMaterial(child);
            break;
        default:
            skip(child);
            break;
        }
        parent.consumed += child.consumed;
    }
    leaveWalker();
}

void H3dsReader::parseObject(int objectIndex, HChunk& parent)
{
    if (!enterWalker())
        return;
    HModelObject& object = model->objects[objectIndex];
    HChunk child;
    while (nextChild(parent, child)) {
        switch (child.id) {
        case CHUNK_MESH: parseObject(objectIndex, child); break;
        case CHUNK_VERTICES: readPoints(object, child); break;
        case CHUNK_FACES: readTriangles(object, highestCorners[objectIndex], child); break;
        case CHUNK_FACE_MATERIAL: readFaceMaterial(object, child); break;
        case CHUNK_MAPPING: readMapping(object, child); break;
        default: skip(child); break;
        }
        parent.consumed += child.consumed;
    }
    leaveWalker();
}

void H3dsReader::parseMaterial(HChunk& parent)
{
    if (!enterWalker())
        return;
    HMaterial& material = model->materials.back();
    HChunk child;
    while (nextChild(parent, child)) {
        switch (child.id) {
        case CHUNK_MATERIAL_NAME: readName(child, material.name); break;
        case CHUNK_DIFFUSE: readDiffuse(child); break;
        case CHUNK_TEXTURE_MAP: parseMaterial(child); break;
        case CHUNK_MAP_FILE: readName(child, material.textureFile); break;
        default: skip(child); break;
        }
        parent.consumed += child.consumed;
    }
    leaveWalker();
}

// Lists are read a block at a time into a buffer that stays in the cache and turned straight
// into the model's entries: a whole number of vertices, coordinates and faces.
constexpr std::uint32_t LIST_BLOCK_BYTES = 24 * 1024;
static_assert(LIST_BLOCK_BYTES % VERTEX_BYTES == 0 && LIST_BLOCK_BYTES % COORDINATE_BYTES == 0 &&
              LIST_BLOCK_BYTES % FACE_BYTES == 0, "a list entry never straddles two blocks");

// count entries of entryBytes each, handed one by one to take, read as fetchUpTo reads: as many
// bytes as the content holds, the others 0, as the entries of a list cut short read.
template <typename Take>
void H3dsReader::readList(HChunk& chunk, std::uint32_t count, std::uint32_t entryBytes, Take take)
{
    unsigned char block[LIST_BLOCK_BYTES];
    std::uint32_t size = count * entryBytes;
    for (std::uint32_t done = 0; done < size && !fault; done += LIST_BLOCK_BYTES) {
        std::uint32_t bytes = size - done < LIST_BLOCK_BYTES ? size - done : LIST_BLOCK_BYTES;
        fetchUpTo(chunk, block, bytes);
        for (std::uint32_t at = 0; at < bytes; at += entryBytes)
            take(block + at);
    }
}

void H3dsReader::readPoints(HModelObject& object, HChunk& chunk)
{
    unsigned char countBytes[COUNT_BYTES];
    if (!fetch(chunk, countBytes, COUNT_BYTES))
        return;
    object.vertexCount = littleEndian16(countBytes);
    object.vertices.clear();
    object.vertices.reserve(object.vertexCount);
    // The file's z axis is up; the game's is y, with z towards the viewer.
    readList(chunk, object.vertexCount, VERTEX_BYTES, [&object](const unsigned char* point) {
        HVector3& vertex = object.vertices.emplace_back();
        vertex.x = littleEndianFloat(point);
        vertex.y = littleEndianFloat(point + 2 * FLOAT_BYTES);
        vertex.z = -littleEndianFloat(point + FLOAT_BYTES);
    });
    skip(chunk);
}

void H3dsReader::readTriangles(HModelObject& object, int& highestCorner, HChunk& chunk)
{
    unsigned char countBytes[COUNT_BYTES];
    if (!fetch(chunk, countBytes, COUNT_BYTES))
        return;
    std::uint32_t count = littleEndian16(countBytes);
    if (count * FACE_BYTES > remaining(chunk)) {
        fail("a face list holds fewer faces than its count");
        return;
    }
    object.faceCount = static_cast<int>(count);
    object.faces.clear();
    object.faces.reserve(count);
    highestCorner = -1;
    readList(chunk, count, FACE_BYTES, [&object, &highestCorner](const unsigned char* face) {
        HFace& entry = object.faces.emplace_back();
        entry.a = littleEndian16(face);
        entry.b = littleEndian16(face + 2);
        entry.c = littleEndian16(face + 4);
        highestCorner = std::max({highestCorner, entry.a, entry.b, entry.c});
    });
    // The rest of the chunk, the face list's own sub-chunks, is met by the mesh walk.
}

void H3dsReader::readMapping(HModelObject& object, HChunk& chunk)
{
    unsigned char countBytes[COUNT_BYTES];
    if (!fetch(chunk, countBytes, COUNT_BYTES))
        return;
    object.texCoordCount = littleEndian16(countBytes);
    object.texCoords.clear();
    object.texCoords.reserve(object.texCoordCount);
    readList(chunk, object.texCoordCount, COORDINATE_BYTES, [&object](const unsigned char* coordinate) {
        HVector2& texCoord = object.texCoords.emplace_back();
        texCoord.u = littleEndianFloat(coordinate);
        texCoord.v = littleEndianFloat(coordinate + FLOAT_BYTES);
    });
    skip(chunk);
}

// Whole objects take a material: the faces the group lists are not looked at. The first
// material of the name wins; a model with materials but none of the name gives -1, a model
// with no materials yet leaves the index as it was.
void H3dsReader::readFaceMaterial(HModelObject& object, HChunk& chunk)
{
    char name[MODEL_NAME_SIZE];
    if (!readName(chunk, name))
        return;
    for (int i = 0; i < model->materialCount; ++i) {
        const HMaterial& material = model->materials[i];
        if (std::strcmp(material.name, name) != 0) {
            object.materialIndex = -1;
            continue;
        }
        object.materialIndex = i;
        if (material.textureFile[0])
            object.textured = true;
        break;
    }
    skip(chunk);
}

// The colour is the first three content bytes of the colour chunk's first sub-chunk (a 24-bit
// colour in ordinary files); further sub-chunks are left to the material walk, which skips them.
void H3dsReader::readDiffuse(HChunk& chunk)
{
    if (remaining(chunk) == 0 || !readHeader(chunk, scratch))
        return;
    fetchUpTo(scratch, model->materials.back().colour, COLOUR_BYTES);
    skip(scratch);
    chunk.consumed += scratch.consumed;
}

// The highest vertex a face list names against the vertex count, once the whole file is read.
void H3dsReader::checkFaces()
{
    for (int i = 0; i < model->objectCount; ++i) {
        if (highestCorners[i] >= model->objects[i].vertexCount) {
            fail("a face names a vertex beyond its object's vertex list");
            return;
        }
    }
}
