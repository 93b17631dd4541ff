// The device stand-in: see standin.h. One thread, like the modules it serves.
#include "standin.h"
#include "gp2x.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The values index the devices table, whose rows must stand in this order.
enum DeviceId { Mem, Framebuffer, Buttons, DeviceCount };

// One row per device: two fixed names, then the fault a test has set and a record of what was
// asked of the device. standin_reset clears all but the names.
struct Device {
    const char* path;     // as the modules open it
    const char* fileName; // its file in a shared-files folder
    StandinFault fault = StandinWorks;
    // Stays -1 until an open gets past the fault check, which is how standin_openFlags tells
    // "never opened".
    int openFlags = -1;
    bool mapAsked = false;
    StandinMapping lastMapping{};
};

Device devices[DeviceCount] = {
    {"/dev/mem", StandinMemFile},
    {"/dev/fb0", StandinFramebufferFile},
    {"/dev/GPIO", StandinButtonsFile},
};

// In-memory devices. Word alignment matters: the backend copies frames in 32-bit words.
alignas(16) uint16_t registerBlock[StandinRegisterBytes / 2];
alignas(16) uint8_t framebufferBytes[StandinFramebufferBytes];
uint32_t buttonWord = 0;
// Fewer than 4 imitates a short read, and 0 a device with nothing ready.
int buttonReadBytes = 4;
int buttonReads = 0;

// Open descriptors. In memory they are numbers of our own, far above what the process has;
// with shared files they are the real descriptors of those files.
struct Open {
    int fd;
    DeviceId device;
    bool shared; // a real descriptor of a shared file
};
std::vector<Open> opens;
// Only ever counts up, even over standin_reset, so a closed descriptor's number is not given out
// again and a late use of it fails with EBADF.
int nextDescriptor = 1000;

// Where the register block is mapped now (in memory or a shared file), for the script.
const volatile uint8_t* registerMapping = nullptr;

// overrun counts reads that found no value to store, of the scripted register or of others; reads
// counts those of the scripted register only.
struct RegisterScript {
    bool active = false;
    uint32_t offset = 0;
    std::vector<uint16_t> values;
    size_t next = 0;
    long overrun = 0;
    int reads = 0;
} script;
constexpr long ScriptOverrunLimit = 1000000;

// With real false, readings come from values first and then grow from current by step. The
// observer is called for real and scripted readings alike.
struct Clock {
    bool real = true;
    std::vector<uint32_t> values;
    size_t next = 0;
    uint32_t step = 0;
    uint32_t current = 0;
    int reads = 0;
    void (*observer)(uint32_t) = nullptr;
} clk;

// directory follows each chdir, while startedIn is its copy at the moment of execl, so a later
// chdir does not alter the record of the start.
struct Menu {
    bool started = false;
    std::string directory; // as given to the last chdir
    std::string startedIn;
    std::string program;
    std::vector<std::string> arguments;
} menu;

// Asked anew at each open and execl. A variable that is set but empty counts as unset and leaves
// the devices in memory.
const char* sharedFolder() {
    const char* dir = getenv(StandinDevicesVariable);
    return dir && *dir ? dir : nullptr;
}

int deviceAt(const char* path) {
    for (int d = 0; d < DeviceCount; d++)
        if (path && strcmp(devices[d].path, path) == 0) return d;
    return -1;
}

// The pointer leads into the vector, so it holds only until the next open or close changes opens.
Open* findOpen(int fd) {
    for (Open& o : opens)
        if (o.fd == fd) return &o;
    return nullptr;
}

// What the handheld grants: the register block only at its physical address, the framebuffer
// only from its start, both shared (a private copy would never reach the hardware), neither
// longer than it is.
bool mappingAllowed(DeviceId device, size_t length, int flags, uint32_t offset) {
    if (!(flags & MAP_SHARED) || length == 0) return false;
    switch (device) {
    case Mem:
        return offset == StandinRegisterBase && length <= StandinRegisterBytes;
    case Framebuffer:
        return offset == 0 && length <= StandinFramebufferBytes;
    // The button device can only be read, never mapped.
    default:
        return false;
    }
}

} // namespace

int gp2x_open(const char* path, int flags) {
    int d = deviceAt(path);
    if (d < 0 || devices[d].fault == StandinCannotOpen) {
        errno = ENOENT;
        return -1;
    }
    // Recorded once the fault check is passed, and before the shared file is opened, so the flags
    // are kept even if that open fails.
    devices[d].openFlags = flags;
    if (const char* dir = sharedFolder()) {
        std::string file = std::string(dir) + "/" + devices[d].fileName;
        int fd = open(file.c_str(), flags);
        // errno is still the one that open set.
        if (fd < 0) return -1;
        opens.push_back({fd, DeviceId(d), true});
        return fd;
    }
    opens.push_back({nextDescriptor, DeviceId(d), false});
    return nextDescriptor++;
}

void* gp2x_mmap(size_t length, int prot, int flags, int fd, uint32_t offset) {
    Open* o = findOpen(fd);
    if (!o) {
        errno = EBADF;
        return MAP_FAILED;
    }
    Device& dev = devices[o->device];
    // Noted before any refusal, so that a test can see a wrong mapping request as well as a
    // granted one.
    dev.mapAsked = true;
    dev.lastMapping = {length, prot, flags, offset};
    if (dev.fault == StandinCannotMap || !mappingAllowed(o->device, length, flags, offset)) {
        errno = ENODEV;
        return MAP_FAILED;
    }
    void* address;
    if (o->shared) {
        // The folder's file holds just the block, so the physical offset becomes 0.
        address = mmap(nullptr, length, prot, flags, fd, 0);
        if (address == MAP_FAILED) return MAP_FAILED;
    } else {
        // Each in-memory device has a single static buffer, so mapping it again gives the same
        // address and contents.
        address = o->device == Mem ? static_cast<void*>(registerBlock)
                                   : static_cast<void*>(framebufferBytes);
    }
    // gp2x_peek16 recognises the scripted register by its address, so it needs the base of the
    // latest mapping, which with shared files is chosen by the system.
    if (o->device == Mem) registerMapping = static_cast<const volatile uint8_t*>(address);
    return address;
}

int gp2x_munmap(void* address, size_t length) {
    // Forgotten before the memory goes, so gp2x_peek16 does not match a script against a stale
    // address.
    if (address == registerMapping) registerMapping = nullptr;
    // Static buffers did not come from mmap and must not be handed to munmap; only shared-file
    // mappings go on to it.
    if (address == static_cast<void*>(registerBlock) ||
        address == static_cast<void*>(framebufferBytes))
        return 0;
    return munmap(address, length);
}

ssize_t gp2x_read(int fd, void* buffer, size_t count) {
    Open* o = findOpen(fd);
    if (!o || o->device != Buttons) {
        errno = EBADF;
        return -1;
    }
    // Counted before the outcome is known, so a read that delivers nothing counts too; a read of a
    // wrong descriptor has already returned.
    buttonReads++;
    if (o->shared) {
        // Reads at offset 0 each time. A plain read would move the file position on, and the
        // second one would return the read count instead of the button word.
        ssize_t n = pread(fd, buffer, count < 4 ? count : 4, 0);
        uint32_t reads = uint32_t(buttonReads);
        if (pwrite(fd, &reads, sizeof reads, 4) != sizeof reads) {} // a read-only open: no count
        return n;
    }
    size_t n = static_cast<size_t>(buttonReadBytes);
    // The smallest of the caller's count and the set number wins: with 4 bytes set and a count of
    // 2, the caller gets bits 0 to 15.
    if (n > count) n = count;
    if (n == 0) {
        errno = EAGAIN; // a non-blocking device with nothing ready
        return -1;
    }
    uint8_t bytes[4] = {uint8_t(buttonWord), uint8_t(buttonWord >> 8), uint8_t(buttonWord >> 16),
                        uint8_t(buttonWord >> 24)};
    memcpy(buffer, bytes, n);
    return static_cast<ssize_t>(n);
}

int gp2x_close(int fd) {
    for (size_t i = 0; i < opens.size(); i++)
        if (opens[i].fd == fd) {
            bool shared = opens[i].shared;
            opens.erase(opens.begin() + static_cast<long>(i));
            // In-memory numbers mean nothing to the system, so only a shared file's descriptor is
            // really closed.
            return shared ? close(fd) : 0;
        }
    errno = EBADF;
    return -1;
}

uint32_t gp2x_clock() {
    uint32_t reading;
    if (clk.real) {
        reading = static_cast<uint32_t>(clock());
    } else {
        // With values {10, 20} and step 5 the readings are 10, 20, 25, 30: current keeps the last
        // value given, and the steps go on from it.
        if (clk.next < clk.values.size())
            clk.current = clk.values[clk.next++];
        else
            clk.current += clk.step;
        reading = clk.current;
    }
    clk.reads++;
    // Called after the reading is counted, so standin_clockReads already includes it when the
    // observer asks.
    if (clk.observer) clk.observer(reading);
    return reading;
}

// The working directory is recorded, not changed: "/usr/gp2x" does not exist here.
int gp2x_chdir(const char* path) {
    menu.directory = path ? path : "";
    return 0;
}

int gp2x_execl(const char* path, const char* arg, ...) {
    menu.started = true;
    menu.startedIn = menu.directory;
    menu.program = path ? path : "";
    // A second start replaces the arguments of the first instead of adding to them.
    menu.arguments.clear();
    va_list ap;
    va_start(ap, arg);
    // As with the real execl, the caller must end the list with a null pointer.
    for (const char* a = arg; a; a = va_arg(ap, const char*)) menu.arguments.push_back(a);
    va_end(ap);

    if (const char* dir = sharedFolder()) {
        // The menu takes over: the program's own code runs no further.
        std::string file = std::string(dir) + "/" + StandinMenuFile;
        if (FILE* f = fopen(file.c_str(), "w")) {
            fprintf(f, "chdir %s\nexecl %s", menu.startedIn.c_str(), menu.program.c_str());
            for (const std::string& a : menu.arguments) fprintf(f, " %s", a.c_str());
            fprintf(f, "\n");
            fclose(f);
        }
        fflush(nullptr);
        // Ends the process without running exit handlers or static destructors, as a replaced
        // program would run none. It does not flush stdio either, hence the fflush before it.
        _exit(0);
    }
    // Fails as a real execl can, so control goes back to the caller and a test can then look at
    // the record.
    errno = ENOSYS; // the process cannot really be replaced in memory
    return -1;
}

uint16_t gp2x_peek16(const volatile uint16_t* reg) {
    // Without a script this is a plain read, and no limit applies to a spinning wait.
    if (!script.active) return *reg;
    const volatile uint8_t* at = reinterpret_cast<const volatile uint8_t*>(reg);
    // The offset is in bytes, so the comparison is made on byte pointers.
    if (registerMapping && at == registerMapping + script.offset) {
        script.reads++;
        // The value is stored in the register itself, and the read at the end returns it. Once the
        // values run out the register keeps the last one, unless something else writes to it.
        if (script.next < script.values.size())
            *const_cast<volatile uint16_t*>(reg) = script.values[script.next++];
        else
            script.overrun++;
    } else {
        script.overrun++; // a register nobody scripted: nothing will ever change it
    }
    // Overruns add up over the life of one script and do not start again after a good read. The
    // 1,000,001st one aborts.
    if (script.overrun > ScriptOverrunLimit) {
        fprintf(stderr,
                "gp2x stand-in: a module keeps reading registers after the script for 0x%X ran "
                "out (%zu values, %d reads of it)\n",
                static_cast<unsigned>(script.offset), script.values.size(), script.reads);
        abort();
    }
    return *reg;
}

// The stand-in's waits spin, as the handheld's do.
void gp2x_idle() {}

// ---- control ----

void standin_reset() {
    for (Device& d : devices) {
        d.fault = StandinWorks;
        d.openFlags = -1;
        d.mapAsked = false;
        d.lastMapping = {};
    }
    memset(registerBlock, 0, sizeof registerBlock);
    memset(framebufferBytes, 0, sizeof framebufferBytes);
    buttonWord = 0;
    buttonReadBytes = 4;
    buttonReads = 0;
    opens.clear();
    registerMapping = nullptr;
    // Assigning fresh objects restores the defaults given in the structs, so a field added there
    // is reset without a change here. This also drops the clock's observer, which the clock
    // setters keep.
    script = RegisterScript();
    clk = Clock();
    menu = Menu();
}

void standin_breakDevice(const char* path, StandinFault fault) {
    int d = deviceAt(path);
    if (d >= 0) devices[d].fault = fault;
}

volatile uint16_t* standin_registers() {
    return registerBlock;
}
uint8_t* standin_framebuffer() {
    return framebufferBytes;
}

void standin_setButtons(uint32_t word) {
    buttonWord = word;
}
void standin_setButtonReadBytes(int bytes) {
    // Held to 0..4, since gp2x_read copies this many bytes out of a 4-byte array.
    buttonReadBytes = bytes < 0 ? 0 : bytes > 4 ? 4 : bytes;
}

int standin_openFlags(const char* path) {
    int d = deviceAt(path);
    return d < 0 ? -1 : devices[d].openFlags;
}

int standin_openDescriptors() {
    return static_cast<int>(opens.size());
}

bool standin_lastMapping(const char* path, StandinMapping* mapping) {
    int d = deviceAt(path);
    // A device that was never asked for a mapping leaves *mapping untouched.
    if (d < 0 || !devices[d].mapAsked) return false;
    if (mapping) *mapping = devices[d].lastMapping;
    return true;
}

int standin_buttonReads() {
    return buttonReads;
}

void standin_scriptRegister(uint32_t offset, const uint16_t* values, int count) {
    // Starting from a fresh script also sets the read and overrun counts to zero. With no values
    // the script is still active, so every read of a register counts as an overrun.
    script = RegisterScript();
    script.active = true;
    script.offset = offset;
    if (values && count > 0) script.values.assign(values, values + count);
}

int standin_registerReads() {
    return script.reads;
}

void standin_setClockScript(const uint32_t* values, int count, uint32_t step) {
    // The observer is carried over the fresh Clock, so a test may install it before or after
    // setting the clock; the read count starts again from zero.
    void (*observer)(uint32_t) = clk.observer;
    clk = Clock();
    clk.real = false;
    clk.observer = observer;
    if (values && count > 0) clk.values.assign(values, values + count);
    clk.step = step;
}

void standin_setClock(uint32_t start, uint32_t step) {
    // The address of a parameter is enough because the values are copied. A start of 100 and a
    // step of 10 read 100, 110, 120.
    standin_setClockScript(&start, 1, step);
}

void standin_useRealClock() {
    void (*observer)(uint32_t) = clk.observer;
    clk = Clock();
    clk.observer = observer;
}

int standin_clockReads() {
    return clk.reads;
}
void standin_onClockRead(void (*observer)(uint32_t)) {
    clk.observer = observer;
}

bool standin_menuStarted() {
    return menu.started;
}
const char* standin_menuDirectory() {
    // The pointer leads into the record, so it holds only until the next start of the menu or
    // standin_reset.
    return menu.startedIn.c_str();
}
const char* standin_menuProgram() {
    return menu.program.c_str();
}
int standin_menuArgumentCount() {
    return static_cast<int>(menu.arguments.size());
}
const char* standin_menuArgument(int i) {
    if (i < 0 || i >= static_cast<int>(menu.arguments.size())) return "";
    return menu.arguments[static_cast<size_t>(i)].c_str();
}
