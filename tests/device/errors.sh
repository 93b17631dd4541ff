#!/usr/bin/env bash
# The runtime's error numbers and fcntl commands (errors_test.cpp) on the device, in a folder of
# the files it needs, with the kernel's error numbers taken from the kernel's own header.
#   errors.sh PROGRAM WORKDIR
set -euo pipefail
here=$(dirname "$0")
program=$1 work=$2
rm -rf "$work" && mkdir -p "$work/run/full" "$work/run/empty" "$work/root"
headers=(/usr/include/asm-generic/errno-base.h /usr/include/asm-generic/errno.h)
for header in "${headers[@]}"; do
    [ -f "$header" ] || {
        echo "FAIL: no $header (the kernel's headers, package linux-libc-dev)" >&2
        exit 1
    }
done
# ARM's Linux uses the generic numbers: "#define ENOTSOCK 88 /* ... */".
awk '$1 == "#define" && $2 ~ /^E[A-Z0-9]+$/ && $3 ~ /^[0-9]+$/ { print $3, $2 }' \
    "${headers[@]}" >"$work/kernel-errors.txt"
echo text >"$work/run/plain"
echo inside >"$work/run/full/file"
ln -s loop "$work/run/loop"
mkfifo "$work/run/fifo"
"$here/run_device.sh" "$work/root" "$work/run" "$program" "$work/kernel-errors.txt"
