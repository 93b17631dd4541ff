#!/usr/bin/env bash
# Makes the README's pictures from the real programs of a build, into docs/pictures/ (or OUT):
#   designer.png       the designer's start screen, on a virtual X server of 320x240x16
#   demo.png           the handheld demo turning the sample model in the simulator
#   render-sample.png  ostra render of the workspace's sample model with its textures
#   light-before.png, light-after.png   a flat-coloured house imported without and with --light
#   up-before.png, up-after.png         the same house saved standing on z, without and with --up z
#
#   scripts/pictures.sh [BUILD_DIR] [OUT]          every picture
#   scripts/pictures.sh --check BUILD_DIR          the pictures that are the same on every run
#                                                  (all but demo.png), compared pixel for pixel
#                                                  with docs/pictures/; status 1 on a difference
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
build=$(cd "${1:-$top/build/release}" && pwd)
out=${2:-$top/docs/pictures}
work=$(mktemp -d)
xvfb_pid="" program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "pictures: $*" >&2; exit 1; }
# The X and D-Bus libraries that SDL loads keep allocations past a sanitizer build's exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export XDG_RUNTIME_DIR=$work
unset SDL_VIDEODRIVER

ostra=$build/tools/ostra
[ -x "$ostra" ] || fail "no ostra in $build/tools; build the release preset first"
made=$work/pictures
mkdir -p "$made"
"$build/assets/make-workspace" "$work/ws" >/dev/null

# ---- renders: the engine's own drawing, the same on every run ----
"$ostra" render "$work/ws/Model3D.vxm" "$made/render-sample.png" --textures "$work/ws/Polyvane.txt" \
    --scale 3 --stages 2,1,0 --angles 20,35,0 --depth-sort on --background 0x2945 >/dev/null

# A house in a modeller's axes (y up): a box of 4 x 3 x 3 under a roof, one grey material,
# every face counter-clockwise seen from outside; then the same house standing on z.
house() { # $1: y or z, the up axis the file is written with
    awk -v up="$1" 'BEGIN {
        split("0 0 0|4 0 0|4 3 0|0 3 0|0 0 3|4 0 3|4 3 3|0 3 3|2 4.5 0|2 4.5 3", v, "|")
        print "mtllib house.mtl\nusemtl wall"
        for (i = 1; i <= 10; i++) {
            split(v[i], p, " ")
            if (up == "z") print "v", p[1], -p[3], p[2]; else print "v", p[1], p[2], p[3]
        }
        print "f 5 6 7\nf 5 7 8\nf 2 1 4\nf 2 4 3\nf 1 5 8\nf 1 8 4\nf 6 2 3\nf 6 3 7"
        print "f 1 2 6\nf 1 6 5\nusemtl roof\nf 8 7 10\nf 7 3 10\nf 3 9 10\nf 3 4 9\nf 4 8 10\nf 4 10 9"
    }' >"$work/house-$1.obj"
    printf 'newmtl wall\nKd 0.8 0.78 0.7\nnewmtl roof\nKd 0.7 0.25 0.2\n' >"$work/house.mtl"
}
house y
house z
view=(--scale 3 --stages 2,1,0 --angles 15,35,0 --depth-sort on --background 0x2945)
"$ostra" import "$work/house-y.obj" "$work/plain.vxm" >/dev/null
"$ostra" import "$work/house-y.obj" "$work/lit.vxm" --light 1,2,3 >/dev/null
"$ostra" import "$work/house-z.obj" "$work/lying.vxm" --light 1,2,3 >/dev/null
"$ostra" import "$work/house-z.obj" "$work/standing.vxm" --up z --light 1,2,3 >/dev/null
"$ostra" render "$work/plain.vxm" "$made/light-before.png" "${view[@]}" >/dev/null
"$ostra" render "$work/lit.vxm" "$made/light-after.png" "${view[@]}" >/dev/null
"$ostra" render "$work/lying.vxm" "$made/up-before.png" "${view[@]}" >/dev/null
"$ostra" render "$work/standing.vxm" "$made/up-after.png" "${view[@]}" >/dev/null

# ---- the real programs on a virtual X server ----
start_x() { # $1: the screen, as WxHxDEPTH
    # Without -noreset a client connecting as the last one leaves is turned away.
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=:$(head -n 1 "$work/display")
}
stop() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    program_pid="" xvfb_pid=""
}
# Screenshots of window $1 into $2 until two in a row agree (the picture has settled) and it is
# not all black; a deadline that only a broken program reaches.
settled() {
    local window=$1 file=$2 deadline=$((SECONDS + 30)) last=""
    while [ $SECONDS -lt $deadline ]; do
        xwd -id "$window" -silent | convert xwd:- "$work/shot.png"
        local now
        now=$(md5sum <"$work/shot.png")
        if [ "$now" = "$last" ] &&
            [ "$(convert "$work/shot.png" -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" != 0 ]; then
            cp "$work/shot.png" "$file"
            return 0
        fi
        last=$now
    done
    return 1
}

start_x 320x240x16
(cd "$work/ws" && exec "$build/designer/Polyvane") >"$work/designer.log" 2>&1 &
program_pid=$!
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
settled "$root" "$made/designer.png" || fail "the designer showed no settled start screen"
stop

if [ $check -eq 0 ]; then
    start_x 1024x768x24
    (cd "$work/ws" && exec "$build/handheld/simulator/ostra-sim" "$build/handheld/demo/ostra-demo") \
        >"$work/sim.log" 2>&1 &
    program_pid=$!
    window=$(timeout 20 xdotool search --sync --name 'Ostra handheld simulator' | head -n 1) ||
        fail "no simulator window"
    # The demo turns all the time: a picture once its model covers much of the screen.
    for _ in $(seq 100); do
        xwd -id "$window" -silent | convert xwd:- "$work/demo.png"
        [ "$(identify -format %w "$work/demo.png")" = 640 ] && break
    done
    cp "$work/demo.png" "$made/demo.png"
    stop
fi

if [ $check -eq 1 ]; then
    status=0
    for picture in "$made"/*.png; do
        name=$(basename "$picture")
        kept=$top/docs/pictures/$name
        if [ ! -f "$kept" ]; then
            echo "pictures: $name is not in docs/pictures" >&2
            status=1
            continue
        fi
        differ=$(compare -metric AE "$picture" "$kept" null: 2>&1) || true
        if [ "$differ" != 0 ]; then
            echo "pictures: $name differs from docs/pictures/$name in $differ pixels" >&2
            status=1
        else
            echo "pictures: $name is as kept"
        fi
    done
    exit $status
fi
mkdir -p "$out"
cp "$made"/*.png "$out/"
echo "pictures written to $out"
