#!/usr/bin/env bash
# Times datebook's printing commands as whole processes (start, work, end) in a folder of
# 10,000 note files: `datebook --agenda 7` (aim: under 10 ms) and `datebook --search TEXT`
# (aim: under 100 ms). The folder holds every monthly and yearly note and daily notes for
# every day of the years around today, each of one to five lines, one in a hundred naming the
# dentist. Prints the figures of each command: fastest, median and mean of RUNS runs.
# Usage: bash bench/command_line_bench.sh [RUNS]   (builds build-bench/ in Release first)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-50}"
build="build-bench"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j8 --target datebook >/dev/null
exe="$(pwd)/$build/datebook/datebook"

notes="$(mktemp -d)"
trap 'rm -rf "$notes"' EXIT
# The notes, made by awk with its own calendar: 31 monthly, 366 yearly and 9,603 daily notes
# on consecutive days ending a few days after today.
awk -v dir="$notes" -v year="$(date +%Y)" -v month="$(date +%-m)" -v day="$(date +%-d)" '
function leap(y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 }
function length_of(m, y) { return m == 2 ? (leap(y) ? 29 : 28) : substr("312831303130313130313031", 2 * m - 1, 2) + 0 }
function note(name, n,   text, k) {
    text = ""
    for (k = 1; k <= 1 + n % 5; ++k)
        text = text "Line " k " of note " n ": call the office about the quarterly figures\r\n"
    if (n % 100 == 0) text = text "Dentist at 10, bring the forms\r\n"
    printf "%s", text > (dir "/" name)
    close(dir "/" name)
}
BEGIN {
    split("JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC", mon, " ")
    n = 0
    for (d = 1; d <= 31; ++d) note("MMM" d "YY.NOT", n++)
    for (m = 1; m <= 12; ++m) for (d = 1; d <= length_of(m, 2000); ++d) note(mon[m] d "YY.NOT", n++)
    # Back from five days after today, one daily note a day.
    y = year; m = month; d = day + 5
    while (d > length_of(m, y)) { d -= length_of(m, y); m++; if (m > 12) { m = 1; y++ } }
    for (i = 0; n < 10000; ++i) {
        note(mon[m] d substr(sprintf("%04d", y), 3, 2) ".NOT", n++)
        if (--d < 1) { if (--m < 1) { m = 12; y-- } d = length_of(m, y) }
    }
}'
count="$(find "$notes" -name '*.NOT' | wc -l)"

# Runs a command RUNS times in the notes folder; prints fastest, median and mean in ms.
time_runs() {
    local label="$1"
    shift
    local times=() start end i
    (cd "$notes" && "$exe" "$@" >/dev/null) || true # once to warm the page cache
    for ((i = 0; i < runs; ++i)); do
        start="$EPOCHREALTIME"
        (cd "$notes" && "$exe" "$@" >/dev/null) || true
        end="$EPOCHREALTIME"
        times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) * 1000 }')")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" -v runs="$runs" '
        { t[NR] = $1; sum += $1 }
        END { printf "%-28s fastest %7.2f ms   median %7.2f ms   mean %7.2f ms   (%d runs)\n",
                     label, t[1], t[int((NR + 1) / 2)], sum / NR, runs }'
}

echo "datebook's printing commands over $count note files ($(nproc) processors)"
agenda_lines="$(cd "$notes" && "$exe" --agenda 7 | wc -l)"
search_lines="$(cd "$notes" && "$exe" --search dentist | wc -l)"
echo "--agenda 7 prints $agenda_lines lines, --search dentist $search_lines lines"
time_runs "datebook --version" --version
time_runs "datebook --agenda 7" --agenda 7
time_runs "datebook --search dentist" --search dentist
time_runs "datebook --ics" --ics
