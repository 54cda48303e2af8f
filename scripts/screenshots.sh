#!/usr/bin/env bash
# Regenerates the pictures in docs/screens/ from a release build: each a seeded headless run of a
# sub-stage played by the bot, photographed at a moment of game time, at 1920x1080 and 1024x768.
#   scripts/screenshots.sh                        (builds the release preset first)
#   YK_BUILD_DIR=build/mine scripts/screenshots.sh  (builds and uses that build directory)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TARGETS=(yolkara question_cache yk_art)
if [[ -n "${YK_BUILD_DIR:-}" ]]; then
    BUILD="$(cd "$ROOT" && realpath "$YK_BUILD_DIR")"
    cmake --build "$BUILD" --target "${TARGETS[@]}" >/dev/null
else
    BUILD="$ROOT/build/release"
    "$ROOT/scripts/setup.sh" release "${TARGETS[@]}" >/dev/null
fi
GAME="$BUILD/bin/yolkara"
OUT="$ROOT/docs/screens"
mkdir -p "$OUT"

# The moments were found by trying with --seed 3: the countdown is over at about 7 s; in 5 3 4
# the first fever runs from about 17 s to 23 s, the 14th match (large cracks) falls at 34 s, the
# egg opens at about 47 s and the result panel follows at about 49 s. An idle round runs out at
# about 308 s (the clock holds while the boards turn).
# name | options | seconds of game time
SHOTS=(
    "countdown|--stage 3 1 1 --autoplay=win|2.5"
    "board-3x3-grade3|--stage 3 1 1 --autoplay=win|9"
    "board-4x4-grade6-fractions|--stage 6 4 5 --autoplay=win|9"
    "fever|--stage 5 3 4 --autoplay=win|23"
    "hint|--stage 5 3 4 --autoplay=idle --item hint@12|13"
    "egg-large-cracks|--stage 5 3 4 --autoplay=win|42"
    "hatched-dinosaur|--stage 5 3 4 --autoplay=win|48.3"
    "result-success|--stage 5 3 4 --autoplay=win|51"
    "result-failure|--stage 4 2 3 --autoplay=idle|311"
    "rank|--stage 5 3 4 --autoplay=win --then rank|53"
)

for size in 1920x1080 1024x768; do
    for shot in "${SHOTS[@]}"; do
        IFS='|' read -r name options at <<<"$shot"
        # shellcheck disable=SC2086
        if ! err=$("$GAME" --headless --seed 3 --window "$size" $options \
                   --screenshot "$OUT/$name-$size.png" --at "$at" 2>&1 >/dev/null); then
            echo "$err" >&2
            exit 1
        fi
        echo "wrote docs/screens/$name-$size.png"
    done
done
