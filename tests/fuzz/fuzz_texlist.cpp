// The designer's texture list: ReadTexList on any text, names included. The list is read from
// "Polyvane.txt" in a folder of the fuzzer's own, where two loadable textures, "a.raw" and
// "b.raw", lie beside it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "polyvane.h"

namespace {

void enterFolder() {
    // A memory-backed folder where there is one: every input rewrites the list and "output.txt".
    static char shm[] = "/dev/shm/ostra-fuzz-texlist-XXXXXX";
    static char tmp[] = "/tmp/ostra-fuzz-texlist-XXXXXX";
    const char* folder = mkdtemp(shm) ? shm : mkdtemp(tmp);
    if (folder == nullptr || chdir(folder) != 0) std::abort();
    static const std::string made = folder;
    std::atexit([] {
        for (const char* f : {"Polyvane.txt", "output.txt", "a.raw", "b.raw"})
            unlink((made + "/" + f).c_str());
        rmdir(made.c_str());
    });
    for (const char* name : {"a.raw", "b.raw"}) {
        FILE* f = std::fopen(name, "wb");
        for (int i = 0; i < 1024; i++) std::fputc(i & 0xFF, f), std::fputc(name[0], f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        enterFolder();
        ready = true;
    }
    FILE* f = std::fopen("Polyvane.txt", "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    polyvane::ReadTexList();
    return 0;
}
