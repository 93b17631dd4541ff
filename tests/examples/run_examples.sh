#!/usr/bin/env bash
# Runs one example and checks what it did.
#   run_examples.sh draw-model DRAW-MODEL OSTRA MODEL.vxm OUT-DIR
#       the example's picture of the model turned 30 degrees is what ostra render draws at that
#       angle (BMP against PNG: SDL widens the levels its own way, hence the small fuzz), and
#       holds the model;
#   run_examples.sh handheld-cube HANDHELD-CUBE OSTRA-SIM
#       30 frames in the simulator (SDL's dummy video driver), then the hand-over to the menu.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
# SDL keeps allocations of its own past the end of the program under the sanitizers.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

case $1 in
draw-model)
    example=$2 ostra=$3 model=$4 out=$5
    rm -rf "$out" && mkdir -p "$out"
    "$example" "$model" "$out/example.bmp" 30 || fail "draw-model ended with $?"
    "$ostra" render "$model" "$out/ostra.png" --stages 0,1,0 --angles 0,30,0 --depth-sort on \
        >/dev/null
    [ "$(identify -format %wx%h "$out/example.bmp")" = 320x240 ] || fail "not a 320x240 picture"
    # Every pixel that is not black made white: their count is the mean times the area.
    drawn=$(convert "$out/example.bmp" -fill white +opaque black -format "%[fx:round(mean*w*h)]" \
        info:)
    [ "$drawn" -gt 200 ] || fail "only $drawn pixels of the model drawn"
    differ=$(compare -metric AE -fuzz 3% "$out/example.bmp" "$out/ostra.png" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "$differ pixels differ from ostra render's picture"
    echo "draw-model drew $drawn pixels, as ostra render does"
    ;;
handheld-cube)
    example=$2 sim=$3
    log=$(SDL_VIDEODRIVER=dummy "$sim" "$example" 30 2>&1) || fail "ostra-sim ended with $?: $log"
    grep -q "handed over to the menu program" <<<"$log" || fail "no hand-over to the menu: $log"
    echo "$log"
    ;;
*)
    fail "unknown example $1"
    ;;
esac
