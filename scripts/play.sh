#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game.
#   scripts/play.sh [game options]     (scripts/play.sh --help lists them)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh" release
exec "$ROOT/build/release/bin/yolkara" "$@"
