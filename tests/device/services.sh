#!/usr/bin/env bash
# The device services program (services_test.cpp) against fake device files, and the marks it
# leaves in them: they prove that the program reached the files under ROOT, not this machine's
# devices.
#   services.sh PROGRAM WORKDIR
set -euo pipefail
here=$(dirname "$0")
program=$1 work=$2
rm -rf "$work" && mkdir -p "$work/run"
root=$work/root
mkdir -p "$root/dev"
# The button words 0x00000101 and 0x00001000, little-endian, then the end of the file.
printf '\x01\x01\x00\x00\x00\x10\x00\x00' >"$root/dev/GPIO"
"$here/run_device.sh" "$root" "$work/run" "$program"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
register=$(od -A n -t x2 -j $((0xC0000100)) -N 2 "$root/dev/mem" | tr -d ' ')
[ "$register" = 5a5a ] || fail "the register mark is not in $root/dev/mem (found $register)"
first=$(od -A n -t x4 -N 4 "$root/dev/fb0" | tr -d ' ')
last=$(od -A n -t x4 -j 153596 -N 4 "$root/dev/fb0" | tr -d ' ')
[ "$first" = 001ff800 ] && [ "$last" = 001ff800 ] ||
    fail "the framebuffer file does not hold the two-colour frame (first $first, last $last)"
echo "The marks are in the fake device files"
