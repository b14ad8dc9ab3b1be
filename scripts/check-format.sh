#!/usr/bin/env bash
# Fails when a C++ file of ours is not laid out as the repository's .clang-format makes it:
# prints the files to run `clang-format -i` on (or `git clang-format` for a change's own lines).
#   bash scripts/check-format.sh [ROOT]    (default: the repository)
set -euo pipefail

ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
FORMAT="$(command -v clang-format || command -v clang-format-14 || true)"
if [ -z "$FORMAT" ]; then
    echo "format: clang-format is missing (scripts/packages.txt lists it)" >&2
    exit 1
fi

bad=()
while IFS= read -r -d '' file; do
    if ! "$FORMAT" --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
        bad+=("${file#"$ROOT"/}")
    fi
done < <(find "$ROOT/src" "$ROOT/tests" "$ROOT/bench" "$ROOT/fuzz" "$ROOT/tools" \
              \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [ "${#bad[@]}" -gt 0 ]; then
    printf 'format: not laid out by .clang-format: %s\n' "${bad[@]}" >&2
    echo "format: ${#bad[@]} file(s); clang-format -i FILE lays one out" >&2
    exit 1
fi
echo "format: every C++ file is laid out by .clang-format"
