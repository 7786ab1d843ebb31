#!/usr/bin/env bash
# Waiting on four of datebook's screens, each side by side with a peer calendar in the same
# interval: the datebook program on the display, taken from its main screen to the print menu
# (P), the erase screen (E, with a few notes in its folder) and the note editor (D) by key
# events, and calcurse on its main screen in a tmux session. Both are measured the same way
# over the same SECONDS (default 20) on each screen, after 3 s of settling: CPU from the
# scheduler's run time of all threads, wake-ups as voluntary context switches, and the system
# calls entered (perf's raw_syscalls:sys_enter count, when perf is there), with the system
# calls per wake-up. RUNS (default 3) fresh datebook processes give min/median/max, and the
# CPU ratio ours/calcurse of each run.
#
#   bash bench/measure_idle.sh BUILD-DIR [SECONDS [RUNS]]
#
# Uses $DISPLAY, or starts an Xvfb of its own when none is set. Needs xdotool, tmux and
# calcurse (xvfb when there is no display, linux-perf for the system calls); they are not
# build dependencies.
set -euo pipefail

build=$(cd "${1:?usage: measure_idle.sh BUILD-DIR [SECONDS [RUNS]]}" && pwd)
seconds=${2:-20}
runs=${3:-3}
settle=3
work=$(mktemp -d)
xvfb_pid=""
ours=""
socket="quillbook-peer-$$"
screens=(main print erase editor)

cleanup() {
    if [[ -n $ours ]]; then
        kill "$ours" 2>/dev/null || true
    fi
    tmux -L "$socket" kill-server 2>/dev/null || true
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

for tool in xdotool tmux calcurse; do
    command -v "$tool" >/dev/null || {
        echo "measure_idle.sh: $tool is needed" >&2
        exit 1
    }
done
have_perf=0
if command -v perf >/dev/null &&
    perf stat -e raw_syscalls:sys_enter -x, -- true >/dev/null 2>&1; then
    have_perf=1
fi

if [[ -z ${DISPLAY:-} ]]; then
    Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:97
    sleep 1
fi

# The figures of one process, all its threads: run nanoseconds and voluntary switches.
figures() {
    local pid=$1 ns=0 switches=0 run rest
    for task in /proc/"$pid"/task/*; do
        read -r run rest <"$task/schedstat"
        ns=$((ns + run))
        switches=$((switches + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")))
    done
    echo "$ns $switches"
}

# Counts the system calls a process enters over the next SECONDS into a file, in the
# background (the counter's pid in $! of the caller).
count_calls() {
    local pid=$1 out=$2
    perf stat -e raw_syscalls:sys_enter -x, -o "$out" -p "$pid" -- sleep "$seconds" \
        >/dev/null 2>&1
}

# The count a finished counter left, or "-". A process that never ran in the interval is
# "not counted": it entered no system call.
calls_of() {
    local out=$1
    if [[ -s $out ]]; then
        awk -F, '$3 == "raw_syscalls:sys_enter" && $1 ~ /^[0-9]+$/ {print $1; found = 1}
            $3 == "raw_syscalls:sys_enter" && $1 == "<not counted>" {print 0; found = 1}
            END {if (!found) print "-"}' "$out"
    else
        echo "-"
    fi
}

# The folder both programs run in: their home, datebook's notes (three, for the erase list).
mkdir -p "$work/calcurse" "$work/notes"
printf 'A note to erase\r\n' >"$work/notes/JAN1026.NOT"
printf 'Another\r\n' >"$work/notes/FEB0326.NOT"
printf 'A third\r\n' >"$work/notes/MAR1726.NOT"

tmux -L "$socket" new-session -d -x 120 -y 40 \
    "HOME=$work calcurse -D $work/calcurse"
sleep 1
peer=$(pgrep -x calcurse -P "$(tmux -L "$socket" display -p '#{pane_pid}')" ||
    tmux -L "$socket" display -p '#{pane_pid}')

# One line per run and screen: screen, then ours and the peer's ns, switches and calls.
results="$work/results"
: >"$results"
ours_rss=""
for ((run = 1; run <= runs; run++)); do
    (cd "$work/notes" && HOME=$work exec "$build/datebook/datebook") >"$work/datebook.log" 2>&1 &
    ours=$!
    window=""
    for _ in $(seq 50); do
        window=$(xdotool search --pid "$ours" --name '^Datebook$' 2>/dev/null | head -1 || true)
        [[ -n $window ]] && break
        sleep 0.2
    done
    if [[ -z $window ]]; then
        echo "measure_idle.sh: no datebook window came up" >&2
        cat "$work/datebook.log" >&2
        exit 1
    fi
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    for screen in "${screens[@]}"; do
        case $screen in
        print) xdotool key --clearmodifiers p ;;
        erase) xdotool key --clearmodifiers Escape && sleep 1 && xdotool key --clearmodifiers e ;;
        editor) xdotool key --clearmodifiers Escape && sleep 1 && xdotool key --clearmodifiers d ;;
        esac
        sleep "$settle"
        counters=()
        if ((have_perf)); then
            count_calls "$ours" "$work/ours.calls" &
            counters+=($!)
            count_calls "$peer" "$work/peer.calls" &
            counters+=($!)
        fi
        read -r ons0 osw0 < <(figures "$ours")
        read -r pns0 psw0 < <(figures "$peer")
        sleep "$seconds"
        read -r ons1 osw1 < <(figures "$ours")
        read -r pns1 psw1 < <(figures "$peer")
        for counter in "${counters[@]}"; do
            wait "$counter" || true
        done
        echo "$screen $((ons1 - ons0)) $((osw1 - osw0)) $(calls_of "$work/ours.calls")" \
            "$((pns1 - pns0)) $((psw1 - psw0)) $(calls_of "$work/peer.calls")" >>"$results"
        rm -f "$work/ours.calls" "$work/peer.calls"
    done
    ours_rss=$(awk '/VmHWM/ {print $2, $3}' /proc/"$ours"/status)
    kill "$ours"
    wait "$ours" 2>/dev/null || true
    ours=""
done

echo "Idle, $runs runs of $seconds s a screen after ${settle} s of settling; calcurse on its main"
echo "screen in tmux, over the same seconds; min / median / max over the runs"
echo "(CPU in % of a core, wake-ups and system calls a second, calls per wake-up):"
for screen in "${screens[@]}"; do
    awk -v screen="$screen" -v s="$seconds" '
    function sorted(a, n,    i, j, t) {
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && a[j - 1] > a[j]; j--) {
                t = a[j]; a[j] = a[j - 1]; a[j - 1] = t
            }
    }
    function row(name, a, n, fmt) {
        sorted(a, n)
        printf "  %-28s " fmt " / " fmt " / " fmt "\n", name, a[1], a[int((n + 1) / 2)], a[n]
    }
    $1 == screen {
        n++
        ocpu[n] = $2 / s / 1e7; owake[n] = $3 / s
        pcpu[n] = $5 / s / 1e7; pwake[n] = $6 / s
        if ($5 > 0)
            ratio[++r] = $2 / $5
        if ($4 != "-" && $7 != "-") {
            m++
            ocalls[m] = $4 / s; pcalls[m] = $7 / s
            if ($3 > 0)
                oper[++ow] = $4 / $3
            if ($6 > 0)
                pper[++pw] = $7 / $6
        }
    }
    END {
        printf "%s:\n", screen
        row("CPU datebook", ocpu, n, "%.4f")
        row("CPU calcurse", pcpu, n, "%.4f")
        if (r > 0)
            row("CPU ratio datebook/calcurse", ratio, r, "%.2f")
        row("wake-ups datebook", owake, n, "%.2f")
        row("wake-ups calcurse", pwake, n, "%.2f")
        if (m > 0) {
            row("calls datebook", ocalls, m, "%.2f")
            row("calls calcurse", pcalls, m, "%.2f")
            if (ow > 0)
                row("calls/wake-up datebook", oper, ow, "%.2f")
            if (pw > 0)
                row("calls/wake-up calcurse", pper, pw, "%.2f")
        } else {
            print "  (no system call counts: perf with tracepoints is not there)"
        }
    }' "$results"
done
echo "peak RSS: datebook $ours_rss (last run), calcurse $(awk '/VmHWM/ {print $2, $3}' /proc/"$peer"/status)"
