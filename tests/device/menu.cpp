// A stand-in of the GP2X's menu program: writes its argument count and first argument to
// "started" in its working directory, so that a test sees how it was started.
#include <cstdio>

int main(int argc, char** argv) {
    std::FILE* f = std::fopen("started", "w");
    if (!f) return 1;
    std::fprintf(f, "%d %s\n", argc, argc > 0 ? argv[0] : "");
    return std::fclose(f) == 0 ? 0 : 1;
}
