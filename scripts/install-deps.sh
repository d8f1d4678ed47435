#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need (only the missing ones).
set -euo pipefail

PACKAGES=(cmake g++ ninja-build pkg-config qtbase5-dev libqt5serialport5-dev libxlsxwriter-dev zlib1g-dev)
if [[ "${1:-}" == "--tests" ]]; then
    PACKAGES+=(xvfb xauth xdotool imagemagick python3-openpyxl fonts-liberation)
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
