#!/usr/bin/env bash
# Installs the build into a scratch prefix and uses it as a user of the SDK would: the
# examples built out of tree through find_package(Ostra), draw-model built through pkg-config,
# and the installed ostra and make-workspace run.
#   sdk_install.sh BUILD-DIR EXAMPLES-DIR SCRATCH CXX "CXXFLAGS" "LDFLAGS"
# The compiler flags are the build's own, so that a sanitizer build links its sanitizers.
set -euo pipefail
build=$1 examples=$2 scratch=$3 cxx=$4 cxxflags=$5 ldflags=$6
fail() { echo "FAIL: $*" >&2; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
prefix=$scratch/prefix
rm -rf "$scratch" && mkdir -p "$scratch"

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || fail "install: $(cat "$scratch/install.log")"
for program in ostra Polyvane make-workspace ostra-sim; do
    [ -x "$prefix/bin/$program" ] || fail "no $program in $prefix/bin"
done
for file in include/ostra/ostra3d.h include/ostra/graphics2d.h include/ostra/ostra2d.h \
    lib/libOstra3DW.a lib/libGraphics2D.a lib/cmake/Ostra/OstraConfig.cmake lib/pkgconfig/ostra.pc; do
    [ -f "$prefix/$file" ] || fail "no $file in $prefix"
done

# Out of tree through the CMake package.
cmake -S "$examples" -B "$scratch/examples" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    >"$scratch/configure.log" 2>&1 || fail "configure: $(cat "$scratch/configure.log")"
cmake --build "$scratch/examples" -j 4 >"$scratch/build.log" 2>&1 || fail "build: $(cat "$scratch/build.log")"

# The installed make-workspace, and the example drawing its sample model.
"$prefix/bin/make-workspace" "$scratch/ws" >/dev/null || fail "make-workspace"
[ -f "$scratch/ws/Model3D.vxm" ] && [ -f "$scratch/ws/graphics/Polyvane.bmp" ] || fail "no workspace"
"$scratch/examples/draw-model" "$scratch/ws/Model3D.vxm" "$scratch/a.bmp" 45 || fail "draw-model"
"$prefix/bin/ostra" info "$scratch/ws/Model3D.vxm" >/dev/null || fail "the installed ostra"

# Through pkg-config.
flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs ostra) || fail "pkg-config"
# shellcheck disable=SC2086
"$cxx" -std=c++17 $cxxflags "$examples/draw_model/draw_model.cpp" -o "$scratch/draw-model-pc" \
    $flags $ldflags || fail "building with pkg-config's flags: $flags"
"$scratch/draw-model-pc" "$scratch/ws/Model3D.vxm" "$scratch/b.bmp" 45 || fail "draw-model (pkg-config)"
cmp "$scratch/a.bmp" "$scratch/b.bmp" || fail "the two builds drew different pictures"
echo "installed into $prefix; the examples build and run against it"
