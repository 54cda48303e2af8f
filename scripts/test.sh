#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test: each in its own process, and every test binary once more whole and
# shuffled. Then runs the tests whose code runs on more than one thread under ThreadSanitizer,
# runs each fuzz target briefly, checks the formatting of the tracked C++ files, and builds the
# release preset and the clang preset with warnings as errors. Every step runs; the script fails
# if any of them did.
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

# ---- ThreadSanitizer: the tests whose code runs on more than one thread -------------------------
# The engine's async and net tests and the framework runtime's, built once more with
# ThreadSanitizer into build/tsan. The preset builds only the yk_thread_tests target (their test
# binaries and what they link), not the whole tree; cold, this step costs about 125 CPU-seconds.
step "ThreadSanitizer build" "$ROOT/scripts/setup.sh" tsan
step "ThreadSanitizer tests" ctest --preset tsan -j "$(nproc)"

# ---- Fuzz targets (fuzz preset: clang, libFuzzer, ASan+UBSan; only the targets and what they
# link), each run 30 s on its seed corpus, two at a time; any crash, leak, timeout or memory past
# 2 GB fails the step.
step "fuzz targets" "$ROOT/scripts/fuzz.sh" 30

step "formatting" "$ROOT/scripts/check-format.sh"
step "release build with warnings as errors" "$ROOT/scripts/setup.sh" release-werror
step "clang build with warnings as errors" "$ROOT/scripts/setup.sh" clang-build

if ((${#failed[@]})); then
    printf 'test: FAILED: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "test: all passed"
