#!/usr/bin/env bash
# Installs what is missing, builds the release preset, starts a demo school service on 127.0.0.1
# and the game signed in against it; the service stops when the game ends.
#   scripts/play.sh [game options]     (scripts/play.sh --help lists them)
# The demo school keeps its database in the user's data folder, so a pupil resumes where they
# stopped the last time; its pupils' passwords are new on every start and printed here. On a
# desktop it also registers the game, for this user, as the handler of yolkara:// links, so that
# a launch link on the school's page opens it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh" release >&2
GAME="$ROOT/build/release/bin/yolkara"
SCHOOL="$ROOT/build/release/bin/yolkara-school"

for arg in "$@"; do
    if [[ $arg == --help || $arg == -h ]]; then exec "$GAME" --help; fi
done

if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]] && command -v xdg-mime >/dev/null 2>&1; then
    APPS="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
    mkdir -p "$APPS"
    cat >"$APPS/yolkara.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Yolkara
Comment=Arithmetic practice
Exec="$GAME" %u
Terminal=false
NoDisplay=true
MimeType=x-scheme-handler/yolkara;
DESKTOP
    xdg-mime default yolkara.desktop x-scheme-handler/yolkara || true
    if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database "$APPS" || true; fi
fi

DEMO="${XDG_DATA_HOME:-$HOME/.local/share}/yolkara-school"
mkdir -p "$DEMO"
chmod 700 "$DEMO"
DATABASE="$DEMO/demo.db"
SCHOOL_NAME="데모초등학교"

# The demo school once; afterwards its pupils get new passwords, so that no password has to be
# kept anywhere between two plays.
if "$SCHOOL" --database "$DATABASE" progress "$SCHOOL_NAME" >/dev/null 2>&1; then
    ACCOUNTS="login_id,password,who"
    for who in "demo-new,new pupil" "demo-star,pupil with progress"; do
        login="${who%%,*}"
        ACCOUNTS+=$'\n'"$login,$("$SCHOOL" --database "$DATABASE" reset-password "$login" 2>/dev/null),${who#*,}"
    done
    ACCOUNTS+=$'\n'"demo-teacher,(as printed the first time),teacher of 3-1 (at /teacher/)"
else
    ACCOUNTS="$("$SCHOOL" --database "$DATABASE" demo 2>/dev/null)"
fi

LOG="$DEMO/demo-serve.log"
"$SCHOOL" --database "$DATABASE" serve --listen 127.0.0.1:0 2>"$LOG" &
SERVICE_PID=$!
stop_service() {
    if kill -0 "$SERVICE_PID" 2>/dev/null; then
        kill "$SERVICE_PID"
        wait "$SERVICE_PID" 2>/dev/null || true
    fi
}
trap stop_service EXIT
SERVER=""
for _ in $(seq 100); do
    SERVER="$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$LOG" | head -1 || true)"
    [[ -n "$SERVER" ]] && break
    if ! kill -0 "$SERVICE_PID" 2>/dev/null; then break; fi
    sleep 0.1
done
if [[ -z "$SERVER" ]]; then
    echo "play: the demo school service did not start:" >&2
    cat "$LOG" >&2
    exit 1
fi

echo "The demo school $SCHOOL_NAME answers at $SERVER (teacher's page: $SERVER/teacher/; log: $LOG)."
echo "Sign in with:"
echo "$ACCOUNTS" | tail -n +2 | while IFS=, read -r login password who; do
    [[ $login == guest-* ]] && continue
    printf '  %-12s %-12s %s\n' "$login" "$password" "$who"
done

# The game runs in the foreground; when it ends, so does the service (the trap above).
set +e
"$GAME" --server "$SERVER" "$@"
rc=$?
set -e
exit "$rc"
