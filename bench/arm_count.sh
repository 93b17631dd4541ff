#!/usr/bin/env bash
# ARMv4T instructions per frame of every benchmark scene on the device build: the clear
# (Video_Cls), the draw (Z3D_DrawModel) and Video_Sync's copy to the framebuffer, drawn through
# the delivered objects by bench/device/device_frames under qemu-arm -cpu ti925t with fake device
# files. qemu logs each block of instructions it translates (-d in_asm) and each run of a block
# (-d exec, with nochain so that every run is logged); a run of a block counts its instructions,
# and the runs are summed between the program's marker functions. The counts are exact (the same
# as one line per instruction with -singlestep, which is seven times slower) and the same on
# every run.
#
#   bench/arm_count.sh [NATIVE_BUILD] [DEVICE_BUILD] [FRAMES]
#
# NATIVE_BUILD (default build/release) gives raster_bench_handheld, which exports the scenes
# (from OSTRA_SCENES or the repository's bench/scenes); DEVICE_BUILD (default build/gp2x) the
# device program; FRAMES (default 8) frames are counted per scene, frames 0, 1, 2, ... of its run.
# ARM_COUNT_SCENES (space-separated labels) counts only those scenes. ARM_COUNT_FUNCTIONS=N also
# gives, under each scene, the N functions of the program that ran the most of its frames'
# instructions (clear, draw and copy), per frame: where a function was inlined, its
# instructions count for the function it was inlined into.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=${1:-build/release}
device=${2:-build/gp2x}
frames=${3:-8}
labels=(fullscreen_flat fullscreen_textured fullscreen_alpha small1000 sphere256 sphere256tex cube)
# shellcheck disable=SC2206
[ -n "${ARM_COUNT_SCENES:-}" ] && labels=(${ARM_COUNT_SCENES})

bench="$native/bench/raster_bench_handheld"
program="$device/bench/device/device_frames"
[ -x "$bench" ] || { echo "arm_count.sh: no $bench (build the release preset)" >&2; exit 2; }
[ -x "$program" ] || { echo "arm_count.sh: no $program (build the gp2x preset)" >&2; exit 2; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scenes" "$work/run"
scene_args=()
[ -n "${OSTRA_SCENES:-}" ] && scene_args=(--scenes="$OSTRA_SCENES")
"$bench" "${scene_args[@]}" --export="$work/scenes"

marker() { # name -> address as qemu prints it (8 hex digits)
    local a
    a=$(arm-none-eabi-nm "$program" | awk -v n="$1" '$3 == n {print $1}')
    [ -n "$a" ] || { echo "arm_count.sh: no marker $1 in $program" >&2; exit 2; }
    echo "$a"
}
frame=$(marker ostraMarkFrame) draw=$(marker ostraMarkDraw)
copy=$(marker ostraMarkCopy) end=$(marker ostraMarkEnd)

printf '%-22s %12s %12s %12s %12s  %s\n' scene clear draw copy frame "last frame's hash"
for label in "${labels[@]}"; do
    log="$work/exec.log"
    rm -f "$log"
    mkfifo "$log"
    # A block: "IN: symbol", then one "0xADDRESS:  ..." line per instruction. A run: "Trace 0:
    # host [flags/pc/.../...] symbol", the pc being the second bracketed field.
    awk -v f="$frame" -v d="$draw" -v c="$copy" -v e="$end" -v blocks="$work/blocks" '
        /^IN:/ { inblock = 1; start = ""; size = 0; next }
        inblock && /^0x[0-9a-f]+:/ { if (start == "") start = substr($1, 3, 8); size++; next }
        inblock { if (start != "") length_of[start] = size; inblock = 0 }
        /^Trace/ {
            split($4, part, "/"); pc = part[2]
            if (pc == f) phase = 1; else if (pc == d) phase = 2; else if (pc == c) phase = 3
            else if (pc == e) { phase = 0; frames++ }
            if (phase) { n[phase] += length_of[pc]; ran[pc] += length_of[pc] }
        }
        END {
            printf "%d %d %d %d\n", frames, n[1], n[2], n[3]
            for (pc in ran) print pc, ran[pc] >blocks
        }' <"$log" >"$work/counts" &
    counter=$!
    result=$(QEMU_OPTIONS="-d in_asm,exec,nochain -D $log" \
        "$here/../tests/device/run_device.sh" "$work/root" "$work/run" "$program" \
        "$work/scenes/$label.frames" "$frames")
    wait "$counter"
    read -r counted clear drawn copied <"$work/counts"
    [ "$counted" -eq "$frames" ] || { echo "arm_count.sh: $label: $counted frames seen" >&2; exit 1; }
    awk -v l="$label" -v n="$frames" -v a="$clear" -v b="$drawn" -v c="$copied" -v h="${result##* }" \
        'BEGIN { printf "%-22s %12.0f %12.0f %12.0f %12.0f  %s\n", l, a / n, b / n, c / n, (a + b + c) / n, h }'
    if [ -n "${ARM_COUNT_FUNCTIONS:-}" ]; then
        arm-none-eabi-nm -n -C "$program" >"$work/symbols"
        python3 - "$work/symbols" "$work/blocks" "$frames" "$ARM_COUNT_FUNCTIONS" <<'EOF'
import bisect, collections, sys
symbols, blocks, frames, top = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
starts, names = [], []
for line in open(symbols):
    part = line.rstrip("\n").split(" ", 2)
    if len(part) == 3 and part[1] in "tTwW":
        starts.append(int(part[0], 16))
        names.append(part[2])
ran = collections.Counter()
for line in open(blocks):
    pc, count = line.split()
    ran[names[bisect.bisect_right(starts, int(pc, 16)) - 1]] += int(count)
for name, count in ran.most_common(top):
    print("    %12.0f  %s" % (count / frames, name[:100]))
EOF
    fi
done
echo "(instructions per frame, the mean of frames 0..$((frames - 1)))"
