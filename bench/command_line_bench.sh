#!/usr/bin/env bash
# Times datebook's printing commands as whole processes (start, work, end) in a folder of
# 10,000 note files: `datebook --agenda 7` (aim: under 10 ms) and `datebook --search TEXT`
# (aim: under 30 ms, and no more CPU than calcurse's own search). The folder holds every
# monthly and yearly note and daily notes for every day of the years around today, each of one
# to five lines, one in a hundred naming the dentist. Prints the wall and CPU (user + system)
# time of each command: fastest, median and slowest of RUNS runs, warm page cache.
#
# When calcurse is installed, the same run times `calcurse -G --filter-pattern` with the word
# in either case (grep every item of its data files, printing the matching ones) over a calcurse data folder of the same 10,000 items: one
# all-day event per note on the note's day (monthly notes on days of January 2000, yearly
# notes in 2000), its description the note's lines joined by blanks, so that both search the
# same text for the same word.
# Then the search and calcurse's again, one run of each in turn so that both see the same load
# of a shared machine, with each pair's ratio (ours over calcurse's, below 1 is less), and last
# the ratio of their medians.
# Usage: bash bench/command_line_bench.sh [RUNS]   (builds build-bench/ in Release first, or
# the build folder BUILD_DIR names)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-50}"
build="${BUILD_DIR:-build-bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j8 --target datebook >/dev/null
exe="$(pwd)/$build/datebook/datebook"

notes="$(mktemp -d)"
peer="$(mktemp -d)"
medians="$(mktemp)"
trap 'rm -rf "$notes" "$peer" "$medians"' EXIT
mkdir -p "$peer/data" "$peer/config"
# The notes, made by awk with its own calendar: 31 monthly, 366 yearly and 9,603 daily notes
# on consecutive days ending a few days after today; and the same items as calcurse events.
awk -v dir="$notes" -v apts="$peer/data/apts" -v year="$(date +%Y)" -v month="$(date +%-m)" \
    -v day="$(date +%-d)" '
function leap(y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 }
function length_of(m, y) { return m == 2 ? (leap(y) ? 29 : 28) : substr("312831303130313130313031", 2 * m - 1, 2) + 0 }
function note(name, n, m, d, y,   text, event, line, k) {
    text = ""
    event = ""
    for (k = 1; k <= 1 + n % 5; ++k) {
        line = "Line " k " of note " n ": call the office about the quarterly figures"
        text = text line "\r\n"
        event = event (k > 1 ? " " : "") line
    }
    if (n % 100 == 0) {
        text = text "Dentist at 10, bring the forms\r\n"
        event = event " Dentist at 10, bring the forms"
    }
    printf "%s", text > (dir "/" name)
    close(dir "/" name)
    printf "%02d/%02d/%04d [1] %s\n", m, d, y, event > apts
}
BEGIN {
    split("JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC", mon, " ")
    n = 0
    for (d = 1; d <= 31; ++d) note("MMM" d "YY.NOT", n++, 1, d, 2000)
    for (m = 1; m <= 12; ++m) for (d = 1; d <= length_of(m, 2000); ++d) note(mon[m] d "YY.NOT", n++, m, d, 2000)
    # Back from five days after today, one daily note a day.
    y = year; m = month; d = day + 5
    while (d > length_of(m, y)) { d -= length_of(m, y); m++; if (m > 12) { m = 1; y++ } }
    for (i = 0; n < 10000; ++i) {
        note(mon[m] d substr(sprintf("%04d", y), 3, 2) ".NOT", n++, m, d, y)
        if (--d < 1) { if (--m < 1) { m = 12; y-- } d = length_of(m, y) }
    }
}'
count="$(find "$notes" -name '*.NOT' | wc -l)"
: >"$peer/data/todo"

# Runs a command once in the notes folder, for the page cache.
warm() {
    (cd "$notes" && "$@" >/dev/null) || true
}

# Runs a command once in the notes folder, adding its wall, user and system seconds (bash's
# own timing of the child) to the file $1.
time_once() {
    local file="$1"
    shift
    { TIMEFORMAT='%3R %3U %3S' && time (cd "$notes" && { "$@" >/dev/null || true; }); } 2>>"$file"
}

# Prints the fastest, median and slowest wall time and CPU time (user + system) in ms of the
# runs in file $2 under the label $1, and keeps the medians (label, wall, CPU) in $medians.
report() {
    awk -v label="$1" -v medians="$medians" '
        function figures(name, v, n,   i, j, t) {
            for (i = 2; i <= n; ++i) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; --j) v[j + 1] = v[j]; v[j + 1] = t }
            printf "  %s min %7.2f  median %7.2f  max %7.2f", name, v[1], v[int((n + 1) / 2)], v[n]
            return v[int((n + 1) / 2)]
        }
        { wall[NR] = $1 * 1000; cpu[NR] = ($2 + $3) * 1000 }
        END {
            printf "%-44s", label
            w = figures("wall ms", wall, NR)
            c = figures("  cpu ms", cpu, NR)
            printf "  (%d runs)\n", NR
            printf "%s\t%s\t%s\n", label, w, c >> medians
        }' "$2"
}

# Runs a command RUNS times in the notes folder, once first to warm the page cache, and
# reports its figures.
time_runs() {
    local label="$1"
    shift
    local figures i
    figures="$(mktemp)"
    warm "$@"
    for ((i = 0; i < runs; ++i)); do
        time_once "$figures" "$@"
    done
    report "$label" "$figures"
    rm -f "$figures"
}

echo "datebook's printing commands over $count note files ($(nproc) processors)"
agenda_lines="$(cd "$notes" && "$exe" --agenda 7 | wc -l)"
search_lines="$(cd "$notes" && "$exe" --search dentist | wc -l)"
echo "--agenda 7 prints $agenda_lines lines, --search dentist $search_lines lines"
time_runs "datebook --version" "$exe" --version
time_runs "datebook --agenda 7" "$exe" --agenda 7
time_runs "datebook --search dentist" "$exe" --search dentist
time_runs "datebook --ics" "$exe" --ics
if command -v calcurse >/dev/null; then
    # calcurse's pattern is a regular expression that heeds case: each letter either way.
    calcurse=(calcurse -D "$peer/data" -C "$peer/config" --read-only -G
        --filter-pattern '[Dd][Ee][Nn][Tt][Ii][Ss][Tt]')
    events="$(wc -l <"$peer/data/apts")"
    found="$("${calcurse[@]}" | grep -ci dentist || true)"
    echo "calcurse over $events events of the same text, $found of them printed"
    time_runs "calcurse -G --filter-pattern [Dd][Ee]..." "${calcurse[@]}"
    # The two again, one run of each in turn, so that both see the same load of a shared
    # machine; and each pair's ratio, ours over calcurse's (below 1 is less).
    ours="$(mktemp)"
    theirs="$(mktemp)"
    warm "$exe" --search dentist
    warm "${calcurse[@]}"
    for ((i = 0; i < runs; ++i)); do
        time_once "$ours" "$exe" --search dentist
        time_once "$theirs" "${calcurse[@]}"
    done
    echo "In turn, one run of each:"
    report "datebook --search dentist" "$ours"
    report "calcurse -G --filter-pattern [Dd][Ee]..." "$theirs"
    paste -d ' ' "$ours" "$theirs" | awk '
        function figures(name, v, n,   i, j, t) {
            for (i = 2; i <= n; ++i) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; --j) v[j + 1] = v[j]; v[j + 1] = t }
            printf "  %s min %5.2f  median %5.2f  max %5.2f", name, v[1], v[int((n + 1) / 2)], v[n]
        }
        $4 > 0 && $5 + $6 > 0 { ++n; wall[n] = $1 / $4; cpu[n] = ($2 + $3) / ($5 + $6) }
        END {
            printf "%-44s", "--search over calcurse, each pair"
            figures("wall", wall, n)
            figures("  cpu", cpu, n)
            printf "  (%d pairs)\n", n
        }'
    rm -f "$ours" "$theirs"
else
    echo "calcurse is not installed: no figure of its search beside ours"
fi
