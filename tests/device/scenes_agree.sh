#!/usr/bin/env bash
# The agreement scenes drawn on the device through the delivered objects, compared with the
# native handheld build's pictures of the same scenes (a pixel hash per scene).
#   scenes_agree.sh NATIVE-DUMP DEVICE-DUMP WORKDIR
set -euo pipefail
here=$(dirname "$0")
native=$1 device=$2 work=$3
if [ ! -x "$native" ]; then
    echo "FAIL: no native scene dump at $native: build the release preset first" >&2
    exit 1
fi
rm -rf "$work" && mkdir -p "$work/run"
"$native" "$work/native.txt"
"$here/run_device.sh" "$work/root" "$work/run" "$device" device.txt
lines=$(wc -l <"$work/native.txt")
[ "$lines" -gt 600 ] || { echo "FAIL: only $lines native scenes" >&2; exit 1; }
if ! cmp -s "$work/native.txt" "$work/run/device.txt"; then
    echo "FAIL: the device drew other pixels than the native build:" >&2
    diff "$work/native.txt" "$work/run/device.txt" | head -20 >&2
    exit 1
fi
echo "The device and the native build agree on all $lines scenes"
