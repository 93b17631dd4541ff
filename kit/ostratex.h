/* ostratex.h - the texture list on the handheld: which raw texture file goes into which of the
 * engine's 64 texture slots (the designer's "Polyvane.txt").
 *
 * The list names the files for slots 0, 1, 2 ... separated by white space (spaces, tabs, line
 * breaks), up to a word that begins like "end" (e, en, end ...) or the end of the file; names
 * past the 64th are counted, not kept. A name is found from the list's folder ("textures/a.raw"
 * in "ostra/Polyvane.txt" is "ostra/textures/a.raw"); one starting with '/' stands as it is. A
 * texture file is the raw 32 x 32 RGB565 texels of one slot, 2048 bytes.
 *
 * Slot n takes the n-th name whether or not that file loads, so one bad file shifts no other
 * texture; a slot whose file does not load is left black. No state is kept between calls but the
 * reason of the last failure.
 *
 * Compiles as C99, C++98 and C++17 (ostrakit.h); links with Ostra3D.o, which reads the list. */
#ifndef OSTRA_OSTRATEX_H
#define OSTRA_OSTRATEX_H

#include "ostrakit.h"

OSTRA_KIT_BEGIN

/* Told of each slot whose file does not load: the slot, the file's name as found from the
 * list's folder, and why ("cannot open: No such file or directory", "too short" ...). */
typedef void (*TEX_Failure)(int slot, const char* file, const char* reason);

/* Reads the list at path and loads each texture it names into its slot of the engine's store
 * (Texture, ostra3d.h); failed, when not null, is told of each slot that stays black. Returns the
 * number of slots the list names (0..64), and in *loaded (when not null) how many of them
 * loaded; -1 when the list itself cannot be read (missing, a folder, not a regular file, no
 * memory), with no slot changed. */
int TEX_LoadList(const char* path, int* loaded, TEX_Failure failed);
/* Why the last TEX_LoadList that returned -1 could not read its list ("No such file or
 * directory", "not a regular file" ...). */
const char* TEX_ListReason(void);

OSTRA_KIT_END

#endif
