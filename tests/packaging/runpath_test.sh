#!/usr/bin/env bash
# No program or library built in the tree searches an empty or relative folder for its
# libraries: an empty RUNPATH entry means the current folder, from which whoever chooses
# where the program starts could have a library loaded into it.
#   runpath_test.sh BUILD_DIR
set -euo pipefail
build=$1

checked=0
failures=0
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    checked=$((checked + 1))
    while read -r paths; do
        IFS=: read -r -a entries <<<"$paths:"
        for entry in "${entries[@]}"; do
            if [ "${entry:0:1}" != / ]; then
                echo "FAIL $file: search path [$paths] holds '${entry}'"
                failures=$((failures + 1))
                break
            fi
        done
    done < <(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')
done < <(find "$build" -path "$build/CMakeFiles" -prune -o -type f -perm -u+x -print0)

echo "$checked binaries checked"
[ "$checked" -gt 0 ] && [ "$failures" -eq 0 ]
