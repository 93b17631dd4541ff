// The ostra tool's importers: `ostra import IN OUT.vxm` on any Wavefront OBJ (with an MTL beside
// it) or glTF 2.0 text. Input: one byte choosing the format, then the file; for OBJ the bytes
// after the first NUL are the material library "scratch.mtl" that the file may name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "commands.h"

namespace {

// The folder's name lives in a plain array, so that it is still there when the exit handler
// that removes the folder runs. A memory-backed folder where there is one: the import syncs the
// model it writes to the disk, which on a real disk costs far more than the import.
char madeFolder[] = "/dev/shm/ostra-fuzz-import-XXXXXX";

std::string folder() {
    static const bool made = [] {
        if (mkdtemp(madeFolder) == nullptr) {
            std::strcpy(madeFolder, "/tmp/ostra-fuzz-import-XXXXXX");
            if (mkdtemp(madeFolder) == nullptr) std::abort();
        }
        std::atexit([] {
            for (const char* f : {"in.obj", "in.gltf", "scratch.mtl", "out.vxm"})
                unlink((std::string(madeFolder) + "/" + f).c_str());
            rmdir(madeFolder);
        });
        return true;
    }();
    (void)made;
    return madeFolder;
}

void put(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool gltf = data[0] & 1;
    const uint8_t* body = data + 1;
    size_t bodySize = size - 1;
    const std::string dir = folder();
    std::string in = dir + (gltf ? "/in.gltf" : "/in.obj");
    if (gltf) {
        put(in, body, bodySize);
    } else {
        const void* nul = std::memchr(body, 0, bodySize);
        size_t objSize = nul ? size_t(static_cast<const uint8_t*>(nul) - body) : bodySize;
        put(in, body, objSize);
        size_t mtlStart = nul ? objSize + 1 : bodySize;
        put(dir + "/scratch.mtl", body + mtlStart, bodySize - mtlStart);
    }
    std::string out = dir + "/out.vxm";
    char* argv[] = {const_cast<char*>("ostra"), const_cast<char*>("import"), &in[0], &out[0],
                    nullptr};
    ostra::runImport(4, argv, 2);
    return 0;
}
