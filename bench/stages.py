#!/usr/bin/env python3
"""Splits a callgrind count of the draw loop into its stages.

    bench/stages.py CALLGRIND_OUT FRAMES SOURCE_ROOT

Reads callgrind_annotate's line-by-line listing of CALLGRIND_OUT (the program must carry debug
line information: build with -g, which leaves the generated code as it is) and gives each
engine source line to the function around it in that source, so code that the compiler inlined
into another function still counts where it was written. Functions then map to stages by name;
calls into code outside the engine's sources (swap, the 2D layer's calls, the C library) count
for the stage of the line that calls them, and the 2D layer's inline helpers (row starts, the
blend) for the span fill, their only user. Inline code of the standard library's headers (min,
max) cannot be placed and is shown as what is left.

Prints instructions per frame for each stage.
"""
import os
import re
import subprocess
import sys
from collections import defaultdict

# (source file, function name) -> stage, first match wins. Names are those of engine/*.cpp and
# engine/internal.h; the 2D layer's inline helpers in primitives.h (row starts, the blend) are
# used by the span fill alone.
STAGES = [
    ("transform", r"transform\.cpp$", r""),
    ("transform", r"internal\.h$", r"^(fixMul|to32|wrapAngle)$"),
    ("culling", r"draw\.cpp$", r"^(Z3D_Culling|turnNormal|turnsOf|culledBy)$"),
    ("depth sort", r"draw\.cpp$", r"^sortByDepth$"),
    ("draw loop", r"draw\.cpp$", r"^Z3D_DrawModel$"),
    ("edge walk", r"raster\.cpp$", r"^(walk.*|edge.*|fixedColumn|fixedTexel|sideOfLongEdge)$"),
    ("span fill", r"raster\.cpp$", r"^(.*Row.*|.*Span.*|blend.*|forTexels|texelAt|"
                                  r"staysInTexture|span.*|holdsNoTexelZero|paint.*)$"),
    ("span fill", r"primitives\.h$", r""),
    ("set-up", r"raster\.cpp$", r""),
    ("set-up", r"internal\.h$", r""),
]

# A definition starts at column 0, after any attributes ([[...]]).
DEFINITION = re.compile(r"^(?:\[\[[^\]]*\]\]\s*)?[A-Za-z_][\w:<>,*& ]*?\b([A-Za-z_]\w*)\s*\(")


def functions_of(path):
    """Line number -> name of the function whose body holds it (column-0 braces)."""
    owner = {}
    try:
        lines = open(path).read().split("\n")
    except OSError:
        return owner
    name, inside = None, False
    for number, text in enumerate(lines, 1):
        if not inside:
            m = DEFINITION.match(text)
            if m and not text.startswith(("struct", "class", "namespace", "#", "return")):
                name = m.group(1)
            if name and text.rstrip().endswith("{"):
                inside = True
            if name:
                owner[number] = name
            if text.rstrip().endswith(";") and not inside:
                name = None
        else:
            owner[number] = name
            if text.startswith("}"):
                inside, name = False, None
    return owner


def stage_of(source, function):
    for stage, file_pattern, function_pattern in STAGES:
        if re.search(file_pattern, source) and re.match(function_pattern, function or ""):
            return stage
    return "other engine code (%s)" % function


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    out, frames, root = sys.argv[1], int(sys.argv[2]), sys.argv[3].rstrip("/")
    # Instructions alone, whatever else the profile counted (callgrind.sh adds the branches).
    listing = subprocess.run(
        ["callgrind_annotate", "--auto=yes", "--context=0", "--show-percs=no", "--show=Ir",
         "--threshold=100", os.path.abspath(out)],
        capture_output=True, text=True, check=True, cwd=root).stdout.split("\n")
    # swap is the engine's own module, but counts for whoever calls it.
    engine = re.compile(r"(^|/)engine/(?!swap\.)\w+\.(cpp|h)$")
    totals = defaultdict(int)
    source, owners, stage = None, {}, "unplaced"
    line_mark = re.compile(r"^-- line (\d+) -+$")
    count_line = re.compile(r"^\s*(\.|[\d,]+)\s(.*)$")
    call_line = re.compile(r"^\s*([\d,]+)\s+=>\s+(\S+?):")
    current_line = None
    for text in listing:
        if text.startswith("-- Auto-annotated source:"):
            source = text.split(":", 1)[1].strip()
            path = source if source.startswith("/") else root + "/" + source
            owners = functions_of(path) if engine.search(source) else {}
            placed = bool(owners) or source.endswith("primitives.h")
            continue
        if text.startswith("The following files") or text.endswith("events annotated"):
            source = None  # the summary after the last source
        if source is None:
            continue
        m = line_mark.match(text)
        if m:
            current_line = int(m.group(1))
            continue
        m = call_line.match(text)
        if m:
            callee_file = m.group(2)
            if placed and not engine.search(callee_file):
                totals[stage] += int(m.group(1).replace(",", ""))
            continue
        m = count_line.match(text)
        if m and current_line is not None:
            cost = 0 if m.group(1) == "." else int(m.group(1).replace(",", ""))
            if placed:
                stage = stage_of(source, owners.get(current_line))
                totals[stage] += cost
            current_line += 1
    # What is left is inline code of headers outside the engine (the standard library's min and
    # max), which callgrind gives to the header's own lines and so to no stage.
    grand = next(int(line.split()[0].replace(",", "")) for line in listing
                 if line.endswith("PROGRAM TOTALS"))
    totals["inline standard-library code"] = grand - sum(totals.values())
    for name, cost in sorted(totals.items(), key=lambda kv: -kv[1]):
        if cost // frames != 0:
            print("  %-40s %12.0f" % (name, cost / frames))
    print("  %-40s %12.0f" % ("all", grand / frames))


if __name__ == "__main__":
    main()
