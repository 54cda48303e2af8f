#!/usr/bin/env bash
# Installs the Debian packages the project needs (only the missing ones), then configures and
# builds one CMake preset with ninja. Shared by scripts/play.sh and scripts/test.sh.
#   scripts/setup.sh PRESET [TARGET...]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PRESET="${1:-release}"
shift || true

PACKAGES=(
    cmake ninja-build g++ pkg-config
    clang libclang-rt-14-dev
    libsdl2-dev libsdl2-ttf-dev libfreetype-dev libsdl2-image-dev
    fonts-nanum fonts-nanum-extra librsvg2-bin
    libopenal-dev
    nlohmann-json3-dev libcpp-httplib-dev
    libzip-dev zipcmp zipmerge ziptool libpugixml-dev libxlsxwriter-dev
    libcereal-dev
    libsqlite3-dev libsqlitecpp-dev libsodium-dev libpq-dev
    libfmt-dev libutfcpp-dev
    libgtest-dev libgmock-dev libbenchmark-dev python3 python3-openpyxl
    clang-format ccache git
)
# The school service's tests: curl is the game's stand-in, postgresql the throwaway cluster.
PACKAGES+=(curl postgresql)
# The HTTPS front is tested with a throwaway certificate made by the openssl command.
PACKAGES+=(openssl)
# The teacher's page is tested in headless Chromium, driven through chromedriver.
PACKAGES+=(chromium chromium-driver)
# The school service's load benchmark; the windowed round's X server in memory and Mesa's
# software rasteriser (bench/windowed_round.sh).
if [[ $PRESET == bench ]]; then PACKAGES+=(wrk nginx xvfb xauth libgl1-mesa-dri); fi

missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    SUDO=""
    if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cd "$ROOT"
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
    LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake --preset "$PRESET" "${LAUNCHER[@]}" >/dev/null
if (($#)); then
    cmake --build --preset "$PRESET" --target "$@"
else
    cmake --build --preset "$PRESET"
fi
