/* The delivered objects' file calls on the device, from a C program: built once with the EABI set
 * and once with the apcs-gnu set (compiled against glibc's headers, as the old toolchains
 * compile), each with its runtime; the second proves that the apcs-gnu runtime hands the objects
 * glibc's records (struct stat, struct dirent) and values (open flags, fcntl commands). Run by
 * files.sh in a folder holding "old.vxm" (mode 0640), a folder "folder", two temporaries a
 * killed save left (".ostra-save-Stale1", two hours old, and ".ostra-save-Young1", new) and a
 * workspace "ws" whose texture list names "textures/brick.raw" (2048 bytes of 0x5A), then
 * "missing.raw", then ends. */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ostra3d.h"
#include "ostratex.h"

static int failures;
static int failedSlot = -1, failuresTold;
static char failedFile[64], failedReason[96];

static void failure(int slot, const char* file, const char* reason) {
    failuresTold++;
    failedSlot = slot;
    snprintf(failedFile, sizeof failedFile, "%s", file);
    snprintf(failedReason, sizeof failedReason, "%s", reason);
}

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            printf("%s:%d: %s does not hold\n", __FILE__, __LINE__, #condition);                   \
            failures++;                                                                            \
        }                                                                                          \
    } while (0)

int main(void) {
    Model3D model, loaded;
    PolyPoint3D points[3], loadedPoints[3];
    DeltaList3D tris[1], loadedTris[1];
    struct stat info;
    Z3D_FileResult result;
    int i, slotsLoaded;

    memset(&model, 0, sizeof model);
    memset(tris, 0, sizeof tris);
    for (i = 0; i < 3; i++) Z3D_SetVertex(10 * i - 7, 3 - i, 100 + i, &points[i]);
    Z3D_SetDeltaList(2, 0, 1, &tris[0]);
    Z3D_SetColor(0x1234, &tris[0]);
    model.PointCount = 3;
    model.PolyCount = 1;
    model.CenterX = 160;

    /* A save over a file keeps its mode, and sweeps the stale temporary but not the young one. */
    CHECK(Z3D_SaveModelChecked("old.vxm", &model, points, tris) == Z3D_FileOK);
    CHECK(stat("old.vxm", &info) == 0);
    CHECK((info.st_mode & 0777) == 0640);
    CHECK(S_ISREG(info.st_mode));
    CHECK(info.st_size == 60 + 3 * 24 + 48);
    CHECK(access(".ostra-save-Stale1", F_OK) != 0);
    CHECK(access(".ostra-save-Young1", F_OK) == 0);

    memset(&loaded, 0xFF, sizeof loaded);
    CHECK(Z3D_LoadModelChecked("old.vxm", &loaded, loadedPoints, loadedTris, 3) == Z3D_FileOK);
    CHECK(memcmp(&loaded, &model, sizeof model) == 0);
    CHECK(memcmp(loadedPoints, points, sizeof points) == 0);
    CHECK(memcmp(loadedTris, tris, sizeof tris) == 0);
    CHECK(loadedPoints[0].Y == -3); /* stored negated */

    /* A new file, a folder and a missing file. */
    CHECK(Z3D_SaveModelChecked("new.vxm", &model, points, tris) == Z3D_FileOK);
    CHECK(stat("new.vxm", &info) == 0 && info.st_size == 180);
    result = Z3D_LoadModelChecked("folder", &loaded, loadedPoints, loadedTris, 3);
    CHECK(result != Z3D_FileOK);
    CHECK(strstr(Z3D_FileReason(result), "Is a directory") != NULL);
    result = Z3D_LoadModelChecked("missing.vxm", &loaded, loadedPoints, loadedTris, 3);
    CHECK(result == Z3D_FileCannotOpen);
    CHECK(strstr(Z3D_FileReason(result), "No such file") != NULL);
    CHECK(Z3D_LoadModelChecked("old.vxm", &loaded, loadedPoints, loadedTris, 2) ==
          Z3D_FileOverCapacity);

    /* A texture there and back. */
    for (i = 0; i < Z3D_TextureTexels; i++) Texture[5 * Z3D_TextureTexels + i] = (uint16_t)(i * 7);
    CHECK(Z3D_SaveTextureChecked("brick.raw", 5) == Z3D_FileOK);
    memset(&Texture[5 * Z3D_TextureTexels], 0, 2 * Z3D_TextureTexels);
    CHECK(Z3D_LoadTextureChecked("brick.raw", 6) == Z3D_FileOK);
    CHECK(Texture[6 * Z3D_TextureTexels + 1023] == (uint16_t)(1023 * 7));
    CHECK(Texture[6 * Z3D_TextureTexels + 1] == 7);

    /* The texture list: slot 0 from the list's folder, slot 1 black, the reader's reasons. */
    memset(Texture, 0x11, 3 * sizeof Texture[0] * Z3D_TextureTexels);
    slotsLoaded = -1;
    CHECK(TEX_LoadList("ws/Polyvane.txt", &slotsLoaded, failure) == 2);
    CHECK(slotsLoaded == 1);
    CHECK(Texture[0] == 0x5A5A && Texture[Z3D_TextureTexels - 1] == 0x5A5A);
    CHECK(Texture[Z3D_TextureTexels] == 0 && Texture[2 * Z3D_TextureTexels - 1] == 0);
    CHECK(Texture[2 * Z3D_TextureTexels] == 0x1111); /* the list names two slots only */
    CHECK(failuresTold == 1 && failedSlot == 1);
    CHECK(strcmp(failedFile, "ws/missing.raw") == 0);
    CHECK(strstr(failedReason, "No such file") != NULL);
    CHECK(TEX_LoadList("folder", &slotsLoaded, NULL) == -1 && slotsLoaded == 0);
    CHECK(strstr(TEX_ListReason(), "directory") != NULL);
    CHECK(TEX_LoadList("no-list.txt", NULL, NULL) == -1);
    CHECK(strstr(TEX_ListReason(), "No such file") != NULL);

    printf("device_files: %s\n", failures ? "some checks failed" : "every check held");
    return failures ? 1 : 0;
}
