#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need (only the missing ones).
#   --tests  what the tests need too        --clang  the clang 14 compiler too
set -euo pipefail

PACKAGES=(cmake g++ lld ninja-build pkg-config qtbase5-dev libqt5serialport5-dev libxlsxwriter-dev zlib1g-dev)
for arg in "$@"; do
    case "$arg" in
        --tests) PACKAGES+=(xvfb xauth xdotool imagemagick python3 python3-openpyxl fonts-liberation) ;;
        --clang) PACKAGES+=(clang-14) ;;
        *) echo "usage: $0 [--tests] [--clang]" >&2; exit 2 ;;
    esac
done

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
