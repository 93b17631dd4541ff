#!/usr/bin/env bash
# Instructions per pixel and per frame of every benchmark scene and of its plain store loop, and
# the branches a frame mispredicts, counted by valgrind's callgrind inside ostraRunFrames only,
# so the counts are exact and the same on every run of the same build. The mispredictions are
# those of callgrind's branch simulation (--branch-sim=yes): conditional branches against a
# table of 2-bit counters, indirect ones (jumps and calls through a register) against the last
# target seen at their address.
#
#   bench/callgrind.sh [--stages] [BUILD_DIR] [FRAMES]
#
# BUILD_DIR defaults to build/release, FRAMES (per scene) to 36; the scene folder is taken
# from OSTRA_SCENES as raster_bench takes it. Each build's table ends with the clear of the
# whole target (Video_Cls), and the columns "with clear" add it to every scene's frame, as a
# program pays it. "cond miss" and "ind miss" are the draw's mispredicted conditional and
# indirect branches per frame, "misses with clear" both together with the clear's. With --stages, each scene's frame is also split into the stages of the draw
# loop (bench/stages.py); that needs a build with line information, which -g gives without
# changing the code:
#
#   cmake -S . -B build/stages -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g
#   cmake --build build/stages -j8 --target raster_bench_desktop raster_bench_handheld
#   bench/callgrind.sh --stages build/stages
set -euo pipefail

stages=0
if [ "${1:-}" = --stages ]; then
    stages=1
    shift
fi
build=${1:-build/release}
frames=${2:-36}
labels=(fullscreen_flat fullscreen_textured fullscreen_alpha small1000 sphere256 sphere256tex cube)
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

count() { # program label -> "instructions pixels conditional-misses indirect-misses"; leaves
    # the profile in $out/callgrind.out
    local program=$1 label=$2 file="$out/callgrind.out" pixels
    pixels=$(valgrind --tool=callgrind --branch-sim=yes --callgrind-out-file="$file" \
        --toggle-collect=ostraRunFrames "$program" --count="$label" --frames="$frames" \
        2>/dev/null | awk '/^pixels/ {print $2}')
    if [ -z "$pixels" ]; then
        echo "callgrind.sh: $program --count=$label failed; run it alone to see why" >&2
        kill $$
    fi
    # The summary lists the events in the order of the "events:" line and leaves out trailing
    # zeros: Ir Bc Bcm Bi Bim.
    awk -v p="$pixels" '/^events:/ { for (i = 2; i <= NF; i++) at[$i] = i }
        /^(summary|totals):/ { printf "%s %s %d %d\n", $at["Ir"], p, $at["Bcm"], $at["Bim"]; exit }' \
        "$file"
}

for build_name in handheld desktop; do
    program="$build/bench/raster_bench_$build_name"
    [ -x "$program" ] || continue
    read -r clear _ clearCond clearInd < <(count "$program" clear)
    echo "$build_name build, $frames frames per scene"
    printf '%-22s %12s %12s %11s %11s %6s %12s %10s %9s %18s\n' scene pixels/frame instr/frame \
        instr/pixel store/pixel ratio "with clear" "cond miss" "ind miss" "misses with clear"
    split=""
    for label in "${labels[@]}"; do
        read -r scene pixels cond ind < <(count "$program" "$label")
        if [ "$stages" = 1 ]; then
            split+="$label"$'\n'"$(python3 "$here/stages.py" "$out/callgrind.out" "$frames" \
                "$here/..")"$'\n'
        fi
        read -r store _ < <(count "$program" "store/$label")
        awk -v l="$label" -v s="$scene" -v p="$pixels" -v b="$store" -v f="$frames" \
            -v c="$clear" -v m="$cond" -v i="$ind" -v cm="$((clearCond + clearInd))" 'BEGIN {
            printf "%-22s %12.0f %12.0f %11.2f %11.2f %6.2f %12.0f %10.0f %9.0f %18.0f\n", l,
                p / f, s / f, s / p, b / p, s / b, (s + c) / f, m / f, i / f, (m + i + cm) / f }'
    done
    awk -v c="$clear" -v f="$frames" -v m="$clearCond" -v i="$clearInd" 'BEGIN {
        printf "%-22s %12d %12.0f %11s %11s %6s %12s %10.0f %9.0f\n", "clear", 76800, c / f, "",
            "", "", "", m / f, i / f }'
    echo
    [ -n "$split" ] && printf 'Stages of each frame (%s build, instructions per frame):\n%s\n' \
        "$build_name" "$split"
done
