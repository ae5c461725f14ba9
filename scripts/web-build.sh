#!/usr/bin/env bash
# Builds the game for browsers into build-web/site/ (the page, tilewise.js, .wasm, .data, the
# worker, the manifest, the service worker and the icons): a static site any web server can serve.
# Needs Debian's emscripten (apt-get install emscripten), a deb-src entry for Debian (the libraries
# are built from Debian's sources, see scripts/web-libs.sh) and what the desktop build needs (the art
# is drawn by a native build of the bake tool). Usage: scripts/web-build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
jobs=${TILEWISE_WEB_JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

command -v emcc >/dev/null || { echo "web-build: emcc not found (apt-get install emscripten)" >&2; exit 1; }
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "web-build: no deb-src entry for Debian: add one (Types: deb-src, the same URI, suite and key as" \
        "the existing entry) and run apt-get update" >&2
    exit 1
fi

# 1. The C libraries, from Debian's sources, cached.
prefix=$(scripts/web-libs.sh)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/tilewise-web
# Header-only libraries as on the desktop: the Debian packages' headers.
headers=$cache_root/headers
mkdir -p "$headers"
for dir in nlohmann CLI; do
    [ -d "/usr/include/$dir" ] || { echo "web-build: /usr/include/$dir missing (scripts/deps.sh play)" >&2; exit 1; }
    rm -rf "${headers:?}/$dir"
    cp -r "/usr/include/$dir" "$headers/"
done

# 2. The art, the icons and the loading picture, drawn by the desktop's cairo code.
cmake -S . -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTILEWISE_TESTS=OFF -DTILEWISE_BENCH=OFF \
    ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
cmake --build "$out/native" -j "$jobs" --target tilewise_art_bake tilewise >/dev/null
data=$out/data
rm -rf "$data"
mkdir -p "$data/art" "$data/fonts" "$out/icons"
"$out/native/app/tilewise_art_bake" assets "$data/art/art.bin" "$out/icons"
cp -r assets "$data/assets"
# The page shows the loading screen's first frame until the game draws it: the desktop game's own,
# headless, in a data folder of its own.
first_frame=$(mktemp -d)
TZ=UTC SDL_AUDIODRIVER=dummy "$out/native/app/tilewise" --headless --data-dir "$first_frame/data" --frames 1 \
    --screenshot "$out/loading.png" >"$first_frame/log" 2>&1 ||
    { cat "$first_frame/log" >&2; echo "web-build: the loading picture could not be drawn" >&2; exit 1; }
rm -rf "$first_frame"
for face in DejaVuSans DejaVuSans-Bold; do
    cp "/usr/share/fonts/truetype/dejavu/$face.ttf" "$data/fonts/" ||
        { echo "web-build: the font $face is missing (apt-get install fonts-dejavu-core)" >&2; exit 1; }
done

# 3. The game for WebAssembly.
emcmake cmake -S . -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTILEWISE_WEB_PREFIX="$prefix" \
    -DTILEWISE_WEB_HEADERS="$headers" -DTILEWISE_WEB_DATA="$data" -DTILEWISE_WERROR="${TILEWISE_WERROR:-OFF}" \
    ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
cmake --build "$out/wasm" -j "$jobs"

# 4. The site.
site=$out/site
rm -rf "$site"
mkdir -p "$site"
cp web/site/* "$site/"
cp "$out"/wasm/tilewise.{js,wasm,data,worker.js} "$site/"
cp "$out"/icons/*.png "$out/loading.png" "$site/"
# The service worker's cache is named after the files it keeps: an update replaces it.
version=$(cd "$site" && cat tilewise.js tilewise.wasm tilewise.data tilewise.worker.js index.html tilewise-page.js \
    loading.png | sha1sum | cut -c1-12)
sed -i "s/@VERSION@/$version/" "$site/sw.js"
echo "web-build: $site (version $version)" >&2
