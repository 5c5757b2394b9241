# shellcheck shell=bash
# Sourced by the package tests, on this machine and inside a chroot, where it lies beside
# the steps.

# Waits up to SECONDS for COMMAND to succeed, looking ten times a second.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
