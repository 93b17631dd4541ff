// ostra info on hand-made models: what it reports, and each check the engine and designer need.
#include "tooltest.h"

#include <functional>

namespace {

// These tests build a model file in memory, write it to the scratch folder, run ostra info on it
// and compare the exit status and both output streams with what is expected. The three builders
// return by value a small model that passes the checks, so a test can spoil its own copy without
// touching another's. The paths then split by how far info gets: a sound or unsound model is
// reported on standard output, while a file that is no model, or a bad command line, leaves
// standard output empty and puts its message on standard error. The last test reads only the help
// texts.
class Info : public ToolTest {
  protected:
    // Three vertices and one textured triangle, sound in every respect.
    Model3D header() const {
        // The braces zero what is not set below, which the report test relies on: Reserved prints
        // as 0 77 0, and X and Z have no rotation stage, so their angles are not checked.
        Model3D h{};
        h.PointCount = 3;
        h.PolyCount = 1;
        h.RotYStage = 1;
        h.AngleY = 30;
        h.Reserved[1] = 77;
        h.CenterX = 158;
        h.CenterY = 156;
        h.DepthSort = 1;
        return h;
    }
    // Each axis has its least and greatest value on different vertices, so a mixed-up axis shows
    // in the bounds. Vertex 0 is the farthest: 9 + 16 + 144 = 169, whose root is 13, against 131
    // for vertex 2 and 29 for vertex 1.
    std::vector<PolyPoint3D> points() const {
        return {vertex(3, -4, 12), vertex(-5, 0, 2), vertex(7, 9, -1)};
    }
    // Slot 63 and the texel coordinates 0 and 31 sit on the limits, so the unedited model also
    // shows that the limits themselves are accepted.
    std::vector<DeltaList3D> triangles() const {
        DeltaList3D t = flatTriangle(0, 1, 2, 0x07E0);
        t.UseTexture = 1;
        t.TextureNo = 63;
        t.U1 = 0;
        t.V1 = 31;
        t.U2 = 31;
        t.V2 = 0;
        t.U3 = 16;
        t.V3 = 16;
        return {t};
    }
};

TEST_F(Info, ReportsTheHeaderCountsBoundsAndFarthestVertex) {
    writeBytes("m.vxm", modelFile(header(), points(), triangles()));
    ToolRun r = run({"info", path("m.vxm")});
    EXPECT_EQ(r.status, Done) << r.err;
    // The texts are searched for one by one, so their order in the report is free. Those that end
    // in a newline also pin the end of the line: "PointCount  3\n" would not match a count of 30.
    for (const char* line : {
             "m.vxm, 180 bytes", // 60 + 24 x 3 + 48 x 1
             "PointCount  3\n",
             "PolyCount   1\n",
             "RotYStage   1  AngleY 30\n",
             "Reserved    0 77 0\n",
             "CenterX     158\n",
             "CenterY     156\n",
             "DepthSort   1\n",
             "triangles   0 flat, 1 textured (slots 63)\n",
             "bounds      X -5..7  Y -4..9  Z -1..12",
             "farthest    vertex 0, 13.0 from the origin\n", // 3, 4, 12 is 13 long
             "sound       yes\n",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << "\n" << r.out;
    // A sound model must print no problem line at all, as the search for "problem" alone would
    // match any of them.
    EXPECT_EQ(r.out.find("problem"), std::string::npos) << r.out;
}

// Each case breaks one thing (or touches a limit without breaking it) and names the line
// that info must print, or "" for a model that stays sound.
TEST_F(Info, ChecksEveryInvariantItDocuments) {
    struct Case {
        const char* what;
        // The edit gets the header, vertices and triangles before they are packed. Nothing keeps
        // the counts in step with the lists, so an edit that resizes a list must set its count
        // too.
        std::function<void(Model3D&, std::vector<PolyPoint3D>&, std::vector<DeltaList3D>&)> edit;
        const char* problem;
    };
    const Case cases[] = {
        {"corner equal to PointCount", [](auto&, auto&, auto& t) { t[0].P2 = 3; },
         "triangle 0: P2 = 3 is not a vertex (0..2)"},
        {"negative corner", [](auto&, auto&, auto& t) { t[0].P1 = -1; },
         "triangle 0: P1 = -1 is not a vertex"},
        {"texture slot 64", [](auto&, auto&, auto& t) { t[0].TextureNo = 64; },
         "triangle 0: TextureNo 64 is outside 0..63 (UseTexture is 1)"},
        {"texture slot -1 on UseTexture 2",
         [](auto&, auto&, auto& t) {
             // UseTexture 2 must bring the same slot check as 1, and -1 is the first value below
             // the range.
             t[0].UseTexture = 2;
             t[0].TextureNo = -1;
         },
         "triangle 0: TextureNo -1 is outside 0..63 (UseTexture is 2)"},
        {"slot 64 on a flat triangle",
         [](auto&, auto&, auto& t) {
             // A flat triangle uses no slot, so 64 passes here though it fails on the textured
             // triangle above.
             t[0].UseTexture = 0;
             t[0].TextureNo = 64;
         },
         ""},
        {"texel column 32", [](auto&, auto&, auto& t) { t[0].U3 = 32; },
         "triangle 0: U3 = 32 is outside 0..31"},
        {"texel row -1", [](auto&, auto&, auto& t) { t[0].V1 = -1; },
         "triangle 0: V1 = -1 is outside 0..31"},
        {"texel row -1 on a flat triangle",
         [](auto&, auto&, auto& t) {
             // Texel coordinates are different from slots: they must stay in 0..31 even when the
             // triangle is flat.
             t[0].UseTexture = 0;
             t[0].V2 = -1;
         },
         "triangle 0: V2 = -1 is outside 0..31"},
        {"coordinate 32768", [](auto&, auto& p, auto&) { p[1].X = 32768; },
         "vertex 1: X = 32768 is outside +-32767"},
        {"coordinate -32768", [](auto&, auto& p, auto&) { p[2].Z = -32768; },
         "vertex 2: Z = -32768 is outside +-32767"},
        {"distance exactly 32767", [](auto&, auto& p, auto&) { p[0] = vertex(0, 32767, 0); },
         "vertex 0 lies 32767.0 from the origin, not under 32767"},
        // 20000 on each axis: 34641.0 from the origin, each coordinate within range.
        {"far corner", [](auto&, auto& p, auto&) { p[2] = vertex(20000, -20000, 20000); },
         "vertex 2 lies 34641.0 from the origin"},
        {"distance 32766", [](auto&, auto& p, auto&) { p[0] = vertex(0, 0, -32766); }, ""},
        {"angle 360 on a staged axis", [](auto& h, auto&, auto&) { h.AngleY = 360; },
         "AngleY 360 is outside 0..359 (RotYStage is 1)"},
        {"angle -1 at stage 3",
         [](auto& h, auto&, auto&) {
             // The stage is what brings the angle under the check. Left at 0, as X has in the next
             // case, the angle could hold any value, even 400.
             h.RotZStage = 3;
             h.AngleZ = -1;
         },
         "AngleZ -1 is outside 0..359 (RotZStage is 3)"},
        {"angle 400 on an axis without a stage", [](auto& h, auto&, auto&) { h.AngleX = 400; }, ""},
        {"PointCount 257",
         [](auto& h, auto& p, auto&) {
             // Count and list grow together. Otherwise the file length would disagree with the
             // counts too, and the case would break two rules instead of one.
             h.PointCount = 257;
             p.resize(257, vertex(1, 1, 1));
         },
         "PointCount 257 is outside 0..256"},
        {"256 vertices and 256 triangles",
         [](auto& h, auto& p, auto& t) {
             // This is the largest model allowed, 60 + 24 x 256 + 48 x 256 = 18492 bytes. The
             // added triangles copy the first, whose corners 0, 1 and 2 remain valid; repeated
             // vertices and triangles are no problem.
             h.PointCount = h.PolyCount = 256;
             p.resize(256, vertex(1, 1, 1));
             t.resize(256, t[0]);
         },
         ""},
        {"no vertices, no triangles",
         [](auto& h, auto& p, auto& t) {
             // Only the 60-byte header remains. The triangle has to go with the vertices, since
             // with PointCount 0 no corner number is valid.
             h.PointCount = h.PolyCount = 0;
             p.clear();
             t.clear();
         },
         ""},
    };
    for (const Case& c : cases) {
        // Fresh copies for each case keep one edit from leaking into the next; m.vxm is simply
        // overwritten.
        Model3D h = header();
        std::vector<PolyPoint3D> p = points();
        std::vector<DeltaList3D> t = triangles();
        c.edit(h, p, t);
        writeBytes("m.vxm", modelFile(h, p, t));
        ToolRun r = run({"info", path("m.vxm")});
        // The first character is read directly, so a sound case needs "" and not a null pointer.
        if (*c.problem == '\0') {
            EXPECT_EQ(r.status, Done) << c.what << "\n" << r.out;
            EXPECT_NE(r.out.find("sound       yes"), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(r.status, Unsound) << c.what << "\n" << r.out;
            // The expected text need only begin the problem line, which is why some cases give a
            // shortened message. The prefix ties the match to a problem line and not to some other
            // part of the report.
            EXPECT_NE(r.out.find(std::string("problem     ") + c.problem), std::string::npos)
                << c.what << "\n"
                << r.out;
            EXPECT_NE(r.out.find("sound       no"), std::string::npos) << c.what;
            // The full report stays on standard output even when the model is unsound; standard
            // error carries a message of its own.
            EXPECT_NE(r.err.find("fails"), std::string::npos) << c.what << ": " << r.err;
        }
    }
}

// A length that no model file has (under 60 bytes, or not 60 and whole 24-byte steps more) is
// no model at all; a length that some model has must be exactly what the counts say, and the
// header's fields still show.
TEST_F(Info, ChecksTheFileLengthAgainstTheCounts) {
    // 180 bytes: 60 of header, 72 of vertices and 48 for the one triangle. The variants below
    // start from this length.
    const Bytes sound = modelFile(header(), points(), triangles());
    struct Case {
        Bytes bytes;
        int status;
        const char* text; // the problem line, or the message on standard error
    };
    Bytes longer = sound, shorter = sound, oneMoreVertex = sound, negative = sound;
    longer.push_back(0);
    shorter.pop_back();
    // The 24 added zero bytes keep the length possible for a model, (204 - 60) / 24 = 6 steps, so
    // the file gets past the first length check and fails only against the counts.
    oneMoreVertex.resize(sound.size() + 24);
    // PolyCount is the second 32-bit field, and four bytes of 0xFF make -1 in two's complement.
    // The length stays 180, so the file still counts as a model and the range check has to speak.
    negative[4] = negative[5] = negative[6] = negative[7] = 0xFF; // PolyCount -1
    // A modeller's file given by mistake.
    const std::string obj = "v   -1.0 0.0 0.0\nv 1.0 0.0 0.0\nv 0.0 1.0 0.0\nf 1 2 3\n";
    // Beyond the header, 181 and 179 bytes leave 121 and 119, neither a multiple of 24. The
    // modeller's text is 53 bytes, shorter than a header, so it too is refused before any field is
    // reported.
    const Case cases[] = {
        {longer, Unreadable, "it is 181 bytes, and a model file is 60 bytes and a multiple of 24"},
        {shorter, Unreadable, "it is 179 bytes"},
        {Bytes(sound.begin(), sound.begin() + 59), Unreadable, "it is 59 bytes"},
        {Bytes(), Unreadable, "it is 0 bytes"},
        {Bytes(obj.begin(), obj.end()), Unreadable, "is not a model file"},
        {oneMoreVertex, Unsound,
         "the file is 204 bytes; the counts need 60 + 24 x 3 + 48 x 1 = 180"},
        {negative, Unsound, "PolyCount -1 is outside 0..256"},
    };
    for (const Case& c : cases) {
        writeBytes("m.vxm", c.bytes);
        ToolRun r = run({"info", path("m.vxm")});
        EXPECT_EQ(r.status, c.status) << c.text;
        if (c.status == Unreadable) {
            EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
            // Nothing may be printed here: fields read from a file that is no model would mean
            // nothing.
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_NE(r.out.find(std::string("problem     ") + c.text), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("CenterX     158"), std::string::npos) << r.out;
        }
    }
}

TEST_F(Info, RefusesWhatItCannotOpenAndBadArguments) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // The model has to exist and be sound, so that the cases naming it can fail for their
    // arguments alone.
    writeBytes("m.vxm", modelFile(header(), points(), triangles()));
    const Case cases[] = {
        {{"info", path("missing.vxm")}, Unreadable, "cannot open"},
        {{"info", path("")}, Unreadable, "not a regular file"}, // the scratch folder itself
        {{"info"}, BadArguments, "needs one model file"},
        {{"info", path("m.vxm"), path("m.vxm")}, BadArguments, "needs one model file"},
        {{"info", "--deep", path("m.vxm")}, BadArguments, "unknown option --deep"},
        {{"inform", path("m.vxm")}, BadArguments, "unknown command inform"},
        {{}, BadArguments, "Usage: ostra COMMAND"},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Even the usage text for an empty command line belongs on standard error, unlike the text
        // of --help, which the next test finds on standard output.
        EXPECT_EQ(r.out, "") << c.message;
    }
}

// ostra --help lists every status; each command's help only the statuses it can end with.
TEST_F(Info, HelpDescribesTheChecksAndExitStatuses) {
    ToolRun all = run({"--help"});
    EXPECT_EQ(all.status, Done);
    EXPECT_NE(all.out.find("4  an input was read but does not fit"), std::string::npos);
    ToolRun info = run({"info", "--help"});
    EXPECT_EQ(info.status, Done);
    EXPECT_NE(info.out.find("less than 32767"), std::string::npos);
    EXPECT_NE(info.out.find("  1  the model was read but fails a check"), std::string::npos);
    // The spaces around the digit match the layout of the status list, so a 4 or 5 elsewhere in
    // the help does not count.
    EXPECT_EQ(info.out.find("  4  "), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("  5  "), std::string::npos) << info.out;
    // The other commands are the reverse of info: they list status 5 and leave out status 1, which
    // info uses for a model that was read but fails a check.
    for (const char* command : {"import", "export", "render", "texture"}) {
        ToolRun r = run({command, "--help"});
        EXPECT_EQ(r.status, Done) << command;
        EXPECT_NE(r.out.find("Exit status:"), std::string::npos) << command;
        EXPECT_EQ(r.out.find("  1  "), std::string::npos) << command << ": " << r.out;
        EXPECT_NE(r.out.find("  5  "), std::string::npos) << command;
    }
}

} // namespace
