// Session - what a desktop SDL program needs to start and end well around its window: a display
// that the user can see, a prompt end when that display goes away, and the signals that ask a
// program to end turned into a flag that its event loop reads.
//
// Used by the designer and the handheld simulator. One thread; the signal handler only stores
// the signal's number and starts a timer, whose handler only shuts a socket down or ends the
// process.
#ifndef OSTRA_SESSION_H
#define OSTRA_SESSION_H

// SDL_Init(SDL_INIT_VIDEO), refusing a driver that shows nothing. When SDL finds no display it
// falls back to a driver that draws off screen ("offscreen", "dummy", "evdev"), and a program
// there runs on unseen for ever; such a driver is taken only when SDL_VIDEODRIVER names it.
// When SDL is to drive X, the X server that DISPLAY names is first asked to start a connection
// and must answer within Session_ConnectTimeoutMs (a stopped server, or a socket that accepts
// and never answers, would hold SDL's own connection for ever); an ending signal meanwhile
// (Session_CatchEndSignals) ends the process with that signal's status.
// Returns 0, or -1 with the reason in SDL_GetError() and the video subsystem shut down again.
int Session_InitVideo();
constexpr int Session_ConnectTimeoutMs = 5000;

// From now on, when the program's connection to its X server breaks (the server ended or the
// connection was killed), writes message and a line break to standard error, calls cleanUp (when
// not null) and ends the process at once with status, without the exit handlers: SDL's would wait
// for ever on the dead connection. SIGPIPE is ignored from then on (a write to the closed
// connection would otherwise end the process silently first; a child that the program starts
// should set it back). Call it after the video mode is set. Does nothing when SDL does not use X.
void Session_EndOnLostDisplay(const char* message, int status, void (*cleanUp)());

// From now on SIGTERM, SIGINT, SIGHUP and SIGQUIT only record that they came: the program ends by
// its own path, at a point of its choosing. A system call that such a signal interrupts is not
// restarted (it fails with EINTR), so a wait on a pipe or a FIFO cannot hold the end back; reads
// and writes of regular files are never cut short by a signal.
// The display cannot hold the end back either. status is what the process ends with where its
// own path is blocked by the display: a number, or Session_SignalStatus for 128 + the signal's
// number. When the program is still there 200 ms after the first such signal, its X connection
// is shut down, so that a wait on a display that does not answer (a stopped X server) fails, and
// the process ends as Session_EndOnLostDisplay ends it (cleanUp called) but silently and with
// status; while the connection is still being made it simply ends with status. Work that does
// not wait on the display, a save say, completes first. The timer signals with SIGRTMIN + 4.
void Session_CatchEndSignals(int status);
constexpr int Session_SignalStatus = -1;
// The last of those signals that came since the previous call, or 0 when none came.
int Session_TakeEndSignal();

#endif
