#!/bin/sh
# bench/import_likeness.sh [BUILD] [BASELINE_OSTRA] [PICTURES_DIR]
#
# Imports a set of public real models from Debian's assimp-testmodels package (assemblies,
# scans, thin-featured, textured, z-up; 600 to 250,000 triangles) with BUILD's ostra (default
# build/release) and prints a table: the import's status, the triangles kept, the silhouette
# likeness of the worst view (bench/likeness_score, the import's own measure, for every import
# alike) and whether the model shows at all (pixels of its render that are neither background
# nor black). With BASELINE_OSTRA, an older ostra's imports are scored beside it in the same
# run. The last column is what rounding alone leaves: the full mesh, unsimplified, rounded to
# the model's units and scored the same way, as placed and moved first by the fraction of a
# unit that an import that simplifies chooses (its summary says by how much, and the model is
# scored where the import had it); "turned 25" scores both meshes turned by 25
# degrees about y and 12.5 about x, views the import did not judge by, and "turned 8 ways" is
# the mean of the worst views at eight such turns, 10 to 170 degrees (likeness_score --turns),
# where one direction's few pixels weigh less. With PICTURES_DIR, the five least alike get their silhouettes (the import's --views,
# full mesh above the model) and a render there.
#
# It fetches nothing and reads installed files only; without the package it says so and ends.
# Install it with: apt-get install assimp-testmodels (about 100 MB; not needed by the tests).
set -eu
BUILD=${1:-build/release}
BASELINE=${2:-}
PICTURES=${3:-}
MODELS=/usr/share/assimp/models
OSTRA=$BUILD/tools/ostra
SCORE=$BUILD/bench/likeness_score
if [ ! -d "$MODELS" ]; then
    echo "import_likeness: $MODELS is missing: install Debian's assimp-testmodels to run it"
    exit 0
fi
for program in "$OSTRA" "$SCORE"; do
    [ -x "$program" ] || { echo "import_likeness: build $program first" >&2; exit 2; }
done
WORK=$(mktemp -d /tmp/ostra-likeness-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# Each model with the options it needs: --up z where the file stands on z without saying so.
SET="
glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb|
IFC/AC14-FZK-Haus.ifc|
glTF2/ClearCoat-glTF/ClearCoatTest.gltf|
Q3D/E-AT-AT.q3o|--up z
STL/3DSMaxExport.STL|--up z
OBJ/spider.obj|
COB/dwarf.cob|
Collada/teapots.DAE|
MD2/sydney.md2|
Collada/duck.dae|
glTF/CesiumMilkTruck/CesiumMilkTruck.gltf|
BLEND/SuzanneSubdiv_252.blend|
BLEND/yxa_1.blend|
AC/sample_subdiv.ac|
BLEND/HUMAN.blend|
MS3D/jeep1.ms3d|
X/fromtruespace_bin32.x|
HMP/terrain.hmp|
OBJ/WusonOBJ.obj|
XGL/BCN_Epileptic.zgl|
"

# Pixels of a BMP that are neither the background 0x001F (8-bit 0, 0, 255) nor black.
shown() {
    python3 - "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
start, = struct.unpack_from('<I', b, 10)
w, h = struct.unpack_from('<ii', b, 18)
bits, = struct.unpack_from('<H', b, 28)
row = (w * bits // 8 + 3) & ~3
n = 0
for y in range(abs(h)):
    for x in range(w):
        p = b[start + y * row + x * bits // 8: start + y * row + x * bits // 8 + 3]
        if p != b'\xff\x00\x00' and p != b'\x00\x00\x00':
            n += 1
print(n)
PY
}

# status triangles worst-view of one import
scored() { # ostra model options out
    set +e
    "$1" import "$MODELS/$2" "$4" $3 > "$WORK/out.txt" 2> "$WORK/err.txt"
    status=$?
    set -e
    if [ $status -ne 0 ]; then
        echo "$status - -"
        return
    fi
    triangles=$("$1" info "$4" | sed -n 's/.*PolyCount *\([0-9]*\).*/\1/p' | head -1)
    # The fraction of a unit the import moved the model by before rounding, where it says so.
    sed -n 's/.*: moved by \([-0-9.e]*\), \([-0-9.e]*\), \([-0-9.e]*\) of a unit.*/--shift \1,\2,\3/p' \
        "$WORK/out.txt" > "$4.shift"
    worst=$("$SCORE" "$MODELS/$2" "$4" $3 $(cat "$4.shift") |
        sed -n 's/^worst \([0-9.]*\) \(.*\)$/\1 (\2)/p')
    echo "$status $triangles $worst"
}

if [ -n "$BASELINE" ]; then
    echo "| model | source triangles | before: status, triangles, worst view | after: status, triangles, worst view | after: shown pixels | full mesh rounded: as placed, shifted | turned 25: before, after | turned 8 ways: before, after |"
    echo "|---|---|---|---|---|---|---|---|"
else
    echo "| model | source triangles | status | triangles | worst view | shown pixels | full mesh rounded: as placed, shifted | turned 25 | turned 8 ways |"
    echo "|---|---|---|---|---|---|---|---|---|"
fi
echo "$SET" | while IFS='|' read -r model options; do
    [ -n "$model" ] || continue
    if [ ! -f "$MODELS/$model" ]; then
        echo "| $model | missing from the package | | | | |"
        continue
    fi
    after=$(scored "$OSTRA" "$model" "$options" "$WORK/after.vxm")
    source=$(sed -n 's/.* simplified from \([0-9]*\) to .*/\1/p' "$WORK/out.txt")
    [ -n "$source" ] || source=$(echo "$after" | cut -d' ' -f2)
    pixels=0
    if [ "$(echo "$after" | cut -d' ' -f1)" = 0 ]; then
        # The textures as a user makes them: each slot's picture through ostra texture --fit
        # (an embedded one the import already wrote), listed in slot order.
        : > "$WORK/list.txt"
        sed -n 's/^slot \([0-9]*\): \(.*\)$/\1|\2/p' "$WORK/out.txt" | while IFS='|' read -r slot name; do
            case "$name" in
            *", embedded, as "*) raw=${name##*, embedded, as } ;;
            *) raw="$WORK/t$slot.raw"
               # Names are shown with a backslash doubled; the import reads one as a '/'.
               name=$(printf '%s' "$name" | sed 's|\\\\|/|g')
               # A picture the texture command cannot take stays an empty (black) slot.
               "$OSTRA" texture "$(dirname "$MODELS/$model")/$name" "$raw" --fit > /dev/null 2>&1 ||
                   head -c 2048 /dev/zero > "$raw" ;;
            esac
            echo "$raw" >> "$WORK/list.txt"
        done
        "$OSTRA" render "$WORK/after.vxm" "$WORK/view.bmp" --background 0x001F --scale 2 \
            --textures "$WORK/list.txt" > /dev/null && pixels=$(shown "$WORK/view.bmp")
        if [ -n "$PICTURES" ]; then
            mkdir -p "$PICTURES"
            name=$(basename "$model" | sed 's/\.[^.]*$//')
            "$OSTRA" import "$MODELS/$model" "$WORK/p.vxm" $options --views "$PICTURES/$name-views.png" > /dev/null 2>&1
            "$OSTRA" render "$WORK/after.vxm" "$PICTURES/$name-render.png" --scale 3 \
                --angles 20,30,0 --textures "$WORK/list.txt" > /dev/null 2>&1
        fi
    fi
    bound=- heldAfter=- heldBefore=- waysAfter=- waysBefore=-
    worstOf() { sed -n 's/^worst \([0-9.]*\) .*/\1/p'; }
    if [ "$(echo "$after" | cut -d' ' -f1)" = 0 ]; then
        bound=$("$SCORE" "$MODELS/$model" "$WORK/after.vxm" $options --rounded | worstOf)
        shifted=$("$SCORE" "$MODELS/$model" "$WORK/after.vxm" $options --rounded --shifted | worstOf)
        bound="$bound, $shifted"
        heldAfter=$("$SCORE" "$MODELS/$model" "$WORK/after.vxm" $options --turn 25 \
            $(cat "$WORK/after.vxm.shift") | worstOf)
        waysAfter=$("$SCORE" "$MODELS/$model" "$WORK/after.vxm" $options --turns \
            $(cat "$WORK/after.vxm.shift") | sed -n 's/^turns //p')
    fi
    set -- $after
    if [ -n "$BASELINE" ]; then
        before=$(scored "$BASELINE" "$model" "$options" "$WORK/before.vxm")
        if [ "$(echo "$before" | cut -d' ' -f1)" = 0 ]; then
            heldBefore=$("$SCORE" "$MODELS/$model" "$WORK/before.vxm" $options --turn 25 \
                $(cat "$WORK/before.vxm.shift") | worstOf)
            waysBefore=$("$SCORE" "$MODELS/$model" "$WORK/before.vxm" $options --turns \
                $(cat "$WORK/before.vxm.shift") | sed -n 's/^turns //p')
        fi
        set -- $before
        b="$1, $2, ${3:-} ${4:-}"
        set -- $after
        echo "| $model $options | $source | $b | $1, $2, ${3:-} ${4:-} | $pixels | $bound | $heldBefore, $heldAfter | $waysBefore, $waysAfter |"
    else
        echo "| $model $options | $source | $1 | $2 | ${3:-} ${4:-} | $pixels | $bound | $heldAfter | $waysAfter |"
    fi
done
