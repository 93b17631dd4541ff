// Model and texture files, and the texture store.
//
// A model file is the raw little-endian image of Model3D, PointCount PolyPoint3D and PolyCount
// DeltaList3D records, filler bytes included; a texture file is the raw image of one slot.
// Loads read and check the whole file before anything in memory changes. Saves go through
// SafeFile's replace (a temporary beside the target, renamed over it once complete and on the
// disk), so the old file survives any failure.
// Large-file interfaces but for the classic C libraries (see safefiles.cpp).
#if !defined(OSTRA_CLASSIC_LIBC) || !OSTRA_CLASSIC_LIBC
#define _FILE_OFFSET_BITS 64
#endif
#include "ostra3d.h"

#include "bmpheader.h"
#include "safefiles.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

// Records go to and from files as they lie in memory; that is the file format only on a
// little-endian machine, which both targets are.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the file formats are little-endian");

// On a 32-bit boundary, so that the rasteriser can read each texture two texels at a time.
alignas(4) uint16_t Texture[Z3D_TextureSlots * Z3D_TextureTexels];

namespace {

constexpr int HeaderBytes = sizeof(Model3D);
constexpr int PointBytes = sizeof(PolyPoint3D);
constexpr int TriangleBytes = sizeof(DeltaList3D);
constexpr int TextureBytes = Z3D_TextureTexels * sizeof(uint16_t);
// The limit of the plain load: the designer's arrays and the depth sort hold 256 of each.
constexpr int PlainCapacity = 256;

// Records of a model being loaded wait here until the whole file has been read and checked.
// Models within the plain capacity need no allocation.
unsigned char loadScratch[PlainCapacity * (PointBytes + TriangleBytes)];

int32_t readInt32(const unsigned char* bytes) {
    uint32_t v = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                 uint32_t(bytes[3]) << 24;
    return int32_t(v);
}

// The system's reason for the last failure that had one, for Z3D_FileReason.
int lastReason = 0;
// Bytes after the last record that the last successful load left unread.
uint64_t extraBytes = 0;

Z3D_FileResult failedWith(Z3D_FileResult result, int reason) {
    lastReason = reason;
    return result;
}

// Reads exactly size bytes. A file that is a folder or fails to read is told apart from one
// that is merely short.
Z3D_FileResult readExactly(FILE* file, void* into, size_t size) {
    size_t got = size ? fread(into, 1, size, file) : 0;
    if (ferror(file)) return failedWith(Z3D_FileReadFailed, errno);
    if (got < size) return Z3D_FileTooShort;
    return Z3D_FileOK;
}

// The bytes of an open regular file beyond its first size bytes.
uint64_t bytesAfter(FILE* file, uint64_t size) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || uint64_t(info.st_size) <= size) return 0;
    return uint64_t(info.st_size) - size;
}

struct Piece {
    const void* data;
    size_t size;
};

// Writes the pieces, one after the other, to a file that replaces path in one rename; links
// are followed, so a model kept elsewhere under a link is saved where it lies.
Z3D_FileResult replaceFile(const char* path, const Piece* pieces, int count) {
    SafeFile_Replace file;
    int reason = SafeFile_Begin(file, path, SafeFile_FollowLinks);
    if (reason) return failedWith(Z3D_FileCannotOpen, reason);
    for (int i = 0; i < count && !reason; i++)
        reason = SafeFile_Write(file, pieces[i].data, pieces[i].size);
    if (reason) {
        SafeFile_Abandon(&file, 1);
        return failedWith(Z3D_FileWriteFailed, reason);
    }
    reason = SafeFile_Commit(&file, 1);
    return reason ? failedWith(Z3D_FileWriteFailed, reason) : Z3D_FileOK;
}

// Opens a file to load; FIFOs and devices are refused at once instead of waited on.
FILE* openToLoad(const char* path, Z3D_FileResult& result) {
    int reason = 0;
    FILE* file = SafeFile_FOpenRead(path, &reason);
    if (!file)
        result = failedWith(reason == EISDIR ? Z3D_FileReadFailed : Z3D_FileCannotOpen, reason);
    return file;
}

bool validSlot(int slot) {
    return slot >= 0 && slot < Z3D_TextureSlots;
}

} // namespace

const char* Z3D_FileResultText(Z3D_FileResult result) {
    switch (result) {
    case Z3D_FileOK:
        return "ok";
    case Z3D_FileCannotOpen:
        return "cannot open";
    case Z3D_FileTooShort:
        return "file too short";
    case Z3D_FileBadCounts:
        return "negative record count";
    case Z3D_FileOverCapacity:
        return "more records than the arrays hold";
    case Z3D_FileWriteFailed:
        return "write failed";
    case Z3D_FileBadSlot:
        return "texture slot outside 0..63";
    case Z3D_FileBadPicture:
        return "not a picture of at least 32x32";
    case Z3D_FileReadFailed:
        return "read failed";
    case Z3D_FileNoMemory:
        return "out of memory";
    }
    return "unknown result";
}

const char* Z3D_FileReason(Z3D_FileResult result) {
    static char text[160];
    bool system = result == Z3D_FileCannotOpen || result == Z3D_FileWriteFailed ||
                  result == Z3D_FileReadFailed || result == Z3D_FileBadPicture;
    if (!system || lastReason == 0) return Z3D_FileResultText(result);
    snprintf(text, sizeof text, "%s: %s", Z3D_FileResultText(result), BmpHeader_Reason(lastReason));
    return text;
}

uint64_t Z3D_FileExtraBytes() {
    return extraBytes;
}

Z3D_FileResult Z3D_LoadModelChecked(const char* path, Model3D& model, PolyPoint3D* points,
                                    DeltaList3D* tris, int capacity) {
    lastReason = 0;
    Z3D_FileResult opened = Z3D_FileOK;
    FILE* file = openToLoad(path, opened);
    if (!file) return opened;

    unsigned char header[HeaderBytes];
    size_t got = fread(header, 1, sizeof header, file);
    if (got < sizeof header) {
        Z3D_FileResult result =
            ferror(file) ? failedWith(Z3D_FileReadFailed, errno) : Z3D_FileTooShort;
        fclose(file);
        return result;
    }

    int32_t pointCount = readInt32(header + offsetof(Model3D, PointCount));
    int32_t polyCount = readInt32(header + offsetof(Model3D, PolyCount));
    if (pointCount < 0 || polyCount < 0) {
        fclose(file);
        return Z3D_FileBadCounts;
    }
    if (pointCount > capacity || polyCount > capacity) {
        fclose(file);
        return Z3D_FileOverCapacity;
    }

    // Counted in 64 bits: with a large capacity the sizes overflow a 32-bit size_t.
    uint64_t pointBytes = uint64_t(pointCount) * PointBytes;
    uint64_t records = pointBytes + uint64_t(polyCount) * TriangleBytes;

    // The file is regular, so its size is known before anything is read or allocated: a short
    // header with huge counts costs nothing. Bytes after the last record are what another
    // program padded the file with; they are left unread and counted.
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && uint64_t(info.st_size) < HeaderBytes + records) {
        fclose(file);
        return Z3D_FileTooShort;
    }

    unsigned char* scratch = loadScratch;
    if (records > sizeof loadScratch) {
        scratch =
            records <= SIZE_MAX ? static_cast<unsigned char*>(malloc(size_t(records))) : nullptr;
        if (!scratch) {
            fclose(file);
            return Z3D_FileNoMemory;
        }
    }

    // The check above may be stale by now; the read checks the size again.
    Z3D_FileResult result = readExactly(file, scratch, size_t(records));
    uint64_t after = result == Z3D_FileOK ? bytesAfter(file, HeaderBytes + records) : 0;
    fclose(file);
    if (result == Z3D_FileOK) {
        extraBytes = after;
        memcpy(&model, header, sizeof header);
        if (pointBytes) memcpy(points, scratch, size_t(pointBytes));
        if (records > pointBytes) memcpy(tris, scratch + pointBytes, size_t(records - pointBytes));
    }
    if (scratch != loadScratch) free(scratch);
    return result;
}

Z3D_FileResult Z3D_SaveModelChecked(const char* path, Model3D& model, PolyPoint3D* points,
                                    DeltaList3D* tris) {
    // A negative count would write a file that no load accepts.
    if (model.PointCount < 0 || model.PolyCount < 0) return Z3D_FileBadCounts;
    lastReason = 0;
    Piece pieces[] = {
        {&model, HeaderBytes},
        {points, size_t(model.PointCount) * PointBytes},
        {tris, size_t(model.PolyCount) * TriangleBytes},
    };
    return replaceFile(path, pieces, 3);
}

void Z3D_LoadModel(const char* path, Model3D& model, PolyPoint3D* points, DeltaList3D* tris) {
    Z3D_LoadModelChecked(path, model, points, tris, PlainCapacity);
}

void Z3D_SaveModel(const char* path, Model3D& model, PolyPoint3D* points, DeltaList3D* tris) {
    Z3D_SaveModelChecked(path, model, points, tris);
}

Z3D_FileResult Z3D_LoadTextureChecked(const char* path, int slot) {
    if (!validSlot(slot)) return Z3D_FileBadSlot;
    lastReason = 0;
    Z3D_FileResult opened = Z3D_FileOK;
    FILE* file = openToLoad(path, opened);
    if (!file) return opened;
    unsigned char texels[TextureBytes];
    Z3D_FileResult result = readExactly(file, texels, sizeof texels);
    uint64_t after = result == Z3D_FileOK ? bytesAfter(file, TextureBytes) : 0;
    fclose(file);
    if (result == Z3D_FileOK) {
        extraBytes = after;
        memcpy(&Texture[slot * Z3D_TextureTexels], texels, sizeof texels);
    }
    return result;
}

Z3D_FileResult Z3D_SaveTextureChecked(const char* path, int slot) {
    if (!validSlot(slot)) return Z3D_FileBadSlot;
    lastReason = 0;
    Piece piece = {&Texture[slot * Z3D_TextureTexels], TextureBytes};
    return replaceFile(path, &piece, 1);
}

void Z3D_LoadTexture(const char* path, int slot) {
    Z3D_LoadTextureChecked(path, slot);
}

void Z3D_SaveTexture(const char* path, int slot) {
    Z3D_SaveTextureChecked(path, slot);
}

#if OSTRA_DESKTOP
Z3D_FileResult Z3D_LoadTextureBMPChecked(const char* path, int slot) {
    if (!validSlot(slot)) return Z3D_FileBadSlot;
    lastReason = 0;
    Z3D_FileResult opened = Z3D_FileOK;
    FILE* file = openToLoad(path, opened);
    if (!file) return opened;
    // The header first: a picture declaring more than 4096x4096 pixels never reaches SDL's
    // decoder, which would allocate for all of them.
    BmpHeader header;
    if (int reason = BmpHeader_Read(file, header)) {
        fclose(file);
        return failedWith(Z3D_FileBadPicture, reason);
    }
    SDL_RWops* source = SDL_RWFromFP(file, 1);
    if (!source) {
        fclose(file);
        return Z3D_FileNoMemory;
    }
    SDL_Surface* picture = SDL_LoadBMP_RW(source, 1);
    if (!picture) return Z3D_FileBadPicture;
    if (picture->w < 32 || picture->h < 32) {
        SDL_FreeSurface(picture);
        return Z3D_FileBadPicture;
    }

    // Paint programs mostly save 24-bit pictures, and 16-bit BMPs are often 5-5-5: anything
    // that is not already RGB565 is converted by SDL first.
    const SDL_PixelFormat* format = picture->format;
    bool rgb565 = format->BitsPerPixel == 16 && format->Rmask == 0xF800 &&
                  format->Gmask == 0x07E0 && format->Bmask == 0x001F;
    if (!rgb565) {
        SDL_Surface* shape =
            SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
        SDL_Surface* converted =
            shape ? SDL_ConvertSurface(picture, shape->format, SDL_SWSURFACE) : nullptr;
        if (shape) SDL_FreeSurface(shape);
        SDL_FreeSurface(picture);
        if (!converted) return Z3D_FileNoMemory;
        picture = converted;
    }

    if (SDL_MUSTLOCK(picture) && SDL_LockSurface(picture) != 0) {
        SDL_FreeSurface(picture);
        return Z3D_FileBadPicture;
    }
    const unsigned char* pixels = static_cast<const unsigned char*>(picture->pixels);
    uint16_t* texels = &Texture[slot * Z3D_TextureTexels];
    for (int r = 0; r < 32; r++)
        memcpy(&texels[r * 32], pixels + r * picture->pitch, 32 * sizeof(uint16_t));
    if (SDL_MUSTLOCK(picture)) SDL_UnlockSurface(picture);
    SDL_FreeSurface(picture);
    return Z3D_FileOK;
}

void Z3D_LoadTextureBMP(const char* path, int slot) {
    Z3D_LoadTextureBMPChecked(path, slot);
}
#endif
