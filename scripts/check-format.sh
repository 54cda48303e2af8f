#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted with the repository's .clang-format; lists the
# files that are not and fails. `scripts/check-format.sh --fix` formats them in place.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
    echo "check-format: $CLANG_FORMAT is not installed (scripts/setup.sh installs it)" >&2
    exit 2
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "check-format: $ROOT is not a git checkout; the tracked files cannot be listed" >&2
    exit 2
fi

files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc')

if [[ "${1:-}" == "--fix" ]]; then
    printf '%s\0' "${files[@]}" | xargs -0 -r -n 16 -P "$(nproc)" "$CLANG_FORMAT" -i --style=file
    exit 0
fi

# One clang-format per file: compare its output with the file and name each that differs.
differ="$(printf '%s\0' "${files[@]}" |
    xargs -0 -r -n 16 -P "$(nproc)" sh -c \
        'for f; do "$0" --style=file "$f" | cmp -s - "$f" || printf "%s\n" "$f"; done' "$CLANG_FORMAT" | sort)"
if [[ -n "$differ" ]]; then
    echo "check-format: these files differ from the repository's .clang-format style:" >&2
    sed 's/^/  /' <<<"$differ" >&2
    echo "check-format: run scripts/check-format.sh --fix (or clang-format -i FILE) and commit" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
