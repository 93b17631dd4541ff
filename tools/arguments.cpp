/*
 * Turns a sub-command's argv into operands and named options, and option text into checked
 * numbers. startCommand has parseArguments fill the caller's Arguments, then either lets the
 * command go on or settles its exit status for bad usage or help. has and value look options up by
 * name afterwards. The number parsers write to out only on success, so a default already there
 * survives a refused text.
 */
#include "arguments.h"
#include "commands.h"
#include "messages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ostra {

bool Arguments::has(const std::string& name) const {
    return value(name) != nullptr;
}

// Scans to the end so that a repeated option's last value wins. A flag yields a pointer to an
// empty string, not null, which is what has relies on. The pointer leads into options and lasts
// only while that is unchanged.
const std::string* Arguments::value(const std::string& name) const {
    const std::string* found = nullptr;
    for (const auto& option : options)
        if (option.first == name) found = &option.second;
    return found;
}

// Appends to out without clearing it; after an error, out keeps what was read before it.
bool parseArguments(int argc, char** argv, int first, const std::vector<std::string>& known,
                    const std::vector<std::string>& flags, Arguments& out, std::string& error) {
    bool optionsEnded = false;
    for (int i = first; i < argc; i++) {
        std::string arg = argv[i];
        // The length test makes a lone "-" or "-5" an operand and leaves "--" to the check inside.
        if (optionsEnded || arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            out.operands.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2), value;
        bool inlineValue = false;
        // Only the first '=' splits: "--a=b=c" gives the name a and the value "b=c".
        size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            inlineValue = true;
        }
        // Parsing goes on after help, so an error later in the line is reported instead of the
        // help.
        if (name == "help") {
            out.help = true;
            continue;
        }
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            if (inlineValue) {
                error = "option --" + name + " takes no value";
                return false;
            }
            out.options.emplace_back(name, "");
            continue;
        }
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            error = "unknown option --" + name;
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = "option --" + name + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, so a value may begin with a dash.
            value = argv[++i];
        }
        out.options.emplace_back(name, value);
    }
    return true;
}

bool startCommand(int argc, char** argv, int first, const char* command,
                  const std::vector<std::string>& known, const std::vector<std::string>& flags,
                  const char* help, const char* statuses, Arguments& args, int& status) {
    std::string error;
    if (!parseArguments(argc, argv, first, known, flags, args, error)) {
        status =
            fail(StatusUsage, command, error + "; see ostra " + std::string(command) + " --help");
        return false;
    }
    if (args.help) {
        std::fputs(help, stdout);
        std::fputs(statuses, stdout);
        status = StatusOK;
        return false;
    }
    return true;
}

bool parseInt(const std::string& text, long lo, long hi, long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // errno catches numbers too large for long, and *end any text left over, as in "12x".
    if (errno != 0 || *end != '\0' || value < lo || value > hi) return false;
    out = value;
    return true;
}

bool parseIntList(const std::string& text, int count, long lo, long hi, std::vector<long>& out) {
    std::vector<long> values;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        long value;
        // For the last item comma is npos, and substr stops at the end of the text. An empty item,
        // as in "1,,2", fails in parseInt.
        if (!parseInt(text.substr(start, comma - start), lo, hi, value)) return false;
        values.push_back(value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (int(values.size()) != count) return false;
    out = values;
    return true;
}

bool parsePositive(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan"; isfinite refuses both.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || !(value > 0)) return false;
    out = value;
    return true;
}

bool parseSize(const std::string& text, uint64_t lo, uint64_t hi, uint64_t& out) {
    // strtoull would take "-1" and wrap it to a huge number, so the text must start with a digit.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0) return false;
    const std::string unit = end;
    int shift = 0;
    if (unit == "K" || unit == "k")
        shift = 10;
    else if (unit == "M" || unit == "m")
        shift = 20;
    else if (unit == "G" || unit == "g")
        shift = 30;
    else if (!unit.empty())
        return false;
    // Compared before shifting, so the shift cannot overflow: with hi at 1048576, "2M" is refused
    // because 2 > 1.
    if (value > (hi >> shift)) return false;
    const uint64_t bytes = uint64_t(value) << shift;
    if (bytes < lo || bytes > hi) return false;
    out = bytes;
    return true;
}

} // namespace ostra
