#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game.
#   scripts/play.sh [game options]     (scripts/play.sh --help lists them)
# On a desktop it also registers the game, for this user, as the handler of yolkara:// links, so
# that a launch link on the school's page opens it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh" release
GAME="$ROOT/build/release/bin/yolkara"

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
exec "$GAME" "$@"
