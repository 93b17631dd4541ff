#!/usr/bin/env bash
# Builds the designer and the tools, installs them into build/sdk (or $OSTRA_PREFIX), makes a
# ready workspace (pictures, textures, texture list and a sample model; an existing model file
# is never overwritten) and starts the designer in it. It ends by saying where the workspace
# is and how to start ostra.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ ! -x build/release/designer/Polyvane ]; then
  echo "The designer is not built yet; the engine and 2D layer are."
  exit 0
fi
top=$PWD
prefix=${OSTRA_PREFIX:-$top/build/sdk}
cmake --install build/release --prefix "$prefix" >/dev/null
workspace=${OSTRA_WORKSPACE:-workspace}
"$prefix/bin/make-workspace" "$workspace"
workspace=$(cd "$workspace" && pwd)

status=0
(cd "$workspace" && "$prefix/bin/Polyvane") || status=$?
cat <<MESSAGE

The workspace is $workspace (the designer saves and loads Model3D.vxm there).
ostra, Polyvane, make-workspace and ostra-sim are installed in $prefix/bin.
To start ostra from any shell, put that folder on the PATH:

    export PATH="$prefix/bin:\$PATH"
    ostra --help

and to start the designer again: cd "$workspace" && Polyvane
MESSAGE
exit $status
