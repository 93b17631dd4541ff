// What every program in the page needs before main runs. Linked into each of them.
#include <sys/stat.h>

namespace {

// The page's file system starts with a umask of 0777, so the files a program makes would be
// neither readable nor writable: the usual 022 instead.
struct UsualUmask {
    UsualUmask() { umask(022); }
} usualUmask;

} // namespace
