// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what the game makes of every file named on the command line, in one process: a model
// (.3ds, .txt) as `valdrun-model dump` prints it, a picture as the size and a checksum of the
// bytes its texture holds, and after each whatever loading printed on standard error. Each
// build of the game builds it (tools/loadcompare/dumpall); tools/loadcompare/compare.sh runs
// two builds' copies, whose outputs must match byte for byte.
#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "assets/hmodel.h"
#include "assets/htexturestore.h"
#include "platform/hoffscreen.h"
#include "platform/hwindow.h"
#include "tools/model/modeljson.h"

namespace {

bool endsWith(const std::string& text, const char* tail)
{
    std::size_t size = std::strlen(tail);
    return text.size() >= size && text.compare(text.size() - size, size, tail) == 0;
}

// FNV-1a over the bytes: a change in any byte shows.
std::uint64_t checksum(const std::vector<unsigned char>& bytes)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char byte : bytes)
        hash = (hash ^ byte) * 1099511628211ULL;
    return hash;
}

void dumpPicture(const char* fileName)
{
    int id = textureStore.load(fileName);
    if (id < 0) {
        std::printf("no texture\n");
        return;
    }
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, textureStore.entry(id)->glName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::printf("texture %dx%d %016llx\n", width, height, static_cast<unsigned long long>(checksum(bytes)));
    textureStore.release(id);
}

}  // namespace

int main(int argc, char** argv)
{
    HOffscreen offscreen;
    if (!openUnwatchedGl(offscreen, 1, 1, 24))
        return 2;
    textureStore.setFilterMode(1);  // no mipmaps: level 0 is the upload itself
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::printf("== %s\n", argv[i]);
        std::fflush(stdout);
        // Standard error goes to a scratch file while the file loads, then follows the dump.
        std::FILE* messages = std::tmpfile();
        int savedError = dup(2);
        std::fflush(stderr);
        dup2(fileno(messages), 2);
        if (endsWith(name, ".bmp") || endsWith(name, ".jpg") || endsWith(name, ".png")) {
            dumpPicture(argv[i]);
        } else {
            HModel model;
            bool loaded = model.load(argv[i]);
            writeModelJson(stdout, model);
            std::printf("result %d\n", loaded ? 0 : 1);
        }
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedError, 2);
        close(savedError);
        std::rewind(messages);
        std::printf("-- stderr\n");
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, messages)) > 0)
            std::fwrite(buffer, 1, got, stdout);
        std::printf("\n-- end\n");
        std::fclose(messages);
    }
    closeWindow();
    return 0;
}
