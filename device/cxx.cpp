// The little of the C++ runtime that handheld programs need, on the device runtime: the heap
// operators and the error exits of the standard containers (built without exceptions, so each
// ends the program), static destructors, and pure virtual calls. No libstdc++ is linked.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void* allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) fail("out of memory");
    return p;
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace std {
void __throw_bad_alloc() {
    fail("out of memory");
}
void __throw_bad_array_new_length() {
    fail("bad array length");
}
void __throw_length_error(const char* what) {
    fail(what);
}
void __throw_logic_error(const char* what) {
    fail(what);
}
void __throw_out_of_range(const char* what) {
    fail(what);
}
void __throw_out_of_range_fmt(const char* what, ...) {
    fail(what);
}
void __throw_invalid_argument(const char* what) {
    fail(what);
}
} // namespace std

extern "C" {
// Static objects' destructors are registered against this program's handle.
void* __dso_handle = &__dso_handle;
int __cxa_atexit(void (*destructor)(void*), void* object, void* dso);
int __aeabi_atexit(void* object, void (*destructor)(void*), void* dso) {
    return __cxa_atexit(destructor, object, dso);
}
void __cxa_pure_virtual() {
    fail("pure virtual call");
}
}
