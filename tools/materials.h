// Which textured materials an import draws flat, and in what colour: a material whose picture
// cannot be read (missing, refused, undecodable) takes its diffuse colour, or a neutral grey
// where that is black, so that no model comes out invisible; and without a texture list, when
// the triangles use more textures than the 64 slots, the least used take their picture's mean
// colour. One note names each picture that cannot be read, one more counts the textures that
// got no slot.
#ifndef OSTRA_TOOL_MATERIALS_H
#define OSTRA_TOOL_MATERIALS_H

#include <cstddef>
#include <string>
#include <vector>

#include "reader.h"
#include "texturelist.h"

namespace ostra {

// The grey of a material that has neither a picture nor a colour to show.
constexpr double NeutralGrey = 0.6;

// Sets flat and flatColour on the scene's materials. in names the input for the notes; list is
// the texture list or null; kept holds the numbers of the scene's triangles the model keeps.
void settleTextures(const std::string& in, const TextureList* list, SceneData& scene,
                    const std::vector<size_t>& kept);

} // namespace ostra

#endif
