// What the ostra tool reads and writes: inputs opened safely, outputs replaced whole and
// never the same file as an input, and the bytes and names of model files.
#ifndef OSTRA_TOOL_OUTPUTS_H
#define OSTRA_TOOL_OUTPUTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "arguments.h"
#include "models.h"

namespace ostra {

// Files

// Writes bytes to a temporary file beside path, flushed, and renames it over path once complete
// (SafeFile_ReplaceWith, safefiles.h: links followed, write-protected files refused), so an
// existing file survives any failure. False on failure, with the system's reason in error.
bool replaceFile(const std::string& path, const void* bytes, size_t size, std::string& error);

// One output of a command: its name and its whole contents.
//
// A name the user gave (OUT, --normals FILE, the list of --textures) is written where it leads:
// a symbolic link there is followed and the file it names is replaced, the link staying. A
// name the tool made up itself (an embedded picture's OUT-0.raw, export's MTL, a turntable's
// OUT-000.png ...) is derived: a link found there is replaced by the new file and what it
// pointed to is never touched, for such a link may have come with a downloaded folder. Either
// way the new contents go to a file of their own that is renamed into place; no existing file
// is ever opened for writing.
struct OutputFile {
    std::string path;
    std::string bytes;
    bool derived = false;
};
// Every output of one command, all or nothing: each written to a temporary beside it, all
// flushed (file and folder), and only then renamed over their targets; on any failure no old
// file has changed and no temporary stays (SafeFile_Commit). False on failure, with the file and
// the system's reason in error.
bool replaceFiles(const std::vector<OutputFile>& outputs, std::string& error);

// What a command reads: its first operand and the texture list of --textures, if given.
std::vector<std::string> inputsOf(const Arguments& args);

// Refuses, with status StatusUsage and its message printed, an output that is the same file as
// an input or as another output: the same device and inode, or the same path once every link
// is resolved. Run before anything is read, so that a slip of the keyboard costs nothing.
// Returns StatusOK when every output is a file of its own.
int refuseOverlaps(const std::string& command, const std::vector<std::string>& inputs,
                   const std::vector<std::string>& outputs);

// Opens path for reading without waiting on a FIFO or a device and checks that it is a regular
// file. Returns the descriptor (close-on-exec), or -1 with error set to "cannot open WHAT NAME:
// REASON" or "WHAT NAME is not a regular file" (what as "the texture list ", or ""). size
// receives the file's length.
int openRegularFile(const std::string& path, uint64_t& size, std::string& error,
                    const std::string& what = "");

// The bytes of a model file: the header, the vertices and the triangles as they lie in memory,
// which is the file format on the little-endian machines that run the engine.
std::vector<uint8_t> modelBytes(const ModelData& model);
// path with its extension (from the last '.' after the last '/') replaced by extension.
std::string withExtension(const std::string& path, const std::string& extension);
// The extension of path, its '.' included, as written ("" when it has none).
std::string extensionOf(const std::string& path);

} // namespace ostra

#endif
