#!/usr/bin/env bash
# Checks what a set of delivered objects leaves to the program's libraries: every undefined
# symbol of every object must be defined by another object of the set or be on the list.
#   check_symbols.sh NM LIST OBJECT...
# LIST is a file of names, one a line ('#' comments), or "libs:" followed by libraries joined by
# commas, whose defined symbols make the list (the C library a build line names). Prints each
# object's names that are neither, and exits 1 if there is any.
set -uo pipefail
nm=$1 list=$2
shift 2
[ $# -gt 0 ] || { echo "check_symbols.sh: no objects to check" >&2; exit 2; }

allowed=$(mktemp)
trap 'rm -f "$allowed" "$allowed.set"' EXIT
if [[ $list == libs:* ]]; then
    IFS=, read -r -a libraries <<<"${list#libs:}"
    for library in "${libraries[@]}"; do
        [ -f "$library" ] || { echo "check_symbols.sh: no library $library" >&2; exit 2; }
        "$nm" --defined-only "$library" 2>/dev/null | awk 'NF == 3 && $2 !~ /^[Uabdnrt]$/ { print $3 }'
    done | sort -u >"$allowed"
else
    sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | grep -v '^$' | sort -u >"$allowed"
fi
# What the set defines for itself.
"$nm" --defined-only "$@" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[A-Z]$/ { print $3 }' |
    sort -u >"$allowed.set"

failed=0
for object in "$@"; do
    missing=$("$nm" -u "$object" | awk '{ print $2 }' | sort -u |
        comm -23 - "$allowed" | comm -23 - "$allowed.set")
    if [ -n "$missing" ]; then
        echo "$object calls what the list lacks: $(xargs <<<"$missing")"
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "Every undefined symbol of $# object(s) is on the list or in the set"
exit $failed
