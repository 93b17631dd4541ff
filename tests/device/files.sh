#!/usr/bin/env bash
# The file calls of the delivered objects on the device (files_test.c), built with one object set,
# in a folder of the files it expects.
#   files.sh PROGRAM WORKDIR
set -euo pipefail
here=$(dirname "$0")
program=$1 work=$2
rm -rf "$work" && mkdir -p "$work/run/folder" "$work/root"
head -c 180 /dev/zero >"$work/run/old.vxm"
chmod 0640 "$work/run/old.vxm"
touch "$work/run/.ostra-save-Young1"
touch -d '2 hours ago' "$work/run/.ostra-save-Stale1"
mkdir -p "$work/run/ws/textures"
head -c 2048 /dev/zero | tr '\0' '\132' >"$work/run/ws/textures/brick.raw" # 0x5A
printf 'textures/brick.raw\n  missing.raw\nend\nafter.raw\n' >"$work/run/ws/Polyvane.txt"
"$here/run_device.sh" "$work/root" "$work/run" "$program"
