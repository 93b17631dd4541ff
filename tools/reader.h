// The import's reading of modellers' files: the Open Asset Import Library runs in a process of
// its own, bounded in memory and CPU time, and reads files only through a file system of ours.
//
// Model files come from the internet, so the reading process
//   - may grow its address space by at most ReadLimits::maxMemory beyond what it starts with
//     (RLIMIT_AS) and may use ReadLimits::maxCpuSeconds of CPU time for each file (RLIMIT_CPU);
//   - dies with the program that started it (PR_SET_PDEATHSIG) and is ended when it exits;
//   - opens only regular files no larger than ReadLimits::maxFileSize (a file the scene names
//     that is larger ends the read as over that limit, however the library would go on), and unless
//     ReadLimits::allowOutside only the input and files in the input's folder or below it
//     (no ".." out of it, no absolute path elsewhere, no link leading out);
//   - checks the counts that a PLY or binary glTF file declares against the file's size
//     before the library allocates for them.
// A file that makes the library crash costs only that process. The process stays for further
// files, so that a program importing many pays for starting it once.
#ifndef OSTRA_TOOL_READER_H
#define OSTRA_TOOL_READER_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ostra3d.h" // Z3D_TextureTexels

#include "simplify.h" // SourceTriangle, the triangles of a scene

namespace ostra {

struct Material {
    uint16_t colour = 0;
    std::string texture; // empty: flat
    int slot = -1;       // the texture's slot, once a triangle uses it
    // A picture that the file carries inside it (glTF and glb, FBX, ...), as the bytes of a
    // picture file (PNG, JPEG, ...); empty when the texture names a file of its own.
    std::string embedded;
    // Whether the reading process found and decoded the texture's picture (the embedded one,
    // or the file it names beside the model), its mean colour when it did (RGB565, of its
    // opaque pixels), and why not when it did not.
    bool pictureRead = false;
    uint16_t pictureMean = 0;
    std::string pictureProblem;
    // The picture as 32x32 RGB565 texels (texelsOfPicture), when it was read: the import's
    // raw texture of an embedded picture, so that no picture is decoded a second time.
    std::array<uint16_t, Z3D_TextureTexels> texels{};
    // Set by the import: the material's triangles are filled flat with this colour although
    // it has a texture (its picture cannot be read, or it lost its slot).
    bool flat = false;
    uint16_t flatColour = 0;
};

// What the import takes from a scene: its triangles, its materials and the faces it skipped.
struct SceneData {
    std::vector<SourceTriangle> triangles;
    std::vector<Material> materials;
    int skippedFaces = 0;
    // Every file the library read for the scene, IN among them (material libraries, buffers,
    // pictures), as it named them: inputs, which no output may replace.
    std::vector<std::string> read;
    double readCpuSeconds = 0; // the CPU time the reading process spent on the file
    // The up axis the file declares where the library reports it: 0, 1, 2 for x, y, z and its
    // sign; -1 when it declares none.
    int32_t upAxis = -1, upSign = 1;
};

struct ReadLimits {
    uint64_t maxMemory = uint64_t(1) << 30;    // bytes, --max-memory
    uint64_t maxFileSize = uint64_t(64) << 20; // bytes, every file read, --max-file-size
    uint32_t maxCpuSeconds = 30;               // for each file, --max-cpu-seconds
    bool allowOutside = false;                 // --allow-outside
};

enum ReadOutcome {
    ReadDone,       // scene holds the file's triangles and materials
    ReadUnreadable, // the file is no model the library can read, or lies about its size
    ReadOverLimit,  // a limit was reached; the message names it and its option
};

// Reads in (a path as the user gave it) through the reading process. notes receives what is
// worth telling (files refused or missing), each already safe to print; error the reason of a
// failure.
ReadOutcome readScene(const std::string& in, const ReadLimits& limits, SceneData& scene,
                      std::vector<std::string>& notes, std::string& error);

} // namespace ostra

#endif
