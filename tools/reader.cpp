#include "reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/MemoryIOWrapper.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "common.h"
#include "bounds.h"

namespace ostra {

namespace {

// ---------------------------------------------------------------------------------------------
// The scene, as the import takes it
// ---------------------------------------------------------------------------------------------

void collect(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent,
             std::vector<SourceTriangle>& out, int& skipped) {
    const aiMatrix4x4 transform = parent * node->mTransformation;
    for (unsigned m = 0; m < node->mNumMeshes; m++) {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
        const bool hasUv = mesh->HasTextureCoords(0);
        for (unsigned f = 0; f < mesh->mNumFaces; f++) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices != 3) {
                skipped++; // points and lines
                continue;
            }
            SourceTriangle t;
            t.hasUv = hasUv;
            t.material = mesh->mMaterialIndex;
            for (int k = 0; k < 3; k++) {
                const aiVector3D p = transform * mesh->mVertices[face.mIndices[k]];
                t.corners[k].position[0] = p.x;
                t.corners[k].position[1] = p.y;
                t.corners[k].position[2] = p.z;
                t.corners[k].uv[0] = hasUv ? mesh->mTextureCoords[0][face.mIndices[k]].x : 0;
                t.corners[k].uv[1] = hasUv ? mesh->mTextureCoords[0][face.mIndices[k]].y : 0;
            }
            out.push_back(t);
        }
    }
    for (unsigned c = 0; c < node->mNumChildren; c++)
        collect(scene, node->mChildren[c], transform, out, skipped);
}

Material readMaterial(const aiMaterial* source) {
    Material material;
    aiColor4D colour(0.6f, 0.6f, 0.6f, 1);
    if (source->Get(AI_MATKEY_COLOR_DIFFUSE, colour) != AI_SUCCESS)
        source->Get(AI_MATKEY_BASE_COLOR, colour);
    material.colour = rgb565FromUnit(colour.r, colour.g, colour.b);
    aiString texture;
    if (source->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS ||
        source->GetTexture(aiTextureType_BASE_COLOR, 0, &texture) == AI_SUCCESS)
        material.texture = texture.C_Str();
    return material;
}

// The picture a scene carries for a texture name ("*0" in glTF, a file name in others), as a
// picture file's bytes: compressed ones as they are, plain texel arrays (BGRA) as a PNG.
std::string embeddedPicture(const aiScene* scene, const std::string& texture) {
    const aiTexture* picture =
        texture.empty() ? nullptr : scene->GetEmbeddedTexture(texture.c_str());
    if (!picture || !picture->pcData || picture->mWidth == 0) return "";
    if (picture->mHeight == 0)
        return std::string(reinterpret_cast<const char*>(picture->pcData), picture->mWidth);
    const size_t count = size_t(picture->mWidth) * picture->mHeight;
    if (count > (size_t(1) << 26)) return ""; // no texture needs more than 64 million texels
    std::vector<unsigned char> rgba(count * 4);
    for (size_t i = 0; i < count; i++) {
        const aiTexel& t = picture->pcData[i];
        rgba[i * 4] = t.r, rgba[i * 4 + 1] = t.g, rgba[i * 4 + 2] = t.b, rgba[i * 4 + 3] = t.a;
    }
    std::vector<unsigned char> png;
    if (!encodePicture(PictureFormat::Png, int(picture->mWidth), int(picture->mHeight), 4,
                       rgba.data(), png))
        return "";
    return std::string(png.begin(), png.end());
}

// The library's reason for refusing a file, made whole. Its messages are C strings, so one
// that quoted a zero byte of the file ends there, at "unexpected type code: "; the byte is
// named. One with nothing at all says so.
std::string libraryReason(const char* text) {
    std::string reason = text ? text : "";
    while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back())))
        reason.pop_back();
    if (reason.empty()) return "the import library refused it without giving a reason";
    if (reason.back() == ':') reason += " a zero byte (0x00)";
    return reason;
}

static_assert(std::is_trivially_copyable<SourceTriangle>::value, "triangles cross a pipe as bytes");

// ---------------------------------------------------------------------------------------------
// The channel between the import and its reading process: whole messages, retried after
// signals; a send to a process that has gone fails instead of raising SIGPIPE.
// ---------------------------------------------------------------------------------------------

bool sendAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, size -= size_t(n);
    }
    return true;
}

// Milliseconds on a clock that only goes forward.
int64_t nowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Reads size bytes; deadline (nowMs) < 0 waits for ever. timedOut says why a read failed.
bool readFull(int fd, void* into, size_t size, int64_t deadline, bool& timedOut) {
    char* p = static_cast<char*>(into);
    timedOut = false;
    while (size > 0) {
        if (deadline >= 0) {
            pollfd waiting = {fd, POLLIN, 0};
            int64_t left = deadline - nowMs();
            if (left <= 0) {
                timedOut = true;
                return false;
            }
            int ready = poll(&waiting, 1, int(std::min<int64_t>(left, INT_MAX)));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return false;
            if (ready == 0) continue; // the deadline is checked again
        }
        ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, size -= size_t(n);
    }
    return true;
}

// A message: its length, then its bytes.
bool sendMessage(int fd, const std::string& bytes) {
    const uint64_t n = bytes.size();
    return sendAll(fd, &n, sizeof n) && sendAll(fd, bytes.data(), bytes.size());
}
bool readMessage(int fd, std::string& bytes, int64_t deadline, bool& timedOut) {
    uint64_t n;
    if (!readFull(fd, &n, sizeof n, deadline, timedOut) || n > (uint64_t(1) << 32)) return false;
    bytes.resize(size_t(n));
    return readFull(fd, &bytes[0], bytes.size(), deadline, timedOut);
}

template <typename T> void append(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void appendText(std::string& out, const std::string& text) {
    append(out, uint32_t(text.size()));
    out += text;
}

struct Reader {
    const std::string& bytes;
    size_t at = 0;
    bool take(void* into, size_t size) {
        if (size == 0) return true;
        if (bytes.size() - at < size) return false;
        std::memcpy(into, bytes.data() + at, size);
        at += size;
        return true;
    }
    template <typename T> bool value(T& v) { return take(&v, sizeof v); }
    bool text(std::string& t) {
        uint32_t n;
        if (!value(n) || bytes.size() - at < n) return false;
        t.assign(bytes, at, n);
        at += n;
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// Counts declared in a file's header, checked against its size
// ---------------------------------------------------------------------------------------------

// The bytes of a PLY scalar type, or 0 for a name that is none.
int plyTypeBytes(const std::string& type) {
    static const struct {
        const char* name;
        int bytes;
    } types[] = {{"char", 1},   {"uchar", 1},   {"int8", 1},   {"uint8", 1},
                 {"short", 2},  {"ushort", 2},  {"int16", 2},  {"uint16", 2},
                 {"int", 4},    {"uint", 4},    {"float", 4},  {"int32", 4},
                 {"uint32", 4}, {"float32", 4}, {"double", 8}, {"float64", 8}};
    for (const auto& t : types)
        if (type == t.name) return t.bytes;
    return 0;
}

// A PLY header declares each element's count; every element takes at least its scalar
// properties' bytes in a binary file (a list at least its count) and at least one character and
// a separator per property in a text file. The header itself must be one: a format line, then
// elements with properties of known types, comments, and "end_header" within the file's first
// mebibyte (the library has been seen to loop for ever on a header without it). True when the
// file passes, or is no PLY file.
bool plyHeaderFits(const std::string& head, uint64_t fileSize, std::string& error) {
    if (head.compare(0, 3, "ply") != 0) return true;
    // The library takes "ply" followed by anything as a PLY file and has looped for ever on
    // such a first line; a PLY file's first line is "ply" alone.
    if (head.compare(0, 4, "ply\n") != 0 && head.compare(0, 5, "ply\r\n") != 0) {
        error = "its first line is not \"ply\" alone, as a PLY file's is";
        return false;
    }
    int kind = -1; // 0 text, 1 binary
    struct Element {
        std::string name;
        unsigned long long count;
        long double bytes; // at least, for one element
    };
    std::vector<Element> elements;
    size_t at = head.find('\n') + 1;
    for (int lineNumber = 2; at < head.size(); lineNumber++) {
        size_t end = head.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = head.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        char word[32] = "", a[32] = "", b[32] = "", c[32] = "", d[32] = "";
        const int words = std::sscanf(line.c_str(), "%31s %31s %31s %31s %31s", word, a, b, c, d);
        const std::string w = words > 0 ? word : "";
        bool sound = true;
        if (w == "comment" || w == "obj_info") {
            // free text
        } else if (w == "format" && kind < 0 && elements.empty() && words == 3) {
            if (std::strcmp(a, "ascii") == 0)
                kind = 0;
            else if (std::strcmp(a, "binary_little_endian") == 0 ||
                     std::strcmp(a, "binary_big_endian") == 0)
                kind = 1;
            else
                sound = false;
        } else if (w == "element" && kind >= 0 && words == 3) {
            errno = 0;
            char* stop = nullptr;
            unsigned long long count = std::strtoull(b, &stop, 10);
            sound = errno == 0 && stop != b && *stop == '\0' && b[0] != '-';
            elements.push_back({a, count, 0});
        } else if (w == "property" && !elements.empty()) {
            const bool list = std::strcmp(a, "list") == 0;
            const int bytes = list ? plyTypeBytes(b) : plyTypeBytes(a);
            sound = bytes > 0 && words == (list ? 5 : 3) && (!list || plyTypeBytes(c) > 0);
            elements.back().bytes += kind == 1 ? bytes : 2;
        } else if (w == "end_header" && words == 1 && kind >= 0) {
            const uint64_t rest = fileSize - std::min<uint64_t>(fileSize, at);
            long double need = 0;
            const Element* largest = nullptr;
            for (const Element& e : elements) {
                need += e.count * e.bytes;
                if (!largest || e.count * e.bytes > largest->count * largest->bytes) largest = &e;
            }
            // In a text file the last element of all needs no separator after it.
            if (kind == 0 && need > 0) need -= 1;
            if (largest && need > (long double)rest) {
                error = format("it declares %llu elements \"%s\" of at least %.0Lf bytes each, "
                               "more than the %llu bytes after its header hold",
                               largest->count, shown(largest->name).c_str(), largest->bytes,
                               (unsigned long long)rest);
                return false;
            }
            return true;
        } else {
            sound = false;
        }
        if (!sound) {
            error = format("line %d of its PLY header is not one a PLY header holds: %s",
                           lineNumber, shown(line).c_str());
            return false;
        }
    }
    error = "its PLY header has no end_header line within its first 1 MiB";
    return false;
}

uint32_t little32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// A binary glTF declares its length and each chunk's length; none may pass the file's end.
bool glbLengthsFit(const std::string& head, uint64_t fileSize, std::string& error) {
    if (head.size() < 12 || head.compare(0, 4, "glTF") != 0) return true;
    const uint64_t declared = little32(head, 8);
    if (declared > fileSize) {
        error = format("it declares %llu bytes but holds %llu", (unsigned long long)declared,
                       (unsigned long long)fileSize);
        return false;
    }
    for (uint64_t at = 12; at + 8 <= head.size() && at + 8 <= fileSize;) {
        const uint64_t length = little32(head, size_t(at));
        if (length > fileSize - at - 8) {
            error = format("it declares a chunk of %llu bytes at byte %llu, but only %llu follow",
                           (unsigned long long)length, (unsigned long long)at,
                           (unsigned long long)(fileSize - at - 8));
            return false;
        }
        at += 8 + length;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The file system the library reads through, in the reading process
// ---------------------------------------------------------------------------------------------

// An absolute path with "." and ".." resolved as text (links are checked after opening).
std::string lexicalPath(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr) return "";
        full = std::string(cwd) + "/" + full;
    }
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= full.size()) {
        size_t slash = full.find('/', at);
        if (slash == std::string::npos) slash = full.size();
        std::string part = full.substr(at, slash - at);
        at = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

bool inside(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    if (folder == "/") return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

class GateFiles : public Assimp::IOSystem {
  public:
    // Starts a file: its name as given, and the limits.
    void start(const std::string& input, const ReadLimits& limits) {
        input_ = input;
        limits_ = limits;
        const std::string folder = folderOf(input);
        folderLexical_ = lexicalPath(folder);
        char real[PATH_MAX];
        folderReal_ = realpath(folder.c_str(), real) ? real : "";
        for (std::string& n : noted_) n.clear();
        overLimit.clear();
        opened.clear();
    }

    // The limit a file passed, if one did; set by the checks of Exists too, which the library
    // calls as a const member.
    mutable std::string overLimit;
    // The names of the files the library opened to read, in order, each once.
    std::vector<std::string> opened;
    // While quiet, a refusal is kept here instead of becoming a note: the import notes the
    // pictures it could not read itself, once each.
    bool quiet = false;
    mutable std::string refusal;

    // What the user is told of the files refused: the first of each kind. Importers try a
    // reference under several names (with and without the folder, say), so one note a kind
    // names it without repeating; a missing file is told only when nothing was refused, for
    // the names tried after a refusal are missing too.
    std::vector<std::string> notes() const {
        std::vector<std::string> out;
        for (int kind = 0; kind < NoteKinds; kind++)
            if (!noted_[kind].empty() && (kind != Missing || out.empty()))
                out.push_back("note: " + shown(input_) + " " + noted_[kind]);
        return out;
    }

    bool Exists(const char* name) const override {
        int fd = openChecked(name, "rb");
        if (fd < 0) return false;
        close(fd);
        return true;
    }
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* name, const char* mode) override {
        int fd = openChecked(name, mode);
        if (fd < 0) return nullptr;
        if (std::find(opened.begin(), opened.end(), name) == opened.end()) opened.push_back(name);
        struct stat st;
        uint8_t* bytes = nullptr;
        size_t size = 0;
        if (fstat(fd, &st) == 0) {
            size = size_t(st.st_size);
            bytes = new uint8_t[size > 0 ? size : 1];
            size_t got = 0;
            while (got < size) {
                ssize_t n = read(fd, bytes + got, size - got);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += size_t(n);
            }
            size = got; // a file that shrank while read is read as far as it goes
        }
        close(fd);
        if (!bytes) return nullptr;
        return new Assimp::MemoryIOStream(bytes, size, true);
    }
    void Close(Assimp::IOStream* stream) override { delete stream; }
    // The library never needs to change the folders or files of the machine.
    bool CreateDirectory(const std::string&) override { return false; }
    bool ChangeDirectory(const std::string&) override { return false; }
    bool DeleteFile(const std::string&) override { return false; }

  private:
    std::string input_, folderLexical_, folderReal_;
    ReadLimits limits_;
    enum NoteKind { Writes, Outside, NotRegular, CannotOpen, Missing, NoteKinds };
    mutable std::string noted_[NoteKinds];

    void noteOnce(NoteKind kind, const std::string& text) const {
        if (quiet) {
            refusal = text;
            return;
        }
        if (noted_[kind].empty()) noted_[kind] = text;
    }

    // An open descriptor of name when every rule lets it be read, or -1 (with a note).
    int openChecked(const char* nameText, const char* mode) const {
        const std::string name = nameText ? nameText : "";
        const std::string named = shown(name);
        if (std::strpbrk(mode, "wa+")) {
            noteOnce(Writes, "wants to write " + named + "; refused");
            return -1;
        }
        const bool isInput = name == input_;
        const bool checkPlace = !limits_.allowOutside && !isInput;
        if (checkPlace) {
            const std::string lexical = lexicalPath(name);
            if (!inside(lexical, folderLexical_) && !inside(lexical, folderReal_)) {
                noteOnce(Outside, "refers to " + named +
                                      ", outside its folder; not read (--allow-outside reads it)");
                return -1;
            }
        }
        int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            const int reason = errno;
            // Importers probe for files that may not be there; the first one missing is what
            // a user needs to hear of (an OBJ's material library, say).
            noteOnce(reason == ENOENT ? Missing : CannotOpen,
                     "refers to " + named + ", which cannot be opened: " + std::strerror(reason));
            return -1;
        }
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            noteOnce(NotRegular, "refers to " + named + ", which is not a regular file; not read");
            return -1;
        }
        if (checkPlace) {
            char real[PATH_MAX];
            const std::string link = format("/proc/self/fd/%d", fd);
            ssize_t n = readlink(link.c_str(), real, sizeof real - 1);
            const std::string where = n > 0 ? std::string(real, size_t(n)) : "";
            if (!inside(where, folderReal_)) {
                close(fd);
                noteOnce(Outside, "refers to " + named +
                                      ", which leads outside its folder; not read "
                                      "(--allow-outside reads it)");
                return -1;
            }
        }
        if (uint64_t(st.st_size) > limits_.maxFileSize) {
            close(fd);
            if (overLimit.empty())
                overLimit = format("%s is %lld bytes, over the file-size limit of %llu bytes "
                                   "(--max-file-size)",
                                   named.c_str(), (long long)st.st_size,
                                   (unsigned long long)limits_.maxFileSize);
            return -1;
        }
        return fd;
    }
};

// ---------------------------------------------------------------------------------------------
// The reading process
// ---------------------------------------------------------------------------------------------

// How the reading process ends when it reaches its memory limit.
constexpr int ExitOverMemory = 86;

bool inReadingProcess = false;

[[noreturn]] void outOfMemory() {
    endProcessNow(ExitOverMemory);
}

// The address space the reading process has when it starts, which the memory limit adds to.
uint64_t startingAddressSpace = 0;

// The CPU time this process has used, user and system, in seconds.
double cpuSecondsUsed() {
    rusage used;
    getrusage(RUSAGE_SELF, &used);
    return double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
           double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

// The limits for the next file: the address space may grow by maxMemory beyond the process's
// start, and this file may take maxCpuSeconds on top of what earlier ones took.
void applyLimits(const ReadLimits& limits) {
    setSoftLimit(RLIMIT_AS, startingAddressSpace + limits.maxMemory);
    // Under AddressSanitizer the address space hardly grows; the resident size is watched.
    watchResidentSize(limits.maxMemory, outOfMemory);
    rusage used;
    getrusage(RUSAGE_SELF, &used);
    const uint64_t seconds = uint64_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec);
    setSoftLimit(RLIMIT_CPU, seconds + limits.maxCpuSeconds);
}

std::string requestText(const std::string& in, const ReadLimits& limits) {
    std::string request;
    append(request, limits.maxMemory);
    append(request, limits.maxFileSize);
    append(request, limits.maxCpuSeconds);
    append(request, uint8_t(limits.allowOutside));
    appendText(request, in);
    return request;
}

bool parseRequest(const std::string& request, std::string& in, ReadLimits& limits) {
    Reader r{request};
    uint8_t outside = 0;
    bool ok = r.value(limits.maxMemory) && r.value(limits.maxFileSize) &&
              r.value(limits.maxCpuSeconds) && r.value(outside) && r.text(in);
    limits.allowOutside = outside != 0;
    return ok;
}

enum AnswerKind : uint8_t { AnswerScene = 0, AnswerUnreadable = 1, AnswerOverLimit = 2 };

void appendNotes(std::string& answer, const std::vector<std::string>& notes) {
    append(answer, uint32_t(notes.size()));
    for (const std::string& n : notes) appendText(answer, n);
}

// The start of a file, for the checks of declared counts.
std::string fileHead(const std::string& in, uint64_t& size) {
    std::string head;
    size = 0;
    int fd = open(in.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return head;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        size = uint64_t(st.st_size);
        head.resize(size_t(std::min<uint64_t>(size, 1 << 20)));
        size_t got = 0;
        while (got < head.size()) {
            ssize_t n = read(fd, &head[got], head.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        head.resize(got);
    }
    close(fd);
    return head;
}

// The up axis in the scene's metadata ("UpAxis" 0..2 and "UpAxisSign" +-1, as the library
// reports them for FBX); formats whose importer turns the scene itself report none.
void declaredUp(const aiScene* scene, SceneData& data) {
    int32_t axis = -1, sign = 1;
    if (scene->mMetaData && scene->mMetaData->Get("UpAxis", axis) && axis >= 0 && axis <= 2) {
        if (!scene->mMetaData->Get("UpAxisSign", sign)) sign = 1;
        data.upAxis = axis;
        data.upSign = sign < 0 ? -1 : 1;
    }
}

// Whether a material's picture can be drawn: the embedded one, or the file it names (relative
// to the model's folder, '\\' read as '/'), opened through the same gate as the model's own
// files and decoded here, within the reading process's limits. Sets the picture's mean colour.
void checkPicture(GateFiles& files, const std::string& in, Material& material) {
    if (material.texture.empty()) return;
    std::string bytes = material.embedded;
    if (bytes.empty()) {
        std::string name = material.texture;
        std::replace(name.begin(), name.end(), '\\', '/');
        const size_t slash = in.rfind('/');
        if (name[0] != '/' && slash != std::string::npos) name = in.substr(0, slash + 1) + name;
        files.quiet = true;
        files.refusal.clear();
        Assimp::IOStream* stream = files.Open(name.c_str(), "rb");
        files.quiet = false;
        if (!stream) {
            // "refers to NAME, which cannot be opened: ..." without the name, which the note
            // gives.
            const std::string& why = files.refusal;
            const size_t comma = why.find(", ");
            std::string reason = comma == std::string::npos ? "" : why.substr(comma + 2);
            if (reason.rfind("which ", 0) == 0) reason = "it " + reason.substr(6);
            material.pictureProblem = reason.empty() ? "it cannot be opened" : reason;
            return;
        }
        bytes.resize(stream->FileSize());
        if (!bytes.empty() && stream->Read(&bytes[0], 1, bytes.size()) != bytes.size())
            bytes.clear();
        files.Close(stream);
    }
    Picture picture;
    std::string error;
    if (bytes.empty() || !decodePicture(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        bytes.size(), picture, error)) {
        material.pictureProblem = bytes.empty() ? "it is empty" : "it cannot be decoded: " + error;
        return;
    }
    if (!texelsOfPicture(picture, material.texels.data())) {
        material.pictureProblem = "it cannot be scaled to 32x32 texels";
        return;
    }
    double sum[3] = {0, 0, 0}, count = 0;
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        if (picture.hasAlpha && picture.rgba[i + 3] < 128) continue;
        for (int k = 0; k < 3; k++) sum[k] += picture.rgba[i + size_t(k)];
        count++;
    }
    material.pictureRead = true;
    material.pictureMean =
        count > 0 ? rgb565FromUnit(sum[0] / count / 255, sum[1] / count / 255, sum[2] / count / 255)
                  : 0;
}

// One file through the library, as the answer to send back.
std::string readOneFile(Assimp::Importer& importer, GateFiles& files, const std::string& in,
                        const ReadLimits& limits) {
    files.start(in, limits);
    std::string answer, error;
    uint64_t size = 0;
    const std::string head = fileHead(in, size);
    if (!plyHeaderFits(head, size, error) || !glbLengthsFit(head, size, error)) {
        append(answer, uint8_t(AnswerUnreadable));
        appendNotes(answer, files.notes());
        appendText(answer, error);
        return answer;
    }
    const double cpuBefore = cpuSecondsUsed();
    applyLimits(limits);
    const aiScene* scene = importer.ReadFile(in, aiProcess_Triangulate | aiProcess_FlipUVs |
                                                     aiProcess_ValidateDataStructure);
    // A file over the size limit fails the read even when the library goes on without it: the
    // scene would lack what the file held.
    const bool over = !files.overLimit.empty();
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || over) {
        append(answer, uint8_t(over ? AnswerOverLimit : AnswerUnreadable));
        appendNotes(answer, files.notes());
        appendText(answer,
                   over ? files.overLimit : shown(libraryReason(importer.GetErrorString())));
        importer.FreeScene();
        return answer;
    }
    SceneData data;
    collect(scene, scene->mRootNode, aiMatrix4x4(), data.triangles, data.skippedFaces);
    append(answer, uint8_t(AnswerScene));
    appendNotes(answer, files.notes());
    append(answer, int32_t(data.skippedFaces));
    declaredUp(scene, data);
    append(answer, data.upAxis);
    append(answer, data.upSign);
    append(answer, uint64_t(data.triangles.size()));
    answer.append(reinterpret_cast<const char*>(data.triangles.data()),
                  data.triangles.size() * sizeof(SourceTriangle));
    append(answer, uint32_t(scene->mNumMaterials));
    // Materials that name the same picture share what it gave: each is decoded once.
    std::vector<Material> checked;
    for (unsigned m = 0; m < scene->mNumMaterials; m++) {
        Material material = readMaterial(scene->mMaterials[m]);
        material.embedded = embeddedPicture(scene, material.texture);
        auto same = std::find_if(checked.begin(), checked.end(),
                                 [&](const Material& c) { return c.texture == material.texture; });
        if (material.texture.empty() || same == checked.end()) {
            checkPicture(files, in, material);
            if (!material.texture.empty()) checked.push_back(material);
        } else {
            material.pictureRead = same->pictureRead;
            material.pictureMean = same->pictureMean;
            material.pictureProblem = same->pictureProblem;
            material.texels = same->texels;
        }
        append(answer, material.colour);
        appendText(answer, material.texture);
        appendText(answer, material.embedded);
        append(answer, uint8_t(material.pictureRead));
        append(answer, material.pictureMean);
        appendText(answer, material.pictureProblem);
        append(answer, material.texels);
    }
    append(answer, uint32_t(files.opened.size()));
    for (const std::string& name : files.opened) appendText(answer, name);
    append(answer, cpuSecondsUsed() - cpuBefore);
    importer.FreeScene();
    return answer;
}

// The reading process: takes requests from fd and answers each, until the import closes it.
[[noreturn]] void serveReads(int fd, pid_t parent) {
    inReadingProcess = true;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0); // the parent went before the line above took effect
    // A fault in the library ends this process by its signal, for the import to report, even
    // where a debugging build of the tool has handlers of its own for them.
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU})
        std::signal(fault, SIG_DFL);
    std::set_new_handler(outOfMemory);
    endOverMemoryWith(outOfMemory); // pictures decoded here meet this process's limit
    startingAddressSpace = statmBytes(0);
    Assimp::Importer importer;
    GateFiles* files = new GateFiles;
    importer.SetIOHandler(files); // the importer owns it
    std::string request, in;
    bool timedOut = false;
    while (readMessage(fd, request, -1, timedOut)) {
        ReadLimits limits;
        if (!parseRequest(request, in, limits)) break;
        if (!sendMessage(fd, readOneFile(importer, *files, in, limits))) break;
    }
    _exit(0);
}

struct ReadingProcess {
    pid_t pid = -1;
    int fd = -1;
    int said = -1; // a memory file that holds what the process writes to standard error
};
ReadingProcess reading;

// What the library wrote to standard error while reading (its assertion failures, say), as
// notes: each line escaped like every name, at most a few of them. The file is emptied for the
// next read; the process appends to it, so it writes from the start again.
void libraryNotes(std::vector<std::string>& notes) {
    if (reading.said < 0) return;
    constexpr size_t MaxBytes = 16 << 10;
    constexpr int MaxLines = 8;
    std::string text(MaxBytes, '\0');
    ssize_t got = pread(reading.said, &text[0], MaxBytes, 0);
    text.resize(got > 0 ? size_t(got) : 0);
    if (ftruncate(reading.said, 0) != 0) {}
    int lines = 0, more = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (lines < MaxLines)
            notes.push_back("note: the import library says: " + shown(line));
        else
            more++;
        lines++;
    }
    if (more > 0) notes.push_back(format("note: the import library said %d lines more", more));
}

// Ends the reading process, if there is one, and waits for it; the usage it took lands in
// used, its wait status in status.
void endReading(int& status, rusage& used) {
    status = 0;
    used = rusage{};
    if (reading.pid < 0) return;
    close(reading.fd);
    while (wait4(reading.pid, &status, 0, &used) < 0 && errno == EINTR) {}
    if (reading.said >= 0) close(reading.said);
    reading = {};
}

void endReadingAtExit() {
    if (reading.pid < 0) return;
    kill(reading.pid, SIGKILL);
    int status;
    rusage used;
    endReading(status, used);
}

bool startReading(std::string& error) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        error = std::string("cannot start the reader: ") + std::strerror(errno);
        return false;
    }
    // The library's own messages go to a file of ours, to be shown as notes.
    const int said = memfd_create("ostra-reader-messages", MFD_CLOEXEC);
    if (said >= 0) fcntl(said, F_SETFL, fcntl(said, F_GETFL) | O_APPEND);
    static const bool registered = std::atexit(endReadingAtExit) == 0;
    (void)registered;
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0) {
        error = std::string("cannot start the reader: ") + std::strerror(errno);
        close(fds[0]), close(fds[1]);
        if (said >= 0) close(said);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        if (said >= 0) dup2(said, STDERR_FILENO);
        serveReads(fds[1], parent);
    }
    close(fds[1]);
    reading = {child, fds[0], said};
    return true;
}

// The reading process ended or was ended without answering: says how, and forgets it.
ReadOutcome readingLost(const ReadLimits& limits, bool timedOut, std::string& error) {
    if (timedOut) kill(reading.pid, SIGKILL);
    int status;
    rusage used;
    endReading(status, used);
    const double cpu = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                       double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    const bool cpuSpent = cpu >= double(limits.maxCpuSeconds);
    if (WIFEXITED(status) && WEXITSTATUS(status) == ExitOverMemory) {
        error = format("reading it took more than the memory limit of %llu MiB (--max-memory)",
                       (unsigned long long)(limits.maxMemory >> 20));
        return ReadOverLimit;
    }
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || cpuSpent)) {
        error = format("reading it took more than the CPU-time limit of %u s "
                       "(--max-cpu-seconds)",
                       limits.maxCpuSeconds);
        return ReadOverLimit;
    }
    if (timedOut) {
        error = format("reading it went on for more than %u s of waiting, four times the "
                       "CPU-time limit and 10 s (--max-cpu-seconds)",
                       limits.maxCpuSeconds * 4 + 10);
        return ReadOverLimit;
    }
    if (WIFSIGNALED(status))
        error = format("the importer stopped on signal %d (%s) while reading it", WTERMSIG(status),
                       strsignal(WTERMSIG(status)));
    else
        error = format("the importer ended with status %d while reading it", WEXITSTATUS(status));
    return ReadUnreadable;
}

} // namespace

// Under AddressSanitizer the allocator reports a request it cannot meet instead of throwing or
// calling the new handler. In the reading process that is the memory limit at work: end the
// process as the new handler does, for the import to report the limit. Everything else the
// sanitizer finds is reported and ends the process as it always does.
// The tool's own process, bounded by boundWork (limits.h), ends so too, with its message.
#ifdef OSTRA_TOOL_ASAN
extern "C" void __sanitizer_report_error_summary(const char* summary) {
    std::fprintf(stderr, "%s\n", summary);
    if (std::strstr(summary, "out-of-memory") || std::strstr(summary, "allocation-size-too-big") ||
        std::strstr(summary, "calloc-overflow") || std::strstr(summary, "out of memory")) {
        if (inReadingProcess) endProcessNow(ExitOverMemory);
        overMemoryIfBounded();
    }
}

// The sanitizer's own mappings meet the limit too ("failed to allocate ... (error code: 12)",
// ENOMEM), and then it ends the process with no summary: that is the same limit.
extern "C" void __sanitizer_on_print(const char* text) {
    if (std::strstr(text, "failed to allocate") && std::strstr(text, "(error code: 12)")) {
        if (inReadingProcess) endProcessNow(ExitOverMemory);
        overMemoryIfBounded();
    }
}
#endif

ReadOutcome readScene(const std::string& in, const ReadLimits& limits, SceneData& data,
                      std::vector<std::string>& notes, std::string& error) {
    if (reading.pid < 0 && !startReading(error)) return ReadUnreadable;
    std::string answer;
    bool timedOut = false;
    const int64_t deadline = nowMs() + (int64_t(limits.maxCpuSeconds) * 4 + 10) * 1000;
    if (!sendMessage(reading.fd, requestText(in, limits)) ||
        !readMessage(reading.fd, answer, deadline, timedOut)) {
        libraryNotes(notes);
        return readingLost(limits, timedOut, error);
    }
    libraryNotes(notes);
    Reader r{answer};
    uint8_t kind = AnswerUnreadable;
    uint32_t noteCount = 0;
    bool ok = r.value(kind) && r.value(noteCount);
    for (uint32_t n = 0; ok && n < noteCount; n++) {
        std::string text;
        ok = r.text(text);
        notes.push_back(text);
    }
    if (ok && kind != AnswerScene) {
        if (!r.text(error)) error = "the importer's answer was cut short";
        return kind == AnswerOverLimit ? ReadOverLimit : ReadUnreadable;
    }
    int32_t skipped = 0;
    uint64_t triangles = 0;
    uint32_t materials = 0;
    ok = ok && r.value(skipped) && r.value(data.upAxis) && r.value(data.upSign) &&
         r.value(triangles) && triangles <= (answer.size() - r.at) / sizeof(SourceTriangle);
    if (ok) {
        data.skippedFaces = skipped;
        data.triangles.resize(size_t(triangles));
        ok = r.take(data.triangles.data(), size_t(triangles) * sizeof(SourceTriangle)) &&
             r.value(materials);
    }
    for (uint32_t m = 0; ok && m < materials; m++) {
        Material material;
        uint8_t pictureRead = 0;
        ok = r.value(material.colour) && r.text(material.texture) && r.text(material.embedded) &&
             r.value(pictureRead) && r.value(material.pictureMean) &&
             r.text(material.pictureProblem) && r.value(material.texels);
        material.pictureRead = pictureRead != 0;
        data.materials.push_back(material);
    }
    uint32_t readCount = 0;
    ok = ok && r.value(readCount);
    for (uint32_t n = 0; ok && n < readCount; n++) {
        std::string name;
        ok = r.text(name);
        data.read.push_back(name);
    }
    ok = ok && r.value(data.readCpuSeconds);
    if (!ok) {
        error = "the importer's answer was cut short";
        return ReadUnreadable;
    }
    return ReadDone;
}

} // namespace ostra
