#!/usr/bin/env bash
# The instruction check must fail on each object that breaks it in one way, and pass on a clean
# one.
#   check_instructions_test.sh OBJDUMP READELF CLEAN-OBJECT BAD-OBJECT...
set -uo pipefail
check="$(dirname "$0")/check_instructions.sh"
objdump=$1 readelf=$2 clean=$3
shift 3
failed=0
if ! "$check" "$objdump" "$readelf" "$clean" >/dev/null; then
    echo "FAIL: the check rejects the clean object $clean"
    failed=1
fi
for bad in "$@"; do
    if out=$("$check" "$objdump" "$readelf" "$bad"); then
        echo "FAIL: the check passes $bad"
        failed=1
    else
        echo "rejected as it should be: $out"
    fi
    # Among clean files too.
    if "$check" "$objdump" "$readelf" "$clean" "$bad" >/dev/null; then
        echo "FAIL: the check passes $bad beside a clean object"
        failed=1
    fi
done
exit $failed
