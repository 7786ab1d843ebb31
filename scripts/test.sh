#!/usr/bin/env bash
# Builds quillbook with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors,
# and runs the whole test suite: the unit tests, the fuzz corpus, the installed tree, and the
# window tests when Xvfb and xdotool are installed. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
quillbook_want_test_deps
quillbook_install_deps

# Every C++ file must be as clang-format leaves it (checked where git can list the files).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror
fi
# And every shell script as shellcheck leaves it.
shellcheck scripts/*.sh bench/*.sh tests/packaging/*.sh .ci/run

build="build-test"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBOOK_SANITIZE=ON -DQUILLBOOK_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
