#!/usr/bin/env bash
# The committed artwork is what scripts/make-artwork draws: rerun it into a temporary
# folder and compare every file it writes, byte for byte, with the one in the repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
    echo "skipped: scripts/make-artwork needs Python's PIL (scripts/deps artwork)"
    exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$root/scripts/make-artwork" --out "$out"
status=0
while IFS= read -r -d '' made; do
    relative=${made#"$out"/}
    if ! cmp -s "$made" "$root/$relative"; then
        echo "differs from what scripts/make-artwork draws: $relative"
        status=1
    fi
done < <(find "$out" -type f -print0)
[ "$status" -eq 0 ] && echo "every file scripts/make-artwork draws matches the repository"
exit "$status"
