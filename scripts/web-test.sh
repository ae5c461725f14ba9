#!/usr/bin/env bash
# CI's browser test: installs Debian's chromium and emscripten (and the deb-src entry the library
# sources come from) when missing, puppeteer-core from npm into the cache folder (not the repo),
# builds the site (scripts/web-build.sh) and the desktop binary the checks compare with, then runs
# web/test/web-test.js. Screenshots go to build-web/screenshots/. Usage: scripts/web-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/tilewise-web
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

./scripts/deps.sh play
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    # The sources of the libraries: the same archive as the existing Debian entry, its source half.
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $sudo tee /etc/apt/sources.list.d/tilewise-deb-src.sources >/dev/null
    else
        $sudo tee /etc/apt/sources.list.d/tilewise-deb-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    fi
    $sudo apt-get update
fi
# By command, not by package: a machine may have its node and npm from elsewhere.
missing=()
for pair in emcc:emscripten chromium:chromium tclsh:tcl node:nodejs npm:npm; do
    command -v "${pair%%:*}" >/dev/null || missing+=("${pair#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
node_dir=$cache_root/node
if [ ! -d "$node_dir/node_modules/puppeteer-core" ]; then
    mkdir -p "$node_dir"
    (cd "$node_dir" && npm install --no-audit --no-fund --silent puppeteer-core@22)
fi

./scripts/web-build.sh
# The checks compare each move with the desktop's scenario runner and read the store with it.
cmake --build build-web/native -j "${TILEWISE_WEB_JOBS:-$(nproc)}" --target tilewise >/dev/null
TZ=UTC NODE_PATH=$node_dir/node_modules node web/test/web-test.js build-web/site \
    build-web/native/app/tilewise build-web/screenshots
