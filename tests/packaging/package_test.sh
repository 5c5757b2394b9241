#!/usr/bin/env bash
# Kelvorin as a clinic installs it. Builds the Debian package and checks it, installs it on
# this machine, and makes two members of the group kelvorin and one user outside it. The
# installation check (kelvorin --verify) passes for a member, fails on the log for the
# outsider, and fails on integrity once one byte of the printing module is changed. Each
# starts the menu entry's command on a desktop whose decimal separator is a point
# (en_US; once through LC_ALL), types a name and presses Calc and Save: both members' lines
# land in the one shared log, while both programs run; the outsider is told «File access
# denied.» and nothing is written. A member then attacks the shared log as a member can:
# emptying, renaming or deleting it, and, where the log is missing, planting a link or a
# hard link or a log of his own in its place for a colleague's or root's save; every attack
# fails, saves write nowhere but into the log, and --verify and the installation say so. The
# installation's answer for the date form (ISO 8601) dates every save whatever the user's
# locale; a form the administrator sets by hand survives a reinstall. A reinstall mends an
# older installation's folder and log (the log's owner and mode too), dpkg-reconfigure a
# group id changed with groupmod, and kelvorin-rotate-log archives the log and puts a new
# one in its place.
# Purging the package keeps the log. The users, the group
# and the log are removed at the end, so the machine is left as it was.
#
# Needs root; skipped otherwise, and wherever a Kelvorin installation or its log already
# exists (its records are never touched).
#   package_test.sh SOURCE_DIR WORK_DIR VERSION DEBIAN_VERSION
# VERSION is the program's (kelvorin --version), DEBIAN_VERSION the package's, which names
# the release it is built for.
set -euo pipefail
source_dir=$1
work=$2
version=$3
debian_version=$4

skip() {
    echo "Skipped: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || skip "installing a package and making users needs root"

group=kelvorin
log_dir=/var/lib/kelvorin
log="$log_dir/Results.txt"
conf=/etc/kelvorin/kelvorin.conf
entry=/usr/share/applications/org.kelvorin.Kelvorin.desktop
metainfo=/usr/share/metainfo/org.kelvorin.Kelvorin.metainfo.xml
members=(kelvorin-test-member1 kelvorin-test-member2)
outsider=kelvorin-test-outsider

# The package, the group and the users belong to the whole machine: one run at a time.
exec 9>/run/kelvorin-package-test.lock
flock -w 1200 9 || skip "another package test kept this machine for 20 minutes"

status=$(dpkg-query -W -f='${db:Status-Status}' kelvorin 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || skip "kelvorin is on this machine ($status)"
[ ! -e "$log_dir" ] && [ ! -L "$log_dir" ] || skip "$log_dir exists: it may hold patient records"
! getent group "$group" >/dev/null || skip "the group $group exists"
[ ! -e "${conf%/*}" ] || skip "${conf%/*} exists: it may hold this machine's settings"
for user in "${members[@]}" "$outsider"; do
    ! id "$user" >/dev/null 2>&1 || skip "the user $user exists"
done

mkdir -p "$work"
rm -rf "${work:?}/run"
run="$work/run"
mkdir -m 0700 "$run"

installed=false
users=()
sessions=()
xvfb=""
cleanup() {
    set +e
    local pid user
    for pid in "${sessions[@]}"; do
        kill "$pid" 2>/dev/null
    done
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    for user in "${users[@]}"; do
        # Whatever the user still runs was started by this test.
        for pid in $(pgrep -u "$user"); do
            kill "$pid" 2>/dev/null
        done
        userdel --remove "$user" >/dev/null 2>&1
    done
    $installed && dpkg --purge kelvorin >/dev/null 2>&1
    # Neither existed before the test. The log and its archives may only be appended to until
    # that is lifted.
    chattr -a "$log_dir"/* 2>/dev/null
    rm -rf "$log_dir" "${conf%/*}"
    getent group "$group" >/dev/null && groupdel "$group"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# shellcheck source=tests/packaging/wait_for.sh
. "$source_dir/tests/packaging/wait_for.sh"

# --- The package itself -----------------------------------------------------------------
echo "Building the package"
if ! KELVORIN_PACKAGE_BUILD="$work/build" "$source_dir/scripts/package" >"$run/package.log" 2>&1; then
    cat "$run/package.log"
    fail "scripts/package failed"
fi
deb=$(tail -n 1 "$run/package.log")
[ "$(basename "$deb")" = "kelvorin_${debian_version}_$(dpkg --print-architecture).deb" ] ||
    fail "the package is $deb, not of version $debian_version"
[ "$(dpkg-deb --field "$deb" Version)" = "$debian_version" ] || fail "the package's version is not $debian_version"
echo "Checking $deb with lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' || fail "no dependency found by the scan"

echo "Installing it"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "$deb" >"$run/install.log" 2>&1 ||
    { cat "$run/install.log"; fail "the package did not install"; }
installed=true
# Asked at installation; the answer given without a question is the recommended one.
grep -qx 'date-format = yyyy-MM-dd' "$conf" || { cat "$conf"; fail "the installation set no date form"; }

desktop-file-validate "$entry" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$metainfo" || fail "the AppStream metadata is not valid"
for size in 16 22 24 32 48 64 128 256; do
    [ -f "/usr/share/icons/hicolor/${size}x${size}/apps/org.kelvorin.Kelvorin.png" ] ||
        fail "no ${size}x${size} icon"
done
module=/usr/lib/kelvorin/libkelvorin_printing.so
if readelf -d /usr/lib/kelvorin/kelvorin /usr/lib/kelvorin/kelvorin_decimal_separator "$module" |
    grep -E 'RUNPATH|RPATH'; then
    fail "an installed binary carries a library search path"
fi
# The printing module, loaded at the first print, finds every library it needs among the
# package's dependencies.
[ -f "$module" ] || fail "no printing module beside the program"
if ldd "$module" | grep 'not found'; then
    fail "the printing module lacks a library"
fi
[ "$(readlink /usr/lib/kelvorin/Results.txt)" = "$log" ] || fail "Results.txt beside the program is no link to $log"
# The folder sticky, the log root's and append-only, unless the file system cannot (then the
# installation said so).
log_is_guarded() {
    [ "$(stat -c '%U:%G %a' "$log_dir")" = "root:$group 3770" ] ||
        fail "$log_dir: $(stat -c '%U:%G %a' "$log_dir")"
    [ "$(stat -c '%U:%G %a %h' "$log")" = "root:$group 660 1" ] ||
        fail "$log: $(stat -c '%U:%G %a %h' "$log")"
    lsattr -d "$log" | cut -d ' ' -f 1 | grep -q a ||
        grep -q "cannot make $log append-only" "$1" ||
        fail "$log is not append-only, and the installation did not say why"
}
log_is_guarded "$run/install.log"
[ "$(stat -c '%s' "$log")" = 0 ] || fail "the new log is not empty"

# --- The users ----------------------------------------------------------------------------
for user in "${members[@]}"; do
    useradd --create-home --shell /bin/sh --groups "$group" "$user"
    users+=("$user")
done
useradd --create-home --shell /bin/sh "$outsider"
users+=("$outsider")
home_of() { getent passwd "$1" | cut -d: -f6; }

[ "$(runuser -u "$outsider" -- env -i PATH=/usr/bin:/bin kelvorin --version)" = "kelvorin $version" ] ||
    fail "kelvorin --version without a display"

# --- The installation check, without a display --------------------------------------------------
# As USER, in a fresh session environment under a locale with a decimal point (the launcher
# chooses the comma), with no print server named (a workstation without one, where the check
# warns of no default printer) and nothing answering on the port libcups tries last: the
# report on standard output in $run/verify-USER.txt and in the file --report writes, the exit
# status in $verify_status.
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
verify_as() {
    local user=$1 home
    home=$(home_of "$user")
    set +e
    runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=en_US.UTF-8 \
        IPP_PORT="$closed_port" kelvorin --verify --report "$home/verify.txt" \
        >"$run/verify-$user.txt" 2>"$run/verify-$user.err"
    verify_status=$?
    set -e
    [ ! -s "$run/verify-$user.err" ] || fail "--verify as $user wrote to stderr: $(cat "$run/verify-$user.err")"
    cmp -s "$home/verify.txt" "$run/verify-$user.txt" || fail "--report as $user differs from the report shown"
}
# verify_says USER PATTERN: the report holds a line matching the extended regular expression.
verify_says() {
    grep -Eq "$2" "$run/verify-$1.txt" || { cat "$run/verify-$1.txt"; fail "--verify as $1: no line '$2'"; }
}
cp -p "$log" "$run/log-before-verify"

echo "The installation check as a member"
verify_as "${members[0]}"
[ "$verify_status" -eq 0 ] || { cat "$run/verify-${members[0]}.txt"; fail "--verify as a member exits $verify_status"; }
! grep -q '^FAIL' "$run/verify-${members[0]}.txt" || { cat "$run/verify-${members[0]}.txt"; fail "--verify as a member reports a FAIL"; }
for file in /usr/lib/kelvorin/kelvorin "$module" /usr/lib/kelvorin/kelvorin_decimal_separator /usr/bin/kelvorin; do
    verify_says "${members[0]}" "^PASS  integrity of $file: as built "
done
verify_says "${members[0]}" '^PASS  calculation: ([0-9]+) of \1 cases identical$'
verify_says "${members[0]}" '^PASS  decimal separator: ","'
verify_says "${members[0]}" '^PASS  font Liberation Mono Bold: '
verify_says "${members[0]}" "^PASS  results log file: $log: a regular file, one link, 0 bytes$"
verify_says "${members[0]}" '^PASS  results log owner and mode: root:kelvorin 0660$'
verify_says "${members[0]}" "^PASS  results log for this user: ${members[0]} may append"
verify_says "${members[0]}" '^WARN  printer: no default printer'
verify_says "${members[0]}" '^verify: [0-9]+ passed, [0-9]+ warnings, 0 failed$'
cmp -s "$run/log-before-verify" "$log" || fail "--verify wrote to the log"

echo "The installation check as an outsider"
verify_as "$outsider"
[ "$verify_status" -eq 1 ] || { cat "$run/verify-$outsider.txt"; fail "--verify as an outsider exits $verify_status"; }
verify_says "$outsider" "^FAIL  results log for this user: $outsider may not append, so Save says \"File access denied\.\": add the user to the group kelvorin \(as root: adduser $outsider kelvorin\), then log in again$"
if grep '^FAIL' "$run/verify-$outsider.txt" | grep -v '^FAIL  results log'; then
    fail "--verify as an outsider fails on more than the log"
fi

echo "The installation check with one byte of the printing module changed"
cp -p "$module" "$run/module-as-installed"
offset=$(($(stat -c %s "$module") / 2))
byte=$(od -An -tu1 -j "$offset" -N 1 "$module" | tr -d ' ')
printf "\\$(printf '%03o' $(((byte + 1) % 256)))" | dd of="$module" bs=1 seek="$offset" conv=notrunc status=none
verify_as "${members[0]}"
cp -p "$run/module-as-installed" "$module"
[ "$verify_status" -eq 1 ] || fail "--verify with a changed printing module exits $verify_status"
verify_says "${members[0]}" "^FAIL  integrity of $module: changed since it was built: SHA-256 "
# The printer line loads the module as Print does, so it fails too, saying why.
verify_says "${members[0]}" "^FAIL  printer: the printing support could not be loaded: $module is not the printing module built with this program"
[ "$(grep -c '^FAIL' "$run/verify-${members[0]}.txt")" -eq 2 ] || { cat "$run/verify-${members[0]}.txt"; fail "more than the module and the printer failed"; }
cmp -s "$run/log-before-verify" "$log" || fail "--verify wrote to the log"

# --- A virtual display that only these users may reach --------------------------------------
# The server picks a free display number itself; every client gets its own copy of one
# cookie, passed on standard input so that no command line shows it.
cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
: >"$run/server.xauth"
echo "add :0 . $cookie" | xauth -q -f "$run/server.xauth" source -
Xvfb -displayfd 3 -auth "$run/server.xauth" -nolisten tcp -noreset -screen 0 1024x768x24 \
    3>"$run/display" >"$run/xvfb.log" 2>&1 &
xvfb=$!
wait_for 60 test -s "$run/display" || fail "the virtual display did not start"
export DISPLAY=":$(cat "$run/display")" XAUTHORITY="$run/root.xauth"
: >"$XAUTHORITY"
echo "add $DISPLAY . $cookie" | xauth -q -f "$XAUTHORITY" source -
for user in "${users[@]}"; do
    runuser -u "$user" -- touch "$(home_of "$user")/.Xauthority"
    echo "add $DISPLAY . $cookie" | runuser -u "$user" -- xauth -q -f "$(home_of "$user")/.Xauthority" source -
done

# Without a window manager a window sits where it asks to; clicks go to window coordinates,
# and keys to the window under the pointer.
name_field=(288 118)
calc_button=(56 476)
save_button=(144 476)
exit_button=(360 476)
x() { timeout 30 "$@"; }
windows() { x xdotool search --onlyvisible --name '^Kelvorin$' 2>/dev/null | sort || true; }
click() { x xdotool mousemove --window "$1" "$2" "$3" click 1; }

# The menu entry's command, as the desktop runs it.
read -r -a menu_command <<<"$(sed -n 's/^Exec=//p' "$entry")"
[ "${menu_command[*]}" = kelvorin ] || fail "the menu entry runs '${menu_command[*]}'"

# Starts COMMAND... as USER in a fresh session environment with the given locale variables,
# and waits for its window, which it leaves in $window; the session's process in $session.
start() {
    local user=$1 locale=$2
    shift 2
    local home before
    home=$(home_of "$user")
    before=$(windows)
    # shellcheck disable=SC2086  # the locale variables are a word list
    local xauthority="$home/.Xauthority"
    [ "$user" = root ] && xauthority=$XAUTHORITY
    runuser -u "$user" -- env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin \
        DISPLAY="$DISPLAY" XAUTHORITY="$xauthority" $locale "$@" >>"$run/$user.log" 2>&1 &
    session=$!
    sessions+=("$session")
    window=""
    new_window() {
        kill -0 "$session" 2>/dev/null || { cat "$run/$user.log"; fail "$user's program ended"; }
        window=$(comm -13 <(echo "$before") <(windows) | head -n 1)
        [ -n "$window" ]
    }
    wait_for 120 new_window || fail "no window appeared for $user"
}

# Types the patient's name, then presses Calc and Save.
save_case() {
    click "$1" "${name_field[@]}"
    x xdotool type --delay 20 "$2"
    click "$1" "${calc_button[@]}"
    click "$1" "${save_button[@]}"
}

# Presses Exit and waits for the session to end.
quit() {
    click "$1" "${exit_button[@]}"
    wait_for 60 eval '! kill -0 '"$2"' 2>/dev/null' || fail "the program did not end on Exit"
}

# The error box that a press of Save brought up over window $1; in $box.
await_box() {
    local main=$1
    box=""
    find_box() {
        box=$(windows | grep -vx "$main" | head -n 1)
        [ -n "$box" ]
    }
    wait_for 60 find_box || fail "no error box appeared"
}

# A picture of window $1 in file $2 once it is painted: two pictures in a row alike, and
# more than a background. Prints its size and pixel signature.
picture() {
    local previous="" current
    for _ in $(seq 300); do
        x import -window "$1" "$2" || return 1
        current=$(identify -format '%wx%h %# %k' "$2")
        if [ "$current" = "$previous" ] && [ "${current##* }" -gt 8 ]; then
            echo "${current% *}"
            return 0
        fi
        previous=$current
        sleep 0.1
    done
    return 1
}

# Closes the error box $1 with its default button, which has the keyboard under the pointer.
close_box() {
    x xdotool mousemove --window "$1" 10 10
    x xdotool key Return
    wait_for 60 eval '! windows | grep -qx '"$1" || fail "the error box did not close"
}

# One saved case as the log holds it: in the workstation's date form, not en_US's short date.
record() {
    printf '%s  %-25s  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: 22,50  -0,40\r\n' "$1" "$2"
}

# A member saves one case, named $2, into a log that is empty ($3 says when); the log then
# holds that case alone, dated $day.
member_saves_into_empty_log() {
    start "$1" "LANG=en_US.UTF-8" "${menu_command[@]}"
    save_case "$window" "$2"
    wait_for 60 test "$(log_lines)" -ge 1 || fail "the member's save $3 wrote nothing"
    quit "$window" "$session"
    record "$day" "$2" >"$expected"
    cmp -s "$expected" "$log" || { cat -A "$log"; fail "the log does not hold the member's case $3"; }
}

log_lines() { grep -c $'\r$' "$log" || true; }

# --- Two members save into the one log, both programs running ----------------------------------
day_before=$(date +%F)
echo "Members save"
start "${members[0]}" "LANG=en_US.UTF-8" "${menu_command[@]}"
first=$window first_session=$session
start "${members[1]}" "LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8" "${menu_command[@]}"
second=$window second_session=$session
x xdotool windowmove --sync "$second" 440 0
save_case "$first" "Anna Lindqvist"
wait_for 60 test "$(log_lines)" -ge 1 || fail "the first member's save wrote nothing"
save_case "$second" "Bruno Keller"
wait_for 60 test "$(log_lines)" -ge 2 || fail "the second member's save wrote nothing"
picture "$second" "$run/member-window.png" >/dev/null || fail "no picture of the window"
quit "$first" "$first_session"
quit "$second" "$second_session"
day_after=$(date +%F)

expected="$run/expected-log"
for day in "$day_before" "$day_after"; do
    { record "$day" "Anna Lindqvist"; record "$day" "Bruno Keller"; } >"$expected"
    cmp -s "$expected" "$log" && break
done
if ! cmp -s "$expected" "$log"; then
    echo "The log holds:"
    cat -A "$log"
    echo "expected:"
    record "$day_before" "Anna Lindqvist" | cat -A
    record "$day_before" "Bruno Keller" | cat -A
    fail "the shared log does not hold both members' lines exactly"
fi
[ "$(stat -c '%U:%G %a' "$log")" = "root:$group 660" ] || fail "saving changed the log to $(stat -c '%U:%G %a' "$log")"

# --- The outsider is refused --------------------------------------------------------------------
echo "An outsider saves"
start "$outsider" "LANG=en_US.UTF-8" "${menu_command[@]}"
save_case "$window" "Carla Outsider"
await_box "$window"
refused=$(picture "$box" "$run/outsider-box.png") || fail "no picture of the error box"
close_box "$box"
quit "$window" "$session"
cmp -s "$expected" "$log" || fail "the outsider's save changed the log"

# What the box said, read against two boxes whose words are known: the same program, run by
# the outsider from a folder of his own, saving to a read-only Results.txt («File access
# denied.») and through a link to a missing file («File not found.»).
reference() {
    local name=$1 make_log=$2 home
    home=$(home_of "$outsider")
    runuser -u "$outsider" -- sh -c "mkdir '$home/$name' && cp /usr/lib/kelvorin/kelvorin '$home/$name/' && cd '$home/$name' && $make_log"
    start "$outsider" "LANG=en_US.UTF-8 LC_NUMERIC=de_DE.UTF-8" "$home/$name/kelvorin"
    click "$window" "${save_button[@]}"
    await_box "$window"
    picture "$box" "$run/$name-box.png" || fail "no picture of the $name error box"
    close_box "$box"
    quit "$window" "$session"
}
denied=$(reference denied ': >Results.txt && chmod 0444 Results.txt')
other=$(reference other 'ln -s missing.txt Results.txt')
[ "$denied" != "$other" ] || fail "boxes with different words look alike: the comparison cannot tell them apart"
[ "$refused" = "$denied" ] || fail "the outsider's box ($refused) is not «File access denied.» ($denied)"

# --- A member attacks the shared log ------------------------------------------------------------
attacker=${members[0]} colleague=${members[1]}
as_attacker() { runuser -u "$attacker" -- sh -c "cd && $1" 2>/dev/null; }
echo "A member attacks the log"
for attack in ": >'$log'" "rm -f '$log'" "mv '$log' '$log_dir/old.txt'" "sed -i 1d '$log'" \
    "echo forged >'$log'"; do
    as_attacker "$attack" && fail "a member could run: $attack"
    cmp -s "$expected" "$log" || fail "a member changed the log with: $attack"
done

# Starts the installed program as USER, presses Save and prints the signature of the error
# box it brings up, named NAME.
save_refused() {
    local user=$1 name=$2
    start "$user" "LANG=en_US.UTF-8" "${menu_command[@]}"
    click "$window" "${save_button[@]}"
    await_box "$window"
    picture "$box" "$run/$name-box.png" || fail "no picture of the $name error box"
    close_box "$box"
    quit "$window" "$session"
}

# The administrator archives the log; until it is made again, members can put things in its
# place. Saves go into none of them.
chattr -a "$log" 2>/dev/null || true
mv "$log" "$run/archived-log"
colleague_home=$(home_of "$colleague")
runuser -u "$colleague" -- sh -c "echo 'the colleague' >'$colleague_home/.profile'"
cp "$colleague_home/.profile" "$run/profile-before"

echo "A colleague saves through a planted link"
as_attacker "ln -s '$colleague_home/.profile' '$log'" || fail "the member could not plant a link"
[ "$(save_refused "$colleague" link)" = "$denied" ] || fail "the save through a planted link was not refused"
cmp -s "$run/profile-before" "$colleague_home/.profile" || fail "the colleague's save wrote into his .profile"

echo "Root saves through a planted link to a missing file"
planted=/etc/ld.so.preload.kelvorin-test
as_attacker "rm -f '$log' && ln -s '$planted' '$log'" || fail "the member could not plant a link"
[ "$(save_refused root dangling)" = "$denied" ] || fail "root's save through a planted link was not refused"
[ ! -e "$planted" ] || { rm -f "$planted"; fail "root's save created $planted"; }

echo "A colleague saves into a planted hard link"
as_attacker "rm -f '$log' && echo 'the member' >notes.txt && ln notes.txt '$log'" ||
    fail "the member could not plant a hard link"
[ "$(save_refused "$colleague" hardlink)" = "$denied" ] || fail "the save into a hard link was not refused"
[ "$(runuser -u "$attacker" -- cat "$(home_of "$attacker")/notes.txt")" = "the member" ] ||
    fail "the colleague's save wrote into the member's file"

echo "Root and a colleague save into a member's own log"
as_attacker "rm -f '$log' && : >'$log' && chmod 660 '$log'" || fail "the member could not make a log of his own"
for saver in "$colleague" root; do
    [ "$(save_refused "$saver" "own-log-$saver")" = "$denied" ] ||
        fail "$saver's save into the member's own log was not refused"
done
[ ! -s "$log" ] || fail "a save went into the member's own log"
verify_as "$colleague"
[ "$verify_status" -eq 1 ] || { cat "$run/verify-$colleague.txt"; fail "--verify exits $verify_status on a log that Save refuses"; }
verify_says "$colleague" "^FAIL  results log owner and mode: $attacker:$group 0660: $attacker's, not the folder owner's: Save refuses it, .*; as root: mv $log /root/Results.txt.$attacker && dpkg-reconfigure kelvorin$"
verify_says "$colleague" "^FAIL  results log for this user: $colleague may not append, so Save says \"File access denied.\": the log is $attacker's"
! grep -q 'no one may remove or replace' "$run/verify-$colleague.txt" ||
    { cat "$run/verify-$colleague.txt"; fail "--verify calls the folder safe while its log is a member's"; }
dpkg-reconfigure kelvorin >"$run/reconfigure-own-log.log" 2>&1 || { cat "$run/reconfigure-own-log.log"; fail "dpkg-reconfigure failed"; }
grep -qF "$log is $attacker's, not the folder owner's (root); Kelvorin saves nothing into it." "$run/reconfigure-own-log.log" ||
    { cat "$run/reconfigure-own-log.log"; fail "the installation did not say that saves into the member's log fail"; }

echo "The administrator makes the log again"
as_attacker "rm -f '$log'" || fail "the member could not remove his own file"
DEBIAN_FRONTEND=noninteractive dpkg-reconfigure kelvorin >"$run/reconfigure.log" 2>&1 ||
    { cat "$run/reconfigure.log"; fail "dpkg-reconfigure failed"; }
log_is_guarded "$run/reconfigure.log"
grep -qx 'date-format = yyyy-MM-dd' "$conf" || { cat "$conf"; fail "dpkg-reconfigure changed the date form"; }

echo "A date form set by hand survives a reinstall"
sed -i 's/^date-format = yyyy-MM-dd$/date-format = dd.MM.yyyy/' "$conf"

echo "A reinstall mends an older installation"
chattr -a "$log" 2>/dev/null || true
chmod 2770 "$log_dir"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall -o DPkg::Lock::Timeout=600 "$deb" \
    >"$run/reinstall.log" 2>&1 || { cat "$run/reinstall.log"; fail "the package did not reinstall"; }
log_is_guarded "$run/reinstall.log"
grep -qx 'date-format = dd.MM.yyyy' "$conf" || { cat "$conf"; fail "the reinstall undid the date form set by hand"; }
: >"$expected"

echo "An upgrade mends the log's owner and mode"
chattr -a "$log" 2>/dev/null || true
chown root:root "$log"
chmod 0644 "$log"
chattr +a "$log" 2>/dev/null || true
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall -o DPkg::Lock::Timeout=600 "$deb" \
    >"$run/mend.log" 2>&1 || { cat "$run/mend.log"; fail "the package did not reinstall"; }
log_is_guarded "$run/mend.log"
grep -qF "kelvorin: set $log to root:$group 0660 (it was root:root 644)" "$run/mend.log" ||
    { cat "$run/mend.log"; fail "the reinstall did not say that it mended the log"; }

# As the man page changes it: groupmod, then dpkg-reconfigure gives the folder and the log
# the new id. A member's next session saves.
echo "The group's id changes on the installed workstation"
new_gid=""
for gid in $(seq 999 -1 900); do
    getent group "$gid" >/dev/null || { new_gid=$gid; break; }
done
[ -n "$new_gid" ] || fail "no free group id between 900 and 999"
groupmod -g "$new_gid" "$group"
dpkg-reconfigure kelvorin >"$run/regroup.log" 2>&1 || { cat "$run/regroup.log"; fail "dpkg-reconfigure failed"; }
[ "$(stat -c %g "$log_dir") $(stat -c %g "$log")" = "$new_gid $new_gid" ] ||
    { cat "$run/regroup.log"; fail "the folder and the log keep the old group id"; }
log_is_guarded "$run/regroup.log"
# Dated by the form set by hand above.
day=$(date +%d.%m.%Y)
member_saves_into_empty_log "${members[1]}" "Dora Neumann" "with the new group id"

echo "The log is rotated"
kelvorin-rotate-log >"$run/rotate.log" 2>&1 || { cat "$run/rotate.log"; fail "kelvorin-rotate-log failed"; }
archive="$log_dir/Results-$(date +%F).txt"
grep -q "archived the log as $archive" "$run/rotate.log" || { cat "$run/rotate.log"; fail "the rotation did not name $archive"; }
cmp -s "$expected" "$archive" || fail "the archive does not hold the log's cases"
[ "$(stat -c %s "$log")" = 0 ] || fail "the new log is not empty"
log_is_guarded "$run/rotate.log"
lsattr -d "$archive" | cut -d ' ' -f 1 | grep -q a || fail "the archive is not append-only"
member_saves_into_empty_log "${members[0]}" "Emil Sand" "after the rotation"

# --- Purging keeps the log ------------------------------------------------------------------------
echo "Purging the package"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=600 kelvorin \
    >"$run/purge.log" 2>&1 || { cat "$run/purge.log"; fail "the package did not purge"; }
installed=false
[ ! -e /usr/bin/kelvorin ] && [ ! -e /usr/lib/kelvorin ] || fail "the purge left the program"
[ ! -e "$conf" ] || fail "the purge left $conf"
! debconf-show kelvorin 2>/dev/null | grep -q date-format || fail "the purge left the debconf answer"
cmp -s "$expected" "$log" || fail "purging the package changed or removed the log"
echo "ok: both members saved to the one log, the outsider and every attack were refused, the log outlived the purge"
