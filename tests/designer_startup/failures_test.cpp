// Start-ups that cannot go on: each ends the process with one line on standard error and its
// own exit status. Each runs the whole program in a forked child; this process never starts
// SDL itself, so the child starts from nothing as the real program does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "bmpbomb.h"
#include "polyvane.h"
#include "workspace.h"

namespace {

using namespace workspace;
using ::testing::ExitedWithCode;
using ::testing::MatchesRegex;

class StartUpFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");
        ASSERT_TRUE(folder.ready());
        ASSERT_TRUE(writePictures());
        ASSERT_EQ(mkdir("textures", 0755), 0);
        writeTexture("textures/a.raw", 0);
        writeFile("Polyvane.txt", "textures/a.raw end");
    }
    Folder folder;
};

TEST_F(StartUpFailure, NoVideoDriverEndsWithStatusOne) {
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "nosuchdriver", 1);
            polyvane::PolyvaneMain();
        },
        ExitedWithCode(1), MatchesRegex("Couldn't initialize SDL: [^\n]*\n"));
    bool echoed = true;
    readFile("output.txt", &echoed);
    EXPECT_FALSE(echoed) << "nothing after the failed step ran";
}

TEST_F(StartUpFailure, UnreadablePictureEndsWithStatusThreeNamingIt) {
    struct Case {
        std::vector<std::string> removed; // pictures taken away
        std::string notAPicture;          // a picture replaced by text
        std::string named;                // the file the message names
        std::string bomb = "";            // instead of text: the big picture or a FIFO
    } cases[] = {
        // All gone: the first one loaded is named.
        {{"Polyvane", "Spectrum", "Ball3D", "BlueBall3D", "YellowBall3D", "IDBall1", "IDBall2",
          "IDBall3"},
         "",
         "Polyvane"},
        {{"Spectrum"}, "", "Spectrum"},
        // The markers come after the background and the palette, in their own order.
        {{"Ball3D", "IDBall3"}, "", "Ball3D"},
        {{"IDBall2", "IDBall3"}, "", "IDBall2"},
        {{"IDBall3"}, "", "IDBall3"},
        {{}, "BlueBall3D", "BlueBall3D"},
        {{}, "Polyvane", "Polyvane"},
        // 80 bytes declaring 30000x30000 pixels, and a FIFO: refused before SDL sees them.
        {{}, "Polyvane", "Polyvane", "larger than 4096x4096 pixels"},
        {{}, "Ball3D", "Ball3D", "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        for (const std::string& name : c.removed) unlink(("graphics/" + name + ".bmp").c_str());
        const std::string replaced = "graphics/" + c.notAPicture + ".bmp";
        if (!c.notAPicture.empty() && c.bomb.empty())
            writeFile(replaced, "BM but not really a picture\n");
        if (c.bomb == "larger than 4096x4096 pixels") {
            std::vector<uint8_t> bytes = runLengthBomb(30000);
            writeFile(replaced, std::string(bytes.begin(), bytes.end()));
        }
        if (c.bomb == "not a regular file") {
            unlink(replaced.c_str());
            ASSERT_EQ(mkfifo(replaced.c_str(), 0644), 0);
        }
        EXPECT_EXIT(
            {
                setenv("SDL_VIDEODRIVER", "dummy", 1);
                polyvane::PolyvaneMain();
            },
            ExitedWithCode(3),
            MatchesRegex("Couldn't load picture graphics/" + c.named +
                         "\\.bmp: " + (c.bomb.empty() ? "[^\n]*" : c.bomb) + "\n"));
        bool echoed = true;
        readFile("output.txt", &echoed);
        EXPECT_FALSE(echoed) << "the texture list comes after every picture";
        // Put every picture back for the next case.
        std::system("rm -rf graphics");
        ASSERT_TRUE(writePictures());
    }
}

} // namespace
