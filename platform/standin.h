// gp2x_standin - the GP2X's devices, clock and menu program for programs built with
// OSTRA_STANDIN=1 (the tests, on this machine and under qemu-arm, and programs run in the
// simulator). It implements the calls of gp2x.h and behaves as the modules expect of the
// handheld:
//
//   "/dev/mem"  maps as the 0x10000-byte register block, only at offset 0xC0000000 and shared;
//   "/dev/fb0"  maps as a 153,600-byte framebuffer (320x240 RGB565), only at offset 0, shared;
//   "/dev/GPIO" gives the 32-bit button word on each read of up to 4 bytes;
//   clock       is the system library's clock, or one a test controls;
//   "/usr/gp2x/gp2xmenu" started by execl is recorded, not run.
//
// Two ways to stand in:
// - In memory (the default): the devices are buffers of this library. A test drives them
//   through the calls below and reads back what the modules did.
// - Shared files: when the environment variable named by StandinDevicesVariable holds a folder,
//   the devices are the files StandinMemFile, StandinFramebufferFile and StandinButtonsFile in
//   it, mapped shared, so that another process (the simulator) shows the framebuffer, drives the
//   vertical-sync bit and writes the button word. execl of the menu program then writes the
//   call into StandinMenuFile and ends the process, as the real menu would take over.
#ifndef OSTRA_STANDIN_H
#define OSTRA_STANDIN_H

#include <cstddef>
#include <cstdint>

constexpr const char* StandinDevicesVariable = "OSTRA_GP2X_DEVICES";
constexpr const char* StandinMemFile = "mem";         // 0x10000 bytes: the register block
constexpr const char* StandinFramebufferFile = "fb0"; // 153,600 bytes: the framebuffer
constexpr const char* StandinButtonsFile = "GPIO";    // StandinButtonsBytes, see below
constexpr const char* StandinMenuFile = "menu";       // written when the menu is started

constexpr uint32_t StandinRegisterBase = 0xC0000000u; // physical address of the register block
constexpr size_t StandinRegisterBytes = 0x10000;
constexpr size_t StandinFramebufferBytes = 320 * 240 * 2;
// The shared button file: the 32-bit button word, then a 32-bit count of the program's reads of
// it so far (both little-endian), which the stand-in stores after each read so that the
// simulator knows when the program has seen a press.
constexpr size_t StandinButtonsBytes = 8;

// Back to the start: every device present and zero-filled, the button word 0 and read whole,
// the real clock, no register script, no records.
void standin_reset();

// ---- devices ----
enum StandinFault { StandinWorks, StandinCannotOpen, StandinCannotMap };
// Makes the device at path ("/dev/mem", "/dev/fb0", "/dev/GPIO") fail from its next open or map.
void standin_breakDevice(const char* path, StandinFault fault);
// The in-memory register block and framebuffer, whether or not a module mapped them.
volatile uint16_t* standin_registers();
uint8_t* standin_framebuffer();
// The button word that the next reads of "/dev/GPIO" give, and how many of its bytes (0..4)
// each read delivers, low bytes first.
void standin_setButtons(uint32_t word);
void standin_setButtonReadBytes(int bytes);

// ---- what the modules did ----
// Flags of the last open of path, or -1 when it was never opened.
int standin_openFlags(const char* path);
// Descriptors of the devices that are open now (closed ones are not counted).
int standin_openDescriptors();
struct StandinMapping {
    size_t length;
    int prot;
    int flags;
    uint32_t offset;
};
// The last mapping asked of the device at path (granted or not); false when none was asked.
bool standin_lastMapping(const char* path, StandinMapping* mapping);
// Number of gp2x_read calls on the button device, whatever they returned.
int standin_buttonReads();

// ---- the vertical-sync register ----
// From now on, each read of the 16-bit register at byte offset `offset` of the block first
// stores the next of values[0 .. count-1] in it (the array is copied), so a test can flip a bit
// while a module spins on it. A million reads past the end of the script, or of registers that
// were not scripted, abort the program, so that a wait that never ends fails instead of hanging.
void standin_scriptRegister(uint32_t offset, const uint16_t* values, int count);
int standin_registerReads(); // reads of the scripted register since it was scripted

// ---- the clock ----
// Each read returns values[0], values[1], ... in turn and then goes on from the last value in
// steps of step ticks (wrapping at 32 bits). The array is copied.
void standin_setClockScript(const uint32_t* values, int count, uint32_t step);
// The same with one start value: start, start + step, start + 2 * step, ...
void standin_setClock(uint32_t start, uint32_t step);
void standin_useRealClock();
int standin_clockReads(); // reads since the clock was last set
// Called with each reading just before it is returned (nullptr: none), so a test can see what
// the modules had done by the time they read the clock.
void standin_onClockRead(void (*observer)(uint32_t reading));

// ---- the menu program ----
// Whether the menu program was started, and the working directory, program and arguments it
// was started with (empty strings until then). Arguments are those before the null pointer.
bool standin_menuStarted();
const char* standin_menuDirectory();
const char* standin_menuProgram();
int standin_menuArgumentCount();
const char* standin_menuArgument(int i); // "" for i outside 0 .. count-1

#endif
