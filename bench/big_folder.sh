#!/usr/bin/env bash
# A big notes folder at start, beside an empty one in the same run: datebook's window program
# started in an empty folder and in one of FILES names (default 100,000), alternately, RUNS
# times each (default 7): its peak resident memory (VmHWM) and its anonymous resident memory
# once the main screen is up, and its start to first frame beside the bare SDL window's
# (bench/first_frame, RUNS interleaved rounds). Prints min/median/max of each, the
# differences of the memories and each first frame's ratio to the bare window's.
#
#   bash bench/big_folder.sh BUILD-DIR [FILES [RUNS [MIX [BEFORE-BUILD-DIR]]]]
#
# With BEFORE-BUILD-DIR, another build (the one before a change) is measured in the same runs,
# interleaved, and its figures printed beside, with the change in the difference.
# With MIX "mixed" (the default) the big folder holds what a notes folder that is also a home
# for other files may: 37,200 daily notes (every month, day 1-31, years 00-99; a third of them
# in lower case), the 403 monthly and yearly notes, and the rest other files, half with DOS
# names (IMG12345.JPG), half with long ones. With MIX "short" every name is a DOS name of the
# full 12 bytes (F0000001.JPG), the most the listing keeps of a name. Uses $DISPLAY, or
# starts an Xvfb of its own when none is set.
set -euo pipefail

build=$(cd "${1:?usage: big_folder.sh BUILD-DIR [FILES [RUNS [MIX [BEFORE-BUILD-DIR]]]]}" && pwd)
files=${2:-100000}
runs=${3:-7}
mix=${4:-mixed}
builds=("$build")
if [[ -n ${5:-} ]]; then
    builds+=("$(cd "$5" && pwd)")
fi
frame="$build/bench/first_frame"
work=$(mktemp -d)
xvfb_pid=""
program_pid=""

cleanup() {
    if [[ -n $program_pid ]]; then
        kill "$program_pid" 2>/dev/null || true
    fi
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

if [[ -z ${DISPLAY:-} ]]; then
    Xvfb :96 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:96
    sleep 1
fi
# The program's settings and state stay in the scratch folder.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$HOME" "$work/empty" "$work/big"

# The big folder's names, one a line, made in batches.
awk -v files="$files" -v mix="$mix" 'BEGIN {
    if (mix == "short") {
        for (i = 0; i < files; i++)
            printf "F%07d.JPG\n", i
        exit
    }
    split("JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC", months, " ")
    n = 0
    for (year = 0; year < 100 && n < files; year++)
        for (month = 1; month <= 12 && n < files; month++)
            for (day = 1; day <= 31 && n < files; day++) {
                name = sprintf("%s%d%02d.NOT", months[month], day, year)
                print (n % 3 == 0 ? tolower(name) : name)
                n++
            }
    for (day = 1; day <= 31 && n < files; day++) {
        printf "MMM%dYY.NOT\n", day
        n++
        for (month = 1; month <= 12 && n < files; month++) {
            printf "%s%dYY.NOT\n", months[month], day
            n++
        }
    }
    for (i = 0; n < files; i++) {
        if (i % 2 == 0)
            printf "IMG%05d.JPG\n", i
        else
            printf "Photo 2021-03-04 10.11.12 (%d).jpeg\n", i
        n++
    }
}' | (cd "$work/big" && tr '\n' '\0' | xargs -0 touch)
made=$(find "$work/big" -maxdepth 1 -type f | wc -l)

# Peak resident memory in kB of a program in a folder, read 1.5 s after its start (its main
# screen is up within a fraction of that), and its anonymous resident memory then: the peak
# also counts the pages of the program's libraries, which a start maps more or fewer of as
# the system's page cache has them, a few hundred kB from one start to the next.
peak_kb() {
    (cd "$2" && exec "$1") &
    program_pid=$!
    sleep 1.5
    awk '/^VmHWM:/ {peak = $2} /^RssAnon:/ {anon = $2} END {print peak, anon}' \
        /proc/"$program_pid"/status
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

# One line a figure: build number, what, value.
figures="$work/figures"
for ((run = 0; run < runs; run++)); do
    for b in "${!builds[@]}"; do
        program="${builds[$b]}/datebook/datebook-window"
        {
            read -r peak anon < <(peak_kb "$program" "$work/empty")
            echo "$b mem_empty $peak"
            echo "$b anon_empty $anon"
            read -r peak anon < <(peak_kb "$program" "$work/big")
            echo "$b mem_big $peak"
            echo "$b anon_big $anon"
        } >>"$figures"
    done
done

# min median max of one figure of one build
spread() {
    awk -v b="$1" -v what="$2" '$1 == b && $2 == what {print $3}' "$figures" | sort -g |
        awk '{v[NR] = $1} END {
            median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%s %s %s\n", v[1], median, v[NR]
        }'
}

printf 'datebook-window, %d starts in each folder, alternately, %s names (load average %s):\n' \
    "$runs" "$mix" "$(cut -d' ' -f1-3 /proc/loadavg)"
declare -a difference anon_difference
for b in "${!builds[@]}"; do
    read -r me_min me_med me_max < <(spread "$b" mem_empty)
    read -r mb_min mb_med mb_max < <(spread "$b" mem_big)
    read -r ae_min ae_med ae_max < <(spread "$b" anon_empty)
    read -r ab_min ab_med ab_max < <(spread "$b" anon_big)
    difference[b]=$((mb_med - me_med))
    anon_difference[b]=$((ab_med - ae_med))
    awk -v build="${builds[$b]}" -v made="$made" \
        -v me_min="$me_min" -v me_med="$me_med" -v me_max="$me_max" \
        -v mb_min="$mb_min" -v mb_med="$mb_med" -v mb_max="$mb_max" \
        -v ae_min="$ae_min" -v ae_med="$ae_med" -v ae_max="$ae_max" \
        -v ab_min="$ab_min" -v ab_med="$ab_med" -v ab_max="$ab_max" \
        'BEGIN {
        printf "%s\n", build
        printf "                         min      median   max\n"
        printf "peak RSS, empty folder   %7.2f  %7.2f  %7.2f MiB\n", \
            me_min / 1024, me_med / 1024, me_max / 1024
        printf "peak RSS, %6d files   %7.2f  %7.2f  %7.2f MiB\n", \
            made, mb_min / 1024, mb_med / 1024, mb_max / 1024
        printf "  difference of the medians: %.2f MiB (%.1f bytes a file)\n", \
            (mb_med - me_med) / 1024, (mb_med - me_med) * 1024 / made
        printf "anonymous RSS, empty     %7.2f  %7.2f  %7.2f MiB\n", \
            ae_min / 1024, ae_med / 1024, ae_max / 1024
        printf "anonymous RSS, %6d   %7.2f  %7.2f  %7.2f MiB\n", \
            made, ab_min / 1024, ab_med / 1024, ab_max / 1024
        printf "  difference of the medians: %.2f MiB (%.1f bytes a file)\n", \
            (ab_med - ae_med) / 1024, (ab_med - ae_med) * 1024 / made
    }'
done
if ((${#builds[@]} > 1)); then
    awk -v now="${difference[0]}" -v before="${difference[1]}" \
        -v anow="${anon_difference[0]}" -v abefore="${anon_difference[1]}" 'BEGIN {
        printf "peak difference, this build / the one before: %.2f / %.2f MiB = %.2f\n", \
            now / 1024, before / 1024, now / before
        printf "anonymous difference, this build / the one before: %.2f / %.2f MiB = %.2f\n", \
            anow / 1024, abefore / 1024, anow / abefore
    }'
fi

# Start to first frame, the bare SDL window beside the two folders (and the big one with the
# build before), interleaved.
cases=("bare window" "$work/empty" Datebook "$build/bench/bare_window"
    -- "empty folder" "$work/empty" Datebook "$build/datebook/datebook-window"
    -- "$made names" "$work/big" Datebook "$build/datebook/datebook-window")
if ((${#builds[@]} > 1)); then
    cases+=(-- "$made names, before" "$work/big" Datebook "${builds[1]}/datebook/datebook-window")
fi
"$frame" "$runs" "${cases[@]}"
