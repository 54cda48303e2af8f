#!/usr/bin/env bash
# Regenerates the pictures in docs/screens/ from a release build: each a headless run of a
# sub-stage played by the bot, photographed at a moment of game time, at 1920x1080 and 1024x768.
#   scripts/screenshots.sh            (builds the release preset first)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh" release >/dev/null
GAME="$ROOT/build/release/bin/yolkara"
OUT="$ROOT/docs/screens"
mkdir -p "$OUT"

# name | options | seconds of game time
SHOTS=(
    "countdown|--stage 3 1 1 --autoplay=win|2.0"
    "board-3x3-grade3|--stage 3 1 1 --autoplay=win|8"
    "board-4x4-grade6-fractions|--stage 6 4 5 --autoplay=win|8"
    "fever|--stage 5 3 4 --autoplay=win|40"
    "timeout-result|--stage 4 2 3 --autoplay=idle|301"
)

for size in 1920x1080 1024x768; do
    for shot in "${SHOTS[@]}"; do
        IFS='|' read -r name options at <<<"$shot"
        # shellcheck disable=SC2086
        "$GAME" --headless --seed 3 --window "$size" $options \
            --screenshot "$OUT/$name-$size.png" --at "$at" >/dev/null
        echo "wrote docs/screens/$name-$size.png"
    done
done
