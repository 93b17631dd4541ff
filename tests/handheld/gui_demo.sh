#!/usr/bin/env bash
# The demo in the simulator on a virtual X server: the model turns and the text shows; the A key
# switches to points; START hands over to the menu program and the simulator ends with 0.
#   gui_demo.sh OSTRA-SIM OSTRA-DEMO MAKE-WORKSPACE OUT-DIR
# The screenshots stay in OUT-DIR: filled-1.png, filled-2.png (half a second later), points.png.
set -euo pipefail
sim=$1 demo=$2 make_workspace=$3 out=$4

# Under the sanitizers: SDL and the D-Bus library keep allocations of their own past the end of
# the simulator, and the demo leaves by the menu hand-over, which ends it without the exit-time
# leak check anyway. Everything else stays checked.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Mesa's software GL behind SDL on Xvfb: one drawing thread, not one per core (see
# tests/support/processes.h).
export LP_NUM_THREADS=0

work=$(mktemp -d)
xvfb_pid="" sim_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/sim.log" ] && sed 's/^/  simulator: /' "$work/sim.log" >&2
    exit 1
}

mkdir -p "$out"
rm -f "$out"/*.png
"$make_workspace" "$work/ws" >/dev/null || fail "make-workspace did not make a workspace"

# A display of our own: Xvfb picks a free number and writes it to the descriptor. It must not
# reset when its last client leaves, which would turn away a client connecting meanwhile.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n 1 "$work/display")

(cd "$work/ws" && exec "$sim" "$demo") >"$work/sim.log" 2>&1 &
sim_pid=$!
window=$(timeout 20 xdotool search --sync --name 'Ostra handheld simulator') ||
    fail "no simulator window"
window=$(echo "$window" | head -n 1)

shot() { xwd -id "$window" -silent | convert xwd:- "$out/$1.png"; }
# Pixels of the model area (below and above the text lines) that differ from the background:
# every background row is one colour, so each pixel is compared with its row's left-most one.
model_pixels() {
    convert "$out/$1.png" -crop 636x348+4+66 +repage "$work/area.png"
    convert "$out/$1.png" -crop 1x348+1+66 +repage -scale '636x348!' "$work/background.png"
    compare -metric AE "$work/area.png" "$work/background.png" null: 2>&1 || true
}
# White (glyph) pixels in the top text lines, over the dark background.
text_pixels() {
    convert "$out/$1.png" -crop 640x54+0+0 +repage -colorspace gray -threshold 90% \
        -format '%[fx:round(mean*w*h)]' info:
}
# Pixels that differ between two screenshots inside a rectangle WxH+X+Y.
changed() {
    convert "$out/$1.png" -crop "$3" +repage "$work/a.png"
    convert "$out/$2.png" -crop "$3" +repage "$work/b.png"
    compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}

# Each step waits for what the demo shows, with a deadline that only a broken demo reaches.
# until_shown NAME CONDITION: screenshots NAME until CONDITION (shell code) holds.
until_shown() {
    local name=$1 condition=$2 deadline=$((SECONDS + 30))
    while :; do
        shot "$name"
        eval "$condition" && return 0
        [ $SECONDS -lt $deadline ] || return 1
    done
}
until_shown filled-1 '[ "$(model_pixels filled-1)" -gt 20000 ]' ||
    fail "the filled model never covered 20000 pixels ($(model_pixels filled-1))"
until_shown filled-2 '[ "$(changed filled-1 filled-2 636x348+4+66)" -gt 2000 ]' ||
    fail "the model did not turn ($(changed filled-1 filled-2 636x348+4+66) pixels changed)"
filled=$(model_pixels filled-1)
xdotool windowfocus --sync "$window"
xdotool key a
until_shown points '[ "$(model_pixels points)" -lt $((filled / 10)) ]' ||
    fail "A did not switch to points ($(model_pixels points) vs $filled pixels)"

points=$(model_pixels points)
turned=$(changed filled-1 filled-2 636x348+4+66)
text=$(text_pixels filled-1)
status=$(changed filled-2 points 640x54+0+0)
echo "model pixels filled $filled, points $points; changed by turning $turned; text pixels $text;" \
    "status line changed $status"

[ "$filled" -gt 20000 ] || fail "the filled model covers only $filled pixels"
[ "$turned" -gt 2000 ] || fail "the model did not turn ($turned pixels changed)"
[ "$text" -gt 500 ] || fail "no text at the top ($text white pixels)"
[ "$points" -lt $((filled / 10)) ] || fail "A did not switch to points ($points vs $filled pixels)"
[ "$points" -gt 20 ] || fail "no points shown ($points pixels)"
[ "$status" -gt 100 ] || fail "the status line did not change with the mode"

xdotool key Return
deadline=$((SECONDS + 20))
while kill -0 "$sim_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
if kill -0 "$sim_pid" 2>/dev/null; then fail "START did not end the program"; fi
code=0
wait "$sim_pid" || code=$?
sim_pid=""
[ "$code" -eq 0 ] || fail "the simulator ended with $code"
grep -q "^execl /usr/gp2x/gp2xmenu /usr/gp2x/gp2xmenu$" "$work/sim.log" ||
    fail "the menu program was not started"
grep -q "^chdir /usr/gp2x$" "$work/sim.log" || fail "the menu program was not started in /usr/gp2x"
echo "ok: screenshots in $out"
