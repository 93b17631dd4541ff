// DisplayProbe - whether the X server that a DISPLAY value names answers at all, asked with a
// timeout before a program lets its X library connect: that library waits for the server's
// first answer without a limit, so a stopped server, or a socket that accepts the connection and
// never answers, would hold the program for ever.
//
// Part of Session (session.h), for the designer and the simulator. Plain POSIX; libXau, when
// the system has it, supplies the authorisation that the server expects, so that the request
// is what the X library itself would send.
#ifndef OSTRA_DISPLAYPROBE_H
#define OSTRA_DISPLAYPROBE_H

#include <csignal>

enum class DisplayProbe { Answered, Silent, Stopped };

// Connects to the server that display names ("[host]:number[.screen]"; a local server through
// its socket "/tmp/.X11-unix/Xnumber", abstract name first, another through TCP port 6000 +
// number), sends the connection set-up and waits up to timeoutMs for the first byte of the reply
// or the server's close. Answered also when the server cannot be reached here, or the name is of
// a form left to the X library (a socket path, a protocol prefix): the library then says why.
// Stopped as soon as *stop is nonzero (it is tested whenever a signal interrupts the wait).
DisplayProbe DisplayProbe_Ask(const char* display, int timeoutMs,
                              const volatile sig_atomic_t* stop);

#endif
