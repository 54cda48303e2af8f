#!/usr/bin/env bash
# A grade-6 round in a real window at 1920x1080 on a machine whose OpenGL is a software
# rasteriser (an X server in memory, Mesa's llvmpipe), as a school PC without a graphics card
# runs it: left alone (the bot never taps) and played (the bot wins), 20 s each, drawn as the
# game chooses there (by the processor, into the window's own pixels) and through OpenGL all the
# same. Prints a table of the whole process's
# CPU-seconds (user + system of every thread, from /proc/PID/stat), its peak and last RSS, the
# frames the game stepped and drew per second (a still screen is not drawn again), and the share
# of frames whose work took longer than 1/60 s.
#   bench/windowed_round.sh [BUILD_DIR]   (default build/bench; needs Xvfb: setup.sh bench)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/bench}"
GAME="$BUILD/bin/yolkara"
SECONDS_RUN=20
[[ -x $GAME ]] || { echo "windowed_round: no $GAME (scripts/setup.sh bench)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "windowed_round: no Xvfb (scripts/setup.sh bench installs it)" >&2; exit 1; }

# A display number nobody holds.
display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done

tick=$(getconf CLK_TCK)
printf '%-8s %-9s %12s %12s %12s %10s %10s %10s\n' mode renderer cpu_seconds peak_rss_mb last_rss_mb steps_per_s drawn_per_s slow_pct
# auto: what the game takes on a PC whose OpenGL is drawn by the processor (its own loops);
# gpu: OpenGL through the software rasteriser all the same, for comparison.
for renderer in auto gpu; do
for mode in idle win; do
    out=$(mktemp)
    err=$(mktemp)
    DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_RENDER_DRIVER=opengl \
        "$GAME" --stage 6 6 9 --autoplay="$mode" --seed 7 --window 1920x1080 --seconds "$SECONDS_RUN" --summary \
        --renderer "$renderer" \
        >"$out" 2>"$err" &
    pid=$!
    cpu=0
    peak=0
    rss=0
    # The last reading before the process ends is the figure of the whole run.
    while kill -0 "$pid" 2>/dev/null; do
        if stat=$(cat "/proc/$pid/stat" 2>/dev/null) && status=$(cat "/proc/$pid/status" 2>/dev/null); then
            fields=(${stat##*) })
            cpu=$((fields[11] + fields[12]))
            # An ending process has no memory lines left; keep the last ones it had.
            p=$(awk '/^VmHWM/ {print $2}' <<<"$status")
            r=$(awk '/^VmRSS/ {print $2}' <<<"$status")
            [[ -n $p ]] && peak=$p
            [[ -n $r ]] && rss=$r
        fi
        sleep 0.2
    done
    wait "$pid" || true
    # "yolkara: N frames in S s, D drawn, L over their share of the frame rate"
    read -r frames seconds drawn slow < <(sed -n 's/^yolkara: \([0-9]*\) frames in \([0-9.]*\) s, \([0-9]*\) drawn, \([0-9]*\) over.*/\1 \2 \3 \4/p' "$err" | tail -1) || true
    rm -f "$out" "$err"
    awk -v m="$mode" -v g="$renderer" -v c="$cpu" -v t="$tick" -v p="${peak:-0}" -v r="${rss:-0}" -v f="${frames:-0}" -v s="${seconds:-1}" \
        -v d="${drawn:-0}" -v l="${slow:-0}" \
        'BEGIN { printf "%-8s %-9s %12.2f %12.1f %12.1f %10.1f %10.1f %10.1f\n", m, g, c / t, p / 1024, r / 1024, f / s, d / s, f ? 100 * l / f : 0 }'
done
done
