// The turning preview, the save and load buttons and what they do to "Model3D.vxm", including
// saves and loads that fail and must keep the work.
#include "designer_fixture.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>

namespace designer_test {
namespace {

using Preview = Designer;
using SaveButton = Designer;
using LoadButton = Designer;

// A missing or unreadable file gives an empty vector and no error, so a comparison with expected
// bytes fails cleanly when nothing was saved.
std::vector<uint8_t> readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the old contents. The stream closes as the function returns, so the bytes are on file
// before the designer opens it.
void writeFile(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One model file's bytes, word by word as the format lays them out.
struct FileBytes {
    // The calls append in order and nothing checks the counts against the records, which lets a
    // test build a file whose header is wrong on purpose.
    std::vector<uint8_t> bytes;
    // Callers pass 15 words, 60 bytes: point count, triangle count, six words of stages and angles
    // (AngleY is the sixth word), the three Reserved words, then CenterX and three more. Returning
    // the object lets the records be chained on.
    FileBytes& header(std::initializer_list<int32_t> words) {
        for (int32_t w : words) putWord(bytes, w);
        return *this;
    }
    // Six words, 24 bytes: the stored point, where Y has the opposite sign of the Y given to
    // addPoint, then the turned point.
    FileBytes& vertex(int32_t x, int32_t y, int32_t z, int32_t tx, int32_t ty, int32_t tz) {
        for (int32_t w : {x, y, z, tx, ty, tz}) putWord(bytes, w);
        return *this;
    }
    // 48 bytes: nine words (point, U and V for each corner in turn), the texture flag, a 16-bit
    // colour, two filler bytes that must survive a save, and the texture number.
    FileBytes& triangle(std::initializer_list<int32_t> nine, int32_t useTexture, uint16_t colour,
                        uint8_t filler0, uint8_t filler1, int32_t textureNo) {
        for (int32_t w : nine) putWord(bytes, w);
        putWord(bytes, useTexture);
        putHalf(bytes, colour);
        bytes.push_back(filler0);
        bytes.push_back(filler1);
        putWord(bytes, textureNo);
        return *this;
    }
};

// Makes the preview run `frames` frames: each frame before the last finds the queue empty, and
// the last takes a press in the box. (SDL's queue holds too few events to queue them all.)
void queuePreviewFrames(int frames) {
    // One frame needs its press in the queue before the preview starts; an action run on an empty
    // queue would come a frame too late.
    if (frames == 1) {
        pushPress(150, 150);
        return;
    }
    // An action runs when a frame finds the queue empty, so its press is taken by the frame after.
    // For 89 frames that makes 87 empty actions and one that presses, and frame 89 takes the
    // press. `frames` must be at least 1.
    for (int i = 0; i < frames - 2; i++) later([] {});
    later([] { pushPress(150, 150); });
}

// Both ends of the ranges count, so the box is 98 by 98 pixels, 9604 in all.
int countInPreviewBox(uint16_t colour) {
    int n = 0;
    for (int y = 108; y <= 205; y++)
        for (int x = 110; x <= 207; x++) n += pixel(x, y) == colour;
    return n;
}

TEST_F(Preview, SetsTheHeaderAndASaveWritesItWithTheTurnedPoints) {
    addPoint(10, 0, 0);
    addPoint(0, 0, 20);
    addPoint(0, 15, 0); // stored Y -15
    count = 1;
    index = 0;
    // The nine corner values differ, so a save that swapped a point with a texture coordinate
    // would show in the bytes. The filler bytes are set for the same reason.
    plist[0] = {0, 1, 2, 1, 3, 4, 2, 5, 6, 0, 0x1234, {0x5A, 0xA5}, 3};
    Model.Reserved[0] = 7;
    Model.Reserved[1] = 8;
    Model.Reserved[2] = 9;
    // 89 frames from angle 1 stop at 90, where cos is 0 and sin 1 exactly: a turn about Y
    // takes (X, Y, Z) to (-Z, Y, X).
    queuePreviewFrames(89);
    // HandlePress returns only when the preview has ended, so the press that ends it must be
    // arranged beforehand.
    HandlePress(270, 220);
    EXPECT_EQ(drain(), 0);
    // The 1 is the click's own release, which the save button leaves in the queue.
    EXPECT_EQ(click(230, 160), 1) << "save";

    FileBytes expected;
    // The counts come from the lists, and the preview filled in the angles 1, 90, 1 and the centre
    // 158, 156, which is 48 pixels in from the box's left and top edges at 110 and 108. The
    // Reserved words 7, 8, 9 pass through unchanged. The turned halves follow the rule above: (0,
    // 0, 20) becomes (-20, 0, 0).
    expected.header({3, 1, 0, 1, 1, 90, 0, 1, 7, 8, 9, 158, 156, 1, 0})
        .vertex(10, 0, 0, 0, 0, 10)
        .vertex(0, 0, 20, -20, 0, 0)
        .vertex(0, -15, 0, 0, -15, 0)
        .triangle({0, 1, 2, 1, 3, 4, 2, 5, 6}, 0, 0x1234, 0x5A, 0xA5, 3);
    EXPECT_EQ(readFile(ModelFile), expected.bytes);
    EXPECT_EQ(pcount, 3);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Model.AngleY, 90);
    EXPECT_FALSE(SaveFailed);
}

TEST_F(Preview, AngleWrapsToZeroAfter359) {
    // Each frame adds one degree to a start of 1, so 359 frames reach 360, which must be stored as
    // 0.
    queuePreviewFrames(359);
    HandlePress(270, 220);
    EXPECT_EQ(Model.AngleY, 0);
    EXPECT_EQ(Model.AngleX, 1);
    EXPECT_EQ(Model.AngleZ, 1);
    EXPECT_EQ(Model.RotXStage, 0);
    EXPECT_EQ(Model.RotZStage, 0);
}

TEST_F(Preview, EndsOnlyOnAPressInsideTheBox) {
    // Each frame takes one event. The first two presses miss the box by one pixel, since it spans
    // x 110 to 207 and y 108 to 205, and the fourth event hits its last pixel. Four frames from
    // angle 1 give 5, and the motion behind them stays queued.
    pushPress(109, 150);                   // left of the box
    pushPress(150, 206);                   // below it
    pushRelease(150, 150);                 // a release in it
    pushPress(207, 205, SDL_BUTTON_RIGHT); // any button in it: the fourth frame ends it
    pushMotion(1, 1);
    HandlePress(270, 220);
    EXPECT_EQ(Model.AngleY, 5);
    EXPECT_EQ(drain(), 1) << "the preview stops taking events after its last frame";
}

TEST_F(Preview, TheModelTurnsInTheBox) {
    // A flat triangle facing the viewer, 60 by 60, seen turned by 2 degrees and then edge-on.
    addPoint(-30, -30, 0);
    addPoint(30, -30, 0);
    addPoint(0, 30, 0);
    count = 1;
    plist[0] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, Red, {0, 0}, 0};
    // One frame turns the model from 1 to 2 degrees, which hardly narrows it: the cosine of 2
    // degrees is about 0.999, so the area stays near 1800 pixels.
    queuePreviewFrames(1);
    HandlePress(270, 220);
    int faceOn = countInPreviewBox(Red);
    EXPECT_GT(faceOn, 1500) << "about 60 * 60 / 2 pixels";
    EXPECT_LT(faceOn, 2000);
    // The two counts together must cover the box, so no pixel in it may have a third colour, such
    // as a remnant of an earlier frame.
    EXPECT_EQ(countInPreviewBox(0) + faceOn, 98 * 98) << "the rest of the box is cleared black";

    queuePreviewFrames(89);
    HandlePress(270, 220);
    EXPECT_LT(countInPreviewBox(Red), 100) << "edge-on at 90 degrees";
    EXPECT_EQ(Model.PolyCount, 1);
}

TEST_F(Preview, TrianglesTheArraysCannotHoldAreLeftOutOrDrawnFlat) {
    // Four triangles side by side: good, a bad texture number, a corner beyond the array, and
    // texture coordinates far outside the texture.
    for (int i = 0; i < 4; i++) {
        // The left edges are -44, -20, 4 and 28. Each triangle is 20 wide, which leaves gaps of 4,
        // and the last ends at 48, still inside the box. None can hide another, so each colour can
        // be counted alone.
        int x = -44 + 24 * i;
        addPoint(x, -20, 0);
        addPoint(x + 20, -20, 0);
        addPoint(x + 10, 20, 0);
    }
    count = 4;
    plist[0] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, Red, {0, 0}, 0};
    plist[1] = {3, 0, 0, 4, 0, 0, 5, 0, 0, 1, 0x0400, {0, 0}, 1000000};
    plist[2] = {6, 0, 0, 7, 0, 0, 100000, 0, 0, 0, 0xF81F, {0, 0}, 0};
    // The texture number 2 is valid here and only U and V are out of range. No pixel count is
    // asked of this one; the preview has to get through it.
    plist[3] = {9, 100000, -100000, 10, 0, 0, 11, 0, 0, 1, 0, {0, 0}, 2};
    Snapshot before = Snapshot::take();
    queuePreviewFrames(1);
    HandlePress(270, 220);
    EXPECT_GT(countInPreviewBox(Red), 100);
    EXPECT_GT(countInPreviewBox(0x0400), 100) << "a texture number outside 0..63 is drawn flat";
    EXPECT_EQ(countInPreviewBox(0xF81F), 0) << "a corner outside the array is not drawn";
    EXPECT_EQ(Model.PolyCount, 4) << "the header keeps the real count";
    // The whole array is compared, not just the four entries in use, so leaving a triangle out
    // must not be done by editing or moving entries in plist.
    EXPECT_TRUE(std::memcmp(plist, before.triangles.data(), MaxTriangles * sizeof plist[0]) == 0)
        << "the triangle list itself is not changed";
}

TEST_F(SaveButton, WithoutAPreviewTheHeaderHoldsOnlyTheCounts) {
    addPoint(3, 4, 5);
    addPoint(-6, -7, 8);
    count = 1;
    // These are end values: 31 is the last texel of a texture and 63 the last texture number, and
    // both must be written as they are.
    plist[0] = {1, 31, 0, 0, 0, 31, 1, 31, 31, 1, 0xBEEF, {0, 0}, 63};
    click(230, 150);
    FileBytes expected;
    // The counts are taken from pcount and count at the moment of saving. The other words stay
    // zero because the preview is what fills them, and the turned coordinates below are zero for
    // the same reason.
    expected.header({2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        .vertex(3, -4, 5, 0, 0, 0)
        .vertex(-6, 7, 8, 0, 0, 0)
        .triangle({1, 31, 0, 0, 0, 31, 1, 31, 31}, 1, 0xBEEF, 0, 0, 63);
    EXPECT_EQ(readFile(ModelFile), expected.bytes);
}

// A model of 12 points and 2 triangles, for a save that is made to fail.
void makeModelToSave() {
    // Written straight into panel, without addPoint, so pcount has to be set by hand. With 12
    // points and 2 triangles the file takes 60 + 288 + 96 = 444 bytes, more than the 200 that one
    // case below allows.
    for (int i = 0; i < 12; i++) Z3D_SetVertex(i, -i, 2 * i, panel[i]);
    pcount = 12;
    count = 2;
    index = 1;
    plist[1] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 0x0F0F, {1, 2}, 3};
    Model.PointCount = 99; // stale counts: a failed save must not even refresh them
    Model.PolyCount = 98;
    Model.CenterX = 158;
}

TEST_F(SaveButton, AFailedSaveKeepsTheModelTheOldFileAndSaysSo) {
    struct Case {
        const char* what;
        // breakIt runs just before the click and mendIt just after it, ahead of the checks, so a
        // failed check cannot leave the fault in place for the next case.
        std::function<void(const std::filesystem::path&)> breakIt, mendIt;
        // Where this is false the old file is removed before the click, and its contents are not
        // checked afterwards.
        bool oldFileKept;
        const char* reason; // the system's reason, as the message must name it
    };
    // A bare header of 60 bytes, ending in a 5 that makeModelToSave does not produce, so old and
    // new contents cannot be confused.
    const std::vector<uint8_t> oldFile =
        FileBytes().header({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}).bytes;
    const Case cases[] = {
        {"the model file's name is taken by a folder",
         [](const std::filesystem::path&) { std::filesystem::create_directory(ModelFile); },
         [](const std::filesystem::path&) {}, false, "Is a directory"},
        {"the working folder was removed",
         [](const std::filesystem::path& folder) { std::filesystem::remove_all(folder); },
         [](const std::filesystem::path& folder) { std::filesystem::create_directory(folder); },
         false, "No such file or directory"},
        {"the disk takes no more than 200 bytes a file",
         [](const std::filesystem::path&) {
             // By default this signal ends the process when a write passes the limit. Ignored, it
             // lets the write fail with an error that the save can report.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = {200, RLIM_INFINITY};
             // This fills both fields. Only the soft limit is lowered afterwards, because a
             // process without privileges could not raise a lowered hard limit again. The limit
             // holds for the whole process, including the file that gtest captures stderr in, so
             // the message has to fit into 200 bytes as well.
             getrlimit(RLIMIT_FSIZE, &small);
             small.rlim_cur = 200;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [](const std::filesystem::path&) {
             rlimit any;
             getrlimit(RLIMIT_FSIZE, &any);
             any.rlim_cur = any.rlim_max;
             setrlimit(RLIMIT_FSIZE, &any);
             std::signal(SIGXFSZ, SIG_DFL);
         },
         true, "File too large"},
        // Refused like an editor without its force flag, whoever runs the designer (root too).
        {"the model file is write-protected",
         [](const std::filesystem::path&) { chmod(ModelFile, 0444); },
         [](const std::filesystem::path&) { chmod(ModelFile, 0644); }, true, "Permission denied"},
    };
    for (const Case& c : cases) {
        resetDesigner();
        // Needed in each round: after the case that removes the working folder, the process still
        // stands in the deleted one, and the folder made anew under the same path is a different
        // folder.
        std::filesystem::current_path(folder_);
        writeFile(ModelFile, oldFile);
        if (!c.oldFileKept) std::filesystem::remove(ModelFile);
        makeModelToSave();
        // Taken after the stale counts are set, so the comparison also catches a failed save that
        // refreshed the header.
        Snapshot before = Snapshot::take();

        c.breakIt(folder_);
        testing::internal::CaptureStderr();
        EXPECT_EQ(click(230, 160), 1) << c.what;
        std::string said = testing::internal::GetCapturedStderr();
        c.mendIt(folder_);

        EXPECT_TRUE(Snapshot::take() == before) << c.what << ": the model in memory is kept";
        EXPECT_NE(said.find("Model3D.vxm"), std::string::npos) << c.what << ": " << said;
        // Exactly one line is allowed, so a failure must not be reported again by a second layer.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.what << ": " << said;
        if (c.oldFileKept) {
            EXPECT_EQ(readFile(ModelFile), oldFile) << c.what;
        }
        EXPECT_TRUE(SaveFailed) << c.what;
        frame();
        // Opposite corners of the outline: the save button's rows run from 145 to 178, between the
        // gaps at 144 and 179.
        EXPECT_EQ(pixel(218, 145), Red) << c.what << ": the save button is outlined";
        EXPECT_EQ(pixel(248, 178), Red) << c.what;

        click(230, 144); // the next press, in a gap
        frame();
        EXPECT_EQ(pixel(218, 145), BackgroundColour) << c.what << ": until the next press";
        std::error_code ignored;
        // The full path is used because the working folder may be the deleted one. remove_all also
        // clears the folder that took the file's name, and the error code keeps a failure here
        // from throwing.
        std::filesystem::remove_all(folder_ / ModelFile, ignored);
    }
}

// A model kept elsewhere under a link is saved where it lies: the link stays a link, the file it
// names gets the model and keeps its mode.
TEST_F(SaveButton, WritesThroughASymbolicLink) {
    std::filesystem::create_directory("models");
    writeFile("models/ship.vxm",
              FileBytes().header({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}).bytes);
    // A mode that a newly created file would not usually get, so a save that builds a new file has
    // to carry it over.
    chmod("models/ship.vxm", 0640);
    std::filesystem::create_symlink("models/ship.vxm", ModelFile);
    makeModelToSave();
    EXPECT_EQ(click(230, 160), 1);
    EXPECT_FALSE(SaveFailed);
    // Renaming a new file onto the link's own name would replace the link, and this check would
    // fail.
    EXPECT_TRUE(std::filesystem::is_symlink(ModelFile));
    std::vector<uint8_t> saved = readFile("models/ship.vxm");
    // The 60-byte header, 12 points of 24 bytes and 2 triangles of 48 make 444 bytes.
    EXPECT_EQ(saved.size(), 60u + 12 * 24 + 2 * 48);
    struct stat info;
    ASSERT_EQ(stat("models/ship.vxm", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("models"),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary stays beside the file";
}

TEST_F(LoadButton, ReplacesTheModelAndItsCountsButNotTheEditorState) {
    // The old model is larger than the one in the file, 5 points and 3 triangles against 2 and 1,
    // so it shows what a load does with the surplus entries.
    for (int i = 0; i < 5; i++) addPoint(100 + i, 0, 0);
    count = 3;
    for (int i = 0; i < 3; i++) plist[i].Color = uint16_t(0x100 + i);
    // index 2 and pindex 4 lie beyond the new counts of 1 and 2, and the load must still leave
    // them alone.
    index = 2;
    pindex = 4;
    snindex = 1;
    spindex = 0;
    stindex = 3;
    Edit = 3;
    Finish2 = 0;
    xzoom = 5;
    writeFile(ModelFile, FileBytes()
                             .header({2, 1, 1, 45, 2, 90, 3, 180, -1, -2, -3, 158, 156, 1, 1})
                             .vertex(1, -2, 3, 4, 5, 6)
                             .vertex(-7, 8, -9, 10, 11, 12)
                             .triangle({1, 0, 31, 0, 31, 0, 1, 31, 31}, 1, 0xCAFE, 0x11, 0x22, 17)
                             .bytes);
    EXPECT_EQ(click(230, 190), 1);

    EXPECT_FALSE(LoadFailed);
    EXPECT_EQ(pcount, 2);
    EXPECT_EQ(count, 1);
    // Comparing raw memory works because the struct holds the same fifteen words in the same order
    // as the file.
    const Model3D header = {2, 1, 1, 45, 2, 90, 3, 180, {-1, -2, -3}, 158, 156, 1, 1};
    EXPECT_EQ(std::memcmp(&Model, &header, sizeof header), 0);
    const PolyPoint3D first = {1, -2, 3, 4, 5, 6}, second = {-7, 8, -9, 10, 11, 12};
    EXPECT_EQ(std::memcmp(&panel[0], &first, sizeof first), 0);
    EXPECT_EQ(std::memcmp(&panel[1], &second, sizeof second), 0);
    EXPECT_EQ(panel[2].X, 102) << "entries beyond the new counts keep their contents";
    EXPECT_EQ(panel[4].X, 104);
    const DeltaList3D triangle = {1, 0, 31, 0, 31, 0, 1, 31, 31, 1, 0xCAFE, {0x11, 0x22}, 17};
    EXPECT_EQ(std::memcmp(&plist[0], &triangle, sizeof triangle), 0);
    EXPECT_EQ(plist[1].Color, 0x101);
    EXPECT_EQ(plist[2].Color, 0x102);
    const std::vector<int32_t> editor = {index,   pindex, snindex, spindex,
                                         stindex, Edit,   Finish2, xzoom};
    EXPECT_EQ(editor, (std::vector<int32_t>{2, 4, 1, 0, 3, 3, 0, 5}));
}

// Bytes after the last record are what another program padded the file with: the counted
// records load, and one line says that the rest was ignored.
TEST_F(LoadButton, APaddedFileLoadsItsRecordsAndSaysSo) {
    std::vector<uint8_t> bytes = FileBytes()
                                     .header({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                                     .vertex(1, 2, 3, 0, 0, 0)
                                     .bytes;
    // The file grows from 84 bytes to 87, so the counted records end 3 bytes before the end.
    bytes.resize(bytes.size() + 3, 0xEE);
    writeFile(ModelFile, bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(click(230, 190), 1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(LoadFailed);
    EXPECT_EQ(pcount, 1);
    EXPECT_EQ(panel[0].Z, 3);
    EXPECT_NE(said.find("3 bytes after its last record; they are ignored"), std::string::npos)
        << said;
}

TEST_F(LoadButton, ABadFileKeepsTheModelAndSaysSo) {
    const std::vector<uint8_t> oneVertex =
        FileBytes()
            .header({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
            .vertex(1, 2, 3, 0, 0, 0)
            .bytes;
    // The count says 2 but one record follows: 84 bytes where 108 are needed.
    std::vector<uint8_t> shortVertices = FileBytes()
                                             .header({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                                             .vertex(1, 2, 3, 0, 0, 0)
                                             .bytes;
    std::vector<uint8_t> tooMany =
        FileBytes().header({257, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).bytes;
    // The size is made to agree with the count, 60 + 24 * 257 = 6228 bytes, so only the limit of
    // 256 points can refuse this file. The triangle file below is built the same way.
    tooMany.resize(60 + 24 * 257);
    std::vector<uint8_t> tooManyTriangles =
        FileBytes().header({0, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).bytes;
    tooManyTriangles.resize(60 + 48 * 300);
    struct Case {
        const char* what;
        // Tells whether a regular file is written first. It is false for the missing file and also
        // for the FIFO, which needs the name to be free.
        bool present;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"missing", false, {}},
        {"empty", true, {}},
        {"59 bytes", true, std::vector<uint8_t>(oneVertex.begin(), oneVertex.begin() + 59)},
        {"fewer vertices than its count", true, shortVertices},
        {"257 vertices", true, tooMany},
        {"300 triangles", true, tooManyTriangles},
        {"a FIFO, refused without waiting for a writer", false, {}},
    };
    for (const Case& c : cases) {
        resetDesigner();
        std::filesystem::remove(ModelFile);
        if (c.present) writeFile(ModelFile, c.bytes);
        // The FIFO case is recognised by the word in its text, so rewording that text would turn
        // it into a second missing file. Opening a FIFO for reading normally waits for a writer,
        // and here none comes.
        if (std::string(c.what).find("FIFO") != std::string::npos) mkfifo(ModelFile, 0644);
        // A model that differs from an empty one in points, triangles and header, so a load that
        // overwrites any of them before it has accepted the file is noticed.
        for (int i = 0; i < 7; i++) addPoint(i, i, i);
        count = 3;
        plist[2].Color = 0x2222;
        Model.CenterX = 12;
        Snapshot before = Snapshot::take();

        testing::internal::CaptureStderr();
        EXPECT_EQ(click(230, 190), 1) << c.what;
        std::string said = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(Snapshot::take() == before) << c.what << ": the model in memory is kept";
        EXPECT_NE(said.find("Model3D.vxm"), std::string::npos) << c.what << ": " << said;
        EXPECT_TRUE(LoadFailed) << c.what;
        frame();
        EXPECT_EQ(pixel(218, 180), Red) << c.what << ": the load button is outlined";
        // The save button must stay plain: the two failures are marked separately.
        EXPECT_EQ(pixel(218, 145), BackgroundColour) << c.what;
    }
}

} // namespace
} // namespace designer_test
