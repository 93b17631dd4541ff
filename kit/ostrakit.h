/* ostrakit.h - what every header of the handheld kit shares, so that each compiles as C99, as
 * C++98 and as C++17 alike, and the same records and calls serve programs in all three.
 *
 * OSTRA_KIT_BEGIN / OSTRA_KIT_END  enclose a header's calls. In the handheld build
 *                                  (OSTRA_DESKTOP 0) they have C linkage: the objects name them
 *                                  as a C compiler does, whatever language or int32_t type a
 *                                  program was compiled with. The desktop build keeps C++ names.
 * OSTRA_CONSTANT(type, name, value) a named integer constant, usable in array sizes and case
 *                                  labels: a static const object in C++, an enumerator in C.
 * OSTRA_LAYOUT(condition, what)    a record's layout checked at compile time (what: a name made
 *                                  of letters, digits and _ that says what is checked).
 *
 * A call that C++ programs pass a record to by reference has a twin of the same name taking a
 * pointer instead, with C linkage, for C programs (and any C++ program that prefers it). */
#ifndef OSTRA_KIT_H
#define OSTRA_KIT_H

#ifndef OSTRA_DESKTOP
#define OSTRA_DESKTOP 0
#endif

#if defined(__cplusplus) && !OSTRA_DESKTOP
#define OSTRA_KIT_BEGIN extern "C" {
#define OSTRA_KIT_END }
#else
#define OSTRA_KIT_BEGIN
#define OSTRA_KIT_END
#endif

#ifdef __cplusplus
#define OSTRA_CONSTANT(type, name, value) static const type name = (value);
#else
#define OSTRA_CONSTANT(type, name, value) enum { name = (value) };
#endif

#if defined(__cplusplus) && __cplusplus >= 201103L
#define OSTRA_LAYOUT(condition, what) static_assert(condition, #what);
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define OSTRA_LAYOUT(condition, what) _Static_assert(condition, #what);
#else
/* An array of -1 elements does not compile. */
#define OSTRA_LAYOUT(condition, what) typedef char ostra_layout_##what[(condition) ? 1 : -1];
#endif

#endif
