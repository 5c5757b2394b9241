#!/bin/bash
# Steps of other_release_test.sh that run inside a clean Debian chroot, as root there.
#   release_chroot_steps.sh install DEB          installs the package, with what it depends on,
#                                                and the virtual display the window is used on
#   release_chroot_steps.sh member USER          makes USER a member of the group kelvorin
#   release_chroot_steps.sh verify USER          kelvorin --verify as USER: exit 0, no FAIL
#   release_chroot_steps.sh save USER NAME       USER starts the menu entry's command on a
#                                                virtual display, types NAME, presses Calc,
#                                                Save and Exit: the log gains NAME's record
#   release_chroot_steps.sh upgrade DEB          upgrades the chroot from Debian 12 to 13 and
#                                                the package to DEB
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
log=/var/lib/kelvorin/Results.txt

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Copied beside the steps into the chroot.
# shellcheck source=tests/packaging/wait_for.sh
. "$(dirname "$0")/wait_for.sh"

apt_install() {
    apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "$@" >/tmp/apt.log 2>&1 ||
        { cat /tmp/apt.log; fail "apt-get install $* failed"; }
}

install_package() {
    apt-get update -q >/dev/null
    apt_install "$1" xvfb xauth xdotool
    dpkg-query -W -f='${Version}\n' kelvorin
}

member() {
    useradd --create-home --shell /bin/sh "$1"
    adduser --quiet "$1" kelvorin
}

verify() {
    local status=0
    # The clean chroot has no print server and names none: the printer line is a WARN.
    runuser -u "$1" -- env -i HOME="/home/$1" PATH=/usr/bin:/bin LANG=en_US.UTF-8 \
        kelvorin --verify >/tmp/verify.txt 2>&1 || status=$?
    cat /tmp/verify.txt
    [ "$status" -eq 0 ] || fail "kelvorin --verify as $1 exits $status"
    ! grep -q '^FAIL' /tmp/verify.txt || fail "kelvorin --verify as $1 reports a FAIL"
}

# Without a window manager the window sits at the top left corner; clicks go to window
# coordinates, and keys to the window under the pointer.
save() {
    local user=$1 name=$2 before window session
    before=$(grep -c $'\r$' "$log" || true)
    # The server picks a free display: the chroot shares this machine's abstract sockets.
    rm -f /tmp/display
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>/tmp/display >/tmp/xvfb.log 2>&1 &
    wait_for 60 test -s /tmp/display || fail "the virtual display did not start"
    export DISPLAY=":$(cat /tmp/display)"
    wait_for 60 display_answers || fail "the virtual display does not answer"
    local command
    command=$(sed -n 's/^Exec=//p' /usr/share/applications/org.kelvorin.Kelvorin.desktop)
    runuser -u "$user" -- env -i HOME="/home/$user" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" \
        LANG=en_US.UTF-8 "$command" >/tmp/kelvorin.log 2>&1 &
    session=$!
    find_window() { window=$(xdotool search --onlyvisible --name '^Kelvorin$' 2>/dev/null | head -n 1); [ -n "$window" ]; }
    wait_for 60 find_window || { cat /tmp/kelvorin.log; fail "no window appeared"; }
    click() { timeout 30 xdotool mousemove --window "$window" "$1" "$2" click 1; }
    click 288 118
    timeout 30 xdotool type --delay 20 "$name"
    click 56 476
    click 144 476
    wait_for 60 test "$(grep -c $'\r$' "$log" || true)" -gt "$before" || fail "Save wrote nothing"
    click 360 476
    wait_for 60 eval '! kill -0 '"$session"' 2>/dev/null' || fail "the program did not end on Exit"
    [ "$(grep -c $'\r$' "$log")" -eq $((before + 1)) ] || fail "Save wrote more than one line"
    # The date in the form the package's setting gives (ISO on a new installation) or, unset,
    # the user's own short form.
    tail -n 1 "$log" | grep -Eq "^[0-9]+[-/.][0-9]+[-/.][0-9]+  $(printf '%-25s' "$name")  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: 22,50  -0,40"$'\r$' ||
        { cat -A "$log"; fail "the saved record is not the case entered"; }
}
display_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }

upgrade() {
    sed -i 's/bookworm/trixie/g' /etc/apt/sources.list
    apt-get update -q >/dev/null
    apt-get full-upgrade -y -q -o Dpkg::Options::=--force-confnew >/tmp/upgrade.log 2>&1 ||
        { tail -n 40 /tmp/upgrade.log; fail "the upgrade to Debian 13 failed"; }
    apt_install "$1"
    cat /etc/debian_version
    dpkg-query -W -f='${Version}\n' kelvorin
}

case "$1" in
install) install_package "$2" ;;
member) member "$2" ;;
verify) verify "$2" ;;
save) save "$2" "$3" ;;
upgrade) upgrade "$2" ;;
*) fail "unknown step $1" ;;
esac
