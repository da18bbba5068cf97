// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/model/modeljson.h"

#include <cmath>
#include <cstdlib>

#include "assets/hmodel.h"

// Writes a model to an open stream as JSON text. writeModelJson prints the materials and then the
// objects; floats pass through jsonNumber and names through jsonString, which keep the output
// valid for non-finite values and for bytes that are not UTF-8. writeList puts each array of an
// object on one line, using the formatter it is given. Commas between items are printed before
// every item but the first, so an empty array needs no special case there.
constexpr int FLOAT_ROUND_TRIP_DIGITS = 9;  // enough for any 32-bit float

std::string jsonNumber(float value)
{
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value))
        return "null";
    // Written as a fraction, so that readers which take "-0" as the integer 0 keep the sign.
    if (value == 0.0f && std::signbit(value))
        return "-0.0";
    char text[32];
    // Takes the fewest digits that read back as the same float: 0.1f gives 0.1, while a third
    // needs eight, 0.33333334, because seven digits read back as a neighbouring float. Small
    // values may come out with an exponent, such as 1e-07, which JSON allows.
    for (int digits = 1; digits <= FLOAT_ROUND_TRIP_DIGITS; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

// Length of the valid UTF-8 sequence at bytes, or 0 when there is none (overlong forms,
// surrogates and values past U+10FFFF are not valid).
static int utf8SequenceLength(const unsigned char* bytes)
{
    unsigned char lead = bytes[0];
    int length;
    unsigned int codePoint;
    // 0xC0 and 0xC1 could only start overlong two-byte forms. They are refused here, so the
    // overlong test below needs to cover only lengths 3 and 4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;  // a NUL ends the string here too
        // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
        codePoint = codePoint << 6 | (bytes[i] & 0x3F);
    }
    bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    // ED A0 80 has well-formed bytes but decodes to 0xD800, so it is refused here.
    bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (overlong || surrogate || codePoint > 0x10FFFF)
        return 0;
    return length;
}

// Copies valid UTF-8 sequences whole and escapes what JSON or a plain text reader could trip over.
// The text must end with a NUL, which is the only thing that stops the loop.
std::string jsonString(const char* text)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    std::string out = "\"";
    // Room for the backslash, the u, four hex digits and the NUL, seven in all.
    char escape[8];
    for (std::size_t i = 0; bytes[i];) {
        unsigned char byte = bytes[i];
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
            ++i;
        } else if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
        } else if (int length = utf8SequenceLength(bytes + i)) {
            out.append(text + i, length);
            i += length;
        } else {
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
            ++i;
        }
    }
    return out + "\"";
}

static std::string jsonVector(const HVector3& v)
{
    return "[" + jsonNumber(v.x) + ", " + jsonNumber(v.y) + ", " + jsonNumber(v.z) + "]";
}

// "name": [item, item, ...] on one line.
template <typename T, typename Format>
static void writeList(std::FILE* out, const char* name, const std::vector<T>& items, Format format, bool last)
{
    std::fprintf(out, "      \"%s\": [", name);
    for (std::size_t i = 0; i < items.size(); ++i)
        std::fprintf(out, "%s%s", i ? ", " : "", format(items[i]).c_str());
    // JSON forbids a comma after the last member, so the caller says which list ends the object.
    std::fprintf(out, "]%s\n", last ? "" : ",");
}

void writeModelJson(std::FILE* out, const HModel& model)
{
    std::fprintf(out, "{\n  \"loaded\": %s,\n  \"lighting\": %s,\n  \"materials\": [",
                 model.loaded ? "true" : "false", model.lighting ? "true" : "false");
    for (int i = 0; i < model.materialCount; ++i) {
        const HMaterial& m = model.materials[i];
        // The temporary strings live until the call ends, so their c_str() pointers hold while it
        // prints.
        std::fprintf(out, "%s\n    {\"name\": %s, \"textureFile\": %s, \"colour\": [%d, %d, %d], \"textureId\": %d}",
                     i ? "," : "", jsonString(m.name).c_str(), jsonString(m.textureFile).c_str(), m.colour[0],
                     m.colour[1], m.colour[2], m.textureId);
    }
    // The bracket moves to a new line only after at least one material; with none the output is
    // [].
    std::fprintf(out, "%s],\n  \"objects\": [", model.materialCount ? "\n  " : "");
    for (int i = 0; i < model.objectCount; ++i) {
        const HModelObject& o = model.objects[i];
        std::fprintf(out, "%s\n    {\n      \"name\": %s,\n      \"materialIndex\": %d,\n      \"textured\": %s,\n",
                     i ? "," : "", jsonString(o.name).c_str(), o.materialIndex, o.textured ? "true" : "false");
        writeList(out, "vertices", o.vertices, jsonVector, false);
        writeList(out, "normals", o.normals, jsonVector, false);
        writeList(out, "texCoords", o.texCoords,
                  [](const HVector2& t) { return "[" + jsonNumber(t.u) + ", " + jsonNumber(t.v) + "]"; }, false);
        writeList(out, "faces", o.faces,
                  [](const HFace& f) {
                      return "[" + std::to_string(f.a) + ", " + std::to_string(f.b) + ", " + std::to_string(f.c) + "]";
                  },
                  true);
        std::fprintf(out, "    }");
    }
    std::fprintf(out, "%s]\n}\n", model.objectCount ? "\n  " : "");
}
