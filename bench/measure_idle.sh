#!/usr/bin/env bash
# Waiting on the main screen, side by side with a peer calendar in the same run: datebook on the
# desktop machine (bench/idle_minute --desktop) and calcurse in a tmux session, measured over
# the same SECONDS (default 60) the same way: CPU from the scheduler's per-thread run time,
# wake-ups as voluntary context switches, all threads, and the peak resident memory.
#
#   bash bench/measure_idle.sh BUILD-DIR [SECONDS]
#
# Uses $DISPLAY, or starts an Xvfb of its own when none is set. Needs xvfb (when there is no
# display), tmux and calcurse; they are not build dependencies.
set -euo pipefail

build=$(cd "${1:?usage: measure_idle.sh BUILD-DIR [SECONDS]}" && pwd)
seconds=${2:-60}
work=$(mktemp -d)
xvfb_pid=""
socket="quillbook-peer-$$"

cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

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

mkdir -p "$work/calcurse"
tmux -L "$socket" new-session -d -x 120 -y 40 \
    "HOME=$work calcurse -D $work/calcurse"
sleep 1
peer=$(pgrep -x calcurse -P "$(tmux -L "$socket" display -p '#{pane_pid}')" ||
    tmux -L "$socket" display -p '#{pane_pid}')

(
    cd "$work"
    "$build/bench/idle_minute" --desktop "$seconds"
) &
ours=$!

sleep 3 # the settling time idle_minute leaves before it measures
read -r ns0 sw0 < <(figures "$peer")
sleep "$seconds"
read -r ns1 sw1 < <(figures "$peer")
wait "$ours"

awk -v ns=$((ns1 - ns0)) -v sw=$((sw1 - sw0)) -v s="$seconds" \
    -v rss="$(awk '/VmHWM/ {print $2, $3}' /proc/"$peer"/status)" 'BEGIN {
    printf "calcurse in tmux, the same %d s:\n", s
    printf "  wake-ups           %.2f a second (voluntary context switches)\n", sw / s
    printf "  CPU                %.0f ns a second, %.4f%% of a core\n", ns / s, ns / s / 1e7
    printf "  peak RSS           %s\n", rss
}'
