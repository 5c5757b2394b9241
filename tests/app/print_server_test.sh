#!/usr/bin/env bash
# Runs a print test program against a private print server started for it alone, and
# stops the server however the test ends (the server also stops by itself should this
# script be killed). Exit 77, which ctest reports as skipped, when no print server can be
# started on this machine; the reason is printed.
#   tests/app/print_server_test.sh PROGRAM [ARGUMENTS...]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
server="$root/scripts/print-server"

dir=$(mktemp -d /tmp/kelvorin-print.XXXXXX) || exit 1
rmdir "$dir" # the server makes it itself

finish() {
    local status=$?
    "$server" stop "$dir"
    if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then
        rm -rf "$dir"
    else
        echo "print server files kept in $dir"
    fi
    exit "$status"
}
trap finish EXIT
trap 'exit 143' TERM INT

if ! settings=$("$server" start "$dir" --owner $$); then
    echo "SKIPPED: the print server cannot be started on this machine (reason above)"
    exit 77
fi
eval "$settings"
# For tests that stop, start and change the server while they run.
export KELVORIN_PRINT_SERVER="$server" KELVORIN_PRINT_SERVER_DIR="$dir"
"$@"
