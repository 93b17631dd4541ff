#include "materials.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "colours.h"
#include "messages.h"
#include "models.h" // the engine's texture slots

namespace ostra {

namespace {

// What takes a slot: a picture file by its name without folder and extension in any case, as
// the list matches it; an embedded picture by its name in the model file.
std::string textureKey(const Material& m) {
    return m.embedded.empty() ? textureMatchKey(m.texture) : "embedded " + m.texture;
}

bool listed(const TextureList& list, const Material& m) {
    for (const std::string& name : list.names)
        if (textureMatchKey(name) == textureMatchKey(m.texture)) return true;
    return false;
}

} // namespace

void settleTextures(const std::string& in, const TextureList* list, SceneData& scene,
                    const std::vector<size_t>& kept) {
    std::vector<Material>& materials = scene.materials;
    // Pictures that cannot be read, each noted once however many materials name it.
    std::map<std::string, bool> noted;
    for (Material& m : materials) {
        if (m.texture.empty() || m.pictureRead) continue;
        // A list that names the texture has its raw file already.
        if (list && m.embedded.empty() && listed(*list, m)) continue;
        m.flat = true;
        m.flatColour =
            m.colour != 0 ? m.colour : rgb565FromUnit(NeutralGrey, NeutralGrey, NeutralGrey);
        if (noted.emplace(m.texture, true).second)
            note("import",
                 format("note: %s: the picture %s of its textures cannot be read (%s); "
                        "its triangles are filled with the material's %s",
                        shown(in).c_str(), shown(m.texture).c_str(), m.pictureProblem.c_str(),
                        m.colour != 0 ? "diffuse colour"
                                      : "neutral grey, as its "
                                        "diffuse colour is black"));
    }
    if (list) return; // the list's slots are the textures'
    // Without a list the textures take the slots in the order of first use: over 64 of them,
    // the most used keep theirs.
    std::map<std::string, size_t> uses, firstUse;
    for (size_t n = 0; n < kept.size(); n++) {
        const SourceTriangle& t = scene.triangles[kept[n]];
        if (t.material >= materials.size() || !t.hasUv) continue;
        const Material& m = materials[t.material];
        if (m.texture.empty() || m.flat) continue;
        const std::string key = textureKey(m);
        uses[key]++;
        firstUse.emplace(key, n);
    }
    if (uses.size() <= size_t(Z3D_TextureSlots)) return;
    std::vector<std::string> order;
    for (const auto& u : uses) order.push_back(u.first);
    std::sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
        return uses[a] != uses[b] ? uses[a] > uses[b] : firstUse[a] < firstUse[b];
    });
    std::map<std::string, bool> slotless;
    size_t triangles = 0;
    for (size_t k = size_t(Z3D_TextureSlots); k < order.size(); k++) {
        slotless[order[k]] = true;
        triangles += uses[order[k]];
    }
    for (Material& m : materials)
        if (!m.texture.empty() && !m.flat && slotless.count(textureKey(m))) {
            m.flat = true;
            m.flatColour = m.pictureMean;
        }
    note("import",
         format("note: %s uses %zu textures, more than the %d slots; the %zu least used "
                "(%zu triangles) are filled with their picture's mean colour",
                shown(in).c_str(), order.size(), Z3D_TextureSlots, slotless.size(), triangles));
}

} // namespace ostra
