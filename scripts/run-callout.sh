#!/usr/bin/env bash
# Builds quillbook and starts the dialer CALLOUT on the desktop, in the same folder as
# run-datebook.sh uses (~/quillbook-notes unless QUILLBOOK_NOTES names another), where its
# VMODEM.DAT, DMACRO.DAT and LASTNUM.DAT live. Installs missing Debian packages first.
# Arguments are passed to callout (a number dials it; none asks for one).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
quillbook_install_deps

build="build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLBOOK_TESTS=OFF -DQUILLBOOK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target callout
notes="${QUILLBOOK_NOTES:-$HOME/quillbook-notes}"
mkdir -p "$notes"
exe="$(pwd)/$build/callout/callout"
cd "$notes"
exec "$exe" -- "$@"
