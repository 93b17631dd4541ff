/* Memory mappings for handheld programs on the device runtime (newlib has none): the kernel's
 * values of the protection and mapping flags, and the calls of the runtime's system layer. */
#ifndef OSTRA_DEVICE_SYS_MMAN_H
#define OSTRA_DEVICE_SYS_MMAN_H

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PROT_NONE 0x0
#define PROT_READ 0x1
#define PROT_WRITE 0x2
#define PROT_EXEC 0x4

#define MAP_SHARED 0x01
#define MAP_PRIVATE 0x02
#define MAP_FIXED 0x10
#define MAP_ANONYMOUS 0x20
#define MAP_ANON MAP_ANONYMOUS

#define MAP_FAILED ((void*)-1)

typedef long long off64_t;

/* Maps length bytes of fd from offset (a multiple of 4096; the 64-bit form reaches physical
 * addresses past 2 GB in "/dev/mem"). MAP_FAILED and errno on failure. */
void* mmap(void* address, size_t length, int prot, int flags, int fd, off_t offset);
void* mmap64(void* address, size_t length, int prot, int flags, int fd, off64_t offset);
int munmap(void* address, size_t length);

#ifdef __cplusplus
}
#endif

#endif
