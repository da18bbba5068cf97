// SPDX-License-Identifier: GPL-3.0-or-later
// The texture store: pictures reach OpenGL upright and in their true colours, ids come and go
// with their owners, the limit and the filter settings hold.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "assets/hpicturerows.h"
#include "assets/htexturestore.h"
#include "support/glcontext.h"
#include "support/picturefiles.h"
#include "support/tempdir.h"

namespace {

// The texture's level 0 as the store uploaded it: row 0 is the bottom of the picture.
Picture readTexture(int id)
{
    Picture texture;
    glBindTexture(GL_TEXTURE_2D, textureStore.entry(id)->glName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texture.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texture.height);
    texture.pixels.resize(static_cast<std::size_t>(texture.width) * texture.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texture.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return texture;
}

// The texture shows the picture upside down in memory, channel for channel, within tolerance
// (lossy formats).
void expectUploaded(int id, const Picture& picture, int tolerance, const std::string& what)
{
    ASSERT_GE(id, 0) << what;
    Picture texture = readTexture(id);
    ASSERT_EQ(texture.width, picture.width) << what;
    ASSERT_EQ(texture.height, picture.height) << what;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            Rgb want = picture.at(x, picture.height - 1 - y);
            Rgb got = texture.at(x, y);
            EXPECT_NEAR(got.r, want.r, tolerance) << what << " texture row " << y << " column " << x;
            EXPECT_NEAR(got.g, want.g, tolerance) << what << " texture row " << y << " column " << x;
            EXPECT_NEAR(got.b, want.b, tolerance) << what << " texture row " << y << " column " << x;
        }
}

class TextureStore : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        textureStore.setFilterMode(1);
        heldBefore = textureStore.textureCount();
    }
    void TearDown() override
    {
        for (int id : loaded)
            textureStore.release(id);
        EXPECT_EQ(textureStore.textureCount(), heldBefore);
    }
    int load(const std::string& path)
    {
        int id = textureStore.load(path.c_str());
        if (id >= 0)
            loaded.push_back(id);
        return id;
    }

    TempDir          dir;
    std::vector<int> loaded;  // released when the test ends
    int              heldBefore = 0;
};

TEST_F(TextureStore, BmpAndJpegArriveUprightInTrueColoursAtEveryHeight)
{
    // Width 3 pads each BMP row to 12 bytes: the upload must follow the pitch.
    for (int height : {1, 2, 3, 4}) {
        for (int width : {1, 3, 4}) {
            Picture picture = stripedPicture(width, height);
            std::string size = std::to_string(width) + "x" + std::to_string(height);
            std::string bmp = dir.path(size + ".bmp");
            ASSERT_TRUE(writeBmp24(bmp, picture));
            expectUploaded(load(bmp), picture, 0, "BMP " + size);
            std::string jpeg = dir.path(size + ".jpg");
            ASSERT_TRUE(writeWithPil(jpeg, picture, "RGB"));
            expectUploaded(load(jpeg), picture, 8, "JPEG " + size);
        }
    }
}

TEST_F(TextureStore, PaletteGreyAndAlphaPicturesAreConvertedToTrueColours)
{
    Picture colours = stripedPicture(3, 3);
    Picture greys = greyPicture(3, 3);
    struct Case { const char* name; const Picture* picture; const char* mode; int tolerance; };
    const Case cases[] = {
        {"palette.png", &colours, "P", 0},
        {"alpha.png", &colours, "RGBA", 0},
        {"grey.png", &greys, "L", 0},
        {"grey.jpg", &greys, "L", 8},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeWithPil(dir.path(c.name), *c.picture, c.mode));
        expectUploaded(load(dir.path(c.name)), *c.picture, c.tolerance, c.name);
    }
    ASSERT_TRUE(writeBmpPalette(dir.path("palette.bmp"), colours));
    expectUploaded(load(dir.path("palette.bmp")), colours, 0, "palette.bmp");
}

TEST_F(TextureStore, MissingFileIsReportedAndChangesNothing)
{
    std::string path = dir.path("absent.jpg");
    int held = textureStore.textureCount();
    testing::internal::CaptureStderr();
    EXPECT_EQ(textureStore.load(path.c_str()), -1);
    std::string message = testing::internal::GetCapturedStderr();
    std::string prefix = "Unable to load " + path + ": ";
    EXPECT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
    EXPECT_GT(message.size(), prefix.size() + 1) << "SDL's reason is missing: " << message;
    EXPECT_EQ(message.back(), '\n');
    EXPECT_EQ(textureStore.textureCount(), held);
}

TEST_F(TextureStore, TheSameFileTwiceGivesTwoTextures)
{
    std::string bmp = dir.path("twice.bmp");
    ASSERT_TRUE(writeBmp24(bmp, stripedPicture(2, 2)));
    int first = load(bmp);
    int second = load(bmp);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_NE(textureStore.entry(first)->glName, textureStore.entry(second)->glName);
    EXPECT_STREQ(textureStore.entry(first)->fileName, bmp.c_str());
    EXPECT_EQ(textureStore.entry(first)->refCount, 1);
}

TEST_F(TextureStore, AFullStoreRefusesWithItsMessageWithoutReadingAndKeepsEveryTexture)
{
    std::string bmp = dir.path("one.bmp");
    ASSERT_TRUE(writeBmp24(bmp, stripedPicture(1, 1)));
    while (textureStore.textureCount() < MAX_TEXTURES)
        ASSERT_GE(load(bmp), 0);
    testing::internal::CaptureStderr();
    // A file that does not exist: the store must not even try to read it.
    EXPECT_EQ(textureStore.load(dir.path("absent.bmp").c_str()), -1);
    EXPECT_EQ(textureStore.load(bmp.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "file: HTextureStore, line: 49 MAX_TEXTURES too small - please use larger number.\n"
              "file: HTextureStore, line: 49 MAX_TEXTURES too small - please use larger number.\n");
    EXPECT_EQ(textureStore.textureCount(), MAX_TEXTURES);
    for (int id = 0; id < MAX_TEXTURES; ++id) {
        textureStore.bind(id);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), textureStore.entry(id)->glName) << id;
    }
    // One texture given back makes room for one more, in the slot just emptied.
    textureStore.release(37);
    loaded.erase(std::find(loaded.begin(), loaded.end(), 37));
    EXPECT_EQ(load(bmp), 37);
}

// A player may play for hours: screens and models come and go, and their textures with them.
TEST_F(TextureStore, TexturesAreFreedWithTheirOwnersForAnyNumberOfCycles)
{
    std::string bmp = dir.path("cycle.bmp");
    ASSERT_TRUE(writeBmp24(bmp, stripedPicture(2, 2)));
    int kept = load(bmp);  // one texture that lives through all the cycles
    for (int cycle = 0; cycle < 400; ++cycle) {
        int a = textureStore.load(bmp.c_str());
        int b = textureStore.load(bmp.c_str());
        ASSERT_GE(a, 0) << "cycle " << cycle;
        ASSERT_GE(b, 0) << "cycle " << cycle;
        EXPECT_EQ(textureStore.textureCount(), heldBefore + 3);
        GLuint nameA = textureStore.entry(a)->glName;
        textureStore.release(a);
        EXPECT_EQ(textureStore.entry(a), nullptr);
        EXPECT_FALSE(glIsTexture(nameA)) << "cycle " << cycle;
        // Released once more by a careless owner: nothing happens to the others.
        textureStore.release(a);
        textureStore.release(b);
        EXPECT_EQ(textureStore.textureCount(), heldBefore + 1);
    }
    ASSERT_NE(textureStore.entry(kept), nullptr);
    expectUploaded(kept, stripedPicture(2, 2), 0, "the texture kept through the cycles");
}

TEST_F(TextureStore, LoadTakesTheLowestEmptySlot)
{
    std::string bmp = dir.path("slot.bmp");
    ASSERT_TRUE(writeBmp24(bmp, stripedPicture(1, 1)));
    int a = load(bmp);
    int b = load(bmp);
    int c = load(bmp);
    ASSERT_TRUE(a >= 0 && b > a && c > b);
    textureStore.release(b);
    textureStore.release(a);
    loaded = {c};
    EXPECT_EQ(load(bmp), a);
    EXPECT_EQ(load(bmp), b);
}

TEST_F(TextureStore, FilterModesApplyToTexturesLoadedAfterwards)
{
    struct Case { int mode; bool mipmaps; GLenum min; GLenum mag; };
    const Case cases[] = {
        {0, false, GL_NEAREST, GL_NEAREST},
        {1, false, GL_LINEAR, GL_LINEAR},
        {2, true, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
    };
    std::string bmp = dir.path("filter.bmp");
    ASSERT_TRUE(writeBmp24(bmp, stripedPicture(4, 4)));
    for (const Case& c : cases) {
        textureStore.setFilterMode(c.mode);
        // An unknown mode afterwards keeps what is in force.
        textureStore.setFilterMode(7);
        EXPECT_EQ(textureStore.mipmaps, c.mipmaps) << c.mode;
        EXPECT_EQ(textureStore.minFilter, c.min) << c.mode;
        EXPECT_EQ(textureStore.magFilter, c.mag) << c.mode;
        int id = load(bmp);
        ASSERT_GE(id, 0);
        glBindTexture(GL_TEXTURE_2D, textureStore.entry(id)->glName);
        GLint min = 0, mag = 0, level1 = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
        EXPECT_EQ(GLenum(min), c.min) << c.mode;
        EXPECT_EQ(GLenum(mag), c.mag) << c.mode;
        EXPECT_EQ(level1 > 0, c.mipmaps) << c.mode;
        expectUploaded(id, stripedPicture(4, 4), 0, "mode " + std::to_string(c.mode));
    }
}

GLint boundTexture()
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    return bound;
}

void expectWhite(const char* what)
{
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f) << what;
    EXPECT_EQ(colour[1], 1.0f) << what;
    EXPECT_EQ(colour[2], 1.0f) << what;
}

TEST_F(TextureStore, BindAndUnbindSetTexturingAndColour)
{
    std::string bmp = dir.path("bind.bmp");
    ASSERT_TRUE(writeBmp24(bmp, stripedPicture(1, 1)));
    int id = load(bmp);
    ASSERT_GE(id, 0);
    GLuint name = textureStore.entry(id)->glName;

    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 0, 0);
    textureStore.bind(id);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(GLuint(boundTexture()), name);
    expectWhite("bind");

    // No texture, or an empty slot: only the colour changes.
    for (int none : {-1, MAX_TEXTURES - 1}) {
        ASSERT_EQ(textureStore.entry(MAX_TEXTURES - 1), nullptr);
        glColor3f(0, 1, 0);
        textureStore.bind(none);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << none;
        EXPECT_EQ(GLuint(boundTexture()), name) << none;
        expectWhite("bind with no texture");
    }

    glColor3f(0, 0, 1);
    textureStore.unbind();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(boundTexture(), 0);
    expectWhite("unbind");
    textureStore.bind(-1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glEnable(GL_TEXTURE_2D);
}

TEST_F(TextureStore, LongFileNamesLoadAndAreCutInTheRecord)
{
    std::string name = std::string(120, 'p') + ".bmp";
    ASSERT_TRUE(writeBmp24(dir.path(name), stripedPicture(1, 1)));
    ScopedChdir inDir(dir.dir);
    int id = load(name);
    ASSERT_GE(id, 0);
    EXPECT_EQ(std::string(textureStore.entry(id)->fileName), name.substr(0, TEXTURE_FILE_NAME_SIZE - 1));
}

// The rows as OpenGL takes them, byte for byte, against the plainest statement of the rule: row
// r of the result is row height-1-r of the picture; with blueFirst each pixel's first and third
// bytes trade places; the padding past the pixels moves with its row untouched. The widths put
// pixels before, across and after the 16-pixel blocks that may be done at once, and the
// paddings are what SDL gives (to 4 bytes) and more.
TEST(RowsForUpload, FlipRowsAndExchangeRedAndBlueByteForByte)
{
    for (bool blueFirst : {true, false})
        for (int width : {1, 2, 5, 15, 16, 17, 21, 32, 33, 47, 48, 50})
            for (int height : {1, 2, 3, 4, 7})
                for (int padding : {0, 4, 9}) {
                    const int pitch = (width * 3 + 3) / 4 * 4 + padding;
                    std::vector<unsigned char> picture(static_cast<std::size_t>(pitch) * height);
                    for (std::size_t i = 0; i < picture.size(); ++i)
                        picture[i] = static_cast<unsigned char>(i * 7 + i / 256 + 1);
                    std::vector<unsigned char> want(picture.size());
                    for (int r = 0; r < height; ++r)
                        for (int i = 0; i < pitch; ++i) {
                            int from = i;
                            if (blueFirst && i < width * 3 && i % 3 != 1)
                                from = i % 3 == 0 ? i + 2 : i - 2;
                            want[r * pitch + i] = picture[(height - 1 - r) * pitch + from];
                        }
                    rowsForUpload(picture.data(), width, height, pitch, blueFirst);
                    ASSERT_EQ(picture, want) << "blue first " << blueFirst << ", " << width << "x" << height
                                             << ", pitch " << pitch;
                }
}

}  // namespace
