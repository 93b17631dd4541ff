#!/usr/bin/env bash
# The native designer's processor use while it sits idle on its start screen under a virtual X
# server (a benchmark, not a test): its CPU time over SECONDS, as a share of one core, against
# the baseline in the same run, the same designer whose waits spin (SDL_Delay replaced by a
# busy wait through LD_PRELOAD, as the frame pacing waited before). Goal: under 5 %. A third
# run with SDL_Flip presenting nothing splits the figure into the designer's own drawing and
# SDL's present (under Xvfb: sdl12-compat over SDL 2 and Mesa's software renderer).
#   bench/idle/idle_cpu.sh [BUILD-DIR] [SECONDS] [SCREEN]
# BUILD-DIR: build/release; SECONDS: 10; SCREEN: Xvfb's screen, 320x240x16 (the designer's
# own mode) or, say, 1024x768x24 as on a desktop.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/release}" && pwd)
seconds=${2:-10}
screen=${3:-320x240x16}
work=$(mktemp -d)
xvfb_pid="" designer_pid=""
cleanup() {
    [ -n "$designer_pid" ] && kill "$designer_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for shim in spin_delay no_flip; do
    cc -shared -fPIC -O2 -o "$work/$shim.so" "$here/$shim.c" $(pkg-config --cflags sdl)
done
"$build/assets/make-workspace" "$work/ws" >/dev/null
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")
export LP_NUM_THREADS=0
ticks=$(getconf CLK_TCK)

# CPU seconds of the designer over the interval, once its window is up.
measure() {
    (cd "$work/ws" && exec env ${1:+LD_PRELOAD=$1} "$build/designer/Polyvane") &
    designer_pid=$!
    sleep 2 # start-up is not idling: the interval starts after it
    read -r -a before < "/proc/$designer_pid/stat"
    start=$(date +%s.%N)
    sleep "$seconds"
    read -r -a after < "/proc/$designer_pid/stat"
    end=$(date +%s.%N)
    kill "$designer_pid"
    wait "$designer_pid" 2>/dev/null || true
    designer_pid=""
    # Fields 14 and 15: user and system time in clock ticks.
    python3 -c "print((${after[13]} + ${after[14]} - ${before[13]} - ${before[14]}) / $ticks / ($end - $start) * 100)"
}

now=$(measure "")
spin=$(measure "$work/spin_delay.so")
drawing=$(measure "$work/no_flip.so")
printf 'idle designer on a %s screen, %s s each, %s cores, load %s\n' "$screen" "$seconds" \
    "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)"
printf '  sleeping waits (now):     %5.1f %% of a core\n' "$now"
printf '  spinning waits (before):  %5.1f %% of a core\n' "$spin"
printf '  of now, without presents: %5.1f %% of a core (the rest is SDL_Flip)\n' "$drawing"
python3 -c "print('  ratio now / before:       %5.3f   goal under 5 %% of a core: %s'
             % ($now / $spin, 'met' if $now < 5 else 'NOT met'))"
