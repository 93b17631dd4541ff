#!/usr/bin/env bash
# Checks the formatting of every tracked C/C++ source against .clang-format, then builds
# everything with warnings as errors and runs every test: the release and the sanitizer (ASan +
# UBSan) builds natively, the handheld build cross-compiled for ARMv5TE (Debian's armel) with its
# tests under qemu-arm, the device build for the GP2X (ARMv4T, the device runtime) with its tests
# under qemu-arm -cpu ti925t -r 2.4.25 (after release: it compares its pictures with the native
# ones), and finally every fuzzer (clang, libFuzzer) for a short bounded time from its seed
# corpus. The web build (web preset, after release: its tests hold the site against the native
# designer and demo) runs the site in headless Chromium.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
jobs=$(nproc)
failed=()
echo "=== format ==="
# One pinned clang-format: another version may lay out the same code differently.
if ! git ls-files -z -- '*.c' '*.cpp' '*.h' | xargs -0 -r clang-format-14 --dry-run -Werror; then
  failed+=("format: run clang-format-14 -i on the files named above")
fi
skipped=0
for preset in release web asan arm gp2x fuzz; do
  echo "=== $preset ==="
  target=()
  [ "$preset" = fuzz ] && target=(--target fuzzers)
  [ "$preset" = gp2x ] && target=(--target all bundle) # the device demo's test runs the bundle
  if ! cmake --preset "$preset" >/dev/null; then failed+=("$preset: configure"); continue; fi
  if ! cmake --build --preset "$preset" -j "$jobs" "${target[@]}"; then failed+=("$preset: build"); continue; fi
  log=$(mktemp)
  if ! ctest --preset "$preset" -j "$jobs" | tee "$log"; then failed+=("$preset: tests"); fi
  # A test that could not run here (no virtual X server, outside CI) is reported as skipped.
  skipped=$((skipped + $(grep -c -- '\*\*\*Skipped' "$log")))
  rm -f "$log"
done
if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  echo "Some builds or tests failed; $skipped tests skipped."
  exit 1
fi
echo "All builds and tests passed; $skipped tests skipped."
