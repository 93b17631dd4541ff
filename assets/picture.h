// Pictures of the artwork generator: an RGB canvas with the few drawing calls the artwork
// needs, its conversion to RGB565, and writers for 16-bit (RGB565) and 24-bit BMP files.
//
// Every drawing call clips to the canvas, so artwork code may draw past an edge freely.
// Rectangles are inclusive pixel ranges, like the designer's screen map.
#ifndef OSTRA_ASSETS_PICTURE_H
#define OSTRA_ASSETS_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

constexpr Rgb rgb(int r, int g, int b) {
    return Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// a + (b - a) * t, t in 0..1, rounded per channel.
Rgb mix(Rgb a, Rgb b, double t);
// Each channel times f (1 keeps it), clamped to 0..255.
Rgb shade(Rgb c, double f);
// The nearest RGB565 value: 5 bits red, 6 bits green, 5 bits blue.
uint16_t toRgb565(Rgb c);
// The RGB565 value widened back to 8 bits a channel (the colour a 565 screen shows).
Rgb fromRgb565(uint16_t v);
// Hue in degrees (any value, taken modulo 360), saturation and value 0..1.
Rgb hsv(double hue, double saturation, double value);

class Picture {
  public:
    Picture(int width, int height, Rgb fill);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb get(int x, int y) const; // black outside the canvas
    void set(int x, int y, Rgb c);
    // Mixes c over the pixel by coverage 0..1.
    void blend(int x, int y, Rgb c, double coverage);

    void fill(int x0, int y0, int x1, int y1, Rgb c);
    void frame(int x0, int y0, int x1, int y1, Rgb c);
    void line(int x0, int y0, int x1, int y1, Rgb c);
    // Copies the whole of source with its top-left corner at (x, y); black source pixels are
    // skipped when keyBlack is set, as the designer draws its marker pictures.
    void paste(const Picture& source, int x, int y, bool keyBlack);

  private:
    int width_, height_;
    std::vector<Rgb> pixels_;
};

// Writes the picture as an uncompressed bottom-up BMP with 16-bit RGB565 pixels (BI_BITFIELDS
// with the masks 0xF800, 0x07E0, 0x001F). False when the file cannot be written completely.
bool writeBmp565(const Picture& picture, const std::string& path);
// Writes the picture as an uncompressed bottom-up 24-bit BMP, rows padded to 4 bytes.
bool writeBmp24(const Picture& picture, const std::string& path);

#endif
