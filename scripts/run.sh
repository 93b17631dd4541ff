#!/usr/bin/env bash
# Builds the designer, makes a ready workspace (pictures, textures, texture list and a sample
# model; an existing model file is never overwritten) and starts the designer in it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ ! -x build/release/designer/Polyvane ]; then
  echo "The designer is not built yet; the engine and 2D layer are."
  exit 0
fi
workspace=${OSTRA_WORKSPACE:-workspace}
top=$PWD
"$top/build/release/assets/make-workspace" "$workspace"
cd "$workspace"
exec "$top/build/release/designer/Polyvane"
