#!/usr/bin/env bash
# Instructions per pixel and per frame of every benchmark scene and of its plain store loop,
# counted by valgrind's callgrind inside ostraRunFrames only, so the counts are exact and the
# same on every run of the same build.
#
#   bench/callgrind.sh [BUILD_DIR] [FRAMES]
#
# BUILD_DIR defaults to build/release, FRAMES (per scene) to 36; the scene folder is taken
# from OSTRA_SCENES as raster_bench takes it.
set -euo pipefail

build=${1:-build/release}
frames=${2:-36}
labels=(fullscreen_flat fullscreen_textured fullscreen_alpha small1000 sphere256 sphere256tex cube)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

count() { # program label -> "instructions pixels"
    local program=$1 label=$2 file="$out/callgrind.out" pixels
    pixels=$(valgrind --tool=callgrind --callgrind-out-file="$file" \
        --toggle-collect=ostraRunFrames "$program" --count="$label" --frames="$frames" \
        2>/dev/null | awk '/^pixels/ {print $2}')
    echo "$(awk '/^(summary|totals):/ {print $2; exit}' "$file") $pixels"
}

for build_name in handheld desktop; do
    program="$build/bench/raster_bench_$build_name"
    [ -x "$program" ] || continue
    echo "$build_name build, $frames frames per scene"
    printf '%-22s %12s %14s %12s %14s %8s\n' scene pixels/frame instr/frame instr/pixel \
        store/pixel ratio
    for label in "${labels[@]}"; do
        read -r scene pixels < <(count "$program" "$label")
        read -r store _ < <(count "$program" "store/$label")
        awk -v l="$label" -v s="$scene" -v p="$pixels" -v b="$store" -v f="$frames" 'BEGIN {
            printf "%-22s %12.0f %14.0f %12.2f %14.2f %8.2f\n", l, p / f, s / f, s / p, b / p, s / b }'
    done
    echo
done
