#!/usr/bin/env bash
# The long run of the randomised editor test, beside the test command and not part of it: both
# variants (keys alone, and keys with block and mouse actions), 120 seeds at the margins 0, 10,
# 20, 77 and 255 (4.8 million keys and actions), in an optimised build (build-bench/). Takes
# minutes; prints one line per variant and margin with the seeds of the runs that failed.
# Usage: scripts/editor-random-long.sh [SEEDS [MARGINS]]: SEEDS is a count N (seeds 1 ... N) or
# a range FIRST-LAST, e.g. 40 "0,20" or 1-200 or 68-68 "77".
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
quillbook_want_test_deps
quillbook_install_deps

seeds="${1:-120}"
margins="${2:-0,10,20,77,255}"
if ! [[ "$seeds" =~ ^[0-9]+(-[0-9]+)?$ ]]; then
    echo "SEEDS must be a count or a range FIRST-LAST, not '$seeds'" >&2
    exit 2
fi
build="build-bench"
cmake --preset release >/dev/null
cmake --build "$build" --target unit_tests -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))"
QUILLBOOK_RANDOM_SEEDS="$seeds" QUILLBOOK_RANDOM_MARGINS="$margins" \
    "$build/tests/unit_tests" --gtest_filter='EditorRandomTest.*:*/EditorRandomBlocksTest.*'
