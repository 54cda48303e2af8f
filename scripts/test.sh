#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test, each in its own process.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh" asan
cd "$ROOT"
ctest --preset asan -j "$(nproc)"

# ---- ThreadSanitizer: the tests whose code runs on more than one thread -------------------------
# The engine's async and net tests and the framework runtime's, built once more with
# ThreadSanitizer into build/tsan. The preset builds only the yk_thread_tests target (their test
# binaries and what they link), not the whole tree; cold, this step costs about 125 CPU-seconds.
"$ROOT/scripts/setup.sh" tsan
ctest --preset tsan -j "$(nproc)"
