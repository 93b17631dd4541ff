// gp2x_page - the GP2X's devices, clock and menu program for a handheld program in a web page
// (the web build, OSTRA_PAGE=1). It implements the calls of gp2x.h:
//
//   "/dev/mem"  maps as a 0x10000-byte register block in memory, only at offset 0xC0000000 and
//               shared. The vertical-sync bit (bit 4 of the register at 0x1182) is raised at
//               the start of each browser frame and lowered by the first read that sees it.
//   "/dev/fb0"  maps as a 153,600-byte framebuffer in memory (320x240 RGB565), only at offset
//               0, shared. The page shows it whenever the program waits (gp2x_idle).
//   "/dev/GPIO" gives the 32-bit button word on each read of up to 4 bytes: the keys held on
//               the page (PageKeys below) and any pressed since the last read, so a tap between
//               two frames is still seen once.
//   clock       the browser's frame clock: 16,667 ticks for each 1/60 s since the page started,
//               read off the browser frame the program last woke on. It moves on only while
//               the program waits, so every wait on it (Video_Sync, TIME_Delay) gives the
//               browser its frames.
//   execl       of the menu program ends the program; the page says where it went.
//   gp2x_idle   waits for the browser's next frame.
//
// The page's script (web/site/ostra.js) owns the canvas, the keys and the frames; it reaches
// this library through the functions below.
#ifndef OSTRA_PAGE_H
#define OSTRA_PAGE_H

#include <cstdint>

// The keys of the button word, as the page's script gets them (KeyboardEvent.code): the
// simulator's key table.
struct PageKey {
    const char* code; // KeyboardEvent.code
    unsigned bit;     // its bit in the button word
};
extern const PageKey PageKeys[26];

extern "C" {
// The page's input: the buttons held now (keys went down or up).
void ostra_page_buttons(uint32_t held);
// For the page's script: where the framebuffer lies in the program's memory (0 before it is
// mapped), and the key table as "code=bit" pairs separated by spaces.
uint32_t ostra_page_framebuffer();
const char* ostra_page_keys();
}

#endif
