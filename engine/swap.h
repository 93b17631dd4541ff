// swap - exchanges two ints. Its own module, linked into every program that uses the engine;
// the rasteriser's corner ordering calls it.
#ifndef OSTRA_SWAP_H
#define OSTRA_SWAP_H

// Exchanges *a and *b; a and b may point to the same int.
void swap(int* a, int* b);

#endif
