#!/usr/bin/env bash
# The symbol check must pass the delivered objects and fail on an object that calls what the list
# lacks, naming those calls.
#   check_symbols_test.sh NM LIST BAD-OBJECT EXPECTED-NAMES CLEAN-OBJECT...
set -uo pipefail
check="$(dirname "$0")/check_symbols.sh"
nm=$1 list=$2 bad=$3 expected=$4
shift 4
failed=0
"$check" "$nm" "$list" "$@" >/dev/null || {
    echo "FAIL: the check rejects the delivered objects"
    failed=1
}
if out=$("$check" "$nm" "$list" "$@" "$bad"); then
    echo "FAIL: the check passes $bad"
    failed=1
else
    for name in $expected; do
        grep -q -w -- "$name" <<<"$out" || {
            echo "FAIL: the check does not name $name: $out"
            failed=1
        }
    done
    echo "rejected as it should be: $out"
fi
exit $failed
