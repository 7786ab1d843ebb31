#!/usr/bin/env bash
# Builds quillbook and starts DATEBOOK on the desktop in the user's notes folder, as the
# desktop menu entry does (datebook --desktop): $QUILLBOOK_NOTES, else
# $XDG_DATA_HOME/quillbook/notes (~/.local/share/quillbook/notes), created when missing.
# Installs missing Debian packages first. Arguments are passed to datebook (a file name opens
# just that note, relative to the notes folder). The dialer callout is built beside it, so
# that "F7=Dial" finds it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
quillbook_install_deps

build="build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLBOOK_TESTS=OFF -DQUILLBOOK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target datebook callout
exec "$build/datebook/datebook" --desktop "$@"
