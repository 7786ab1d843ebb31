#!/usr/bin/env bash
# Builds quillbook and starts the dialer CALLOUT on the desktop with --desktop, in the same
# notes folder as run-datebook.sh and the desktop menu entry use: $QUILLBOOK_NOTES, else
# $XDG_DATA_HOME/quillbook/notes (~/.local/share/quillbook/notes), created when missing, where
# its VMODEM.DAT, DMACRO.DAT and LASTNUM.DAT live (callout names on stderr any of them that
# only ~/quillbook-notes, the folder it used before, still holds). Installs missing Debian
# packages first. Arguments are passed to callout (a number dials it; none asks for one).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
quillbook_install_deps

build="build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLBOOK_TESTS=OFF -DQUILLBOOK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target callout
exec "$build/callout/callout" --desktop -- "$@"
