#!/usr/bin/env bash
# Runs every fuzzer for a long time and the designer's random-event test for a million events.
#   tests/fuzz/run_long.sh [RUNS] [WORKERS]
# RUNS is the number of executions each fuzzer makes in all (default 10,000,000), spread over
# WORKERS parallel jobs (default: the number of cores). Findings land in build/fuzz/findings/;
# each fuzzer's last status line (executions, coverage) is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-10000000}
workers=${2:-$(nproc)}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target fuzzers
out=build/fuzz/findings
mkdir -p "$out"
fuzzers=(build/fuzz/tests/fuzz/fuzz_*)
for f in "${fuzzers[@]}"; do
  name=$(basename "$f")
  corpus=tests/fuzz/corpus/$(sed -E 's/^fuzz_//; s/_(desktop|handheld)$//' <<<"$name")
  work=build/fuzz/long/$name
  mkdir -p "$work/corpus"
  per=$(( (runs + workers - 1) / workers ))
  echo "== $name: $workers jobs x $per runs"
  (cd "$work" && "$OLDPWD/$f" -jobs="$workers" -workers="$workers" -runs="$per" -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$OLDPWD/$out/$name-" "$PWD/corpus" "$OLDPWD/$corpus" \
      >/dev/null 2>&1) || echo "   $name reported a finding: see $out"
  # A finding inside a forked helper process (the import's reader) leaves its input here without
  # stopping the fuzzer.
  found=$(find "$out" -maxdepth 1 -name "$name-*" | wc -l)
  [ "$found" = 0 ] || echo "   $name: $found inputs in $out"
  for log in "$work"/fuzz-*.log; do grep -E '^#[0-9]+.*DONE' "$log" | tail -n 1; done \
    | awk -v n="$name" '{gsub("#","",$1); runs+=$1; cov=$4} END {print "   " n ": " runs " executions, last cov " cov}'
done
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target designer_random
OSTRA_RANDOM_EVENTS=1000000 SDL_VIDEODRIVER=dummy build/release/tests/designer_random/designer_random
