#!/usr/bin/env bash
# The SDK archive as a GP2X developer gets it: its README's build line, run as it stands in the
# unpacked folder, makes hello.gpe; that holds only ARMv4T code and runs on the device (two
# frames, then START) to the hand-over to the menu.
#   sdk.sh SDK.zip OBJDUMP READELF WORKDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sdk=$1 objdump=$2 readelf=$3 work=$4
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
rm -rf "$work" && mkdir -p "$work/root/dev"
(cd "$work" && cmake -E tar xf "$sdk") || fail "cannot unpack $sdk"
folder="$work/ostra-sdk"
line=$(grep -E '^    arm-none-eabi-g\+\+ ' "$folder/README-SDK.txt") || fail "no build line in README-SDK.txt"
(cd "$folder" && eval "$line") || fail "the README's build line fails: $line"
"$here/check_instructions.sh" "$objdump" "$readelf" "$folder/hello.gpe"

printf '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00' >"$work/root/dev/GPIO" # 0, 0, START
status=0
QEMU_OPTIONS=-strace "$here/run_device.sh" "$work/root" "$folder" "$folder/hello.gpe" \
    >"$work/trace.txt" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "hello.gpe ended with $status, not 1 (the menu cannot start in qemu)"
grep -q 'execve("/usr/gp2x/gp2xmenu",{"/usr/gp2x/gp2xmenu",NULL})' "$work/trace.txt" ||
    fail "hello.gpe did not hand over to the menu"
first=$(od -A n -t x4 -N 4 "$work/root/dev/fb0" | tr -d ' ')
[ "$first" = 00180010 ] || fail "the framebuffer's first pixels are $first, not the background"
echo "The SDK's build line makes hello.gpe, and it runs on the device to the menu"
