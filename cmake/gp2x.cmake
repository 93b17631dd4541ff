# The device build for the GP2X itself: an ARM920T (ARMv4T, no Thumb-2, no ARMv5 instructions, no
# FPU) under Linux 2.4. Debian's bare-metal compiler, whose default multilib and libgcc are
# ARMv4T ARM code with soft float, over newlib and our device runtime (device/), statically
# linked. The tests run under qemu-arm on the device's core and kernel version.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# The runtime's headers (device/include) beside newlib's, and its ostra-device.h first in every
# source: see there.
set(ostra_device_flags
    "-marm -march=armv4t -mfloat-abi=soft -isystem ${CMAKE_CURRENT_LIST_DIR}/../device/include -include ostra-device.h")
set(CMAKE_C_FLAGS_INIT "${ostra_device_flags}")
set(CMAKE_ASM_FLAGS_INIT "${ostra_device_flags}")
# No exceptions, no run-time type information and no guarded statics: the runtime holds no
# libstdc++, only device/cxx.cpp.
set(CMAKE_CXX_FLAGS_INIT "${ostra_device_flags} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
# The runtime's own entry (device/start.S) and none of the compiler's start files or libraries;
# each device program names the runtime and the libraries with ostra_device_program().
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -nostartfiles -nodefaultlibs -Wl,-u,_start")
set(CMAKE_FIND_ROOT_PATH /usr/lib/arm-none-eabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(OSTRA_GP2X ON CACHE BOOL "The device build for the GP2X (device runtime, no test framework)" FORCE)
# The second object set, for the old GP2X toolchains that use the pre-EABI ABI (apcs-gnu) and
# glibc: Debian's armel compiler still builds apcs-gnu code against glibc's headers.
set(OSTRA_APCS_CXX arm-linux-gnueabi-g++)
set(OSTRA_APCS_LD arm-linux-gnueabi-ld)
