// The pieces of the artwork generator: the designer's pictures, the textures and their list,
// the sample model and the handheld's font picture. Each piece is a pure function of its
// inputs, so a workspace made twice is the same byte for byte.
#ifndef OSTRA_ASSETS_ARTWORK_H
#define OSTRA_ASSETS_ARTWORK_H

#include <cstdint>
#include <string>
#include <vector>

#include "font.h"
#include "picture.h"

// ---- pictures (pictures.cpp) ----

// The seven-by-seven markers the designer draws with black as the transparent colour.
enum class Marker { Ball, BlueBall, YellowBall, Corner1, Corner2, Corner3 };
constexpr int MarkerSize = 7;
Picture makeMarker(Marker kind);
// The fill colour of the badge that marks corner k (1..3); the panel's corner buttons wear it.
Rgb cornerColour(int corner);

// The colour picker's palette: 175x175, hues across, white to full colour to black down, and
// a ramp of greys at the right.
constexpr int SpectrumSize = 175;
Picture makeSpectrum();

// The handheld's font picture: codes 32..127 in FontColumns x FontRows cells of the font's cell
// size, row by row, white glyphs on black.
constexpr int FontColumns = 16;
constexpr int FontRows = 6;
Picture makeFontPicture(const ConsoleFont& font);

// ---- the panel (panel.cpp) ----

// The designer's 320x240 background: frames, wells, buttons, labels and icons.
Picture makePanel(const ConsoleFont& font);

// ---- textures (textures.cpp) ----

struct TextureArt {
    std::string name;             // file name without directory, such as "brick.raw"
    std::vector<uint16_t> texels; // 1024 RGB565 texels, row by row; never 0 (transparent)
};
// The textures in the order of the texture list, so entry n fills slot n.
std::vector<TextureArt> makeTextures();

// ---- the sample model (model.cpp) ----

// A small textured house, as the designer saves it: the model file's bytes. textures gives
// the slot of each texture by its position.
std::vector<uint8_t> makeSampleModel(const std::vector<TextureArt>& textures);

#endif
