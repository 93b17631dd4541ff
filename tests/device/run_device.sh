#!/usr/bin/env bash
# Runs a device program as the GP2X would: on an ARM920T core (qemu-arm -cpu ti925t), with the
# kernel version 2.4.25, in a root folder of fake device files, never this machine's own.
#   run_device.sh ROOT WORKDIR PROGRAM [ARGUMENTS...]
# Makes ROOT/dev/mem (a sparse file of 0xC0010000 bytes, so that the register block at
# 0xC0000000 maps), ROOT/dev/fb0 (153,600 zero bytes) and ROOT/dev/GPIO (4 zero bytes) unless
# they are there already, and ROOT/usr/gp2x. qemu's -L ROOT sends a path to ROOT only when the
# file exists there, so every device file is checked to be there before the program starts.
# QEMU_OPTIONS adds options to qemu (say -strace or -g PORT).
set -euo pipefail
root=$1 workdir=$2 program=$3
shift 3

mkdir -p "$root/dev" "$root/usr/gp2x"
[ -e "$root/dev/mem" ] || truncate -s $((0xC0010000)) "$root/dev/mem"
[ -e "$root/dev/fb0" ] || head -c 153600 /dev/zero >"$root/dev/fb0"
[ -e "$root/dev/GPIO" ] || head -c 4 /dev/zero >"$root/dev/GPIO"
for device in mem fb0 GPIO; do
    if [ ! -f "$root/dev/$device" ] || [ -L "$root/dev/$device" ]; then
        echo "run_device.sh: $root/dev/$device is not a plain file; not starting" >&2
        exit 2
    fi
done
[ "$(stat -c %s "$root/dev/mem")" -eq $((0xC0010000)) ] || {
    echo "run_device.sh: $root/dev/mem is not 0xC0010000 bytes" >&2
    exit 2
}

root=$(cd "$root" && pwd)
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
cd "$workdir"
# shellcheck disable=SC2086
exec qemu-arm -cpu ti925t -r 2.4.25 -L "$root" ${QEMU_OPTIONS:-} "$program" "$@"
