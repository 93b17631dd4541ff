/*
 * Turns scene text, or triangles generated in code, into models the engine can draw, and sets
 * their pose. The text is split into tokens, which a reader consumes strictly in file order while
 * its first error is kept for the caller. Once the vertices and triangles are complete, a shared
 * last step derives the counts, one culling normal per triangle and the centre buffer from them.
 * Fill and texture slot are set after that, and have to be in place before useScene, which reads
 * the slot from the first triangle. A caller then poses the scene for each frame before drawing
 * it.
 */
#include "scene.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// White-space separated tokens with "#" comments to the end of the line.
std::vector<std::string> tokensOf(std::istream& in) {
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        // A "#" also cuts inside a word: "12#34" leaves the token "12".
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string w;
        while (words >> w) out.push_back(w);
    }
    return out;
}

// A cursor over the tokens. Its methods return false on failure, so a caller can chain them with
// && and stop at the first bad token.
class Reader {
  public:
    explicit Reader(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {}
    bool word(std::string& w) {
        if (next_ >= tokens_.size()) return fail("the file ends early");
        w = tokens_[next_++];
        return true;
    }
    bool expect(const char* key) {
        std::string w;
        if (!word(w)) return false;
        return w == key || fail(std::string("expected \"") + key + "\", found \"" + w + "\"");
    }
    // A decimal or 0x-hex integer that fits in 32 bits.
    bool number(long& v) {
        std::string w;
        if (!word(w)) return false;
        char* end = nullptr;
        // Base 0 lets the prefix choose the radix: "0x1F" is 31, but a leading zero means octal,
        // so "010" is 8. The end pointer rejects trailing characters, as in "12a".
        v = std::strtol(w.c_str(), &end, 0);
        if (end == w.c_str() || *end != '\0' || v < INT32_MIN || v > static_cast<long>(UINT32_MAX))
            return fail("\"" + w + "\" is not a number");
        return true;
    }
    bool fail(const std::string& why) {
        // Only the first reason is kept, since a later one would merely follow from it. Returning
        // false lets a check read "condition || fail(...)".
        if (error.empty()) error = why;
        return false;
    }
    std::string error;

  private:
    std::vector<std::string> tokens_;
    size_t next_ = 0;
};

// The normal the engine wants: it draws a triangle when the turned normal's depth is 0 or
// more, and front faces run counter-clockwise on the y-down screen, so their cross product
// (b - a) x (c - a) points towards the viewer; the engine gets its opposite. Components are
// halved until they fit the engine's +-32767.
CullVector3D normalOf(const PolyPoint3D& a, const PolyPoint3D& b, const PolyPoint3D& c) {
    const int64_t e1[3] = {b.X - a.X, b.Y - a.Y, b.Z - a.Z};
    const int64_t e2[3] = {c.X - a.X, c.Y - a.Y, c.Z - a.Z};
    // For a (0,0,0), b (0,10,0), c (10,0,0), counter-clockwise on screen, the cross product's
    // depth is 0*0 - 10*10 = -100, so the stored depth is 100 and the triangle counts as facing
    // front.
    int64_t n[3] = {-(e1[1] * e2[2] - e1[2] * e2[1]), -(e1[2] * e2[0] - e1[0] * e2[2]),
                    -(e1[0] * e2[1] - e1[1] * e2[0])};
    // All three components are halved together to keep the direction: a depth of 100000 becomes
    // 50000, then 25000. Small components may reach 0 on the way.
    while (std::max({std::llabs(n[0]), std::llabs(n[1]), std::llabs(n[2])}) > 32767)
        for (int64_t& k : n) k /= 2;
    return {static_cast<int32_t>(n[0]), static_cast<int32_t>(n[1]), static_cast<int32_t>(n[2]), 1};
}

// Needs the final vertices and triangles, with corner indices already checked, because it looks
// them up without a bounds test.
void finish(Scene& s) {
    s.model.PointCount = static_cast<int32_t>(s.vertices.size());
    s.model.PolyCount = static_cast<int32_t>(s.triangles.size());
    s.model.RotYStage = 1; // every frame starts again from the model's own coordinates
    s.culling.clear();
    for (const DeltaList3D& t : s.triangles)
        s.culling.push_back(normalOf(s.vertices[t.P1], s.vertices[t.P2], s.vertices[t.P3]));
    s.centres.assign(s.triangles.size(), PolyPoint3D{});
}

} // namespace

// The scene is filled while tokens are read, so after a false return it may hold part of the file.
bool loadScene(const std::string& path, Scene& s, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    Reader r(tokensOf(in));
    long v = 0, w = 0, h = 0;
    std::string fill, word;
    bool ok = r.expect("S3DSCENE") && r.number(v) && (v == 1 || r.fail("not version 1")) &&
              r.expect("name") && r.word(s.name) && r.expect("screen") && r.number(w) &&
              r.number(h) && ((w == 320 && h == 240) || r.fail("not a 320x240 scene")) &&
              r.expect("centre") && r.number(w) && r.number(h);
    s.model = Model3D{};
    s.model.CenterX = static_cast<int32_t>(w);
    s.model.CenterY = static_cast<int32_t>(h);
    long frames = 0, spin = 0, cull = 0, count = 0;
    ok = ok && r.expect("frames") && r.number(frames) && r.expect("spin") && r.number(spin) &&
         r.expect("cull") && r.number(cull) && r.expect("fill") && r.word(fill) &&
         (fill == "flat" || fill == "textured" || r.fail("unknown fill " + fill)) &&
         r.expect("vertices") && r.number(count) &&
         ((count > 0 && count <= 100000) || r.fail("bad vertex count"));
    s.vertices.clear();
    for (long i = 0; ok && i < count; i++) {
        long x = 0, y = 0, z = 0;
        ok = r.number(x) && r.number(y) && r.number(z);
        // The scene's y already points down the screen: it is the stored Y, not negated.
        s.vertices.push_back(PolyPoint3D{static_cast<int32_t>(x), static_cast<int32_t>(y),
                                         static_cast<int32_t>(z), 0, 0, 0});
    }
    ok = ok && r.expect("triangles") && r.number(count) &&
         ((count > 0 && count <= 100000) || r.fail("bad triangle count"));
    s.triangles.clear();
    for (long i = 0; ok && i < count; i++) {
        long f[10];
        for (long& k : f) ok = ok && r.number(k);
        const long n = static_cast<long>(s.vertices.size());
        // Has to come before finish, which indexes the vertices with these values.
        if (ok && (f[0] < 0 || f[0] >= n || f[1] < 0 || f[1] >= n || f[2] < 0 || f[2] >= n))
            ok = r.fail("a triangle names a missing vertex");
        DeltaList3D t{};
        Z3D_SetDeltaList(static_cast<int>(f[0]), static_cast<int>(f[1]), static_cast<int>(f[2]), t);
        Z3D_SetColor(static_cast<uint16_t>(f[3]), t);
        Z3D_SetDeltaUV(static_cast<int>(f[4]), static_cast<int>(f[5]), static_cast<int>(f[6]),
                       static_cast<int>(f[7]), static_cast<int>(f[8]), static_cast<int>(f[9]), t);
        s.triangles.push_back(t);
    }
    ok = ok && r.expect("texture") && r.number(w) && r.number(h) &&
         ((w == 0 && h == 0) || (w == 32 && h == 32) || r.fail("textures are 32x32 or 0x0"));
    s.texture.clear();
    // A 0x0 texture gives w * h = 0, so no texels are read and "end" must follow at once.
    for (long i = 0; ok && i < w * h; i++) {
        ok = r.number(v);
        s.texture.push_back(static_cast<uint16_t>(v));
    }
    ok = ok && r.expect("end");
    if (!ok) {
        error = path + ": " + r.error;
        return false;
    }
    s.spin = static_cast<int>(spin);
    // At least 1, because callers take the frame number modulo this count.
    s.frames = static_cast<int>(std::max(1L, frames));
    finish(s);
    s.model.BackCull = cull != 0;
    s.model.DepthSort = spin != 0; // turning scenes are drawn back to front
    setFill(s, fill == "textured" && !s.texture.empty(), 0);
    return true;
}

Scene smallTriangles(int n) {
    Scene s;
    s.name = "small" + std::to_string(n);
    // The fixed seed and the order of draws (x, y, colour) determine the scene; another order
    // gives other triangles.
    std::mt19937 rng(1000);
    // With the centre at 160, 120, x + 4 reaches at most 155 + 4 + 160 = 319 and y + 3 at most 116
    // + 3 + 120 = 239, the last column and row at one unit per pixel.
    std::uniform_int_distribution<int> column(-160, 155), row(-120, 116), colour(1, 0xFFFF);
    for (int i = 0; i < n; i++) {
        // Rows of 5, 3 and 2 pixels: 10 in all.
        const int x = column(rng), y = row(rng);
        const int base = static_cast<int>(s.vertices.size());
        s.vertices.push_back(PolyPoint3D{x, y, 0, 0, 0, 0});
        s.vertices.push_back(PolyPoint3D{x + 4, y, 0, 0, 0, 0});
        s.vertices.push_back(PolyPoint3D{x, y + 3, 0, 0, 0, 0});
        DeltaList3D t{};
        // This corner order is clockwise on screen, so normalOf gives a depth of -(4 * 3) = -12,
        // facing away; nothing here turns BackCull on.
        Z3D_SetDeltaList(base, base + 1, base + 2, t);
        Z3D_SetColor(static_cast<uint16_t>(colour(rng)), t);
        s.triangles.push_back(t);
    }
    finish(s);
    s.model.CenterX = 160;
    s.model.CenterY = 120;
    return s;
}

void setFill(Scene& s, bool textured, int textureSlot) {
    for (DeltaList3D& t : s.triangles) {
        Z3D_SetUseTexture(textured ? 1 : 0, t);
        Z3D_SetTexture(textureSlot, t);
    }
}

void useScene(Scene& s) {
    // Scenes sharing a slot overwrite each other's texels, so this has to run again when switching
    // scenes.
    if (s.texture.size() == static_cast<size_t>(Z3D_TextureTexels) && !s.triangles.empty()) {
        const int slot = s.triangles[0].TextureNo;
        std::copy(s.texture.begin(), s.texture.end(), &Texture[slot * Z3D_TextureTexels]);
    }
    Z3D_SetupCBuffer(s.model, s.vertices.data(), s.triangles.data(), s.centres.data());
}

void poseScene(Scene& s, int frame) {
    // The angle comes from the frame number alone, so frames can be posed in any order. The
    // remainder keeps the sign: frame 100 at spin -7 gives -700 % 360 = -340, which the next line
    // turns into 20.
    s.model.AngleY = static_cast<int32_t>((static_cast<int64_t>(frame) * s.spin) % 360);
    if (s.model.AngleY < 0) s.model.AngleY += 360;
}
