#!/usr/bin/env bash
# Installs the Debian packages Tilewise needs to build, test and play, when any is missing;
# `deps.sh configs` adds what scripts/test-configs.sh needs.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev libx11-dev
    libcairo2-dev libfontconfig-dev fonts-dejavu-core
    libsqlite3-dev libssl-dev openssl libcurl4-openssl-dev zlib1g-dev
    nlohmann-json3-dev libcli11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
)
# scripts/test-configs.sh also builds with clang and checks the install and the Debian package;
# scripts/check-format.sh needs clang-format 14; scripts/test-calendar.sh needs faketime.
if [ "${1:-}" = "configs" ]; then
    packages+=(clang clang-format-14 desktop-file-utils appstream dpkg-dev file faketime)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "error: need root or sudo to install ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
