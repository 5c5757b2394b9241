#!/usr/bin/env bash
# Start-up of the program until its window is first shown, against a bare Qt window of the
# same size, measured side by side on the display in force: runs alternate between the two,
# and the medians of the time to the first visible window and of the peak memory are
# compared as ratios.
#   bench/startup.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: bench/startup.sh BUILD_DIR [RUNS]}
runs=${2:-15}
program="$build/app/kelvorin"
bare="$build/bench/kelvorin_bare_window"

# The display in force: scripts/bench runs this under xvfb-run -a, which picks a free one.
if ! xdpyinfo >/dev/null 2>&1; then
    echo "No display to start the programs on (run it under xvfb-run -a)." >&2
    exit 1
fi
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
work=$(mktemp -d)

# One start: milliseconds until the window is visible, and peak memory in kB.
measure() {
    local executable=$1 memory="$work/memory" start end pid
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$memory" "$executable" &
    pid=$!
    # Polls every few milliseconds; xdotool's own --sync waits half a second between looks.
    until xdotool search --onlyvisible --name '^Kelvorin$' >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "$executable ended before its window appeared" >&2
            exit 1
        fi
        sleep 0.002
    done
    end=$(date +%s%N)
    sleep 0.3
    pkill -TERM -P "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$(((end - start) / 1000)) $(tail -n 1 "$memory")"
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

: >"$work/program"
: >"$work/bare"
for _ in $(seq "$runs"); do
    measure "$program" >>"$work/program"
    measure "$bare" >>"$work/bare"
done

program_us=$(cut -d' ' -f1 "$work/program" | median)
bare_us=$(cut -d' ' -f1 "$work/bare" | median)
program_kb=$(cut -d' ' -f2 "$work/program" | median)
bare_kb=$(cut -d' ' -f2 "$work/bare" | median)
printf 'start-up to visible window, median of %d: program %.1f ms, bare window %.1f ms, ratio %.2f\n' \
    "$runs" "$(echo "$program_us/1000" | bc -l)" "$(echo "$bare_us/1000" | bc -l)" \
    "$(echo "$program_us/$bare_us" | bc -l)"
printf 'peak memory, median of %d: program %d kB, bare window %d kB, ratio %.2f\n' \
    "$runs" "$program_kb" "$bare_kb" "$(echo "$program_kb/$bare_kb" | bc -l)"
rm -rf "$work"
