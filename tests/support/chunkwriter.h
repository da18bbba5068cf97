// SPDX-License-Identifier: GPL-3.0-or-later
// Builds 3DS files byte by byte for the reader's tests: every helper returns the bytes of one
// value or chunk, little-endian, so a test composes a file as a tree of calls and can break
// any length or count on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

std::string u16(std::uint16_t value);
std::string u32(std::uint32_t value);
std::string f32(float value);
std::string cstr(const std::string& text);  // the text and its NUL

// A chunk with a length that fits its content.
std::string chunk(std::uint16_t id, const std::string& content);
// A chunk header stating any length, followed by the content as given.
std::string chunkWithLength(std::uint16_t id, std::uint32_t length, const std::string& content);

// Common pieces of a mesh.
struct Vertex { float x, y, z; };
struct Face { std::uint16_t a, b, c, flags; };
std::string vertexList(const std::vector<Vertex>& vertices);
std::string faceList(const std::vector<Face>& faces, const std::string& subChunks = "");
std::string mappingList(const std::vector<std::pair<float, float>>& coordinates);
std::string faceMaterial(const std::string& name, const std::vector<std::uint16_t>& faces);
std::string namedObject(const std::string& name, const std::string& content);
std::string mesh(const std::string& content);
// A material with a name, a 24-bit diffuse colour and, when textureFile is not empty, a map.
std::string material(const std::string& name, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     const std::string& textureFile = "");
// A primary chunk holding a version 3 chunk and an editor chunk (mesh version first) with the
// given content.
std::string file3ds(const std::string& editorContent, const std::string& afterEditor = "");
