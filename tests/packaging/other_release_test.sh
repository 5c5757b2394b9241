#!/usr/bin/env bash
# Kelvorin on the other Debian release (13 on a Debian 12 machine, 12 on a 13 one), and the
# upgrade from 12 to 13, all in clean chroots made with mmdebstrap; nothing is installed on
# this machine.
# 1. In a build chroot of the other release, from the checkout's files: the build with
#    warnings as errors, the unit and window tests, the screen reader's test, the format
#    check with that release's clang-format, and the package (scripts/build-in-chroot).
# 2. That package installed in a clean chroot of its release: kelvorin --verify as a member
#    of the group kelvorin exits 0 with no FAIL, and the member's window, on a virtual
#    display, saves one case: one record in the log.
# 3. The upgrade: this machine's own package built here, the Debian 12 package installed in a
#    clean Debian 12 chroot and a case saved, then the chroot upgraded to Debian 13 and to the
#    Debian 13 package: the version is the 13 build's, the log holds the case as saved, and
#    --verify as the member is clean.
# Needs root, mmdebstrap and namespaces; skipped, with the reason, otherwise.
#   other_release_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
chroot_tool=$source_dir/scripts/chroot

skip() {
    echo "Skipped: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || skip "making chroots needs root"
command -v mmdebstrap >/dev/null || skip "mmdebstrap is missing (scripts/deps test installs it)"
unshare --mount --pid --fork --propagation private true 2>/dev/null ||
    skip "no mount and process namespaces can be made here"
# shellcheck source=/dev/null
own=$(. /etc/os-release && echo "${ID:-}:${VERSION_CODENAME:-}")
case "$own" in
debian:bookworm) own=bookworm other=trixie ;;
debian:trixie) own=trixie other=bookworm ;;
*) skip "this machine is $own, neither Debian 12 nor 13" ;;
esac

mkdir -p "$work"
work=$(cd "$work" && pwd)
chroots=()
cleanup() {
    local dir
    for dir in "${chroots[@]}"; do
        "$chroot_tool" remove "$dir" || echo "could not remove $dir" >&2
    done
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A new clean chroot of RELEASE in $work/NAME with the steps, what they source and the
# packages copied in.
fresh_chroot() {
    local release=$1 dir=$work/$2
    shift 2
    [ ! -e "$dir" ] || "$chroot_tool" remove "$dir"
    chroots+=("$dir")
    "$chroot_tool" unpack "$release" clean "$dir"
    install -m 0755 "$here/release_chroot_steps.sh" "$dir/tmp/steps"
    install -m 0644 "$here/wait_for.sh" "$dir/tmp/wait_for.sh"
    cp "$@" "$dir/tmp/"
}
step() {
    local dir=$work/$1
    shift
    "$chroot_tool" exec "$dir" /tmp/steps "$@"
}

SECONDS=0
echo "== Debian $other: build, tests and package in a chroot"
other_deb=$("$source_dir/scripts/build-in-chroot" "$other" check "$work/$other-build" | tail -n 1)
echo "   $(basename "$other_deb") after $SECONDS s"

echo "== Debian $other: the package in a clean chroot"
fresh_chroot "$other" "$other-install" "$other_deb"
step "$other-install" install "/tmp/$(basename "$other_deb")"
step "$other-install" member kelvorin-member
step "$other-install" verify kelvorin-member
step "$other-install" save kelvorin-member "Anna Lindqvist"
"$chroot_tool" remove "$work/$other-install"
echo "   installed, verified and saved after $SECONDS s"

echo "== Debian $own: this machine's package"
own_log=$work/$own-package.log
KELVORIN_PACKAGE_BUILD="$work/$own-package" "$source_dir/scripts/package" >"$own_log" 2>&1 ||
    { cat "$own_log"; fail "scripts/package failed"; }
own_deb=$(tail -n 1 "$own_log")
if [ "$own" = bookworm ]; then old_deb=$own_deb new_deb=$other_deb; else old_deb=$other_deb new_deb=$own_deb; fi
old_version=$(dpkg-deb --field "$old_deb" Version)
new_version=$(dpkg-deb --field "$new_deb" Version)
dpkg --compare-versions "$old_version" lt "$new_version" ||
    fail "the Debian 12 package $old_version does not order below the Debian 13 package $new_version"

echo "== The upgrade from Debian 12 ($old_version) to 13 ($new_version)"
fresh_chroot bookworm upgrade "$old_deb" "$new_deb"
step upgrade install "/tmp/$(basename "$old_deb")"
step upgrade member kelvorin-member
step upgrade save kelvorin-member "Bruno Keller"
cp "$work/upgrade/var/lib/kelvorin/Results.txt" "$work/log-before-upgrade"
installed=$(step upgrade upgrade "/tmp/$(basename "$new_deb")" | tail -n 1)
[ "$installed" = "$new_version" ] || fail "after the upgrade kelvorin is $installed, not $new_version"
cmp "$work/log-before-upgrade" "$work/upgrade/var/lib/kelvorin/Results.txt" ||
    fail "the upgrade changed the log"
step upgrade verify kelvorin-member
step upgrade save kelvorin-member "Carla Weber"
echo "   upgraded, log kept, verified and saved after $SECONDS s"
