#!/usr/bin/env bash
# Regenerates the pictures in docs/screens/ from a release build: each a seeded headless run (from
# the splash through the lobby, or a sub-stage opened directly) played by the bots, photographed at
# a moment of game time, at 1920x1080 and 1024x768. The pictures of the school session come from
# runs against a demo school service on 127.0.0.1 that this script starts and stops.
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
SCHOOL="$BUILD/bin/yolkara-school"
OUT="$ROOT/docs/screens"
mkdir -p "$OUT"

# The runs read no settings and keep nothing of the user's: their folders are fresh.
WORK="$(mktemp -d)"
SERVICE_PID=""
cleanup() {
    if [[ -n "$SERVICE_PID" ]]; then
        kill "$SERVICE_PID" 2>/dev/null || true
        wait "$SERVICE_PID" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"

# The demo school, blocked from an hour ago to two hours on, so that a pupil who signs in meets
# the closing-time popup.
"$SCHOOL" --database "$WORK/school.db" demo >"$WORK/accounts.csv" 2>/dev/null
"$SCHOOL" --database "$WORK/school.db" set-window 데모초등학교 \
    "$(date -d '-60 min' +%H:%M)-$(date -d '+120 min' +%H:%M)" >/dev/null 2>&1
"$SCHOOL" --database "$WORK/school.db" serve --listen 127.0.0.1:0 2>"$WORK/serve.log" &
SERVICE_PID=$!
SERVER=""
for _ in $(seq 100); do
    SERVER="$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$WORK/serve.log" | head -1 || true)"
    [[ -n "$SERVER" ]] && break
    sleep 0.1
done
if [[ -z "$SERVER" ]]; then
    echo "screenshots: the demo school service did not start:" >&2
    cat "$WORK/serve.log" >&2
    exit 1
fi
password_of() { grep "^$1," "$WORK/accounts.csv" | cut -d, -f2; }

# The moments were found by trying with --seed 3: the countdown is over at about 7 s; in 5 3 4
# the first fever runs from about 17 s to 23 s, the 14th match (large cracks) falls at 34 s, the
# egg opens at about 47 s and the result panel follows at about 49 s. An idle round runs out at
# about 308 s (the clock holds while the boards turn), so at 301.2 s its last seconds beat. In
# 6 4 5 the missing bot's first wrong pair shows its red frames from 9.4 s to 9.6 s.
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
    "last-seconds|--stage 4 2 3 --autoplay=idle|301.2"
    "wrong-pair|--stage 6 4 5 --autoplay=miss|9.5"
    "pause|--stage 6 4 5 --autoplay=idle --pause-at 12|12"
    "help|--stage 6 4 5 --autoplay=idle --help-at 12|12"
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
# Against the demo school: a wrong password answered under the fields at about 3.2 s, and the
# pupil with progress resumed and met by the closing-time popup at about 3.3 s.
SCHOOL_SHOTS=(
    "login-error|--server $SERVER --sign-in demo-new|5|not-the-password"
    "blocked-window|--server $SERVER --sign-in demo-star|4.5|$(password_of demo-star)"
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
    for shot in "${SCHOOL_SHOTS[@]}"; do
        IFS='|' read -r name options at password <<<"$shot"
        # shellcheck disable=SC2086
        if ! err=$(YOLKARA_PASSWORD="$password" "$GAME" --headless --seed 3 --window "$size" $options \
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
