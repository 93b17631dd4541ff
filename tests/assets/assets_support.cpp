/*
 * Lets tests run shell commands on quoted paths, work in a self-deleting directory and split text
 * files into words.
 */
#include "assets_support.h"

#include <sys/wait.h>

#include <filesystem>
#include <stdexcept>

std::vector<std::string> listWords(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    // The raw status packs exit code and signal together, so a command killed by a signal gives
    // -1.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostra-assets-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // With ec a failed removal is ignored; an exception leaving a destructor would end the
    // program.
    std::filesystem::remove_all(path_, ec);
}

std::string quoted(const std::string& path) {
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and
    // reopens it: a'b gives 'a'\''b'.
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
