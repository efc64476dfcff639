#!/usr/bin/env bash
# Installs what building, running and testing Kestro need on Debian 12. Idempotent: apt is
# skipped when everything is there already. Extra packages may be named as arguments.
set -euo pipefail

packages=(build-essential cmake ninja-build qtbase5-dev libqt5serialport5-dev libqt5svg5-dev
          libfontconfig-dev python3 fonts-wqy-microhei qttranslations5-l10n xvfb xauth "$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
