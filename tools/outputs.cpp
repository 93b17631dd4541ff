/*
 * Guards and performs the writing of output files: it tells whether two paths mean one file, opens
 * inputs, replaces a set of outputs together, and turns a model into the bytes of its file.
 * refuseOverlaps has to run before replaceFiles, which does not compare paths itself. Failures
 * come back as a status, -1 or false, with the reason printed or left in error.
 */
#include "outputs.h"
#include "bounds.h"
#include "messages.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "safefiles.h"

namespace ostra {

namespace {

// Who a path is for the overlap check: its device and inode when it exists, and its path with
// every link resolved (for a file not there yet, its folder's resolved path and its name).
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string resolved;
};

FileIdentity identify(const std::string& path) {
    FileIdentity id;
    struct stat st;
    // stat follows links, so a hard link or a symbolic link to an existing file gets that file's
    // device and inode.
    if (stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    char real[PATH_MAX];
    if (realpath(path.c_str(), real)) {
        id.resolved = real;
        return id;
    }
    // realpath fails for a file that does not exist yet, so its folder is resolved instead:
    // "new.bin" in /work becomes "/work/new.bin". The slash stays on the folder so that a file
    // directly under the root still has "/" to resolve. If the folder cannot be resolved either,
    // resolved stays empty.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (realpath(folder.c_str(), real)) id.resolved = std::string(real) + "/" + name;
    return id;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists && b.exists && a.device == b.device && a.inode == b.inode) return true;
    // Two empty paths are both unknown, not equal, so they must not count as a match.
    return !a.resolved.empty() && a.resolved == b.resolved;
}

} // namespace

// The first operand and the value of the textures option are the inputs an output must not
// overwrite; either may be absent.
std::vector<std::string> inputsOf(const Arguments& args) {
    std::vector<std::string> inputs;
    if (!args.operands.empty()) inputs.push_back(args.operands[0]);
    if (const std::string* list = args.value("textures")) inputs.push_back(*list);
    return inputs;
}

int refuseOverlaps(const std::string& command, const std::vector<std::string>& inputs,
                   const std::vector<std::string>& outputs) {
    std::vector<FileIdentity> in, out;
    for (const std::string& path : inputs) in.push_back(identify(path));
    for (const std::string& path : outputs) out.push_back(identify(path));
    // Each output is held against all inputs and then only against the outputs before it, so every
    // pair is tested once. The first overlap found ends the check.
    for (size_t o = 0; o < outputs.size(); o++) {
        for (size_t i = 0; i < inputs.size(); i++)
            if (sameFile(out[o], in[i]))
                return fail(StatusUsage, command,
                            format("the output %s is the input %s; it would be overwritten",
                                   shown(outputs[o]).c_str(), shown(inputs[i]).c_str()));
        for (size_t other = 0; other < o; other++)
            if (sameFile(out[o], out[other]))
                return fail(StatusUsage, command,
                            format("the outputs %s and %s are one file",
                                   shown(outputs[other]).c_str(), shown(outputs[o]).c_str()));
    }
    return StatusOK;
}

// Returns a descriptor that the caller must close, or -1 with error set. what goes directly before
// the name in the message, so it has to bring its own trailing space. size is set only on success,
// and is 0 when fstat fails.
int openRegularFile(const std::string& path, uint64_t& size, std::string& error,
                    const std::string& what) {
    int fd = -1;
    int reason = SafeFile_OpenRead(path.c_str(), &fd);
    if (reason == SafeFile_NotRegular || reason == EISDIR) {
        error = what + shown(path) + " is not a regular file";
        return -1;
    }
    if (reason) {
        error = "cannot open " + what + shown(path) + ": " + SafeFile_Reason(reason);
        return -1;
    }
    struct stat st;
    size = fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    return fd;
}

bool replaceFile(const std::string& path, const void* bytes, size_t size, std::string& error) {
    return replaceFiles({{path, std::string(static_cast<const char*>(bytes), size)}}, error);
}

bool replaceFiles(const std::vector<OutputFile>& outputs, std::string& error) {
    std::vector<SafeFile_Replace> files(outputs.size());
    // Begun, the replace goes to its end: the CPU limit never leaves a temporary behind or
    // some outputs renamed and others not.
    HoldCpuLimit hold;
    // Counts the replacements that did begin. If the second of three fails to begin, it stays at
    // 1, so only the first is abandoned, and failing names the second.
    size_t begun = 0;
    int reason = 0;
    const std::string* failing = nullptr;
    for (; begun < outputs.size(); begun++) {
        failing = &outputs[begun].path;
        // Only outputs not marked as derived are written through a symbolic link.
        const int flags = outputs[begun].derived ? 0 : SafeFile_FollowLinks;
        reason = SafeFile_Begin(files[begun], outputs[begun].path.c_str(), flags);
        if (reason) break;
    }
    // Every output is begun before the first byte is written, and all are written before the
    // commit, so an earlier failure leaves no output replaced.
    for (size_t i = 0; i < begun && !reason; i++) {
        failing = &outputs[i].path;
        reason = SafeFile_Write(files[i], outputs[i].bytes.data(), outputs[i].bytes.size());
    }
    if (reason) {
        SafeFile_Abandon(files.data(), int(begun));
    } else {
        // Cleared because it still points at the last output written, which would otherwise be
        // blamed for a failed commit.
        failing = nullptr;
        reason = SafeFile_Commit(files.data(), int(files.size()));
    }
    if (reason) {
        // A failed commit does not say which file failed; name them all.
        std::string names;
        if (failing) {
            names = shown(*failing);
        } else {
            for (const OutputFile& out : outputs)
                names += (names.empty() ? "" : ", ") + shown(out.path);
        }
        error = format("cannot write %s: %s", names.c_str(), SafeFile_Reason(reason));
    }
    return reason == 0;
}

// modelBytes copies the structs as they lie in memory, so the host's byte order becomes the
// file's.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "model files are little-endian dumps");

// Lays out the header, the points and the triangles without gaps. The header's counts are copied
// as they stand, so they must already agree with the sizes of the two vectors.
std::vector<uint8_t> modelBytes(const ModelData& model) {
    std::vector<uint8_t> bytes(sizeof(Model3D) + model.points.size() * sizeof(PolyPoint3D) +
                               model.triangles.size() * sizeof(DeltaList3D));
    uint8_t* at = bytes.data();
    std::memcpy(at, &model.header, sizeof(Model3D));
    at += sizeof(Model3D);
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (!model.points.empty())
        std::memcpy(at, model.points.data(), model.points.size() * sizeof(PolyPoint3D));
    at += model.points.size() * sizeof(PolyPoint3D);
    if (!model.triangles.empty())
        std::memcpy(at, model.triangles.data(), model.triangles.size() * sizeof(DeltaList3D));
    return bytes;
}

// extension brings its own dot. With ".bin", "a/model.old" becomes "a/model.bin", and "a.b/model",
// which has no extension, becomes "a.b/model.bin".
std::string withExtension(const std::string& path, const std::string& extension) {
    return path.substr(0, path.size() - extensionOf(path).size()) + extension;
}

std::string extensionOf(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // The dot must come after the last slash and not directly behind it: "a.b/c" and "a/.c" have
    // no extension, while "a/b.c.d" has ".d".
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return hasExtension ? path.substr(dot) : "";
}

} // namespace ostra
