#!/usr/bin/env bash
# The long run of the randomised editor test, beside the test command and not part of it:
# 120 seeds at the margins 0, 10, 20, 77 and 255 (2.4 million keys), in an optimised build
# (build-bench/). Takes minutes; prints one line per margin and the number of failed runs.
# Usage: scripts/editor-random-long.sh [SEEDS [MARGINS]], e.g. 40 "0,20".
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
quillbook_want_test_deps
quillbook_install_deps

seeds="${1:-120}"
margins="${2:-0,10,20,77,255}"
build="build-bench"
cmake --preset release >/dev/null
cmake --build "$build" --target unit_tests -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))"
QUILLBOOK_RANDOM_SEEDS="$seeds" QUILLBOOK_RANDOM_MARGINS="$margins" \
    "$build/tests/unit_tests" --gtest_filter='EditorRandomTest.*'
