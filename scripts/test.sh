#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test: each in its own process, and every test binary once more whole and
# shuffled. Then checks the formatting of the tracked C++ files and builds the release preset
# with warnings as errors. Every step runs; the script fails if any of them did.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

failed=()
step() {
    local name="$1"
    shift
    echo "test: $name"
    if ! "$@"; then failed+=("$name"); fi
}

"$ROOT/scripts/setup.sh" asan
step "tests (one process per test, and each binary whole and shuffled)" ctest --preset asan -j "$(nproc)"
step "formatting" "$ROOT/scripts/check-format.sh"
step "release build with warnings as errors" "$ROOT/scripts/setup.sh" release-werror

if ((${#failed[@]})); then
    printf 'test: FAILED: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "test: all passed"
