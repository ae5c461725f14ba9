#!/usr/bin/env bash
# Installs the Debian packages Tilewise needs, when any is missing. Usage: scripts/deps.sh [MODE]
#   play     what building and running the game needs (scripts/play.sh)
#   test     that, plus the test and benchmark libraries and tools (the default; scripts/test.sh)
#   configs  that, plus what scripts/test-configs.sh, check-format.sh and tidy.sh use (.ci/run)
set -euo pipefail

mode=${1:-test}
play=(
    build-essential cmake ninja-build pkg-config
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libx11-dev
    libcairo2-dev libfontconfig-dev fonts-dejavu-core
    libsqlite3-dev libssl-dev libcurl4-openssl-dev zlib1g-dev
    nlohmann-json3-dev libcli11-dev
)
# The test and benchmark libraries, a virtual X display and xdotool (with python3) for windowed runs,
# faketime for scripts/test-calendar.sh, the openssl command the secure store's test vectors were
# made with, git.
test=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool python3 faketime openssl git)
# A second compiler with its libFuzzer and sanitizer runtimes (scripts/fuzz.sh), the formatter and
# clang-tidy, and the install and package checks (menu entry, AppStream, dpkg-shlibdeps, lintian).
configs=(clang libclang-rt-14-dev clang-format-14 clang-tidy-14 desktop-file-utils appstream dpkg-dev file lintian)
case $mode in
play) packages=("${play[@]}") ;;
test) packages=("${play[@]}" "${test[@]}") ;;
configs) packages=("${play[@]}" "${test[@]}" "${configs[@]}") ;;
*)
    echo "usage: $0 [play|test|configs]" >&2
    exit 2
    ;;
esac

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
