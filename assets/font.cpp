/*
 * Turns a PSF console font into a glyph bitmap and a map from code point to glyph number, then
 * answers pixel queries from the two. load fills both together with the cell size, and must have
 * returned true before the other methods are of use. ink is the one reader of the bitmap;
 * measuring and drawing go through it pixel by pixel. Text is taken one byte at a time, each byte
 * being a code point and a cell of its own, so UTF-8 is decoded in the font's table but not in
 * labels.
 */
#include "font.h"

#include <zlib.h>

namespace {

// Little-endian: the bytes 72 B5 4A 86 give 0x864AB572. The caller must make sure that four bytes
// exist at the offset.
uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// Whole file, inflated when it is gzip-compressed (zlib reads plain files unchanged).
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t chunk[16384];
    int n;
    while ((n = gzread(f, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + n);
    // gzread gives 0 at the end of the data and a negative number on an error, so a damaged file
    // fails here although out may already hold part of it.
    const bool ok = n == 0;
    gzclose(f);
    return ok;
}

// One UTF-8 sequence starting at d[i], bounded by end; advances i. 0xFFFFFFFF when malformed.
uint32_t utf8(const std::vector<uint8_t>& d, size_t& i, size_t end) {
    const uint8_t b = d[i++];
    // The lead byte tells how many bytes follow; 0x80..0xBF can only continue a sequence, hence
    // -1.
    int more = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (more < 0) return 0xFFFFFFFF;
    // The mask drops the length bits: for C3 A9 one byte follows, 0xC3 & 0x1F is 3, and 3 << 6 |
    // 0x29 gives 0xE9.
    uint32_t cp = more == 0 ? b : b & (0x3F >> more);
    for (; more > 0; more--) {
        // i stays on the offending byte, so a table marker that cuts a sequence short is still
        // seen by the caller.
        if (i >= end || (d[i] & 0xC0) != 0x80) return 0xFFFFFFFF;
        cp = cp << 6 | (d[i++] & 0x3F);
    }
    return cp;
}

} // namespace

bool ConsoleFont::load(const std::string& path, std::string& error) {
    std::vector<uint8_t> d;
    if (!readFile(path, d)) {
        error = "cannot read the font " + path;
        return false;
    }
    size_t glyphStart = 0, count = 0;
    bool hasTable = false, psf2 = false;
    // PSF1 has a four-byte header and is always 8 pixels wide; its mode byte gives the glyph count
    // and whether a table follows.
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        count = d[2] & 1 ? 512 : 256;
        hasTable = (d[2] & 6) != 0;
        width_ = 8;
        height_ = d[3];
        glyphStart = 4;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {
        psf2 = true;
        glyphStart = le32(d, 8);
        hasTable = le32(d, 12) & 1;
        count = le32(d, 16);
        height_ = static_cast<int>(le32(d, 24));
        width_ = static_cast<int>(le32(d, 28));
        // Rows are padded to whole bytes: a 12x24 glyph takes 2 * 24 = 48 bytes.
        if (le32(d, 20) != ((le32(d, 28) + 7) / 8) * le32(d, 24)) {
            error = path + ": glyph size does not match its width and height";
            return false;
        }
    } else {
        error = path + " is not a PSF console font";
        return false;
    }
    // These limits also keep the sizes below small: at most 65536 glyphs of 4 * 64 bytes, 16 MB.
    if (width_ < 1 || width_ > 32 || height_ < 1 || height_ > 64 || count == 0 || count > 65536) {
        error = path + ": implausible glyph size or count";
        return false;
    }
    rowBytes_ = (width_ + 7) / 8;
    glyphBytes_ = rowBytes_ * height_;
    const size_t glyphEnd = glyphStart + count * glyphBytes_;
    if (glyphStart < (psf2 ? 32u : 4u) || glyphEnd > d.size()) {
        error = path + " is shorter than its glyphs";
        return false;
    }
    glyphs_.assign(d.begin() + glyphStart, d.begin() + glyphEnd);

    // emplace never replaces an entry, so mappings from an earlier load would otherwise win over
    // the new font's.
    glyphOf_.clear();
    if (!hasTable) {
        for (size_t g = 0; g < count; g++) glyphOf_[static_cast<uint32_t>(g)] = static_cast<int>(g);
        return true;
    }
    // The table lists, glyph by glyph, the code points the glyph shows, then (after a start
    // marker) combining sequences that we do not need, then an end marker. The first glyph
    // that claims a code point keeps it.
    size_t i = glyphEnd, g = 0;
    bool inSequence = false;
    // A table that ends early is accepted with the glyphs named so far.
    while (g < count) {
        if (psf2) {
            if (i >= d.size()) break;
            const uint8_t b = d[i];
            // Neither marker value can occur in UTF-8, so they are tested before decoding.
            if (b == 0xFF || b == 0xFE) {
                i++;
                if (b == 0xFF)
                    g++, inSequence = false;
                else
                    inSequence = true;
                continue;
            }
            const uint32_t cp = utf8(d, i, d.size());
            if (!inSequence && cp != 0xFFFFFFFF) glyphOf_.emplace(cp, static_cast<int>(g));
        } else {
            if (i + 1 >= d.size()) break;
            // PSF1 tables hold 16-bit little-endian units instead of UTF-8.
            const uint32_t u = d[i] | d[i + 1] << 8;
            i += 2;
            if (u == 0xFFFF)
                g++, inSequence = false;
            else if (u == 0xFFFE)
                inSequence = true;
            else if (!inSequence)
                glyphOf_.emplace(u, static_cast<int>(g));
        }
    }
    if (glyphOf_.empty()) {
        error = path + ": its Unicode table names no glyph";
        return false;
    }
    return true;
}

bool ConsoleFont::ink(uint32_t code, int x, int y) const {
    const auto it = glyphOf_.find(code);
    if (it == glyphOf_.end() || x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    // The highest bit is the leftmost pixel: x = 10 reads the row's second byte with mask 0x20.
    const uint8_t row =
        glyphs_[static_cast<size_t>(it->second) * glyphBytes_ + y * rowBytes_ + x / 8];
    return row & (0x80 >> (x % 8));
}

void ConsoleFont::inkRows(const std::string& text, int& top, int& bottom) const {
    top = bottom = -1;
    // unsigned char keeps bytes above 127 from turning negative and so into huge code points.
    for (unsigned char ch : text)
        for (int y = 0; y < height_; y++)
            for (int x = 0; x < width_; x++)
                if (ink(ch, x, y)) {
                    if (top < 0 || y < top) top = y;
                    if (y > bottom) bottom = y;
                }
}

void ConsoleFont::inkColumns(const std::string& text, int& left, int& right) const {
    left = right = -1;
    int cell = 0;
    for (unsigned char ch : text) {
        for (int y = 0; y < height_; y++)
            for (int x = 0; x < width_; x++)
                if (ink(ch, x, y)) {
                    const int col = cell * width_ + x;
                    if (left < 0 || col < left) left = col;
                    if (col > right) right = col;
                }
        cell++;
    }
}

void ConsoleFont::draw(Picture& picture, int x, int y, const std::string& text, Rgb colour) const {
    for (unsigned char ch : text) {
        for (int gy = 0; gy < height_; gy++)
            for (int gx = 0; gx < width_; gx++)
                if (ink(ch, gx, gy)) picture.set(x + gx, y + gy, colour);
        // A character the font lacks draws nothing but still takes up its cell.
        x += width_;
    }
}

void ConsoleFont::drawCentred(Picture& picture, int cx, int cy, const std::string& text,
                              Rgb colour) const {
    int top, bottom, left, right;
    inkRows(text, top, bottom);
    inkColumns(text, left, right);
    if (top < 0) return;
    const int inkWidth = right - left + 1, inkHeight = bottom - top + 1;
    // Takes the blank margin off as well: with ink in columns 1..6 and cx = 100, the cell starts
    // at 100 - 3 - 1 = 96 and the ink covers 97..102.
    draw(picture, cx - inkWidth / 2 - left, cy - inkHeight / 2 - top, text, colour);
}
