#!/usr/bin/env bash
# Fuzzes every reader of outside input: builds the libFuzzer targets of fuzz/ with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-fuzz/) and runs them side by side,
# each for a bounded time on a working copy of its corpus (seeded from fuzz/corpus/<target>).
# Prints how many inputs each target ran. A crash, a leak, undefined behaviour or a broken
# property leaves its input in build-fuzz/crashes/ and makes the script end with status 1.
# Installs missing Debian packages first (clang and its libFuzzer runtime among them).
# Usage: bash scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
quillbook_want_test_deps
QUILLBOOK_PACKAGES+=(clang libclang-rt-dev)
quillbook_install_deps

seconds="${1:-60}"
build="build-fuzz"
targets=(command_line_fuzz font_file_fuzz machine_settings_fuzz note_file_fuzz settings_files_fuzz
    ics_import_fuzz dial_macros_fuzz modem_settings_fuzz serial_settings_fuzz)
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLBOOK_FUZZ=ON -DQUILLBOOK_SANITIZE=ON -DQUILLBOOK_TESTS=OFF -DQUILLBOOK_BENCH=OFF \
    >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# Absolute paths: some targets work in a scratch folder of their own as the current directory.
root="$(pwd)/$build"
mkdir -p "$root/crashes"
pids=()
for target in "${targets[@]}"; do
    corpus="$root/corpus/$target"
    mkdir -p "$corpus"
    cp -n "fuzz/corpus/$target/"* "$corpus/"
    "$root/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$root/crashes/$target-" "$corpus" >"$root/$target.log" 2>&1 &
    pids+=($!)
done
status=0
echo "each target fuzzed for ${seconds}s:"
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    result="ok"
    if ! wait "${pids[$i]}"; then
        result="FAILED (see $build/$target.log)"
        status=1
    fi
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log" | tail -1)"
    files="$(find "$build/corpus/$target" -type f | wc -l)"
    printf '  %-22s %12s executions, corpus %5s inputs  %s\n' "$target" "${runs:-?}" "$files" \
        "$result"
done
exit "$status"
