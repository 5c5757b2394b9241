#!/usr/bin/env bash
# kelvorin --verify in an installation made by cmake --install into a folder of its own: the
# manifest names every installed file of the program with the SHA-256 it was installed with
# (sha256sum agrees), the check finds them as built and every reference case identical, and
# one byte changed in any of them is a FAIL that names that file and only that one. Run from
# the build tree, the check says that it has nothing to compare.
#   verify_install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
# No print server answers here: the printer line comes at once. A comma locale for Calc.
export CUPS_SERVER="$work/no-print-server.sock"

fail() {
    echo "FAIL: $*"
    [ -f "$work/report" ] && cat "$work/report"
    exit 1
}

# Stripped, as the package's install is: the printing module is installed as it was linked
# all the same, so the program, which loads only the module recorded, still loads it.
cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
program="$prefix/lib/kelvorin/kelvorin"
manifest="$prefix/lib/kelvorin/kelvorin.sha256sums"
[ -f "$manifest" ] || fail "no manifest beside the installed program"
files=("$program" "$prefix/lib/kelvorin/libkelvorin_printing.so"
       "$prefix/lib/kelvorin/kelvorin_decimal_separator" "$prefix/bin/kelvorin"
       "$prefix/sbin/kelvorin-rotate-log")
[ "$(cut -c 67- "$manifest")" = "$(printf '%s\n' "${files[@]}")" ] ||
    fail "the manifest names $(cut -c 67- "$manifest" | tr '\n' ' ')"
sha256sum --check --quiet "$manifest" || fail "sha256sum does not agree with the manifest"

# verify [ARGUMENTS]: runs the check into $work/report, its exit status into $status.
verify() {
    set +e
    env LC_ALL=de_DE.UTF-8 "$program" --verify "$@" >"$work/report" 2>"$work/err"
    status=$?
    set -e
    [ ! -s "$work/err" ] || fail "the check wrote to stderr: $(cat "$work/err")"
}

verify
for file in "${files[@]}"; do
    grep -q "^PASS  integrity of $file: as built (SHA-256 " "$work/report" ||
        fail "no integrity PASS for $file"
done
grep -q '^PASS  calculation: \([0-9]*\) of \1 cases identical$' "$work/report" ||
    fail "the reference cases are not all identical"
grep -q '^PASS  decimal separator: ",", as the fields hold$' "$work/report" ||
    fail "the comma locale's separator is not found"
# The log that this prefix's Results.txt links to was never made: a FAIL, and exit status 1.
[ "$status" -eq 1 ] || fail "exit status $status with the log missing"
grep -q '^FAIL  results log for this user: ' "$work/report" || fail "no FAIL for the missing log"
# The check loads the installed printing module as Print does, and asks the server named.
grep -q "^FAIL  printer: the print server $CUPS_SERVER cannot be reached: Print would fail$" \
    "$work/report" || fail "the installed printing module does not load: $(grep printer: "$work/report")"

# One byte changed in each file in turn: a FAIL naming it, the others still as built.
for file in "${files[@]}"; do
    cp -p "$file" "$work/original"
    size=$(stat -c %s "$file")
    offset=$((size / 2))
    byte=$(od -An -tu1 -j "$offset" -N 1 "$file" | tr -d ' ')
    printf "\\$(printf '%03o' $(((byte + 1) % 256)))" |
        dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
    verify
    cp -p "$work/original" "$file"
    [ "$status" -eq 1 ] || fail "exit status $status with $file changed"
    grep -q "^FAIL  integrity of $file: changed since it was built: SHA-256 " "$work/report" ||
        fail "no FAIL naming $file"
    if [ "$file" = "${files[1]}" ]; then
        grep -q "^FAIL  printer: the printing support could not be loaded: $file is not the printing module built with this program: Print cannot work$" \
            "$work/report" || fail "the changed printing module is loaded"
    fi
    [ "$(grep -c '^FAIL  integrity of ' "$work/report")" -eq 1 ] ||
        fail "more than $file reported changed"
done

# From the build tree there is no manifest to compare with.
"$build/app/kelvorin" --verify >"$work/report" 2>"$work/err" || true
grep -q '^WARN  integrity: not checked: the program runs from a build tree' "$work/report" ||
    fail "the build tree's check does not say so"
echo "ok: the installed files check as built, and one changed byte in any of them fails"
