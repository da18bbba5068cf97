// SPDX-License-Identifier: GPL-3.0-or-later
// Whole sessions driven through the application object with a fixed frame time, as the main
// loop drives it but without real waiting: the menu, a duel between two computer pilots to
// its end, the result, and back to the menu. Every file the game reads is damaged in four
// ways, one at a time; and a long session of many duels must leave nothing behind.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics (its header does not come with GCC).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "app/happlication.h"
#include "app/hdatafiles.h"
#include "app/hsettings.h"
#include "assets/htexturestore.h"
#include "platform/hkeys.h"
#include "match/gengine.h"
#include "screens/mmenu.h"
#include "screens/mvictory.h"
#include "support/filenames.h"
#include "support/glcontext.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

constexpr int FRAME_MS        = 16;
constexpr int DRAW_EVERY      = 64;     // frames; drawing all of them would make the suite slow
constexpr int MAX_DUEL_FRAMES = 75000;  // twenty minutes of play: a duel that long never ends
constexpr unsigned DUEL_SEED  = 1;      // the pilots' course draws, the same in every session

void frames(HApplication& app, int count, bool drawing)
{
    for (int i = 0; i < count; ++i) {
        app.update(FRAME_MS);
        if (drawing && (count < DRAW_EVERY || i % DRAW_EVERY == 0))
            app.draw();
    }
}

// From the menu, both ships to the computer as a player sets them (o once, p twice), a duel
// to its end, the result for more than its second, and a key back to the menu. Returns the
// result picture, or an empty name when the session went astray.
std::string playCycle(HApplication& app, bool drawing)
{
    std::srand(DUEL_SEED);
    frames(app, 10, drawing);
    leftChoice = CONTROL_WASD;
    rightChoice = CONTROL_ARROWS;
    app.keyDown(KEY_o);
    app.keyDown(KEY_p);
    app.keyDown(KEY_p);
    app.keyDown(KEY_RETURN);
    if (!dynamic_cast<GEngine*>(app.current))
        return "";
    for (int frame = 0; frame < MAX_DUEL_FRAMES && !dynamic_cast<MVictory*>(app.current); ++frame) {
        app.update(FRAME_MS);
        if (drawing && frame % DRAW_EVERY == 0)
            app.draw();
    }
    auto* victory = dynamic_cast<MVictory*>(app.current);
    if (!victory)
        return "";
    std::string picture = victoryPicture(victory->result);
    frames(app, (VICTORY_MIN_MS + FRAME_MS) / FRAME_MS + 2, drawing);
    app.keyDown(KEY_SPACE);
    frames(app, 2, drawing);
    return dynamic_cast<MMenu*>(app.current) ? picture : "";
}

// The game's start-up as far as files go: the settings, then the menu.
HApplication* startSession()
{
    readSettings();
    auto* app = new HApplication;
    app->switchToMenu();
    return app;
}

// How many times one session opens a file: the menu twice (at the start and on the way back),
// the settings, the duel's files and the ships' pictures once, and only the result picture
// that the duel's outcome asks for.
int opensPerSession(const std::string& name, const std::string& resultPicture)
{
    static const std::set<std::string> menuFiles = {MENU_BACKDROP_FILE, ARROWS_PICTURE_FILE,
                                                    WASD_PICTURE_FILE, COMPUTER_PICTURE_FILE,
                                                    LOGO_FILE};
    static const std::set<std::string> resultFiles = {LEFT_WON_FILE, RIGHT_WON_FILE, DRAW_FILE};
    if (menuFiles.count(name))
        return 2;
    if (resultFiles.count(name))
        return name == resultPicture ? 1 : 0;
    return 1;
}

// The messages the game documents for a file it cannot use, the more particular first. Each
// pattern's group is the file's name (empty for the two that name none).
const std::regex& documentedMessage()
{
    static const std::regex message(
        "Unable to open inicialization file\\. Using default valueas\\.\n()"
        "|Unable to load PRIMARY chuck from file: ([^\n]*)!\n"
        "|Unable to load ([^\n]*?): [^\n]*\n"
        "|Unable to find the file: ([^\n]*)!\n"
        "|The 3DS file ([^\n]*) is damaged: [^\n]* \\(at byte [0-9]+\\)!\n"
        "|This 3DS file is over version 3 so it may load incorrectly()");
    return message;
}

struct Message {
    std::string text;
    std::string file;  // the file it names; empty for the settings and version messages
};

// Splits what the game printed into documented messages; anything else is left in `rest`.
std::vector<Message> splitMessages(const std::string& printed, std::string& rest)
{
    std::vector<Message> messages;
    std::smatch match;
    auto from = printed.cbegin();
    while (from != printed.cend()
           && std::regex_search(from, printed.cend(), match, documentedMessage(),
                                std::regex_constants::match_continuous)) {
        Message m;
        m.text = match.str(0);
        for (size_t group = 1; group < match.size(); ++group) {
            if (match[group].matched)
                m.file = match.str(group);
        }
        messages.push_back(m);
        from = match[0].second;
    }
    rest.assign(from, printed.cend());
    return messages;
}

enum class Damage { Missing, Empty, CutInHalf, RandomBytes };

const char* damageName(Damage damage)
{
    switch (damage) {
    case Damage::Missing:     return "missing";
    case Damage::Empty:       return "empty";
    case Damage::CutInHalf:   return "cut in half";
    case Damage::RandomBytes: return "random bytes";
    }
    return "?";
}

void damageFile(const std::string& path, Damage damage, unsigned seed)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    switch (damage) {
    case Damage::Missing:
        fs::remove(path);
        return;
    case Damage::Empty:
        bytes.clear();
        break;
    case Damage::CutInHalf:
        bytes.resize(bytes.size() / 2);
        break;
    case Damage::RandomBytes: {
        std::mt19937 random(seed);
        for (char& byte : bytes)
            byte = static_cast<char>(random() & 0xFF);
        break;
    }
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The store's filter settings, which a damaged settings file may change for the rest of the
// process.
struct FilterSettings {
    FilterSettings() : mipmaps(textureStore.mipmaps), minFilter(textureStore.minFilter),
                       magFilter(textureStore.magFilter) {}
    ~FilterSettings()
    {
        textureStore.mipmaps = mipmaps;
        textureStore.minFilter = minFilter;
        textureStore.magFilter = magFilter;
        settings = HSettings();
    }
    bool mipmaps;
    int  minFilter;
    int  magFilter;
};

class DamagedFile : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ensureGlContext(); }
};

TEST_P(DamagedFile, EverySessionEndsBackInTheMenuWithOnlyTheDocumentedMessages)
{
    const std::string name = GetParam();
    const bool isPicture = endsWith(name, ".jpg") || endsWith(name, ".bmp");
    const bool is3ds = endsWith(name, ".3ds");
    const bool isSettings = name == SETTINGS_FILE;
    const Damage damages[] = {Damage::Missing, Damage::Empty, Damage::CutInHalf,
                              Damage::RandomBytes};
    for (Damage damage : damages) {
        SCOPED_TRACE(name + " " + damageName(damage));
        TempDir folder;
        for (const auto& entry : fs::directory_iterator(VALDRUN_DATA_DIR))
            fs::copy(entry.path(), folder.path(entry.path().filename().string()));
        damageFile(folder.path(name), damage, static_cast<unsigned>(std::hash<std::string>()(name)));
        ScopedChdir into(folder.dir);
        FilterSettings keep;
        const int texturesBefore = textureStore.textureCount();

        testing::internal::CaptureStderr();
        HApplication* app = startSession();
        std::string picture = playCycle(*app, true);
        delete app;
        std::string printed = testing::internal::GetCapturedStderr();

        EXPECT_NE(picture, "") << "the session did not come back to the menu";
        EXPECT_EQ(textureStore.textureCount(), texturesBefore) << "textures left behind";

        std::string rest;
        std::vector<Message> messages = splitMessages(printed, rest);
        EXPECT_EQ(rest, "") << "printed something the game does not document";
        std::map<std::string, int> counts;
        for (const Message& m : messages) {
            ++counts[m.text];
            if (m.file.empty()) {
                bool settingsMessage = m.text.rfind("Unable to open inicialization", 0) == 0;
                EXPECT_TRUE(settingsMessage ? isSettings : is3ds) << m.text;
            } else {
                EXPECT_EQ(m.file, name) << m.text;
            }
        }
        const int opens = opensPerSession(name, picture);
        for (const auto& [text, count] : counts)
            EXPECT_EQ(count, opens) << "not once per load: " << text;
        // A missing picture, model or settings file always says so; the one-triangle
        // models are silent by design.
        if (damage == Damage::Missing && (isPicture || is3ds || isSettings) && opens > 0) {
            EXPECT_FALSE(messages.empty()) << "a missing file went unmentioned";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDataFile, DamagedFile, testing::ValuesIn(fileNames(VALDRUN_DATA_DIR)),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string label = info.param;
                             for (char& c : label) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return label;
                         });

// Bytes the allocator holds for the process. Freed blocks kept in glibc's per-thread cache
// count as in use, so the test runs with that cache switched off (see CMakeLists.txt).
size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Twenty duels in one run, as a long evening of play, leave the texture store and the heap
// exactly as the first one left them. The cycles are not drawn: the GL driver grows its own
// caches on its own schedule while it draws, and the game's drawing allocates nothing.
TEST(LongSession, TwentyDuelsLeaveTheTexturesAndTheHeapAsTheFirstLeftThem)
{
#if !defined(__SANITIZE_ADDRESS__)
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    ASSERT_TRUE(tunables && std::string(tunables).find("glibc.malloc.tcache_count=0") != std::string::npos)
        << "run with GLIBC_TUNABLES=glibc.malloc.tcache_count=0, or freed blocks count as in use";
#endif
    ensureGlContext();
    ScopedChdir into(VALDRUN_DATA_DIR);
    FilterSettings keep;
    testing::internal::CaptureStderr();
    HApplication* app = startSession();
    // A first duel lets the driver set up what it keeps for the rest of the process.
    ASSERT_NE(playCycle(*app, false), "");

    ASSERT_NE(playCycle(*app, false), "");
    const int texturesAfterFirst = textureStore.textureCount();
    const size_t heapAfterFirst = heapInUse();
    for (int cycle = 2; cycle <= 20; ++cycle)
        ASSERT_NE(playCycle(*app, false), "") << "cycle " << cycle;
    EXPECT_EQ(textureStore.textureCount(), texturesAfterFirst);
    EXPECT_EQ(heapInUse(), heapAfterFirst);
    delete app;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
