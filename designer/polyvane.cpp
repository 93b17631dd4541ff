// The designer's state, its start-up, the texture list, the main loop and its end.
#include "polyvane.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics2d.h"
#include "bmpheader.h"
#include "safefiles.h"
#include "session.h"
#include "texlist.h"

namespace polyvane {

// The model arrays exist before main runs, zero-filled, so every entry reads as a fresh point
// or triangle (corners all point 0, colour black) until something writes it.
template <typename Record> static Record* zeroFilled(int entries) {
    return static_cast<Record*>(std::calloc(static_cast<size_t>(entries), sizeof(Record)));
}

Model3D Model = {};
PolyPoint3D* panel = zeroFilled<PolyPoint3D>(MaxPoints);
DeltaList3D* plist = zeroFilled<DeltaList3D>(MaxTriangles);
CullVector3D* vec = zeroFilled<CullVector3D>(MaxTriangles);
PolyPoint3D* cbuff = zeroFilled<PolyPoint3D>(MaxTriangles);
int32_t pcount = 0;
int32_t count = 0;

int32_t Edit = 0;
int32_t index = -1;
int32_t pindex = 0;
int32_t Finish2 = 1;
int32_t xzoom = 2;
int32_t Trace = 1;
int32_t snindex = 0;
int32_t spindex = 0;
int32_t stindex = 0;
bool Quit = false;
bool QuitInCommand = false;

SDL_Surface* screen = nullptr;
SDL_Surface *background = nullptr, *palette = nullptr, *ball = nullptr, *bball = nullptr,
            *yball = nullptr, *idball1 = nullptr, *idball2 = nullptr, *idball3 = nullptr;
SDL_Event event;

// Exit statuses of a start-up that cannot go on.
constexpr int NoSDL = 1;
constexpr int NoVideoMode = 2;
constexpr int NoPicture = 3;
// ... and of a run whose display went away.
constexpr int LostDisplay = 4;

constexpr const char* TextureList = "Polyvane.txt";
constexpr const char* ListEcho = "output.txt";

void SetupProgram() {
    if (Session_InitVideo() < 0) {
        std::fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
        std::exit(NoSDL);
    }
    screen = SDL_SetVideoMode(ScreenWidth, ScreenHeight, 16, SDL_FULLSCREEN);
    if (!screen) {
        std::fprintf(stderr, "Couldn't set 320x240x16 video mode: %s\n", SDL_GetError());
        std::exit(NoVideoMode);
    }
    Session_EndOnLostDisplay("Polyvane: lost the connection to the display; ending without saving",
                             LostDisplay, nullptr);
}

// Every picture is needed on every frame, so one that cannot be read ends start-up here rather
// than as a crash at the first blit. The file is opened without waiting (a FIFO is refused) and
// its header read first, so a picture that declares more than 4096x4096 pixels costs nothing.
static SDL_Surface* loadPicture(const char* file) {
    int reason = 0;
    std::FILE* in = SafeFile_FOpenRead(file, &reason);
    BmpHeader header;
    if (in && (reason = BmpHeader_Read(in, header)) != 0) {
        std::fclose(in);
        in = nullptr;
    }
    if (!in) {
        std::fprintf(stderr, "Couldn't load picture %s: %s\n", file, BmpHeader_Reason(reason));
        std::exit(NoPicture);
    }
    SDL_RWops* source = SDL_RWFromFP(in, 1);
    if (!source) std::fclose(in);
    SDL_Surface* picture = source ? SDL_LoadBMP_RW(source, 1) : nullptr;
    if (!picture) {
        std::fprintf(stderr, "Couldn't load picture %s: %s\n", file, SDL_GetError());
        std::exit(NoPicture);
    }
    return picture;
}

static SDL_Surface* loadMarker(const char* file) {
    SDL_Surface* marker = loadPicture(file);
    Video_MakeTransparent(marker, 0, 0, 0);
    return marker;
}

void LoadGraphics() {
    ball = loadMarker("graphics/Ball3D.bmp");
    bball = loadMarker("graphics/BlueBall3D.bmp");
    yball = loadMarker("graphics/YellowBall3D.bmp");
    idball1 = loadMarker("graphics/IDBall1.bmp");
    idball2 = loadMarker("graphics/IDBall2.bmp");
    idball3 = loadMarker("graphics/IDBall3.bmp");
}

// A slot whose file does not load is left black by TexList_LoadInto, with one line here.
static int loadTexture(const char* file, int slot) {
    Z3D_FileResult result = Z3D_LoadTextureChecked(file, slot);
    if (result != Z3D_FileOK) {
        std::fprintf(stderr, "Couldn't load texture %s into slot %d: %s\n", file, slot,
                     Z3D_FileReason(result));
        return int(result);
    }
    if (uint64_t extra = Z3D_FileExtraBytes())
        std::fprintf(stderr,
                     "Texture %s of slot %d is longer than 2048 bytes: the %llu bytes after "
                     "its 1024 texels are ignored\n",
                     file, slot, static_cast<unsigned long long>(extra));
    return 0;
}

void ReadTexList() {
    // Slot n takes the n-th name whether or not it loads, so one bad file does not shift the
    // textures that the saved models of the user refer to by slot number (texlist.h).
    TexList list;
    if (int reason = TexList_Read(TextureList, list)) {
        std::fprintf(stderr, "Couldn't %s %s: %s; the texture slots stay empty\n",
                     reason == TexList_NameTooLong ? "read" : "open", TextureList,
                     TexList_Reason(reason));
        return;
    }
    TexList_LoadInto(list, Texture, loadTexture, nullptr);
    if (list.ignored > 0)
        std::fprintf(stderr, "%s names %d textures beyond the %d slots; they are not loaded\n",
                     TextureList, list.ignored, Z3D_TextureSlots);

    // Replaced in one rename and never written through a link: a link planted under this name
    // cannot make the designer overwrite the file it points to.
    int reason = SafeFile_ReplaceWith(ListEcho, list.last, std::strlen(list.last), 0);
    if (reason) std::fprintf(stderr, "Couldn't write %s: %s\n", ListEcho, SafeFile_Reason(reason));
    TexList_Free(list);
}

void StartUp() {
    Video_SyncRate(60);
    SetupProgram();
    Video_Setup(screen);
    Setup3D();
    SDL_ShowCursor(1);
    background = loadPicture("graphics/Polyvane.bmp");
    palette = loadPicture("graphics/Spectrum.bmp");
    Z3D_EnableAlphaBlending(0);
    Z3D_SetLensStatus(0);
    Z3D_SetLensFactor(6);
    LoadGraphics();
    ReadTexList();
}

void Update() {
    Video_Cls(screen);
    Video_DrawImage(background, screen, 0, 0);
    DrawImgList();
    DrawPoints();
    Video_Sync(screen);
}

int PollEvent(SDL_Event* e) {
    if (Session_TakeEndSignal() != 0) {
        *e = {};
        e->type = SDL_QUIT;
        return 1;
    }
    return SDL_PollEvent(e);
}

void WaitForInput() {
    SDL_Delay(InputWaitMs);
}

bool EndsCommand(const SDL_Event& e) {
    if (e.type != SDL_QUIT) return false;
    Quit = true;
    QuitInCommand = true;
    return true;
}

void RunMainLoop() {
    Quit = false;
    do {
        while (PollEvent(&event)) {
            switch (event.type) {
            case SDL_QUIT:
                Quit = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    // The press handler's commands poll into event themselves.
                    int x = event.button.x, y = event.button.y;
                    HandlePress(x, y);
                }
                break;
            default:
                break;
            }
        }
        Update();
    } while (!Quit);
}

void EndProgram() {
    std::free(panel);
    std::free(plist);
    std::free(vec);
    std::free(cbuff);
    panel = nullptr;
    plist = nullptr;
    vec = nullptr;
    cbuff = nullptr;
}

int PolyvaneMain() {
    std::atexit(SDL_Quit);
    Session_CatchEndSignals(0); // an ending signal is a quit request: status 0
    StartUp();
    RunMainLoop();
    EndProgram();
    return 0;
}

} // namespace polyvane
