// Model files: the byte layout, byte-exact round trips, bad files that change nothing and saves
// that lose nothing when they fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>

#include "ostra3d.h"
#include "scratch_folder.h"

namespace {

// The model of the 180-byte file: every field its own value, the filler bytes nonzero.
struct SmallModel {
    Model3D header;
    PolyPoint3D points[3];
    DeltaList3D tris[1];
};

SmallModel makeSmallModel() {
    SmallModel m;
    memset(&m, 0, sizeof m);
    Model3D& h = m.header;
    h.PointCount = 3;
    h.PolyCount = 1;
    h.RotXStage = 1;
    h.AngleX = 45;
    h.RotYStage = 2;
    h.AngleY = 359;
    h.RotZStage = 3;
    h.AngleZ = 7;
    h.Reserved[0] = 0x11223344;
    h.Reserved[1] = -2;
    h.Reserved[2] = INT32_MAX;
    h.CenterX = 160;
    h.CenterY = 120;
    h.DepthSort = 1;
    h.BackCull = -1;
    m.points[0] = {10, -20, 30, 11, -21, 31};
    m.points[1] = {-5, 6, -7, 8, -9, 10};
    m.points[2] = {32767, -32767, 0, 1000, -1000, 500};
    DeltaList3D& t = m.tris[0];
    t.P1 = 0, t.U1 = 1, t.V1 = 2;
    t.P2 = 1, t.U2 = 31, t.V2 = 30;
    t.P3 = 2, t.U3 = 0, t.V3 = 31;
    t.UseTexture = 1;
    t.Color = 0xF81F;
    t.Filler[0] = 0xAB;
    t.Filler[1] = 0xCD;
    t.TextureNo = 63;
    return m;
}

// The same model written out field by field in the file's order, independently of the records.
Bytes smallModelFile() {
    ByteWriter w;
    w.i32(3).i32(1);                                     // PointCount, PolyCount
    w.i32(1).i32(45).i32(2).i32(359).i32(3).i32(7);      // stages and angles
    w.i32(0x11223344).i32(-2).i32(INT32_MAX);            // Reserved
    w.i32(160).i32(120).i32(1).i32(-1);                  // CenterX, CenterY, DepthSort, BackCull
    w.i32(10).i32(-20).i32(30).i32(11).i32(-21).i32(31); // vertex 0: X Y Z TX TY TZ
    w.i32(-5).i32(6).i32(-7).i32(8).i32(-9).i32(10);
    w.i32(32767).i32(-32767).i32(0).i32(1000).i32(-1000).i32(500);
    w.i32(0).i32(1).i32(2).i32(1).i32(31).i32(30).i32(2).i32(0).i32(31); // P U V x 3
    w.i32(1).u16(0xF81F).u8(0xAB).u8(0xCD).i32(63); // UseTexture, Color, filler, TextureNo
    return w.bytes;
}

ByteWriter modelHeader(int32_t pointCount, int32_t polyCount) {
    ByteWriter w;
    w.i32(pointCount).i32(polyCount);
    for (int i = 2; i < 15; i++) w.i32(100 + i);
    return w;
}

// Appends n bytes of a running pattern, standing in for records.
Bytes& pad(Bytes& b, size_t n) {
    for (size_t i = 0; i < n; i++) b.push_back(uint8_t(i * 37 + 1));
    return b;
}

// A header and arrays of a given capacity filled with a marker, kept with a copy to compare.
struct KnownModel {
    explicit KnownModel(int capacity) : points(capacity), tris(capacity) {
        memset(&header, 0x6B, sizeof header);
        memset(points.data(), 0x5C, points.size() * sizeof(PolyPoint3D));
        memset(tris.data(), 0x4D, tris.size() * sizeof(DeltaList3D));
        oldHeader = header;
        oldPoints = points;
        oldTris = tris;
    }
    bool unchanged() const {
        return memcmp(&header, &oldHeader, sizeof header) == 0 &&
               memcmp(points.data(), oldPoints.data(), points.size() * sizeof(PolyPoint3D)) == 0 &&
               memcmp(tris.data(), oldTris.data(), tris.size() * sizeof(DeltaList3D)) == 0;
    }
    Model3D header, oldHeader;
    std::vector<PolyPoint3D> points, oldPoints;
    std::vector<DeltaList3D> tris, oldTris;
};

class ModelFiles : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder.ok()); }
    ScratchFolder folder;
};

TEST_F(ModelFiles, SaveWritesEveryFieldWhereItBelongs) {
    SmallModel m = makeSmallModel();
    std::string path = folder.path("small.vxm");
    ASSERT_EQ(Z3D_SaveModelChecked(path.c_str(), m.header, m.points, m.tris), Z3D_FileOK);
    Bytes saved = readFile(path);
    EXPECT_EQ(saved.size(), 180u);
    EXPECT_EQ(saved, smallModelFile());
    // Only the model file is left in the folder: the temporary file was renamed.
    EXPECT_EQ(folderEntries(folder.root()), std::set<std::string>{"small.vxm"});
}

TEST_F(ModelFiles, LoadRestoresEveryByteAndReplacesTheWholeHeader) {
    std::string path = folder.path("small.vxm");
    ASSERT_TRUE(writeFile(path, smallModelFile()));

    KnownModel known(256);
    known.header.CenterX = 7;
    known.header.CenterY = 8;
    known.header.DepthSort = 0;
    known.header.BackCull = 0;
    ASSERT_EQ(Z3D_LoadModelChecked(path.c_str(), known.header, known.points.data(),
                                   known.tris.data(), 256),
              Z3D_FileOK);

    EXPECT_EQ(known.header.CenterX, 160);
    EXPECT_EQ(known.header.CenterY, 120);
    EXPECT_EQ(known.header.DepthSort, 1);
    EXPECT_EQ(known.header.BackCull, -1);
    SmallModel want = makeSmallModel();
    EXPECT_EQ(memcmp(&known.header, &want.header, sizeof want.header), 0);
    EXPECT_EQ(memcmp(known.points.data(), want.points, sizeof want.points), 0);
    EXPECT_EQ(memcmp(known.tris.data(), want.tris, sizeof want.tris), 0);
    EXPECT_EQ(known.tris[0].Filler[0], 0xAB);
    EXPECT_EQ(known.tris[0].Filler[1], 0xCD);
    // Entries past the counts are not written.
    EXPECT_EQ(memcmp(&known.points[3], &known.oldPoints[3], sizeof(PolyPoint3D)), 0);
    EXPECT_EQ(memcmp(&known.tris[1], &known.oldTris[1], sizeof(DeltaList3D)), 0);
}

TEST_F(ModelFiles, EmptyModelIsItsHeaderAlone) {
    SmallModel m = makeSmallModel();
    m.header.PointCount = 0;
    m.header.PolyCount = 0;
    std::string path = folder.path("empty.vxm");
    ASSERT_EQ(Z3D_SaveModelChecked(path.c_str(), m.header, nullptr, nullptr), Z3D_FileOK);
    Bytes want = smallModelFile();
    want.resize(60);
    std::fill(want.begin(), want.begin() + 8, 0); // both counts 0
    EXPECT_EQ(readFile(path), want);

    KnownModel known(4);
    ASSERT_EQ(
        Z3D_LoadModelChecked(path.c_str(), known.header, known.points.data(), known.tris.data(), 4),
        Z3D_FileOK);
    EXPECT_EQ(memcmp(&known.header, &m.header, sizeof m.header), 0);
    known.oldHeader = known.header;
    EXPECT_TRUE(known.unchanged()) << "an empty model writes no vertex or triangle";
}

TEST_F(ModelFiles, FullModelRoundTripsByteForByte) {
    // 256 of each with every byte different from its neighbours, filler bytes included.
    std::vector<PolyPoint3D> points(256);
    std::vector<DeltaList3D> tris(256);
    uint32_t seed = 12345;
    auto scramble = [&](void* p, size_t n) {
        uint8_t* b = static_cast<uint8_t*>(p);
        for (size_t i = 0; i < n; i++) {
            seed = seed * 1103515245u + 12345u;
            b[i] = uint8_t(seed >> 16);
        }
    };
    Model3D header;
    scramble(&header, sizeof header);
    header.PointCount = 256;
    header.PolyCount = 256;
    scramble(points.data(), points.size() * sizeof(PolyPoint3D));
    scramble(tris.data(), tris.size() * sizeof(DeltaList3D));

    std::string path = folder.path("full.vxm");
    // Saved over a longer file, which must be replaced, not overwritten in place.
    ASSERT_TRUE(writeFile(path, Bytes(30000, 0x77)));
    ASSERT_EQ(Z3D_SaveModelChecked(path.c_str(), header, points.data(), tris.data()), Z3D_FileOK);
    EXPECT_EQ(readFile(path).size(), 60u + 24u * 256 + 48u * 256);

    KnownModel back(256);
    Z3D_LoadModel(path.c_str(), back.header, back.points.data(), back.tris.data());
    EXPECT_EQ(memcmp(&back.header, &header, sizeof header), 0);
    EXPECT_EQ(memcmp(back.points.data(), points.data(), 256 * sizeof(PolyPoint3D)), 0);
    EXPECT_EQ(memcmp(back.tris.data(), tris.data(), 256 * sizeof(DeltaList3D)), 0);
}

TEST_F(ModelFiles, BadFilesChangeNothingAndSayWhy) {
    struct Case {
        const char* name;
        bool create;
        Bytes bytes;
        int capacity;
        Z3D_FileResult want;
    };
    Bytes full = modelHeader(3, 1).bytes;
    pad(full, 72 + 48);
    auto cut = [](Bytes b, size_t n) { return Bytes(b.begin(), b.begin() + n); };
    Bytes v257 = modelHeader(257, 0).bytes;
    pad(v257, 257 * 24);
    Bytes t257 = modelHeader(1, 257).bytes;
    pad(t257, 24 + 257 * 48);

    const Case cases[] = {
        {"missing", false, {}, 256, Z3D_FileCannotOpen},
        {"empty", true, {}, 256, Z3D_FileTooShort},
        {"59 bytes", true, cut(full, 59), 256, Z3D_FileTooShort},
        {"short vertices", true, cut(full, 60 + 2 * 24 + 10), 256, Z3D_FileTooShort},
        {"short triangles", true, cut(full, 60 + 72 + 47), 256, Z3D_FileTooShort},
        {"negative vertex count", true, modelHeader(-1, 0).bytes, 256, Z3D_FileBadCounts},
        {"negative triangle count", true, modelHeader(0, INT32_MIN).bytes, 256, Z3D_FileBadCounts},
        {"257 vertices", true, v257, 256, Z3D_FileOverCapacity},
        {"257 triangles", true, t257, 256, Z3D_FileOverCapacity},
        {"3 vertices, room for 2", true, full, 2, Z3D_FileOverCapacity},
        // Counts this large must be refused from the file's size, before any allocation.
        {"huge counts, huge capacity", true, modelHeader(INT32_MAX, INT32_MAX).bytes, INT_MAX,
         Z3D_FileTooShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.path("bad.vxm");
        remove(path.c_str());
        if (c.create) {
            ASSERT_TRUE(writeFile(path, c.bytes));
        }

        KnownModel known(256);
        EXPECT_EQ(Z3D_LoadModelChecked(path.c_str(), known.header, known.points.data(),
                                       known.tris.data(), c.capacity),
                  c.want);
        EXPECT_TRUE(known.unchanged());
        if (c.capacity == 256) {
            Z3D_LoadModel(path.c_str(), known.header, known.points.data(), known.tris.data());
            EXPECT_TRUE(known.unchanged()) << "the plain load";
        }
    }

    KnownModel known(256);
    EXPECT_EQ(Z3D_LoadModelChecked(folder.root().c_str(), known.header, known.points.data(),
                                   known.tris.data(), 256),
              Z3D_FileReadFailed)
        << "a folder";
    EXPECT_TRUE(known.unchanged());
}

TEST_F(ModelFiles, LargerCapacityTakesLargerModels) {
    Bytes bytes = modelHeader(257, 300).bytes;
    pad(bytes, 257 * 24 + 300 * 48);
    std::string path = folder.path("big.vxm");
    ASSERT_TRUE(writeFile(path, bytes));

    KnownModel known(301);
    ASSERT_EQ(Z3D_LoadModelChecked(path.c_str(), known.header, known.points.data(),
                                   known.tris.data(), 300),
              Z3D_FileOK);
    EXPECT_EQ(known.header.PointCount, 257);
    EXPECT_EQ(memcmp(known.points.data(), &bytes[60], 257 * 24), 0);
    EXPECT_EQ(memcmp(known.tris.data(), &bytes[60 + 257 * 24], 300 * 48), 0);
    EXPECT_EQ(memcmp(&known.points[257], &known.oldPoints[257], 44 * sizeof(PolyPoint3D)), 0);
    EXPECT_EQ(memcmp(&known.tris[300], &known.oldTris[300], sizeof(DeltaList3D)), 0);
}

// The format holds the records that the header counts; bytes after them (a file that another
// program padded) are left unread, and counted for the caller to mention.
TEST_F(ModelFiles, BytesAfterTheLastRecordAreIgnoredAndCounted) {
    SmallModel want = makeSmallModel();
    const Bytes padded = smallModelFile();
    std::string exact = folder.path("exact.vxm");
    ASSERT_TRUE(writeFile(exact, padded));
    for (size_t extra : {size_t(1), size_t(4096)}) {
        SCOPED_TRACE(extra);
        Bytes bytes = padded;
        bytes.resize(180 + extra, 0x5A);
        std::string path = folder.path("padded.vxm");
        ASSERT_TRUE(writeFile(path, bytes));
        KnownModel known(8);
        ASSERT_EQ(Z3D_LoadModelChecked(path.c_str(), known.header, known.points.data(),
                                       known.tris.data(), 8),
                  Z3D_FileOK);
        EXPECT_EQ(Z3D_FileExtraBytes(), extra);
        EXPECT_EQ(memcmp(&known.header, &want.header, sizeof want.header), 0);
        EXPECT_EQ(memcmp(known.points.data(), want.points, sizeof want.points), 0);
        EXPECT_EQ(memcmp(known.tris.data(), want.tris, sizeof want.tris), 0);
    }
    KnownModel known(8);
    ASSERT_EQ(Z3D_LoadModelChecked(exact.c_str(), known.header, known.points.data(),
                                   known.tris.data(), 8),
              Z3D_FileOK);
    EXPECT_EQ(Z3D_FileExtraBytes(), 0u) << "an exact file";
}

// A FIFO would block the load until some writer came; it is refused at once, like a folder,
// with the reason. (The alarm only ends a load that hangs, so that the failure shows.)
TEST_F(ModelFiles, FifoIsRefusedWithoutWaiting) {
    std::string path = folder.path("pipe.vxm");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    alarm(20);
    KnownModel known(8);
    Z3D_FileResult got =
        Z3D_LoadModelChecked(path.c_str(), known.header, known.points.data(), known.tris.data(), 8);
    alarm(0);
    EXPECT_EQ(got, Z3D_FileCannotOpen);
    EXPECT_STREQ(Z3D_FileReason(got), "cannot open: not a regular file");
    EXPECT_TRUE(known.unchanged());
}

// Makes every write to a regular file past `bytes` fail with EFBIG instead of a signal, as a
// full disk or quota would, for as long as it lives.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    bool set() const { return set_; }

  private:
    rlimit old_;
    void (*oldHandler_)(int);
    bool set_ = false;
};

TEST_F(ModelFiles, SaveThatFailsPartWayKeepsTheOldFile) {
    std::string modelPath = folder.path("Model3D.vxm");
    std::string texturePath = folder.path("stone.raw");
    SmallModel old = makeSmallModel();
    ASSERT_EQ(Z3D_SaveModelChecked(modelPath.c_str(), old.header, old.points, old.tris),
              Z3D_FileOK);
    ASSERT_TRUE(writeFile(texturePath, Bytes(2048, 0x3C)));
    Bytes oldModel = readFile(modelPath);
    Bytes oldTexture = readFile(texturePath);

    // A model of 100 vertices (2460 bytes) and a texture (2048 bytes) against a 1000-byte limit:
    // the first write is cut short and the next one fails.
    std::vector<PolyPoint3D> points(100, PolyPoint3D{1, 2, 3, 4, 5, 6});
    Model3D header = old.header;
    header.PointCount = 100;
    header.PolyCount = 0;
    Z3D_FileResult modelResult, textureResult;
    {
        FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.set());
        modelResult = Z3D_SaveModelChecked(modelPath.c_str(), header, points.data(), nullptr);
        textureResult = Z3D_SaveTextureChecked(texturePath.c_str(), 0);
    }
    EXPECT_EQ(modelResult, Z3D_FileWriteFailed);
    EXPECT_EQ(textureResult, Z3D_FileWriteFailed);
    EXPECT_EQ(readFile(modelPath), oldModel);
    EXPECT_EQ(readFile(texturePath), oldTexture);
    EXPECT_EQ(folderEntries(folder.root()), (std::set<std::string>{"Model3D.vxm", "stone.raw"}))
        << "the temporary files are removed";
}

// The tests may run as root, for whom a folder's mode bits stop nothing; these folders cannot
// take a file whoever runs the test.
TEST_F(ModelFiles, SaveIntoAFolderThatCannotTakeItKeepsTheOldFile) {
    SmallModel m = makeSmallModel();
    std::string previous = folder.path("previous.vxm");
    ASSERT_EQ(Z3D_SaveModelChecked(previous.c_str(), m.header, m.points, m.tris), Z3D_FileOK);
    Bytes before = readFile(previous);

    // The target named as a folder holding a file already: renaming over it fails.
    std::string taken = folder.path("taken.vxm");
    ASSERT_EQ(mkdir(taken.c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(taken + "/inside", Bytes{1, 2, 3}));

    struct Case {
        const char* name;
        std::string path;
        Z3D_FileResult want;
    } cases[] = {
        {"folder does not exist", folder.path("missing/Model3D.vxm"), Z3D_FileCannotOpen},
        {"folder is the previous model file", previous + "/Model3D.vxm", Z3D_FileCannotOpen},
        {"target is a folder", taken, Z3D_FileCannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Z3D_SaveModelChecked(c.path.c_str(), m.header, m.points, m.tris), c.want);
        EXPECT_EQ(readFile(previous), before);
        EXPECT_EQ(folderEntries(folder.root()),
                  (std::set<std::string>{"previous.vxm", "taken.vxm"}));
        EXPECT_EQ(folderEntries(taken), std::set<std::string>{"inside"});
    }
}

TEST_F(ModelFiles, SaveRefusesNegativeCountsAndKeepsTheOldFile) {
    SmallModel m = makeSmallModel();
    std::string path = folder.path("Model3D.vxm");
    ASSERT_EQ(Z3D_SaveModelChecked(path.c_str(), m.header, m.points, m.tris), Z3D_FileOK);
    Bytes before = readFile(path);
    for (int which = 0; which < 2; which++) {
        SmallModel bad = makeSmallModel();
        (which ? bad.header.PolyCount : bad.header.PointCount) = -1;
        EXPECT_EQ(Z3D_SaveModelChecked(path.c_str(), bad.header, bad.points, bad.tris),
                  Z3D_FileBadCounts);
        Z3D_SaveModel(path.c_str(), bad.header, bad.points, bad.tris);
        EXPECT_EQ(readFile(path), before);
    }
}

// mkstemp makes its file private; a saved model must keep the mode the user gave the file.
TEST_F(ModelFiles, SaveKeepsTheFileMode) {
    SmallModel m = makeSmallModel();
    mode_t oldMask = umask(022);
    std::string fresh = folder.path("fresh.vxm");
    EXPECT_EQ(Z3D_SaveModelChecked(fresh.c_str(), m.header, m.points, m.tris), Z3D_FileOK);
    std::string shared = folder.path("shared.vxm");
    ASSERT_TRUE(writeFile(shared, Bytes(10, 0)));
    ASSERT_EQ(chmod(shared.c_str(), 0664), 0);
    EXPECT_EQ(Z3D_SaveModelChecked(shared.c_str(), m.header, m.points, m.tris), Z3D_FileOK);
    umask(oldMask);

    struct stat st;
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

} // namespace
