// swap - exchanges two ints. Its own module, linked into every program that uses the engine;
// the rasteriser's corner ordering calls it.
// Compiles as C99, C++98 and C++17; C linkage in every build.
#ifndef OSTRA_SWAP_H
#define OSTRA_SWAP_H

#ifdef __cplusplus
extern "C" {
#endif

// Exchanges *a and *b; a and b may point to the same int.
void swap(int* a, int* b);

#ifdef __cplusplus
}
#endif

#endif
