#!/usr/bin/env bash
# What the program says when its answers cannot be written, and when there is no display to
# open its window on: one line on standard error and a non-zero exit status, never silence
# with status 0, never an abort with a core dump.
#   command_line_faults_test.sh PROGRAM
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No print server answers here, so the check's printer line comes at once.
export CUPS_SERVER="$work/no-print-server.sock"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect NAME STATUS STDERR-LINE COMMAND...: the exit status and the one line on stderr.
expect() {
    local name=$1 status=$2 line=$3
    shift 3
    "$@" 2>"$work/err"
    local got=$?
    [ "$got" -eq "$status" ] || fail "$name: exit status $got, expected $status"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: not one line on stderr: $(cat "$work/err")"
    [ "$(cat "$work/err")" = "$line" ] || fail "$name: stderr '$(cat "$work/err")', expected '$line'"
}

full='No space left on device'
expect help-to-full-disk 1 "kelvorin: cannot write to standard output: $full" \
    "$program" --help >/dev/full
expect version-to-full-disk 1 "kelvorin: cannot write to standard output: $full" \
    "$program" --version >/dev/full
expect version-to-closed-output 1 "kelvorin: cannot write to standard output: Bad file descriptor" \
    "$program" --version >&-
expect verify-to-full-disk 1 "kelvorin: cannot write the report to standard output: $full" \
    "$program" --verify >/dev/full
# The report file may be named in a folder that others write into: what they leave under the
# name (a link, a pipe, a device) is refused, written through never, waited on never.
expect report-to-a-device 1 "kelvorin: cannot write the report to /dev/full: it is not a regular file" \
    "$program" --verify --report /dev/full >/dev/null
printf 'root only\n' >"$work/victim"
ln -s "$work/victim" "$work/linked-report.txt"
expect report-through-a-link 1 \
    "kelvorin: cannot write the report to $work/linked-report.txt: it is a symbolic link" \
    "$program" --verify --report "$work/linked-report.txt" >/dev/null
[ "$(cat "$work/victim")" = "root only" ] || fail "report-through-a-link: the link's target was written"
mkfifo "$work/piped-report.txt"
expect report-into-a-pipe 1 \
    "kelvorin: cannot write the report to $work/piped-report.txt: it is not a regular file" \
    timeout 60 "$program" --verify --report "$work/piped-report.txt" >/dev/null
expect report-into-missing-folder 1 \
    "kelvorin: cannot write the report to $work/none/report.txt: No such file or directory" \
    "$program" --verify --report "$work/none/report.txt" >/dev/null

# The report goes to the file as it goes to standard output.
"$program" --verify --report "$work/report.txt" >"$work/out.txt" 2>"$work/err"
cmp -s "$work/report.txt" "$work/out.txt" || fail "the report file differs from standard output"
[ -s "$work/report.txt" ] || fail "the report file is empty"

# No display named at all, and one named that nothing answers on.
expect no-display 1 \
    "kelvorin: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)" \
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program"
display=:4711
while [ -e "/tmp/.X11-unix/X${display#:}" ]; do display=":$((${display#:} + 1))"; done
expect unreachable-display 1 "kelvorin: cannot open the window: could not connect to display $display" \
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" XAUTHORITY=/dev/null "$program"

[ "$failures" -eq 0 ] && echo "ok: every fault said in one line with a non-zero exit status"
[ "$failures" -eq 0 ]
