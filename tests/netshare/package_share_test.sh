#!/usr/bin/env bash
# The package with its log's folder on a file server's share, inside the virtual machine of
# scripts/netshare-vm: each of the man page's fstab lines (NFSv3, NFSv4.2 under root_squash,
# SMB3) mounted on the log's folder, then install, reinstall, dpkg-reconfigure and purge,
# each of which must succeed and say what to set on the server rather than fail; a member's
# --verify through the mount; and kelvorin-rotate-log, which on the share names the server
# and on the server's own folder rotates the log.
#   package_share_test.sh DEB
set -uo pipefail
deb=$1
log_dir=/var/lib/kelvorin
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
[ "${KELVORIN_NETSHARE:-}" = 1 ] || { echo "Skipped: not inside scripts/netshare-vm"; exit 77; }
member=$KELVORIN_NETSHARE_MEMBER
export DEBIAN_FRONTEND=noninteractive

# step NAME COMMAND...: runs it, shows what it said, and fails the test on a non-zero status.
step() {
    local name=$1
    shift
    local output status
    output=$("$@" 2>&1)
    status=$?
    echo "== $name: exit status $status"
    echo "$output" | grep -E '^kelvorin|^dpkg: (error|warning)|rotate-log' || true
    echo "   the link beside the program: $(ls -l /usr/lib/kelvorin/Results.txt 2>&1)"
    [ "$status" -eq 0 ] || { echo "$output"; fail "$name"; }
}

declare -A server_folder=([NFS3]=/srv/nfs4/kelvorin [NFS42]=/srv/nfs4/kelvorin
                          [SMB3]=/srv/smb/share/kelvorin)
for protocol in NFS3 NFS42 SMB3; do
    echo "=== $protocol: $(cat "/run/fstab-$protocol")"
    sed "s|/mnt/netshare/fstab_${protocol,,}|$log_dir|" "/run/fstab-$protocol" >/run/fstab-log
    mkdir -p "$log_dir"
    mount --fstab /run/fstab-log "$log_dir" || { fail "$protocol: cannot mount"; continue; }
    step "$protocol install" dpkg -i "$deb"
    step "$protocol reinstall" dpkg -i "$deb"
    step "$protocol dpkg-reconfigure" dpkg-reconfigure kelvorin
    verify=$(setpriv --reuid "${member%:*}" --regid "${member#*:}" --clear-groups \
        env CUPS_SERVER=/nonexistent kelvorin --verify 2>&1)
    echo "== $protocol --verify as a member:"
    echo "$verify" | grep 'results log'
    echo "$verify" | grep -q '^PASS  results log for this user: .* may append' ||
        fail "$protocol: a member may not append"
    refused=$(kelvorin-rotate-log 2>&1) && fail "$protocol: kelvorin-rotate-log rotated on the share"
    echo "== $protocol kelvorin-rotate-log on the share: $refused"
    [[ "$refused" == *"rotate the log on the server"* ]] ||
        fail "$protocol: kelvorin-rotate-log on the share does not name the server"
    step "$protocol kelvorin-rotate-log on the server" \
        kelvorin-rotate-log --folder "${server_folder[$protocol]}"
    [ -f "${server_folder[$protocol]}/Results.txt" ] || fail "$protocol: no log after the rotation"
    step "$protocol purge" dpkg --purge kelvorin
    [ -f "${server_folder[$protocol]}/Results.txt" ] || fail "$protocol: the purge removed the log"
    umount "$log_dir" || fail "$protocol: cannot unmount"
    # The next share starts from the server's folder as the man page leaves it.
    chattr -a "${server_folder[$protocol]}"/Results-*.txt
    rm -f "${server_folder[$protocol]}"/Results-*.txt
done
exit "$failed"
