// Option parsing for the sub-commands of the ostra tool: operands, "--name value" options,
// flags, and the numbers and sizes options take.
#ifndef OSTRA_TOOL_ARGUMENTS_H
#define OSTRA_TOOL_ARGUMENTS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ostra {

// Arguments

// A sub-command's arguments: operands in order and "--name value" (or "--name=value") options.
// Options named in flags take no value. "--help" anywhere sets help.
struct Arguments {
    std::vector<std::string> operands;
    std::vector<std::pair<std::string, std::string>> options; // name without "--", value
    bool help = false;

    bool has(const std::string& name) const;
    const std::string* value(const std::string& name) const; // the last one given, or null
};

// Splits argv[first ..]; an option outside known (value options) and flags is an error, whose
// text lands in error. Returns false on error.
bool parseArguments(int argc, char** argv, int first, const std::vector<std::string>& known,
                    const std::vector<std::string>& flags, Arguments& out, std::string& error);

// The start of every sub-command's driver: its arguments parsed against the options it knows
// (known take a value, flags do not), and on "--help" its help and its own exit statuses
// printed. Returns true to go on; false when the command is done, with status set to exit with.
bool startCommand(int argc, char** argv, int first, const char* command,
                  const std::vector<std::string>& known, const std::vector<std::string>& flags,
                  const char* help, const char* statuses, Arguments& args, int& status);

// Whole decimal numbers, the full text or nothing; false when the text is no integer or lies
// outside lo..hi.
bool parseInt(const std::string& text, long lo, long hi, long& out);
// A list of exactly count integers separated by commas, each in lo..hi.
bool parseIntList(const std::string& text, int count, long lo, long hi, std::vector<long>& out);
// A finite decimal number greater than 0.
bool parsePositive(const std::string& text, double& out);
// A size in bytes: a whole number with an optional K, M or G (times 1024, 1024^2, 1024^3), in
// lo..hi bytes.
bool parseSize(const std::string& text, uint64_t lo, uint64_t hi, uint64_t& out);

} // namespace ostra

#endif
