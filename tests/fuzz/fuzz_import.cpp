// The ostra tool's importers: `ostra import IN OUT.vxm` on Wavefront OBJ (with an MTL beside it),
// glTF 2.0 text (with a buffer file beside it), PLY, DirectX .x, STL, 3DS and binary glTF.
// Input: one byte choosing the format (modulo 7, in that order), then the file; for OBJ and glTF
// the bytes after the first NUL are the file beside it that the model may name, "scratch.mtl"
// or "scratch.bin". The reading process runs with small limits (1 s of CPU time, 512 MiB), so
// that a file that reaches them ends well inside the fuzzer's own time and memory limits; the
// tool's own share of the work runs under the fuzzer's limits, not the tool's, which would end
// the fuzzer. Links planted at the names of the raw textures the import makes up point at a
// file that no input may change.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <unistd.h>

#include "bounds.h"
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
            for (const char* f :
                 {"in.obj", "in.gltf", "in.ply", "in.x", "in.stl", "in.3ds", "in.glb",
                  "scratch.mtl", "scratch.bin", "out.vxm", "out-0.raw", "out-1.raw", "victim.txt"})
                unlink((std::string(madeFolder) + "/" + f).c_str());
            rmdir(madeFolder);
        });
        return true;
    }();
    (void)made;
    return madeFolder;
}

const char VictimText[] = "what a planted link points at\n";

// Links at out-0.raw and out-1.raw to the victim, planted again where an import replaced them.
void plantLinks(const std::string& dir) {
    for (const char* name : {"/out-0.raw", "/out-1.raw"}) {
        const std::string link = dir + name;
        char target[64];
        if (readlink(link.c_str(), target, sizeof target) > 0) continue;
        unlink(link.c_str());
        if (symlink("victim.txt", link.c_str()) != 0) std::abort();
    }
}

// The victim must be as it was made, whatever the import did.
void checkVictim(const std::string& dir) {
    char text[sizeof VictimText + 1] = "";
    FILE* f = std::fopen((dir + "/victim.txt").c_str(), "rb");
    if (f == nullptr) std::abort();
    const size_t n = std::fread(text, 1, sizeof text, f);
    std::fclose(f);
    if (n != sizeof VictimText - 1 || std::memcmp(text, VictimText, n) != 0) std::abort();
}

void put(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

// The OBJ reader of the import library takes a 16 MB read buffer for every file and fills it
// before reading. Under the sanitizers each such buffer was a fresh mapping that the kernel
// zeroed page by page and the allocator poisoned on release, four fifths of every run.
// Blocks of 8 MB and more are therefore kept when freed and given again for a request of the same
// size; all others go to the checked allocator through malloc (so this target does not tell new
// from malloc). The library is not instrumented: nothing it did with that buffer was checked
// before either, and no input here is large enough for the import's own arrays to reach 8 MB.
namespace {
constexpr size_t BigBlock = size_t(8) << 20;
struct Kept {
    void* block;
    size_t size;
    bool inUse;
};
Kept kept[4]; // some big blocks live on, like the fuzzer's own tables

void* allocate(size_t size) {
    if (size >= BigBlock) {
        for (Kept& k : kept)
            if (k.block != nullptr && !k.inUse && k.size == size) {
                k.inUse = true;
                return k.block;
            }
    }
    void* p = std::malloc(size > 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    if (size >= BigBlock)
        for (Kept& k : kept)
            if (k.block == nullptr) {
                k = {p, size, true};
                break;
            }
    return p;
}
void release(void* p) {
    if (p != nullptr)
        for (Kept& k : kept)
            if (k.block == p) {
                k.inUse = false;
                return;
            }
    std::free(p);
}

void* allocateAligned(size_t size, std::align_val_t alignment) {
    const size_t a = size_t(alignment);
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a + (size == 0 ? a : 0));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
template <typename F> void* orNull(F f) noexcept {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
} // namespace

// Every form, so that no block from the sanitizer's own operator new meets this delete.
using std::align_val_t;
using std::nothrow_t;
void* operator new(size_t n) {
    return allocate(n);
}
void* operator new[](size_t n) {
    return allocate(n);
}
void* operator new(size_t n, const nothrow_t&) noexcept {
    return orNull([n] { return allocate(n); });
}
void* operator new[](size_t n, const nothrow_t&) noexcept {
    return orNull([n] { return allocate(n); });
}
void* operator new(size_t n, align_val_t a) {
    return allocateAligned(n, a);
}
void* operator new[](size_t n, align_val_t a) {
    return allocateAligned(n, a);
}
void* operator new(size_t n, align_val_t a, const nothrow_t&) noexcept {
    return orNull([n, a] { return allocateAligned(n, a); });
}
void* operator new[](size_t n, align_val_t a, const nothrow_t&) noexcept {
    return orNull([n, a] { return allocateAligned(n, a); });
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, const nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, size_t) noexcept {
    release(p);
}
void operator delete[](void* p, size_t) noexcept {
    release(p);
}
void operator delete(void* p, align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, size_t, align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, size_t, align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, align_val_t, const nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, align_val_t, const nothrow_t&) noexcept {
    release(p);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const struct {
        const char* extension;
        const char* beside; // the file after the first NUL, or null: all bytes are the model's
    } formats[] = {{"obj", "scratch.mtl"}, {"gltf", "scratch.bin"}, {"ply", nullptr},
                   {"x", nullptr},         {"stl", nullptr},        {"3ds", nullptr},
                   {"glb", nullptr}};
    const auto& format = formats[data[0] % (sizeof formats / sizeof formats[0])];
    const uint8_t* body = data + 1;
    size_t bodySize = size - 1;
    const std::string dir = folder();
    static const bool once = [&dir] {
        ostra::leaveWorkUnbounded();
        const std::string victim = dir + "/victim.txt";
        put(victim, reinterpret_cast<const uint8_t*>(VictimText), sizeof VictimText - 1);
        return true;
    }();
    (void)once;
    plantLinks(dir);
    std::string in = dir + "/in." + format.extension;
    if (format.beside == nullptr) {
        put(in, body, bodySize);
    } else {
        const void* nul = std::memchr(body, 0, bodySize);
        size_t modelSize = nul ? size_t(static_cast<const uint8_t*>(nul) - body) : bodySize;
        put(in, body, modelSize);
        size_t besideStart = nul ? modelSize + 1 : bodySize;
        put(dir + "/" + format.beside, body + besideStart, bodySize - besideStart);
    }
    std::string out = dir + "/out.vxm";
    char* argv[] = {const_cast<char*>("ostra"),
                    const_cast<char*>("import"),
                    &in[0],
                    &out[0],
                    const_cast<char*>("--max-cpu-seconds=1"),
                    const_cast<char*>("--max-memory=512M"),
                    nullptr};
    ostra::runImport(6, argv, 2);
    checkVictim(dir);
    return 0;
}
