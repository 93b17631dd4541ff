// The texture list.
#include "texlist.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "safefiles.h"

namespace {

// A word of any length, grown as it is read.
struct Word {
    // Nothing frees this buffer when a Word goes out of scope; TexList_Read does it by hand after
    // its loop.
    char* text = nullptr;
    size_t length = 0, capacity = 0;

    bool add(char c) {
        // One byte stays spare for the terminator: at length 63 of 64 the block first doubles to
        // 128.
        if (length + 1 >= capacity) {
            size_t grown = capacity ? capacity * 2 : 64;
            char* more = static_cast<char*>(realloc(text, grown));
            if (!more) return false;
            text = more;
            capacity = grown;
        }
        text[length++] = c;
        text[length] = '\0';
        return true;
    }
};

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

} // namespace

int TexList_Read(const char* path, TexList& list) {
    // Clearing comes before the open so that a failure there leaves no stray pointers. What list
    // held before is overwritten, not freed.
    memset(&list, 0, sizeof list);
    int reason = 0;
    FILE* in = SafeFile_FOpenRead(path, &reason);
    if (!in) return reason;

    Word word;
    int c;
    // One character past the end of the file flushes the last word.
    do {
        c = fgetc(in);
        if (c != EOF && !isspace(c)) {
            // continue jumps to the loop's condition, so the reason set here ends the reading.
            if (!word.add(char(c))) reason = ENOMEM;
            continue;
        }
        if (word.length == 0) continue;
        // last is replaced before the end test, so the end word is recorded too, though it takes
        // no slot.
        free(list.last);
        list.last = copyOf(word.text, word.length);
        if (!list.last) reason = ENOMEM;
        if (endsList(word.text, word.length)) break;
        if (list.count < TexList_Slots) {
            int slot = list.count++;
            list.names[slot] = copyOf(word.text, word.length);
            list.files[slot] = fileFor(path, word.text, word.length);
            if (!list.names[slot] || !list.files[slot]) reason = ENOMEM;
        } else {
            list.ignored++;
        }
        word.length = 0;
    } while (c != EOF && !reason);
    // A read error also shows up as EOF, so it is told apart here, before fclose can change errno.
    if (!reason && ferror(in)) reason = errno ? errno : EIO;
    fclose(in);
    free(word.text);
    if (!reason && !list.last) {
        list.last = copyOf("", 0);
        if (!list.last) reason = ENOMEM;
    }
    if (reason) TexList_Free(list);
    return reason;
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
