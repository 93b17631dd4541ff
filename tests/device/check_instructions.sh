#!/usr/bin/env bash
# Proves that ARM code runs on the GP2X's ARM920T: an ARMv4T core in ARM state, no Thumb-2, no
# ARMv5 or later instruction, no FPU or other coprocessor.
#   check_instructions.sh OBJDUMP READELF FILE...
# Each file (object or program) is disassembled whole and every instruction must be one of the
# ARMv4T ARM-state instructions listed below, with any condition; anything else (blx, clz, ldrd,
# strd, pld, the saturating and DSP instructions, everything newer, VFP and coprocessor
# instructions, undefined encodings) fails. The build attributes must say v4T, and no code may
# be in Thumb state. Prints one line per fault and exits 1 if there is any.
set -uo pipefail
objdump=$1
readelf=$2
shift 2
[ $# -gt 0 ] || { echo "check_instructions.sh: no files to check" >&2; exit 2; }

cond='(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?'
# The whole ARMv4T ARM instruction set, as objdump names it (unified syntax: flags before the
# condition, the load/store size before it too). lsl, lsr, asr, ror and rrx are mov with a shift;
# push and pop are stm and ldm on sp; svc is swi.
allowed="^(((and|eor|sub|rsb|add|adc|sbc|rsc|orr|mov|bic|mvn|lsl|lsr|asr|ror|rrx|mul|mla|umull|umlal|smull|smlal)s?${cond})"
allowed+="|((tst|teq|cmp|cmn)${cond})"
allowed+="|((b|bl|bx)${cond})"
allowed+="|((ldr|str)(b|h|sb|sh|t|bt)?${cond})"
allowed+="|((ldm|stm)(ia|ib|da|db|fd|ed|fa|ea)?${cond})"
allowed+="|((push|pop|swp|swpb|mrs|msr|svc|swi)${cond})"
allowed+="|nop|\.word|\.short|\.byte)$"

failed=0
fault() {
    echo "$1"
    failed=1
}

for file in "$@"; do
    if [ ! -f "$file" ]; then
        fault "$file: missing"
        continue
    fi
    attributes=$("$readelf" -A "$file" 2>&1)
    if ! grep -q 'Tag_CPU_arch: v4T$' <<<"$attributes"; then
        fault "$file: the build attributes do not say v4T: $(grep Tag_CPU_arch: <<<"$attributes" | xargs)"
    fi
    if grep -E -q 'Tag_(FP_arch|Advanced_SIMD_arch|MPextension_use|DIV_use): [^N]|Tag_THUMB_ISA_use: Thumb-2' <<<"$attributes"; then
        fault "$file: the build attributes ask for more than ARMv4T: $(grep -E 'Tag_(FP_arch|Advanced_SIMD_arch|THUMB_ISA_use)' <<<"$attributes" | xargs)"
    fi
    # Mapping symbols mark Thumb code ($t); all of ours is ARM code.
    if "$readelf" -sW "$file" | awk '{print $8}' | grep -E -q '^\$t(\.|$)'; then
        fault "$file: holds Thumb code"
    fi
    listing=$("$objdump" -d --no-show-raw-insn "$file" 2>&1) || {
        fault "$file: $objdump failed: $listing"
        continue
    }
    # Instruction lines are "address:<tab>mnemonic<tab>operands".
    bad=$(awk -F'\t' -v allowed="$allowed" '
        /^ *[0-9a-f]+:\t/ {
            m = $2; sub(/ +$/, "", m)
            if (m !~ allowed) print "  " $0
        }' <<<"$listing" | sort | uniq -c | sort -rn | head -20)
    if [ -n "$bad" ]; then
        fault "$file: instructions above ARMv4T:"$'\n'"$bad"
    fi
    count=$(grep -c -E '^ *[0-9a-f]+:'$'\t' <<<"$listing")
    if [ "$count" -eq 0 ]; then
        fault "$file: no instructions found to check"
    fi
done
[ $failed -eq 0 ] && echo "ARMv4T only: $#" "file(s)"
exit $failed
