#!/usr/bin/env bash
# Builds quillbook and starts DATEBOOK on the desktop, in a notes folder of its own
# (~/quillbook-notes unless QUILLBOOK_NOTES names another). Installs missing Debian packages
# first. Arguments are passed to datebook (a file name opens just that note). The dialer callout
# is built beside it, so that "F7=Dial" finds it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
quillbook_install_deps

build="build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLBOOK_TESTS=OFF -DQUILLBOOK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target datebook callout
notes="${QUILLBOOK_NOTES:-$HOME/quillbook-notes}"
mkdir -p "$notes"
exe="$(pwd)/$build/datebook/datebook"
cd "$notes"
exec "$exe" "$@"
