#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS on its seed corpus, two at a time. Fails
# on any crash, sanitizer report, leak, input slower than 10 s, or memory past 2 GB. New inputs
# are kept in build/fuzz/corpus/<target>, never written into the committed seeds in fuzz/corpus.
#   scripts/fuzz.sh [SECONDS]          (default 60; YK_FUZZ_JOBS sets how many run at once)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_EACH="${1:-60}"
JOBS="${YK_FUZZ_JOBS:-2}"
BUILD="$ROOT/build/fuzz"

if ! build_log=$("$ROOT/scripts/setup.sh" fuzz fuzz_targets 2>&1); then
    echo "fuzz: the fuzz targets did not build:" >&2
    tail -n 60 <<<"$build_log" >&2
    exit 1
fi

mkdir -p "$BUILD/corpus" "$BUILD/artifacts" "$BUILD/logs"
targets=()
for seeds in "$ROOT"/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done

run() {
    local target="$1"
    mkdir -p "$BUILD/corpus/$target"
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$BUILD/fuzz/$target" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -malloc_limit_mb=2048 \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$target-" \
        "$BUILD/corpus/$target" "$ROOT/fuzz/corpus/$target" >"$BUILD/logs/$target.log" 2>&1
}

declare -A pid_of
failed=()
for target in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= JOBS)); do wait -n || true; done
    run "$target" &
    pid_of[$target]=$!
done
for target in "${targets[@]}"; do
    if ! wait "${pid_of[$target]}"; then failed+=("$target"); fi
done

# Executions a second and coverage (edges reached, features) of each target.
printf "%-22s %10s %10s %8s %8s %8s\n" target runs exec/s cov ft rss_mb
for target in "${targets[@]}"; do
    log="$BUILD/logs/$target.log"
    stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
    last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
    printf "%-22s %10s %10s %8s %8s %8s\n" "$target" "$(stat number_of_executed_units)" \
        "$(stat average_exec_per_sec)" "${cov:-?}" "${ft:-?}" "$(stat peak_rss_mb)"
done

if ((${#failed[@]})); then
    for target in "${failed[@]}"; do
        echo "fuzz: $target failed; the end of its log ($BUILD/logs/$target.log):" >&2
        tail -n 40 "$BUILD/logs/$target.log" >&2
    done
    echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed; the inputs are in $BUILD/artifacts" >&2
    exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${SECONDS_EACH}s each without a fault"
