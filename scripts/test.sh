#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test, each in its own process.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh" asan
cd "$ROOT"
# ---- Fuzz block: the fuzz targets (fuzz preset: clang, libFuzzer, ASan+UBSan; only the targets and
# what they link), each run 30 s on its seed corpus, two at a time; any crash, leak, timeout or
# memory past 2 GB fails the run.
"$ROOT/scripts/fuzz.sh" 30
# ---- End of the fuzz block.

ctest --preset asan -j "$(nproc)"

# ---- ThreadSanitizer: the tests whose code runs on more than one thread -------------------------
# The engine's async and net tests and the framework runtime's, built once more with
# ThreadSanitizer into build/tsan. The preset builds only the yk_thread_tests target (their test
# binaries and what they link), not the whole tree; cold, this step costs about 125 CPU-seconds.
"$ROOT/scripts/setup.sh" tsan
ctest --preset tsan -j "$(nproc)"
