// ostra: the model pipeline between general modelling and paint programs and the engine.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "common.h"

namespace {

// Picks the subcommand named by the first argument and hands the whole command line to it,
// returning its result as the exit status. main looks the name up in a table of names and
// functions; help and unknown names are answered here without running a command.
const char* const Help =
    "Usage: ostra COMMAND [ARGUMENTS]\n"
    "\n"
    "Moves models and textures between general tools and the engine's files.\n"
    "\n"
    "Commands:\n"
    "  info MODEL.vxm              header, counts, bounds and a check of the model\n"
    "  import IN OUT.vxm           a modeller's file (OBJ with MTL, glTF 2.0, ...) to a model\n"
    "  export MODEL.vxm OUT.obj    a model to OBJ with an MTL beside it\n"
    "  render MODEL.vxm OUT.png    draws the model through the engine into a 320x240 picture\n"
    "  texture IN OUT              a picture to a 32x32 raw texture, or a .raw to a picture\n"
    "\n"
    "\"ostra COMMAND --help\" tells more about each.\n"
    "\n";

struct Command {
    const char* name;
    // The last parameter is the index of the first argument after the command's name.
    int (*run)(int, char**, int);
};

// A new command needs a row here and a line in Help, which is written out by hand.
const Command Commands[] = {
    {"info", ostra::runInfo},     {"import", ostra::runImport},   {"export", ostra::runExport},
    {"render", ostra::runRender}, {"texture", ostra::runTexture},
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        // A missing command is a usage error, so the help text goes to stderr here.
        std::fputs(Help, stderr);
        std::fputs(ostra::StatusHelp, stderr);
        return ostra::StatusUsage;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        std::fputs(Help, stdout);
        std::fputs(ostra::StatusHelp, stdout);
        return ostra::StatusOK;
    }
    for (const Command& command : Commands)
        if (std::strcmp(argv[1], command.name) == 0) return command.run(argc, argv, 2);
    std::fprintf(stderr, "ostra: unknown command %s; \"ostra --help\" lists the commands\n",
                 argv[1]);
    return ostra::StatusUsage;
}
