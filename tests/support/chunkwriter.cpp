// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/chunkwriter.h"

#include <cstring>

// Builds 3DS model data in memory as byte strings, so that tests can put a file together piece by
// piece. The number helpers write little-endian bytes, the chunk helpers put an id and a length
// before finished content, and the rest nest those results from the inside out. Content must be
// complete before it is wrapped, because each length is taken from the string's size. The header
// is a 2-byte id and a 4-byte length, and the length counts these 6 bytes too.
constexpr std::uint32_t HEADER_BYTES = 6;

std::string u16(std::uint16_t value)
{
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// Low half first: 0x00010002 gives the bytes 02 00 01 00.
std::string u32(std::uint32_t value)
{
    return u16(static_cast<std::uint16_t>(value & 0xFFFF)) + u16(static_cast<std::uint16_t>(value >> 16));
}

std::string f32(float value)
{
    std::uint32_t bits;
    // Copies the bit pattern; a cast would convert the value instead.
    std::memcpy(&bits, &value, sizeof bits);
    return u32(bits);
}

std::string cstr(const std::string& text)
{
    // The count and character form is needed: appending the literal "\0" would add nothing.
    return text + std::string(1, '\0');
}

std::string chunkWithLength(std::uint16_t id, std::uint32_t length, const std::string& content)
{
    // The length is written as given, not checked against the content, so a caller can make the
    // two disagree.
    return u16(id) + u32(length) + content;
}

std::string chunk(std::uint16_t id, const std::string& content)
{
    // Two bytes of content give a length of 8.
    return chunkWithLength(id, static_cast<std::uint32_t>(content.size() + HEADER_BYTES), content);
}

std::string vertexList(const std::vector<Vertex>& vertices)
{
    // The count field holds at most 65535.
    std::string content = u16(static_cast<std::uint16_t>(vertices.size()));
    for (const Vertex& v : vertices)
        content += f32(v.x) + f32(v.y) + f32(v.z);
    return chunk(0x4110, content);
}

std::string faceList(const std::vector<Face>& faces, const std::string& subChunks)
{
    std::string content = u16(static_cast<std::uint16_t>(faces.size()));
    for (const Face& f : faces)
        content += u16(f.a) + u16(f.b) + u16(f.c) + u16(f.flags);
    // Sub-chunks follow the face records inside this chunk, so its length covers them.
    return chunk(0x4120, content + subChunks);
}

std::string mappingList(const std::vector<std::pair<float, float>>& coordinates)
{
    std::string content = u16(static_cast<std::uint16_t>(coordinates.size()));
    for (const auto& uv : coordinates)
        content += f32(uv.first) + f32(uv.second);
    return chunk(0x4140, content);
}

std::string faceMaterial(const std::string& name, const std::vector<std::uint16_t>& faces)
{
    std::string content = cstr(name) + u16(static_cast<std::uint16_t>(faces.size()));
    for (std::uint16_t f : faces)
        content += u16(f);
    return chunk(0x4130, content);
}

std::string namedObject(const std::string& name, const std::string& content)
{
    return chunk(0x4000, cstr(name) + content);
}

std::string mesh(const std::string& content)
{
    return chunk(0x4100, content);
}

std::string material(const std::string& name, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     const std::string& textureFile)
{
    std::string colour24 = chunk(0x0011, std::string{static_cast<char>(red), static_cast<char>(green),
                                                     static_cast<char>(blue)});
    std::string content = chunk(0xA000, cstr(name)) + chunk(0xA020, colour24);
    // An empty name leaves out the whole 0xA200 chunk.
    if (!textureFile.empty())
        content += chunk(0xA200, chunk(0x0030, u16(100)) + chunk(0xA300, cstr(textureFile)));
    return chunk(0xAFFF, content);
}

std::string file3ds(const std::string& editorContent, const std::string& afterEditor)
{
    std::string version = chunk(0x0002, u32(3));
    std::string meshVersion = chunk(0x3D3E, u32(3));
    return chunk(0x4D4D, version + chunk(0x3D3D, meshVersion + editorContent) + afterEditor);
}
