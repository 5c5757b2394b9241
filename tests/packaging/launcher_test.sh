#!/usr/bin/env bash
# The kelvorin launcher's choice of locale, case by case: the launcher is made from its
# template as the build makes it, beside the real decimal-separator helper and a stand-in
# for the program that prints the locale variables and the arguments it was given.
#   launcher_test.sh LAUNCHER_TEMPLATE DECIMAL_SEPARATOR_HELPER
set -euo pipefail
template=$1
helper=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$helper" "$work/kelvorin_decimal_separator"
cat >"$work/kelvorin" <<'PROGRAM'
#!/bin/sh
echo "LANG=${LANG-} LC_ALL=${LC_ALL-} LC_NUMERIC=${LC_NUMERIC-} LC_TIME=${LC_TIME-} args=$*"
PROGRAM
chmod +x "$work/kelvorin"
sed "s|@PROGRAM_DIR@|$work|" "$template" >"$work/launcher"
chmod +x "$work/launcher"

note="Regional settings use no decimal comma: starting with LC_NUMERIC=de_DE.UTF-8."
failures=0
# name | environment | arguments | what the program sees | what the launcher says
check() {
    local name=$1 environment=$2 arguments=$3 expected=$4 expected_note=$5 seen said
    # shellcheck disable=SC2086  # the environment and arguments are word lists
    seen=$(env -i PATH=/usr/bin:/bin $environment "$work/launcher" $arguments 2>"$work/err")
    said=$(cat "$work/err")
    if [ "$seen" != "$expected" ] || [ "$said" != "$expected_note" ]; then
        echo "FAIL $name"
        echo "  program saw: $seen"
        echo "  expected:    $expected"
        echo "  launcher said: $said"
        echo "  expected:      $expected_note"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

check CommaDesktopUnchanged "LANG=de_DE.UTF-8" "" \
    "LANG=de_DE.UTF-8 LC_ALL= LC_NUMERIC= LC_TIME= args=" ""
check PointDesktopGetsCommaNumbers "LANG=en_US.UTF-8" "" \
    "LANG=en_US.UTF-8 LC_ALL= LC_NUMERIC=de_DE.UTF-8 LC_TIME= args=" "$note"
check NoLocaleAtAllGetsCommaNumbers "" "" \
    "LANG= LC_ALL= LC_NUMERIC=de_DE.UTF-8 LC_TIME= args=" "$note"
check CommaNumbersOnPointDesktopUnchanged "LANG=en_US.UTF-8 LC_NUMERIC=fr_FR.UTF-8" "" \
    "LANG=en_US.UTF-8 LC_ALL= LC_NUMERIC=fr_FR.UTF-8 LC_TIME= args=" ""
check PointNumbersOnCommaDesktopReplaced "LANG=de_DE.UTF-8 LC_NUMERIC=en_US.UTF-8" "" \
    "LANG=de_DE.UTF-8 LC_ALL= LC_NUMERIC=de_DE.UTF-8 LC_TIME= args=" "$note"
check CommaLcAllUnchanged "LC_ALL=de_DE.UTF-8 LANG=en_US.UTF-8" "" \
    "LANG=en_US.UTF-8 LC_ALL=de_DE.UTF-8 LC_NUMERIC= LC_TIME= args=" ""
# LC_ALL ruled the dates too: a category variable that it hid stays hidden.
check PointLcAllMovesToLang "LC_ALL=en_US.UTF-8 LANG=de_DE.UTF-8 LC_TIME=en_GB.UTF-8" "" \
    "LANG=en_US.UTF-8 LC_ALL= LC_NUMERIC=de_DE.UTF-8 LC_TIME= args=" "$note"
check UserDatesKept "LANG=en_US.UTF-8 LC_TIME=en_GB.UTF-8" "" \
    "LANG=en_US.UTF-8 LC_ALL= LC_NUMERIC=de_DE.UTF-8 LC_TIME=en_GB.UTF-8 args=" "$note"
check OptionsPassedWithoutTheNote "LANG=en_US.UTF-8" "--version" \
    "LANG=en_US.UTF-8 LC_ALL= LC_NUMERIC=de_DE.UTF-8 LC_TIME= args=--version" ""

[ "$failures" -eq 0 ]
