// The texture list.
#include "texlist.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "safefiles.h"

static_assert(TexList_NameMax == SafeFile_PathMax - 1, "a name is at most a path");
static_assert(TexList_NameTooLong != SafeFile_NotRegular &&
                  TexList_NameTooLong != SafeFile_PathTooLong &&
                  TexList_NameTooLong != SafeFile_TooManyLinks,
              "a reason of its own");

namespace {

// Only the word's first three characters, and no more than it has, are compared.
bool endsList(const char* word, size_t length) {
    size_t n = length < 3 ? length : 3;
    return strncmp(word, "end", n) == 0;
}

char* copyOf(const char* text, size_t length) {
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy) {
        memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

// name as found from the folder of the list at path.
char* fileFor(const char* path, const char* name, size_t length) {
    const char* slash = strrchr(path, '/');
    // The count includes the slash: for "workspace/Polyvane.txt" it is 10. Without a slash, or for
    // a name starting with one, nothing is put in front.
    size_t folder = name[0] == '/' || !slash ? 0 : size_t(slash - path) + 1;
    char* file = static_cast<char*>(malloc(folder + length + 1));
    if (file) {
        memcpy(file, path, folder);
        memcpy(file + folder, name, length + 1);
    }
    return file;
}

// Two word buffers, so that the word before the one being read is still at hand when the file
// ends; a word never grows past TexList_NameMax characters.
struct Words {
    char text[2][TexList_NameMax + 1];
    size_t length[2] = {0, 0};
    int current = 0;
    bool any = false; // a whole word has been read

    char* word() { return text[current]; }
    size_t& size() { return length[current]; }
    void next() {
        any = true;
        current ^= 1;
        length[current] = 0;
    }
    const char* last() const { return any ? text[current ^ 1] : ""; }
    size_t lastLength() const { return any ? length[current ^ 1] : 0; }
};

} // namespace

int TexList_Read(const char* path, TexList& list) {
    memset(&list, 0, sizeof list);
    int reason = 0;
    FILE* in = SafeFile_FOpenRead(path, &reason);
    if (!in) return reason;

    Words* words = static_cast<Words*>(malloc(sizeof(Words)));
    if (!words) {
        fclose(in);
        return ENOMEM;
    }
    *words = Words();
    int c;
    // One character past the end of the file flushes the last word.
    do {
        c = getc(in);
        if (c != EOF && !isspace(c)) {
            size_t& size = words->size();
            if (size == TexList_NameMax) {
                reason = TexList_NameTooLong; // read no further: the word may run on for ever
                break;
            }
            words->word()[size++] = char(c);
            continue;
        }
        if (words->size() == 0) continue;
        char* word = words->word();
        size_t length = words->size();
        word[length] = '\0';
        words->next();
        if (endsList(word, length)) break;
        if (list.count < TexList_Slots) {
            int slot = list.count++;
            list.names[slot] = copyOf(word, length);
            list.files[slot] = fileFor(path, word, length);
            if (!list.names[slot] || !list.files[slot]) reason = ENOMEM;
        } else {
            list.ignored++;
        }
    } while (c != EOF && !reason);
    if (!reason && ferror(in)) reason = errno ? errno : EIO;
    fclose(in);
    if (!reason) {
        list.last = copyOf(words->last(), words->lastLength());
        if (!list.last) reason = ENOMEM;
    }
    free(words);
    if (reason) TexList_Free(list);
    return reason;
}

const char* TexList_Reason(int reason) {
    if (reason == TexList_NameTooLong) return "it holds a word longer than any path (4095 bytes)";
    return SafeFile_Reason(reason);
}

void TexList_Free(TexList& list) {
    // Every slot is visited, not just the first count: unused pointers are null, which free
    // ignores.
    for (int i = 0; i < TexList_Slots; i++) {
        free(list.names[i]);
        free(list.files[i]);
    }
    free(list.last);
    memset(&list, 0, sizeof list);
}

int TexList_LoadInto(const TexList& list, uint16_t* store, int (*load)(const char* file, int slot),
                     void (*failed)(const TexList& list, int slot, int code)) {
    int loaded = 0;
    for (int slot = 0; slot < list.count; slot++) {
        int code = load(list.files[slot], slot);
        if (code == 0) {
            loaded++;
            continue;
        }
        // The whole slot is cleared, whatever part of it the failed load had filled: slot 2 starts
        // at texel 2048.
        memset(store + slot * TexList_Texels, 0, TexList_Texels * sizeof *store);
        if (failed) failed(list, slot, code);
    }
    return loaded;
}
