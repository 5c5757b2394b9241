#!/usr/bin/env bash
# Runs a screen reader's listener against the program as Orca meets it: a private session
# bus with its own accessibility bus, a screen reader switched on there, and a private
# virtual display. Nothing of the machine's own desktop is used or changed, so two runs,
# or a desktop session, can go on at the same time. Exit 77, which ctest reports as
# skipped, when a part of that is missing; the reason is printed.
#   tests/app/screen_reader_test.sh PROGRAM
set -uo pipefail
program=${1:?usage: screen_reader_test.sh PROGRAM}
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher

for needed in dbus-daemon Xvfb xdotool gdbus "$launcher"; do
    if ! command -v "$needed" >/dev/null; then
        echo "SKIPPED: $needed is missing (scripts/deps test installs it)"
        exit 77
    fi
done
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "SKIPPED: pyatspi is missing (scripts/deps test installs python3-pyatspi)"
    exit 77
fi

dir=$(mktemp -d /tmp/kelvorin-a11y.XXXXXX) || exit 1
pids=()
finish() {
    local status=$?
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$dir"
    exit "$status"
}
trap finish EXIT
trap 'exit 143' TERM INT

# The accessibility bus's socket and settings stay in the private folder: the bus launcher
# puts its socket under XDG_RUNTIME_DIR, and keeps the screen reader's switch in memory.
mkdir -m 700 "$dir/run"
export XDG_RUNTIME_DIR="$dir/run" GSETTINGS_BACKEND=memory HOME="$dir"
cat >"$dir/session.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$dir/session.conf" --nofork --print-address=3 3>"$dir/bus" \
    2>"$dir/dbus.log" &
pids+=($!)
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$dir/display" 2>"$dir/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$dir/bus" ] && [ -s "$dir/display" ] && break
    sleep 0.1
done
if [ ! -s "$dir/bus" ] || [ ! -s "$dir/display" ]; then
    echo "SKIPPED: no private session bus or virtual display could be started"
    cat "$dir/dbus.log" "$dir/xvfb.log"
    exit 77
fi
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/bus")
DISPLAY=:$(head -n 1 "$dir/display")
export DBUS_SESSION_BUS_ADDRESS DISPLAY

"$launcher" --launch-immediately 2>"$dir/launcher.log" &
pids+=($!)
# What a screen reader does as it starts: switch the screen reader on, so that programs
# started from now on open their accessibility bridge.
switched=""
for _ in $(seq 50); do
    if gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled \
        '<true>' >/dev/null 2>&1; then
        switched=yes
        break
    fi
    sleep 0.1
done
if [ -z "$switched" ]; then
    echo "SKIPPED: the accessibility bus did not start"
    cat "$dir/launcher.log"
    exit 77
fi

# The program's own choices, not the test run's: the window's platform, and a locale with a
# decimal comma, as the launcher gives it.
unset LC_ALL QT_QPA_PLATFORM
export LANG=C.UTF-8 LC_NUMERIC=de_DE.UTF-8 QT_QPA_PLATFORM=xcb
# On X the keyboard map is read by libxkbcommon-x11, which hands strndup names that end at
# their length, not at a NUL; strndup reads no further, but the sanitizer's strict string
# checks report it. The program's own strings stay checked by the offscreen tests.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS=${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}
fi
/usr/bin/python3 "$here/screen_reader_test.py" "$program"
