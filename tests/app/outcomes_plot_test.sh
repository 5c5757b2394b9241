#!/usr/bin/env bash
# kelvorin --outcomes --plot as a command is run from a shell without a desktop session:
# no XDG_RUNTIME_DIR, as root under sudo or cron. The answer is the picture and the report;
# standard error stays empty, and nothing is left behind in the temporary folder.
#   tests/app/outcomes_plot_test.sh PROGRAM
set -uo pipefail
program=${1:?usage: outcomes_plot_test.sh PROGRAM}

dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
faults=0
fault() {
    echo "FAIL: $*"
    faults=$((faults + 1))
}

printf '%s\n' 'k1,k2,axial_length,a_constant,iol,refraction' \
    '43.00,43.50,23.40,118.4,21.5,-0.25' \
    '44.00,44.25,22.80,118.4,23.0,0.10' \
    '42.50,43.00,24.10,118.4,19.5,-0.50' >"$dir/eyes.csv"

# picture NAME SIGNATURE [RUNTIME]: draws NAME with XDG_RUNTIME_DIR unset, or set to
# RUNTIME, and checks that it begins with SIGNATURE.
picture() {
    local name=$1 signature=$2
    local runtime=(-u XDG_RUNTIME_DIR)
    [ $# -lt 3 ] || runtime=(XDG_RUNTIME_DIR="$3")
    rm -rf "$dir/tmp" && mkdir "$dir/tmp"
    env "${runtime[@]}" TMPDIR="$dir/tmp" "$program" --outcomes "$dir/eyes.csv" \
        --plot "$dir/$name" >"$dir/report" 2>"$dir/errors"
    local status=$?
    [ "$status" -eq 0 ] || fault "--plot $name: exit $status"
    [ ! -s "$dir/errors" ] || fault "--plot $name: standard error: $(cat "$dir/errors")"
    grep -q '^Rows: 3 read, 3 used' "$dir/report" || fault "--plot $name: no report on standard output"
    [ "$(head -c ${#signature} "$dir/$name" 2>/dev/null)" = "$signature" ] ||
        fault "--plot $name: not a picture of its kind"
    [ -z "$(ls -A "$dir/tmp")" ] ||
        fault "--plot $name: left in the temporary folder: $(ls -A "$dir/tmp")"
}

picture plot.png $'\x89PNG'
picture plot.svg '<?xml'
# An empty setting names no folder either.
picture empty-setting.png $'\x89PNG' ''

[ "$faults" -eq 0 ] || exit 1
echo "PASS"
