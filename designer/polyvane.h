// Polyvane - the desktop model designer: a full-screen 320x240x16 SDL program that edits one
// model of at most 256 vertices and 256 triangles in three orthographic views, gives each
// triangle a palette colour or one of 64 textures with per-corner texture coordinates, shows
// the model turning, and saves and loads it as "Model3D.vxm" in the working directory.
//
// State: every global below, module-level and single-threaded. The model arrays hold 256
// zero-filled entries each from program start.
//
// Sources: polyvane.cpp (start-up, resources, main loop), panel.cpp (the press handler and the
// editing commands), views.cpp (the views, lists, texture strip, preview box and GetMouse);
// main.cpp holds only the process entry. layout.h places every rectangle on the screen and
// lists the press regions.
#ifndef POLYVANE_H
#define POLYVANE_H

#include <SDL/SDL.h>

#include "ostra3d.h"

// The names below are the designer's own; the namespace keeps `index` apart from the C
// library's function of that name.
namespace polyvane {

constexpr int MaxPoints = 256;
constexpr int MaxTriangles = 256;
constexpr const char* ModelFile = "Model3D.vxm";

// ---- the model being edited ----
extern Model3D Model;      // header; counts refreshed before every save and preview
extern PolyPoint3D* panel; // 256 vertices, 0 .. pcount-1 in use
extern DeltaList3D* plist; // 256 triangles, 0 .. count-1 in use
extern CullVector3D* vec;  // 256 culling records of the preview draw
extern PolyPoint3D* cbuff; // 256 centres of the preview draw
extern int32_t pcount;     // [0] vertices in use
extern int32_t count;      // [0] triangles in use

// ---- editor state ----
extern int32_t Edit;    // [0] 0 idle, 1 add points, 2 pick corners, 3 move the selected point
extern int32_t index;   // [-1] current triangle, -1 for none
extern int32_t pindex;  // [0] selected point
extern int32_t Finish2; // [1] 0 while corner picking is armed and not complete
extern int32_t xzoom;   // [2] pixels per model unit in the views: 1, 2, 3 or 5
extern int32_t Trace;   // [1] wire-frame overlay in the views
extern int32_t snindex; // [0] first point shown in the point list, 0..238
extern int32_t spindex; // [0] first triangle shown in the triangle list, 0..251
extern int32_t stindex; // [0] first texture slot shown in the strip, 0..59
extern bool Quit;       // [false] set by a quit request or the quit button
// [false] Set when a modal command took a quit request (a window close or an ending signal):
// the command stops where it is, the rest of that press is passed over and the main loop ends.
extern bool QuitInCommand;

// ---- pictures, screen, events ----
extern SDL_Surface* screen;
extern SDL_Surface *background, *palette, *ball, *bball, *yball, *idball1, *idball2, *idball3;
extern SDL_Event event; // the one record the main loop and the modal commands poll into

struct MouseXY {
    int32_t X, Y; // screen pixels
};

// ---- start-up and main loop (polyvane.cpp) ----
// The whole program: start-up, main loop, end. Returns the process's exit status.
int PolyvaneMain();
void StartUp();      // start-up in its order, up to the texture list; exits 1, 2 or 3 on failure
void RunMainLoop();  // events and full redraws until a quit request, then one more frame
void EndProgram();   // frees the model arrays
void SetupProgram(); // SDL video and the 320x240x16 full-screen mode; exits 1 or 2 on failure
void LoadGraphics(); // the six marker pictures, black transparent
void ReadTexList();  // "Polyvane.txt" into the texture store; "output.txt" gets its last word
void Update();       // one full redraw and present
// SDL_PollEvent, except that an ending signal (SIGTERM, SIGINT, SIGHUP, SIGQUIT) that came since
// the last poll is taken first, as a quit request: the program then ends as on a window close.
int PollEvent(SDL_Event* e);
// For the modal commands, on an empty queue: sleeps InputWaitMs so that a wait for the user
// does not spin (in the web page the browser runs meanwhile); the next PollEvent takes what
// came in the meantime.
constexpr Uint32 InputWaitMs = 4;
void WaitForInput();
// For the modal commands: true, with Quit and QuitInCommand set, when e is a quit request.
bool EndsCommand(const SDL_Event& e);

// ---- editing (panel.cpp) ----
// One left-button press at (x, y): runs the command of every press region (layout.h) that
// contains it and whose condition holds, in the table's order.
void HandlePress(int x, int y);
// Set by a save or load press that failed (the model in memory is kept); the button is outlined
// in red until the next press.
extern bool SaveFailed;
extern bool LoadFailed;

// ---- drawing and the pointer wait (views.cpp) ----
void DrawPoints();  // views, point list, triangle list, highlights, preview box
void DrawImgList(); // the five-tile texture strip
// Waits for a left-button release, redrawing once per event; m gets the last release taken.
// False when a quit request ended the wait instead (m is then unchanged).
bool GetMouse(MouseXY& m);
// The current triangle plist[index]; null while there is none (index -1).
DeltaList3D* CurrentTriangle();
// The pointer position that a motion or button event carries; false for any other event.
bool EventPosition(const SDL_Event& e, MouseXY& at);

} // namespace polyvane

#endif
