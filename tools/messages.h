// Exit statuses and messages, the same for every sub-command of the ostra tool.
//
// Messages go to standard error as "ostra <command>: <what>", reports to standard output.
#ifndef OSTRA_TOOL_MESSAGES_H
#define OSTRA_TOOL_MESSAGES_H

#include <string>

namespace ostra {

// Exit statuses, the same for every sub-command.

enum Status {
    StatusOK = 0,
    StatusUnsound = 1,     // info: the model was read but fails a check
    StatusUsage = 2,       // bad arguments: unknown command or option, missing or bad value
    StatusUnreadable = 3,  // an input cannot be opened or is not what its name says
    StatusDoesNotFit = 4,  // an input was read but exceeds what the engine or designer takes
    StatusCannotWrite = 5, // an output could not be written; no existing file was changed
};

// Prints "ostra <command>: <message>" on standard error and returns status.
int fail(int status, const std::string& command, const std::string& message);

// Prints "ostra <command>: <message>" on standard error for something worth knowing that is no
// failure.
void note(const std::string& command, const std::string& message);

// printf into a std::string.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// A name (of a file, a material, a texture) as messages show it: control characters and DEL
// escaped as \n, \t, \r or \xNN and a backslash doubled, so that no name can drive the
// terminal; cut after 200 characters with "..." so that a huge name cannot flood it.
std::string shown(const std::string& name);

} // namespace ostra

#endif
