#!/usr/bin/env bash
# The program links no library that Qt Widgets does not bring into every start already.
# Each library the bare Qt window maps costs the yardstick of the start-up goal as much as
# the program; any other is loaded, relocated and paged in by the program alone, on every
# start, whatever it is needed for later. Which libraries Qt brings differs between
# releases (Debian 12's libsystemd brings libgcrypt, Debian 13's does not), so the
# program's own list is held against Qt's as this system has it.
#   startup_libraries_test.sh PROGRAM
set -euo pipefail
program=$1

widgets=$(ldd "$program" | awk '$1 ~ /^libQt6Widgets\.so/ { print $3 }')
if [ -z "$widgets" ]; then
    echo "$program does not link Qt Widgets" >&2
    exit 1
fi
brought=$(ldd "$widgets" | awk '{ print $1 }')

status=0
while read -r needed; do
    case "$needed" in
    # The sanitizers' runtimes of the thorough build.
    libQt6Widgets.so.* | libasan.so.* | libubsan.so.*) continue ;;
    esac
    if ! grep -qxF "$needed" <<<"$brought"; then
        echo "$program links $needed, which a bare Qt Widgets window does not load" >&2
        status=1
    fi
done < <(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }')
exit "$status"
