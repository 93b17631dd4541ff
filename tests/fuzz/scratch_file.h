// A file that a fuzz target rewrites with every input, for readers that take a path. It lives
// in a memory-backed folder where there is one and is removed when the process exits.
#ifndef OSTRA_FUZZ_SCRATCH_FILE_H
#define OSTRA_FUZZ_SCRATCH_FILE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

inline std::string& scratchPath() {
    static std::string path;
    return path;
}

// The scratch file's path, made on first use; suffix keeps loaders that look at the name happy.
inline const char* scratchFile(const char* suffix = "") {
    std::string& path = scratchPath();
    if (path.empty()) {
        const char* folders[] = {"/dev/shm", "/tmp"};
        for (const char* folder : folders) {
            std::string pattern = std::string(folder) + "/ostra-fuzz-XXXXXX" + suffix;
            std::string name = pattern;
            int fd = mkstemps(&name[0], int(std::strlen(suffix)));
            if (fd < 0) continue;
            close(fd);
            path = name;
            std::atexit([] { unlink(scratchPath().c_str()); });
            break;
        }
        if (path.empty()) std::abort();
    }
    return path.c_str();
}

// Replaces the scratch file's contents with the bytes.
inline const char* writeScratch(const void* data, size_t size, const char* suffix = "") {
    const char* path = scratchFile(suffix);
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

#endif
