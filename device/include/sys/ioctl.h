/* Device control for handheld programs on the device runtime (newlib has none). */
#ifndef OSTRA_DEVICE_SYS_IOCTL_H
#define OSTRA_DEVICE_SYS_IOCTL_H

#ifdef __cplusplus
extern "C" {
#endif

/* The kernel's request numbers are the device's; the third argument is passed on as it is. */
int ioctl(int fd, unsigned long request, ...);

#ifdef __cplusplus
}
#endif

#endif
