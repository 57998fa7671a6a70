#!/usr/bin/env bash
# The differential test of the numeric packages over many seeds and the larger fixture that
# CI does not run: every width from 1 to 70, 120 operands a pool, 40 calls a subprogram. Runs
# the maxel test program's seeded-fixture test once a seed; prints the seeds that fail.
#   bench/NumericSweep.sh [first seed] [last seed] [build folder]
set -uo pipefail
first=${1:-1}
last=${2:-50}
build=${3:-build}
failed=0
for seed in $(seq "$first" "$last"); do
    if ! KORVAN_NUMERIC_SEED=$seed KORVAN_NUMERIC_CALLS=${KORVAN_NUMERIC_CALLS:-40} \
         KORVAN_NUMERIC_OPERANDS=${KORVAN_NUMERIC_OPERANDS:-120} KORVAN_NUMERIC_WIDTHS=all \
         "$build/tests/test_maxel" --gtest_filter='NumericAccelRun.TheSeededFixture*' \
         > "/tmp/numeric-sweep-$seed.log" 2>&1; then
        echo "seed $seed fails: /tmp/numeric-sweep-$seed.log"
        failed=$((failed + 1))
    else
        rm -f "/tmp/numeric-sweep-$seed.log"
    fi
done
echo "seeds $first to $last: $failed failed"
[ "$failed" -eq 0 ]
