// The limits of the ostra tool's own process: what it does with a file it was given (decoding
// pictures, merging, simplifying, writing) runs within --max-memory and --max-cpu-seconds, as
// the reading of the file does in the reading process (reader.h).
//
// Once boundWork has run, the process
//   - may grow its address space by at most maxMemory beyond what it has then (RLIMIT_AS; in a
//     build with AddressSanitizer, whose reserved memory no address-space limit sees, a thread
//     watches the resident size instead), and
//   - may use maxCpuSeconds of CPU time from then on (RLIMIT_CPU);
// past either it prints "ostra COMMAND: WHAT: ... (--max-memory)" or "(--max-cpu-seconds)" on
// standard error and ends with status 4 (StatusDoesNotFit). Outputs being put in place are never
// cut off halfway: while replaceFiles (outputs.h) runs, the CPU limit waits, and what it
// replaces is complete before the limit is heeded.
#ifndef OSTRA_TOOL_BOUNDS_H
#define OSTRA_TOOL_BOUNDS_H

#include <cstdint>
#include <string>

#include "arguments.h"
#include "reader.h" // ReadLimits

// Builds with AddressSanitizer, whose allocator meets the limits in its own ways.
#if defined(__SANITIZE_ADDRESS__)
#define OSTRA_TOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTRA_TOOL_ASAN 1
#endif
#endif

namespace ostra {

// The options --max-memory SIZE (16M..1024G), --max-cpu-seconds N (1..86400) and
// --max-file-size SIZE (1..1024G) into limits, which keep their defaults for options not given.
// Returns StatusOK, or StatusUsage with the message printed.
int parseLimitOptions(const Arguments& args, const std::string& command, ReadLimits& limits);

// Bounds the calling process from now on, as above; command and what (a file's name, as given)
// make the message. Called once, by a command's driver.
void boundWork(const std::string& command, const std::string& what, const ReadLimits& limits);

// Takes seconds, spent on the same file in another process (the reading process), off what is
// left of the CPU limit: the file gets maxCpuSeconds in all. At least a second stays.
void chargeCpuSeconds(double seconds);

// For a program that runs the commands in its own process again and again (the fuzz targets),
// whose own limits stand in for these: boundWork does nothing from then on.
void leaveWorkUnbounded();

// Ends the process as over the memory limit, when boundWork has run or endOverMemoryWith has
// named another end: for a library that reports a failed allocation instead of calling the new
// handler (stb's "outofmem"). Returns otherwise.
void overMemoryIfBounded();
// For a process forked off to do part of the work under limits of its own (the reading process,
// which decodes pictures too): its failed allocations end it through end, its own way, and not
// with the message of the process it was forked from.
void endOverMemoryWith(void (*end)());

// While one lives, the CPU limit waits (SIGXCPU is held back); when the last one ends, a limit
// passed meanwhile is let go, for the work it held is complete. Used around replacing outputs.
class HoldCpuLimit {
  public:
    HoldCpuLimit();
    ~HoldCpuLimit();
    HoldCpuLimit(const HoldCpuLimit&) = delete;
    HoldCpuLimit& operator=(const HoldCpuLimit&) = delete;
};

// Ends the process at once with status, whatever its other threads are doing: the system's
// exit_group, past the sanitizers' handling of _exit, which takes locks that a thread caught in
// the middle of a report (a failed allocation) may hold for ever.
[[noreturn]] void endProcessNow(int status);

// Bytes of one field of /proc/self/statm: 0 the address space, 1 the resident size; 0 when it
// cannot be read. Makes no allocation, so a watching thread or a handler may call it.
uint64_t statmBytes(int field);
// Sets the soft limit of resource to value, or to its hard limit where that is lower.
void setSoftLimit(int resource, uint64_t value);

// Under AddressSanitizer: from now on the resident size may grow by at most limit bytes beyond
// what it is now; a thread checks it every 10 ms and calls over (which must end the process).
// A later call sets a new limit from the size then. Does nothing in other builds.
void watchResidentSize(uint64_t limit, void (*over)());

} // namespace ostra

#endif
