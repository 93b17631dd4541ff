// The sub-commands of the ostra tool. Each takes the arguments after its own name (argv[first]
// onwards), prints its help on "--help", and returns the process's exit status (common.h).
#ifndef OSTRA_TOOL_COMMANDS_H
#define OSTRA_TOOL_COMMANDS_H

namespace ostra {

int runInfo(int argc, char** argv, int first);
int runImport(int argc, char** argv, int first);
int runExport(int argc, char** argv, int first);
int runRender(int argc, char** argv, int first);
int runTexture(int argc, char** argv, int first);

// The exit statuses of all the sub-commands, as "ostra --help" lists them; each sub-command's
// help lists its own.
extern const char* const StatusHelp;

} // namespace ostra

#endif
