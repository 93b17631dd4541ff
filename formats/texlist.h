// TexList - the texture list: which raw texture file goes into which of the 64 texture slots.
//
// Read by the designer ("Polyvane.txt" at start-up), the handheld demo and the ostra tool
// (--textures). Plain C++, no SDL, no exceptions; no state between calls.
//
// The format: file names separated by white space (any mix of spaces, tabs and line breaks,
// blank lines included) for slots 0, 1, 2 ..., ended by the first word that agrees with "end"
// over its own first one to three characters (e, en, end, endwall.raw ...), or by the end of
// the file. A name is at most TexList_NameMax bytes, the longest path the system takes: a longer
// word refuses the whole list, and reading stops there, so a runaway word costs no more than
// that much memory and reading. Only 64 slots exist: later names are counted, not kept. A name is
// found from the list's folder: "textures/brick.raw" in "workspace/Polyvane.txt" is the file
// "workspace/textures/brick.raw"; a name starting with
// '/' stands as it is.
//
// What every program does with the list, so it is said once here: slot n takes the n-th name
// whether or not that file loads, so one bad file shifts no other texture, and a slot whose
// file does not load is left black (TexList_LoadInto does exactly that).
#ifndef OSTRA_TEXLIST_H
#define OSTRA_TEXLIST_H

#include <cstdint>

constexpr int TexList_Slots = 64;
constexpr int TexList_Texels = 32 * 32; // RGB565 texels of one slot
constexpr int TexList_NameMax = 4095;   // bytes of a name: PATH_MAX less its terminating zero

// The reason TexList_Read gives for a word longer than TexList_NameMax.
constexpr int TexList_NameTooLong = -16;

struct TexList {
    int count;                  // names read for slots 0 .. count-1, at most 64
    int ignored;                // names after the 64th, which no slot takes
    char* names[TexList_Slots]; // each name as the list writes it
    char* files[TexList_Slots]; // each name found from the list's folder
    char* last;                 // the last word read: the end word as it stood, else the last
                                // name; "" for a list without words
};

// Reads the list at path, which is opened without blocking and must be a regular file. 0, or
// the reason (ENOENT, EISDIR for a folder, SafeFile_NotRegular, TexList_NameTooLong, ENOMEM ...);
// on failure list holds no names and needs no TexList_Free. The file is read a buffer at a time
// and never further than its end marker or its first overlong word.
int TexList_Read(const char* path, TexList& list);
// The text for a reason of TexList_Read: "it holds a word longer than ...", or SafeFile_Reason's.
const char* TexList_Reason(int reason);
// Frees the names; list then holds none.
void TexList_Free(TexList& list);

// Loads files[0 .. count-1] into store (64 slots of 1024 texels, as the engine's Texture) with
// load, which returns 0 when the slot was filled and a nonzero code otherwise; a slot that fails
// is set to black. failed, when not null, is called for each failure with load's code. Returns
// the number of slots that loaded.
int TexList_LoadInto(const TexList& list, uint16_t* store, int (*load)(const char* file, int slot),
                     void (*failed)(const TexList& list, int slot, int code));

#endif
