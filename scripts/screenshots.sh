#!/usr/bin/env bash
# Regenerates the pictures in docs/screens/ from a release build: each a seeded headless run (from
# the splash through the lobby, or a sub-stage opened directly) played by the bots, photographed at
# a moment of game time, at 1920x1080 and 1024x768.
#   scripts/screenshots.sh                        (builds the release preset first)
#   YK_BUILD_DIR=build/mine scripts/screenshots.sh  (builds and uses that build directory)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TARGETS=(yolkara yolkara-school question_cache yk_art)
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
# From the splash: it fades out by 2.4 s and the sign-in shows; the lobby bot taps every half
# second and each popup changes 0.3 s after its tap: guest at 2.9 s, grade 3.4 s, stage 4.2 s,
# sub-stage 5.0 s. A won round of 4 2 1 brings the sub-stage popup back at about 59 s. The
# tutorial's pages follow its letter-by-letter texts: the wrong pair's verdict at about 11.6 s,
# the fever page written out by 18.7 s, then the items, the block kinds and the end by 22.7 s.
LOBBY="--guest --pick 4 2 1"
SHOTS+=(
    "splash||1.2"
    "login||3.5"
    "lobby-grade|$LOBBY|3.2"
    "lobby-stage|$LOBBY|3.95"
    "lobby-substage-locked|$LOBBY|4.75"
    "lobby-substage-stars|$LOBBY --autoplay=win --then exit|61"
    "information|$LOBBY --open info|4.6"
    "options|$LOBBY --open options|4.6"
    "coming-soon|$LOBBY --open soon|4.6"
    "message-no-school-service|--sign-in pupil7 --pick 4 2 1|3.5"
    "notepad-drawing|$LOBBY --open notepad|5.1"
    "tutorial-question|$LOBBY --tutorial=ok|3.6"
    "tutorial-example-quiz|$LOBBY --tutorial=ok|11.6"
    "tutorial-fever|$LOBBY --tutorial=ok|18.7"
    "tutorial-items|$LOBBY --tutorial=ok|21.6"
    "tutorial-block-kinds|$LOBBY --tutorial=ok|22.2"
    "tutorial-end|$LOBBY --tutorial=ok|22.7"
)

for size in 1920x1080 1024x768; do
    for shot in "${SHOTS[@]}"; do
        IFS='|' read -r name options at <<<"$shot"
        # shellcheck disable=SC2086
        if ! err=$(YOLKARA_PASSWORD=demo "$GAME" --headless --seed 3 --window "$size" $options \
                   --screenshot "$OUT/$name-$size.png" --at "$at" 2>&1 >/dev/null); then
            echo "$err" >&2
            exit 1
        fi
        echo "wrote docs/screens/$name-$size.png"
    done
done

# The teacher's page in headless Chromium: the class table and a pupil's page, photographed by the
# browser test itself against a live service with its demo class.
if ! err=$(python3 "$ROOT/school/tests/teacher_browser.py" "$BUILD/bin/yolkara-school" --screenshots "$OUT" 2>&1); then
    echo "$err" >&2
    exit 1
fi
echo "wrote docs/screens/teacher-class.png and docs/screens/teacher-pupil.png"
