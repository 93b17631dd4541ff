// The workspace: the texture list and its textures, make-workspace copying the template
// without ever overwriting a user's model or list, and the generator making the same template
// on every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "assets_support.h"

namespace fs = std::filesystem;

namespace {

// Every file under dir by its relative path, with its bytes.
std::map<std::string, std::vector<uint8_t>> tree(const std::string& dir) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) {
            std::vector<uint8_t> bytes;
            readBytes(e.path().string(), bytes);
            files[fs::relative(e.path(), dir).string()] = bytes;
        }
    return files;
}

// The designer's reading of a list word: it ends the list when it and "end" agree in their
// first min(length, 3) characters.
bool endsList(const std::string& word) {
    const size_t n = std::min<size_t>(word.size(), 3);
    return word.compare(0, n, std::string("end"), 0, n) == 0;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string contents(const std::string& path) {
    std::vector<uint8_t> bytes;
    readBytes(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(TextureList, NamesOnlyExistingTexturesAndEndsWithTheMarker) {
    const std::vector<std::string> list = listWords(Template + "/Polyvane.txt");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back(), "end");
    std::set<std::string> seen;
    for (size_t i = 0; i + 1 < list.size(); i++) {
        const std::string& name = list[i];
        SCOPED_TRACE(name);
        EXPECT_FALSE(endsList(name)) << "would end the list early";
        EXPECT_LT(name.size(), 40u) << "longer than the designer's name buffer";
        EXPECT_TRUE(seen.insert(name).second) << "named twice";
        EXPECT_TRUE(fs::is_regular_file(Template + "/" + name));
    }
    EXPECT_GE(seen.size(), 16u);
    EXPECT_LE(seen.size(), 64u) << "the store has 64 slots";
}

TEST(Textures, AreRawSolidAndEachOfItsOwn) {
    const std::vector<std::string> list = listWords(Template + "/Polyvane.txt");
    std::set<std::vector<uint8_t>> distinct;
    for (size_t i = 0; i + 1 < list.size(); i++) {
        SCOPED_TRACE(list[i]);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(readBytes(Template + "/" + list[i], bytes));
        ASSERT_EQ(bytes.size(), 2048u);
        std::set<uint16_t> values;
        for (size_t t = 0; t < 1024; t++) {
            const uint16_t v = le16(bytes, 2 * t);
            // The handheld draws texel 0 as a hole; none of these textures has holes.
            EXPECT_NE(v, 0) << "texel " << t % 32 << ", " << t / 32;
            values.insert(v);
        }
        EXPECT_GE(values.size(), 4u) << "a flat fill, not a texture";
        distinct.insert(bytes);
    }
    EXPECT_EQ(distinct.size(), list.size() - 1) << "two textures are the same";
}

TEST(MakeWorkspace, FillsAFreshDirectoryWithTheTemplate) {
    TempDir tmp;
    const std::string dir = tmp.path() + "/work space"; // not there yet, and with a space
    ASSERT_EQ(run(quoted(MakeWorkspace) + " " + quoted(dir)), 0);
    EXPECT_EQ(tree(dir), tree(Template));
    // A second run into the same directory changes nothing.
    ASSERT_EQ(run(quoted(MakeWorkspace) + " " + quoted(dir)), 0);
    EXPECT_EQ(tree(dir), tree(Template));
}

TEST(MakeWorkspace, NeverOverwritesAModelOrTextureList) {
    TempDir tmp;
    const std::string dir = tmp.path();
    writeFile(dir + "/Model3D.vxm", "the user's own model");
    writeFile(dir + "/Polyvane.txt", "mine.raw end");
    ASSERT_EQ(run(quoted(MakeWorkspace) + " " + quoted(dir)), 0);
    EXPECT_EQ(contents(dir + "/Model3D.vxm"), "the user's own model");
    EXPECT_EQ(contents(dir + "/Polyvane.txt"), "mine.raw end");
    // The pictures and textures are there all the same.
    EXPECT_TRUE(fs::is_regular_file(dir + "/graphics/Polyvane.bmp"));
    EXPECT_TRUE(fs::is_regular_file(dir + "/textures/brick.raw"));

    // A link to a model that does not exist (yet) is left alone too, and nothing is written
    // where it points.
    TempDir other;
    fs::create_symlink(other.path() + "/elsewhere.vxm", other.path() + "/Model3D.vxm");
    ASSERT_EQ(run(quoted(MakeWorkspace) + " " + quoted(other.path())), 0);
    EXPECT_TRUE(fs::is_symlink(other.path() + "/Model3D.vxm"));
    EXPECT_FALSE(fs::exists(other.path() + "/elsewhere.vxm"));
}

TEST(MakeWorkspace, WithoutADirectoryShowsItsUsage) {
    EXPECT_EQ(run(quoted(MakeWorkspace) + " 2>/dev/null"), 2);
    EXPECT_EQ(run(quoted(MakeWorkspace) + " '' 2>/dev/null"), 2);
}

TEST(Artwork, PaintsTheSameTemplateOnEveryRun) {
    TempDir tmp;
    ASSERT_EQ(run(quoted(Artwork) + " " + quoted(ArtworkFont) + " " + quoted(tmp.path())), 0);
    EXPECT_EQ(tree(tmp.path()), tree(Template));
}

TEST(Artwork, AMissingFontFailsAndWritesNothing) {
    TempDir tmp;
    const std::string dir = tmp.path() + "/out";
    EXPECT_EQ(run(quoted(Artwork) + " " + quoted(tmp.path() + "/no-such-font.psf.gz") + " " +
                  quoted(dir) + " 2>/dev/null"),
              1);
    EXPECT_FALSE(fs::exists(dir));
}
