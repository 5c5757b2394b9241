#!/usr/bin/env bash
# kelvorin --verify's printer line against a private CUPS server (scripts/print-server): a
# default printer that accepts jobs passes; one that rejects jobs or is stopped fails; none
# set is a warning. Skipped, with the reason, where no print server can start.
#   printer_check_test.sh SOURCE_DIR PROGRAM
set -uo pipefail
source_dir=$1
program=$2
work=$(mktemp -d)
server="$work/server"
cleanup() {
    "$source_dir/scripts/print-server" stop "$server" >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

if ! started=$("$source_dir/scripts/print-server" start "$server" --owner $$ 2>"$work/err"); then
    echo "Skipped: no print server can start here: $(cat "$work/err")"
    exit 77
fi
eval "$started"
queue=Kelvorin_PDF

failures=0
# expect STATE PATTERN: the printer line of the report matches the extended regular expression.
expect() {
    local line
    line=$("$program" --verify | grep '^[A-Z]*  printer: ')
    if ! grep -Eq "$2" <<<"$line"; then
        echo "FAIL: $1: '$line'"
        failures=$((failures + 1))
    fi
}

expect accepting "^PASS  printer: default printer \"$queue\" on $CUPS_SERVER: idle, accepts jobs$"
cupsreject "$queue"
expect rejecting "^FAIL  printer: default printer \"$queue\" on $CUPS_SERVER: idle, does not accept jobs.*: Print would fail$"
cupsaccept "$queue"
cupsdisable "$queue"
expect stopped "^FAIL  printer: default printer \"$queue\" on $CUPS_SERVER: stopped.*: a job would wait and Print would fail$"
lpadmin -x "$queue"
expect no-default "^WARN  printer: no default printer is set \\(print server $CUPS_SERVER\\)$"

[ "$failures" -eq 0 ] && echo "ok: every printer state reported as it stands"
[ "$failures" -eq 0 ]
