// The texture list on the handheld: the shared reader (texlist.h) behind the kit's C calls.
#include "ostratex.h"

#include "ostra3d.h"
#include "safefiles.h"
#include "texlist.h"

namespace {

int lastReason = 0;
// TexList_LoadInto's report function gets no user data, so tell finds the caller's callback here.
// It is set only while the list loads.
TEX_Failure told = nullptr;

int loadSlot(const char* file, int slot) {
    return int(Z3D_LoadTextureChecked(file, slot));
}

void tell(const TexList& list, int slot, int code) {
    // Runs only when the caller gave a callback, so told is not null here. The code is loadSlot's
    // int turned back into a Z3D_FileResult.
    told(slot, list.files[slot], Z3D_FileReason(Z3D_FileResult(code)));
}

} // namespace

extern "C" {

int TEX_LoadList(const char* path, int* loaded, TEX_Failure failed) {
    TexList list;
    lastReason = TexList_Read(path, list);
    if (lastReason) {
        if (loaded) *loaded = 0;
        return -1;
    }
    told = failed;
    const int done = TexList_LoadInto(list, Texture, loadSlot, failed ? tell : nullptr);
    told = nullptr;
    // Taken before the list is freed.
    const int slots = list.count;
    TexList_Free(list);
    if (loaded) *loaded = done;
    return slots;
}

const char* TEX_ListReason(void) {
    return SafeFile_Reason(lastReason);
}
}
