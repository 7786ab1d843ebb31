#!/usr/bin/env bash
# Start to first complete frame, datebook beside a bare SDL window of ours (bench/bare_window:
# the desktop machine's hints, one fill, one present) in the same run, interleaved, each timed
# from outside as the display server shows it (bench/first_frame): the bare window, the
# datebook command in an empty folder, the window program started directly in the same folder
# (what the command's exec costs), the command in a folder of 10,000 notes, and in a folder of
# 100,000 files (the same 10,000 notes and 90,000 other files). Prints each case's fastest,
# median and slowest time and its median's ratio to the bare window's.
#
#   bash bench/first_frame.sh BUILD-DIR [RUNS]    (default 20; a Release build)
#
# Uses $DISPLAY, or starts an Xvfb of its own (1920x1080, where the window is at scale 2) when
# none is set.
set -euo pipefail

build=$(cd "${1:?usage: first_frame.sh BUILD-DIR [RUNS]}" && pwd)
runs=${2:-20}
work=$(mktemp -d)
xvfb_pid=""

cleanup() {
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

if [[ -z ${DISPLAY:-} ]]; then
    Xvfb :98 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:98
    sleep 1
fi

mkdir -p "$work/empty" "$work/notes" "$work/files"
# 10,000 notes, made by awk with its own calendar: every monthly and yearly note, and daily
# notes on consecutive days back from a few days after today, each of one to five lines.
awk -v dir="$work/notes" -v year="$(date +%Y)" -v month="$(date +%-m)" -v day="$(date +%-d)" '
function leap(y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 }
function length_of(m, y) { return m == 2 ? (leap(y) ? 29 : 28) : substr("312831303130313130313031", 2 * m - 1, 2) + 0 }
function note(name, n,   k) {
    for (k = 1; k <= 1 + n % 5; ++k)
        printf "Line %d of note %d: call the office about the quarterly figures\r\n", k, n > (dir "/" name)
    close(dir "/" name)
}
BEGIN {
    split("JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC", mon, " ")
    n = 0
    for (d = 1; d <= 31; ++d) note("MMM" d "YY.NOT", n++)
    for (m = 1; m <= 12; ++m) for (d = 1; d <= length_of(m, 2000); ++d) note(mon[m] d "YY.NOT", n++)
    y = year; m = month; d = day + 5
    while (d > length_of(m, y)) { d -= length_of(m, y); m++; if (m > 12) { m = 1; y++ } }
    while (n < 10000) {
        note(mon[m] d substr(sprintf("%04d", y), 3, 2) ".NOT", n++)
        if (--d < 1) { if (--m < 1) { m = 12; y-- } d = length_of(m, y) }
    }
}'
cp "$work/notes"/* "$work/files"/
(cd "$work/files" && seq -f 'F%07g.TXT' 1 90000 | xargs touch)
echo "folders: $(find "$work/notes" -type f | wc -l) notes; $(find "$work/files" -type f | wc -l) files; $(nproc) processors"

window="$build/datebook/datebook-window"
command="$build/datebook/datebook"
"$build/bench/first_frame" "$runs" \
    "bare window" "$work/empty" Datebook "$build/bench/bare_window" -- \
    "datebook, no notes" "$work/empty" Datebook "$command" -- \
    "datebook-window, no notes" "$work/empty" Datebook "$window" -- \
    "datebook, 10,000 notes" "$work/notes" Datebook "$command" -- \
    "datebook, 100,000 files" "$work/files" Datebook "$command"
